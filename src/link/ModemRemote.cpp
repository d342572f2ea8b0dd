// The GSM modem side of the worker: set up and tear down a data call.
#include "DevVelmar.h"
#include "Modem.h"
#include "OutArray.h"
#include "Timeouts.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace {
// Never sent by a modem: waiting for it listens for a fixed time.
const QString kListen = QStringLiteral("EEERROR");

QString bearerDigits(int bearer)
{
    return bearer == 1 ? QStringLiteral("71") : QStringLiteral("7");
}

bool registered(bool markerFound, const QString &reply)
{
    if (markerFound)
        return true;
    static const char *const forms[] = {"+CREG: 0, 1", "+CREG: 0, 5", "+CREG: 0,5", "+CREG:0, 5",
                                        "+CREG:0,5"};
    for (const char *f : forms)
        if (reply.contains(QLatin1String(f)))
            return true;
    return false;
}
} // namespace

bool TModem::DialRemote(int bearer)
{
    if (!isRemote())
        return true;
    auto progress = [this](const QString &text) {
        if (m_device)
            m_device->postToSplash(text);
    };
    // Modem chatter goes to the log as it is, without a stamp.
    auto listen = [this](int ms) {
        QString heard;
        WaitForMarker(heard, ms, kListen);
        if (!heard.isEmpty())
            LogLine(heard, true, false);
    };
    auto pause = [this](int ms) {
        QDeadlineTimer t(Timeouts::scaled(ms));
        while (!t.hasExpired() && !isStopping())
            QThread::msleep(qMin<qint64>(50, qMax<qint64>(1, t.remainingTime())));
    };

    ClearRts();
    listen(500);
    if (m_raiseRtsOnInit)
        SetRts();
    {
        QString heard;
        WaitForAnyMarker(heard, {QStringLiteral("+CPIN: READY"), kListen}, 7500);
        if (!heard.isEmpty())
            LogLine(heard, true, false);
    }
    if (!isStopping()) {
        pause(m_remoteTimings.initPauseMs);
        progress(QStringLiteral("Инициализация модема: AT"));
        QString reply;
        bool failed = Exchange(QStringLiteral("AT"), reply, 1, 1000, QString(), false, true);
        // The echo may come first and the result code on a later line. A
        // refusal already said is the answer: no point in waiting for more.
        if (!reply.contains(QLatin1String("OK")) && !reply.contains(QLatin1String("ERROR")) &&
            !reply.contains(QLatin1String("NO CARRIER"))) {
            QString more;
            const bool got = WaitForMarker(more, 6000, QStringLiteral("\r"));
            if (!more.isEmpty())
                LogLine(more, true, false);
            reply += more;
            failed = !got;
        }
        int code = 0;
        // A cancel cut the wait short: that is no silent modem.
        if (!isStopping() && !CheckReply(failed, reply, code, Check::Init)) {
            progress(QStringLiteral("ОШИБКА инициализации модема: AT"));
            Stop();
        }
    }
    if (!isStopping()) {
        progress(QStringLiteral("Инициализация модема: ATZ"));
        QString reply;
        Exchange(QStringLiteral("ATZ"), reply, 1, 1000, QString(), false, true);
    }
    bool bearerFailed = true;
    if (!isStopping()) {
        const QString cbst =
            QStringLiteral("AT+CBST=") + bearerDigits(bearer) + QStringLiteral(",0,1");
        progress(QStringLiteral("Инициализация модема: ") + cbst);
        QString reply;
        bearerFailed = Exchange(cbst, reply, 1, 1000, QString(), false, true);
    }
    if (bearerFailed) {
        while (!isStopping()) {
            QString reply;
            const bool failed = Exchange(QStringLiteral("AT+CREG?"), reply, 5, 500,
                                         QStringLiteral("+CREG: 0,1"), true, true);
            const bool ok = registered(!failed, reply);
            listen(500);
            listen(1500);
            if (ok)
                break;
        }
    }
    const QString number = m_phoneNumber;
    if (!isStopping()) {
        progress(QStringLiteral("Набор номера: ") + number);
        QString reply;
        const QString dial =
            (m_toneDial ? QStringLiteral("ATD ") : QStringLiteral("ATDP ")) + number;
        // The network, not the panel, takes its time to connect the call.
        PatientWait patient(*this);
        const bool failed = Exchange(dial, reply, 1, m_remoteTimings.dialTimeoutMs,
                                     QStringLiteral("CONNECT"), false, true);
        int code = 0;
        if (isStopping()) {
            // Cancelled while dialling: no failure to report, but a call that
            // came up all the same must still be hung up.
            if (!failed && reply.contains(QLatin1String("CONNECT")))
                m_remoteLinkUp = true;
        } else if (!CheckReply(failed, reply, code, Check::Dial)) {
            progress(QStringLiteral("Не могу дозвониться до: ") + number);
            Stop();
        }
    }
    if (!isStopping()) {
        LogLine(QStringLiteral(" # Цифровое соединение успешно установленно"));
        progress(QStringLiteral("Цифровое соединение успешно установленно"));
        m_remoteLinkUp = true;
    }
    DrainInput();
    if (m_remoteLinkUp && !isStopping())
        return true;
    Stop();
    return false;
}

void TModem::HangUp()
{
    m_hangingUp = true;
    // A modem takes "+++" as its escape only with a guard time of silence on
    // both sides; anything sent before its "OK" would go to the panel as data.
    const qint64 guard = m_remoteTimings.guardMs;
    for (qint64 quiet = msSinceLastSend(); quiet < guard; quiet = msSinceLastSend())
        QThread::msleep(quint64(qMin<qint64>(50, guard - quiet)));
    WriteRaw(QStringLiteral("+++"));
    QElapsedTimer sinceEscape;
    sinceEscape.start();
    QString heard;
    WaitForMarker(heard, int(guard) + m_remoteTimings.escapeOkMs, QStringLiteral("OK"));
    if (!heard.isEmpty())
        LogLine(heard, true, false);
    for (qint64 t = sinceEscape.elapsed(); t < guard; t = sinceEscape.elapsed())
        QThread::msleep(quint64(qMin<qint64>(50, guard - t)));
    QString reply;
    Exchange(QStringLiteral("ATH"), reply, 1, 6000, QStringLiteral("OK"), false, true);
    Exchange(QStringLiteral("ATZ"), reply, 1, 6000, QStringLiteral("OK"), false, true);
    m_remoteLinkUp = false;
    ClearRts();
    heard.clear();
    WaitForMarker(heard, 500, kListen);
    if (!heard.isEmpty())
        LogLine(heard, true, false);
    m_hangingUp = false;
}

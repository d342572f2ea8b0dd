#include "Modem.h"

#include "Cp1251.h"
#include "DevVelmar.h"
#include "Encodings.h"
#include "LogMask.h"
#include "OutArray.h"
#include "SystemErrors.h"
#include "Timeouts.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSerialPort>

#include <exception>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kCR = QStringLiteral("\r");
// Longest single block of waiting: bounds how late a stop request is seen.
// Arriving data ends a wait at once, so this costs the exchange nothing.
constexpr int kStopSliceMs = 50;
// How long the worker's writes may take before they count as failed.
constexpr int kWriteTimeoutMs = 6000;
// Waits of n attempts end a hair short of n times their timeout when scaled
// timeouts round; the dead-line limit allows for it.
constexpr int kDeadLineSlackMs = 100;
// Tries a settings write gets beyond its attempts when only its echo came back wrong.
constexpr int kExtraDistortionTries = 3;

// A modem's result code stands on a line of its own; the same letters in a
// value the panel sends (an SMS text, an APN) are the value's.
bool resultCode(const QString &text, QLatin1StringView word)
{
    return WordLine(text, word, true, Qt::CaseSensitive) >= 0;
}

bool linkLost(const QString &text)
{
    return resultCode(text, QLatin1String("NO CARRIER")) ||
           resultCode(text, QLatin1String("DISCONNECT")) || resultCode(text, QLatin1String("BUSY"));
}

// A complete, non-empty line follows the line that holds the echo.
bool hasLineAfter(const QString &text, const QString &echo)
{
    const qsizetype at = text.indexOf(echo);
    if (at < 0)
        return false;
    qsizetype i = at + echo.size();
    auto lineEnd = [&text](qsizetype k) {
        return text[k] == QLatin1Char('\r') || text[k] == QLatin1Char('\n');
    };
    while (i < text.size() && !lineEnd(i))
        ++i;
    while (i < text.size() && lineEnd(i))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && !lineEnd(i))
        ++i;
    return i > start && i < text.size();
}

bool isOkMarker(const QString &marker)
{
    return marker.compare(u"OK", Qt::CaseInsensitive) == 0 ||
           marker.compare(u"OK\r", Qt::CaseInsensitive) == 0;
}

// Settings writes may go again when their echo comes back wrong; commands
// that act (authorize, change mode, enrol, erase, reboot, finish a
// firmware image) never do.
bool echoRepeatable(const QString &echo)
{
    if (!echo.startsWith(QLatin1Char('+')) || !echo.contains(QLatin1Char('=')))
        return false;
    static const char *const acting[] = {
        "+id=", "+l=", "+L=", "+Rn=", "+GETPH=", "+rb", "+de", "+FH", "+EE"};
    for (const char *a : acting)
        if (echo.startsWith(QLatin1String(a)))
            return false;
    return true;
}

// The reply holds the command as a line of its own, byte for byte; bytes
// that are no text (line noise) may stand before it.
bool echoHeard(const QString &reply, const QString &echo)
{
    qsizetype from = 0;
    while (from <= reply.size()) {
        qsizetype end = from;
        while (end < reply.size() && reply[end] != QLatin1Char('\r') &&
               reply[end] != QLatin1Char('\n'))
            ++end;
        QStringView line = QStringView(reply).mid(from, end - from);
        while (!line.isEmpty() && line.front().unicode() < 0x20)
            line = line.mid(1);
        if (line == echo)
            return true;
        from = end + 1;
    }
    return false;
}

// What the log may name of a command: its name, not its value (a password).
QString echoKey(const QString &echo)
{
    const qsizetype eq = echo.indexOf(QLatin1Char('='));
    return eq < 0 ? echo : echo.left(eq + 1) + QStringLiteral("…");
}

// Where the text after the first line end behind the echo starts.
qsizetype afterEchoLineEnd(const QString &text, const QString &echo)
{
    qsizetype i = text.indexOf(echo) + echo.size();
    while (i < text.size() && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
        ++i;
    return qMin(i + 1, text.size());
}

QString withoutTrailingCr(const QString &command)
{
    QString c = command;
    while (c.endsWith(QLatin1Char('\r')))
        c.chop(1);
    return c;
}
} // namespace

TModem::TModem(const QString &portName, bool raiseRtsOnInit, bool toneDial, TDevVelmar *device,
               TOutArray *queue, const QString &phoneNumber)
    : m_portName(portName)
    , m_phoneNumber(filterPhone(phoneNumber))
    , m_raiseRtsOnInit(raiseRtsOnInit)
    , m_toneDial(toneDial)
    , m_device(device)
    , m_queue(queue)
{}

TModem::~TModem()
{
    // Joining here could wait for a thread that waits for the caller: the
    // owner joins first (JoinWorker), this only checks it did.
    if (!wait(QDeadlineTimer(0)))
        qFatal("TModem destroyed while its thread runs");
}

QString TModem::filterPhone(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (c == QLatin1Char('W') || c == QLatin1Char('w') || c == QLatin1Char('+') ||
                 c == QLatin1Char(',') || c == QLatin1Char(';'))
            out += c;
    }
    return out;
}

void TModem::SetCommand(quint8 code)
{
    if (m_device)
        m_device->CancelRequested = false;
    m_commandCode = code;
    QMutexLocker lock(&m_wakeMutex);
    m_woken = true;
    m_wake.wakeAll();
}

void TModem::finishCommand(quint8 code)
{
    m_commandCode.compare_exchange_strong(code, 0);
}

void TModem::Stop()
{
    m_stop = true;
    requestInterruption();
    QMutexLocker lock(&m_wakeMutex);
    m_woken = true;
    m_wake.wakeAll();
}

void TModem::StopWithReboot()
{
    m_rebootOnStop = true;
    Stop();
}

void TModem::waitForCommand(int ms)
{
    QMutexLocker lock(&m_wakeMutex);
    if (!m_woken && !m_stop)
        m_wake.wait(&m_wakeMutex, QDeadlineTimer(ms));
    m_woken = false;
}

qint64 TModem::msSinceLastSend() const
{
    return m_lastSend.isValid() ? m_lastSend.elapsed() : std::numeric_limits<qint64>::max() / 2;
}

void TModem::LogLine(const QString &text, bool visible, bool stamped)
{
    if (m_queue)
        m_queue->PostLog(text, visible, stamped);
}

void TModem::run()
{
    LogLine(QStringLiteral(" # Поток начал работу"));
    m_commandCode = 1;
    while (!isPortOpen() && !m_stop) {
        if (!OpenPort())
            break;
    }
    while (!m_stop) {
        const quint8 code = m_commandCode;
        try {
            if (m_device)
                m_device->RunCommand(code);
        } catch (const std::exception &e) {
            LogLine(QStringLiteral(" # Ошибка в работе: ") + QString::fromLocal8Bit(e.what()));
            Stop();
        } catch (...) {
            LogLine(QStringLiteral(" # Ошибка в работе: ") + QStringLiteral("неизвестная ошибка"));
            Stop();
        }
        // A command posted meanwhile runs at once; idle turns keep their rhythm.
        if (!m_stop && m_commandCode == 0)
            waitForCommand(m_idleTurnMs);
    }
    // A dead or broken line would only hold the disconnect for the reboot's attempts.
    if (m_rebootOnStop && isPortOpen() && m_device && !m_lineDead && !m_portFailed) {
        // The last exchange of a disconnect: nothing else runs on the port now,
        // but the panel may still be answering what the stop cut short.
        m_hangingUp = true;
        if (m_replyCutShort)
            settleLine();
        m_device->RebootPanel();
        m_hangingUp = false;
    }
    if (m_remoteLinkUp)
        HangUp();
    ClosePort();
    LogLine(QStringLiteral(" # Поток завершил работу"));
    if (m_device && m_queue && m_device->ui().disconnectButton)
        m_queue->PostClick(m_device->ui().disconnectButton);
}

bool TModem::isPortOpen() const
{
    return m_port && m_port->isOpen();
}

bool TModem::OpenPort()
{
    ClosePort();
    if (m_device)
        m_device->postToSplash(QStringLiteral("Открываем COM порт: ") + m_portName);
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_portName);
    bool ok = m_port->open(QIODevice::ReadWrite);
    if (ok) {
        // A pty refuses some line settings; the link works all the same.
        m_port->setBaudRate(19200);
        m_port->setDataBits(QSerialPort::Data8);
        m_port->setParity(QSerialPort::NoParity);
        m_port->setStopBits(isRemote() ? QSerialPort::OneStop : QSerialPort::TwoStop);
        m_port->setFlowControl(QSerialPort::NoFlowControl);
        m_port->setReadBufferSize(0);
        m_port->clearError();
    }
    if (!ok) {
        const QString why = SystemErrors::portError(m_port->error(), m_port->errorString());
        LogLine(QStringLiteral(" # !!! Ошибка открытия COM порта: ") + why);
        const QString advice = openFailureAdvice(m_port->error(), m_portName);
        if (!advice.isEmpty())
            LogLine(QStringLiteral(" # ") + advice);
        if (m_device)
            m_device->postToSplash(QStringLiteral("Ошибка при открытии COM порта: ") + m_portName +
                                   QStringLiteral("\n") + (advice.isEmpty() ? why : advice));
        m_port.reset();
        Stop();
        return false;
    }
    LogLine(QStringLiteral(" # Успешно открыли COM порт: ") + m_portName);
    if (m_device)
        m_device->postToSplash(QStringLiteral("Успешно открыли COM порт: ") + m_portName);
    return true;
}

void TModem::ClosePort()
{
    if (!isPortOpen()) {
        m_port.reset();
        return;
    }
    m_port->close();
    if (m_port->error() != QSerialPort::NoError && m_port->error() != QSerialPort::TimeoutError)
        LogLine(QStringLiteral(" # !!! Ошибка закрытия COM порта: ") +
                SystemErrors::portError(m_port->error(), m_port->errorString()));
    else
        LogLine(QStringLiteral(" # Успешно закрыли COM порт: ") + m_portName);
    m_port.reset();
}

void TModem::portError(const QString &prefix)
{
    const bool first = !m_portFailed.exchange(true);
    LogLine(prefix + (m_port ? SystemErrors::portError(m_port->error(), m_port->errorString())
                             : QStringLiteral("порт закрыт")));
    Stop();
    // An open port that fails to read or write has gone (the adapter was
    // pulled out): nothing more can be written, and the person should know
    // why the session ended.
    if (first) {
        const QString text = portLostMessage(m_portName);
        LogLine(QStringLiteral(" # ") + text);
        if (m_queue && m_commandCode.load() != 1)
            m_queue->PostMessage(text);
    }
}

QString TModem::portLostMessage(const QString &portName)
{
    return QStringLiteral("Связь с панелью потеряна: порт %1 отключён").arg(portName);
}

QString TModem::openFailureAdvice(int error, const QString &portName)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Порт %1 не найден: проверьте, что адаптер подключён").arg(portName);
    case QSerialPort::PermissionError: {
        // Refused: either the user may not use serial ports, or another
        // program holds this one.
        const QByteArray path = portName.toLocal8Bit();
        if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
            errno == EACCES)
            return QStringLiteral("Нет доступа к порту %1: пользователь не входит в группу "
                                  "dialout. Выполните «sudo usermod -aG dialout $USER» и войдите "
                                  "в систему заново")
                .arg(portName);
        return QStringLiteral("Порт %1 занят другой программой: закройте её и подключитесь снова")
            .arg(portName);
    }
    default:
        return {};
    }
}

bool TModem::writeBytes(const QString &text)
{
    if (!isPortOpen())
        return false;
    m_lastSend.start();
    m_awaitingReply = true;
    const QByteArray bytes = Cp1251::encode(text);
    if (m_port->write(bytes) != bytes.size())
        return false;
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(Timeouts::scaled(kWriteTimeoutMs)))
            return false;
    }
    if (!m_unanswered.isValid())
        m_unanswered.start();
    return true;
}

void TModem::WriteRaw(const QString &text)
{
    writeBytes(text);
}

void TModem::SendLine(const QString &command)
{
    if (!isPortOpen())
        return;
    LogLine(QStringLiteral("-> com: ") + LogMask::command(command));
    DrainInput();
    if (isStopping())
        return;
    if (!writeBytes(command + kCR))
        portError(QStringLiteral(" # !!! Ошибка при отправке команды COM порту: "));
}

bool TModem::readPending(QString &text)
{
    if (!isPortOpen()) {
        portError(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: "));
        return false;
    }
    // Pull what the driver holds now without waiting for more.
    m_port->waitForReadyRead(0);
    const auto err = m_port->error();
    if (err != QSerialPort::NoError && err != QSerialPort::TimeoutError) {
        portError(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: "));
        return false;
    }
    m_port->clearError();
    const QByteArray bytes = m_port->readAll();
    if (!bytes.isEmpty()) {
        m_unanswered.invalidate();
        text += Cp1251::decode(bytes);
    }
    return true;
}

bool TModem::waitReadable(int ms)
{
    if (ms <= 0 || !isPortOpen())
        return isPortOpen();
    if (m_port->bytesAvailable() > 0)
        return true;
    m_port->waitForReadyRead(ms);
    const auto err = m_port->error();
    if (err != QSerialPort::NoError && err != QSerialPort::TimeoutError) {
        portError(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: "));
        return false;
    }
    m_port->clearError();
    return true;
}

bool TModem::waitLoop(QString &text, int timeoutMs, bool extract, StopCheck stop,
                      const std::function<bool(const QString &)> &done, bool keepText)
{
    if (!keepText)
        text.clear();
    const QDeadlineTimer deadline(Timeouts::scaled(timeoutMs));
    for (;;) {
        if ((stop == StopCheck::Stopping && isStopping()) ||
            (stop == StopCheck::AnyStop && m_stop)) {
            m_replyCutShort = m_replyCutShort || m_awaitingReply;
            return false;
        }
        if (!readPending(text))
            return false;
        if (extract && text.contains(QLatin1String("Get:")))
            text = ExtractEventLines(text);
        if (done(text)) {
            m_awaitingReply = false;
            return true;
        }
        const qint64 untilDead = msUntilDead();
        if (untilDead == 0) {
            declareLineDead();
            return false;
        }
        if (deadline.hasExpired())
            return false;
        qint64 slice = deadline.remainingTime();
        if (stop != StopCheck::None)
            slice = qMin<qint64>(slice, kStopSliceMs);
        if (untilDead > 0)
            slice = qMin(slice, untilDead);
        if (!waitReadable(int(qMax<qint64>(1, slice))))
            return false;
    }
}

bool TModem::WaitForMarker(QString &text, int timeoutMs, const QString &marker)
{
    return waitLoop(text, timeoutMs, true, StopCheck::Stopping, [&marker](const QString &t) {
        return t.contains(marker, Qt::CaseInsensitive);
    });
}

bool TModem::WaitForAnyMarker(QString &text, const QStringList &markers, int timeoutMs)
{
    return waitLoop(text, timeoutMs, false, StopCheck::AnyStop, [&markers](const QString &t) {
        for (const QString &m : markers)
            if (t.contains(m))
                return true;
        return false;
    });
}

bool TModem::WaitForData(QString &text, int timeoutMs)
{
    return waitLoop(text, timeoutMs, false, StopCheck::Stopping,
                    [](const QString &t) { return !t.isEmpty(); });
}

bool TModem::WaitForMarkerQuick(QString &text, int timeoutMs, const QString &marker)
{
    return waitLoop(text, timeoutMs, false, StopCheck::None, [&marker](const QString &t) {
        return t.contains(marker, Qt::CaseInsensitive);
    });
}

qint64 TModem::msUntilDead() const
{
    if (!m_unanswered.isValid() || m_patient > 0 || m_stop)
        return -1;
    const qint64 limit = Timeouts::scaled(qint64(Timeouts::DeadLineMs - kDeadLineSlackMs));
    return qMax<qint64>(0, limit - m_unanswered.elapsed());
}

void TModem::declareLineDead()
{
    // Ends the job and the session as a lost link does; the device tells the user.
    m_lineDead = true;
    LogLine(QStringLiteral(" # !!! Нет ответа от панели: линия молчит %1 с")
                .arg(double(m_unanswered.elapsed()) / 1000.0, 0, 'f', 1));
    Stop();
}

TModem::EchoChecked::EchoChecked(TModem &modem)
    : m_modem(modem)
{
    ++m_modem.m_echoChecked;
}

TModem::EchoChecked::~EchoChecked()
{
    --m_modem.m_echoChecked;
}

TModem::PatientWait::PatientWait(TModem &modem)
    : m_modem(modem)
{
    ++m_modem.m_patient;
}

TModem::PatientWait::~PatientWait()
{
    --m_modem.m_patient;
    // The wait is over: silence counts again from now, not from the search's start.
    if (m_modem.m_patient == 0 && m_modem.m_unanswered.isValid())
        m_modem.m_unanswered.restart();
}

void TModem::settleLine()
{
    const int kQuietMs = 150;
    const int kMaxMs = Timeouts::scaled(1500);
    const QDeadlineTimer limit(kMaxMs);
    QString text;
    // A slow panel may not have begun the answer the stop cut short: a quiet
    // moment now proves nothing, so the answer is awaited first.
    if (!WaitForData(text, kMaxMs))
        return;
    while (!limit.hasExpired() && WaitForData(text, kQuietMs)) {
    }
}

void TModem::DrainInput()
{
    if (!isPortOpen())
        return;
    QString text;
    if (!readPending(text) || text.isEmpty())
        return;
    if (text.contains(QLatin1String("Get:")))
        text = ExtractEventLines(text);
    int code = 0;
    CheckReply(false, text, code, Check::Link);
}

QString TModem::ExtractEventLines(const QString &text)
{
    // Lines end with CR, LF or CR LF; a last line may lack its end.
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        lines << cur;

    for (qsizetype i = 0; i < lines.size();) {
        const qsizetype at = lines[i].toUpper().indexOf(QLatin1String("GET"));
        if (at < 0) {
            ++i;
            continue;
        }
        const QString event = lines[i].mid(at + 4, 255);
        lines.removeAt(i);
        QString companion = QStringLiteral("0");
        if (i < lines.size() && lines[i].contains(QLatin1Char('-'))) {
            companion = lines[i] == QLatin1String("-") ? QStringLiteral("0") : lines[i];
            lines.removeAt(i);
        }
        if (m_device && m_device->eventSink)
            m_device->eventSink(event + QStringLiteral("\r\n") + companion);
        LogLine(QStringLiteral("GET:[%1], INT:[%2] %3").arg(event, companion, QString()));
    }
    QString out;
    for (const QString &l : lines)
        out += l + kCR;
    return out;
}

bool TModem::CheckReply(bool failed, const QString &text, int &code, Check kind)
{
    code = 0;
    switch (kind) {
    case Check::Init:
        if (failed) {
            LogLine(QStringLiteral("ОШИБКА! Com - порт не ответил!"));
            code = 1;
            return false;
        }
        if (text.contains(QLatin1String("ERROR")) || text.contains(QLatin1String("NO CARRIER")) ||
            !text.contains(QLatin1String("OK"))) {
            code = 1;
            return false;
        }
        return true;
    case Check::Dial:
        if (failed) {
            LogLine(QStringLiteral("ОШИБКА! Com - порт не ответил!"));
            Stop();
            code = 1;
            return false;
        }
        if (text.contains(QLatin1String("CONNECT")) && !text.contains(QLatin1String("ERROR")) &&
            !text.contains(QLatin1String("NO CARRIER")))
            return true;
        LogLine(QStringLiteral("ОШИБКА! Не могу установить цифровое соединение!"));
        code = 1;
        return false;
    case Check::Link:
        if (linkLost(text)) {
            LogLine(QStringLiteral("ОШИБКА! Цифровое соединение разорвано!"));
            Stop();
            code = 1;
            return false;
        }
        if (resultCode(text, QLatin1String("ERROR"))) {
            if (isRemote())
                Stop();
            code = 2;
            return false;
        }
        return true;
    case Check::Other:
        return true;
    }
    return true;
}

bool TModem::Exchange(const QString &command, QString &reply, int attempts, int timeoutMs,
                      const QString &endMarker, bool strict, bool logged)
{
    reply.clear();
    if (!isPortOpen())
        return true;
    const QString shown = LogMask::command(command);
    const QString echo = withoutTrailingCr(command);
    if (logged && attempts == 1)
        LogLine(QStringLiteral("-> com: ") + shown);
    bool failed = true;
    // A live line that corrupts a setting's echo gets a few more tries than
    // a silent one: each costs one exchange, not a timeout.
    int distortions = 0;
    for (int i = 1; i <= attempts; ++i) {
        if (isStopping())
            return true;
        DrainInput();
        failed = true;
        if (isStopping())
            return true;
        reply.clear();
        if (attempts > 1 && logged) {
            LogLine(QStringLiteral(" # Попытка № ") + QString::number(i));
            LogLine(QStringLiteral("-> com: ") + shown);
        }
        if (!writeBytes(command + kCR)) {
            portError(QStringLiteral(" # !!! Ошибка при отправке команды COM порту: "));
            return true;
        }
        bool found;
        if (!endMarker.isEmpty()) {
            if (isOkMarker(endMarker)) {
                // "OK" ends a reply as a line of its own: a value may hold
                // the letters (an APN "book.ru", a text "captionOK").
                found = waitLoop(reply, timeoutMs, true, StopCheck::Stopping, [](const QString &t) {
                    return WordLine(t, QLatin1String("OK"), false) >= 0;
                });
                // A panel that leaves out the CR after its last "OK".
                if (!found && !isStopping() && WordLine(reply, QLatin1String("OK"), true) >= 0)
                    found = true;
            } else {
                found = WaitForMarker(reply, timeoutMs, endMarker);
            }
        } else {
            found = WaitForMarker(reply, timeoutMs, kCR);
            // The first line is the echo; the answer is the line after it,
            // which may have come in the same read.
            const bool echoLine = found && reply.contains(echo) &&
                                  echo != QLatin1String("AT") && echo != QLatin1String("AT+GMR");
            if (echoLine && !hasLineAfter(reply, echo)) {
                m_awaitingReply = true; // the answer line is still to come
                found = waitLoop(
                    reply, timeoutMs, true, StopCheck::Stopping,
                    [&echo](const QString &t) { return hasLineAfter(t, echo); }, true);
            }
            // As if the answer had been read apart: it starts after the echo's CR.
            if (echoLine)
                reply = reply.mid(afterEchoLineEnd(reply, echo));
        }
        if (!found && isStopping())
            return true;
        if (logged && found)
            LogLine(QStringLiteral("<- com:  ") + LogMask::reply(command, reply));
        if (found && !endMarker.isEmpty() && (echoRepeatable(echo) || m_echoChecked > 0) &&
            !echoHeard(reply, echo)) {
            // The panel may have taken a corrupted command: a setting sent
            // again does no harm, a wrong one kept would.
            LogLine(QStringLiteral(" # Искажение на линии: эхо команды ") + echoKey(echo) +
                    QStringLiteral(" искажено, команда повторяется"));
            reply.clear();
            failed = true;
            if (distortions < kExtraDistortionTries) {
                ++distortions;
                --i;
            }
            continue;
        }
        const qsizetype at = echo.isEmpty() ? -1 : reply.indexOf(echo);
        if (at >= 0)
            reply = reply.mid(at + echo.size());
        if (found)
            return false;
        if (!reply.isEmpty() && !strict)
            failed = false;
        // A call lost meanwhile ends the session now: a retry would only talk
        // to the modem, and its reply would no longer tell what happened.
        if (i < attempts && linkLost(reply)) {
            int code = 0;
            CheckReply(false, reply, code, Check::Link);
            reply.clear();
            return true;
        }
    }
    return failed;
}

void TModem::SetRts()
{
    LogLine(QStringLiteral("SetRTS"));
    if (isPortOpen()) {
        m_port->setRequestToSend(true);
        m_port->clearError();
    }
}

void TModem::ClearRts()
{
    LogLine(QStringLiteral("ClrRTS"));
    if (isPortOpen()) {
        m_port->setRequestToSend(false);
        m_port->clearError();
    }
}

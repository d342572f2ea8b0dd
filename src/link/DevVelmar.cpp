/*
 * Carries the panel-protocol object's registration of pages and page-owned worker commands, its
 * worker-side helpers, and the request calls that talk to the panel. Every request goes through
 * the attached TModem's Exchange, then linkOk, and extracts the payload from the reply. Each
 * request first checks stopping(), so nothing is sent before a worker is attached or once it
 * stops. The write helpers also colour a control through the queue: the window colour while the
 * exchange runs, then okColor or failColor.
 */
#include "DevVelmar.h"

#include "Encodings.h"
#include "FirmwareBuilds.h"
#include "Modem.h"
#include "OutArray.h"
#include "PanelPage.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <iterator>

std::atomic<int> TDevVelmar::programBuild{NoPanelBuild};
std::atomic<int> TDevVelmar::programLine{999};

TDevVelmar::TDevVelmar(TOutArray *queue, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
{
    // Both timers start here, so the first keep-alive silence and the first loop-read interval are
    // counted from when the device is made.
    m_lastKeepAlive.start();
    m_lastLoopRead.start();
}

TDevVelmar::~TDevVelmar() = default;

void TDevVelmar::registerPage(TPanelPage *page)
{
    // A null page is ignored, and a page with an already registered code replaces the earlier one.
    if (page)
        m_pages.insert(page->pageCode(), page);
}

bool TDevVelmar::registerCommand(quint8 code, std::function<void()> handler)
{
    namespace W = WorkerCommand;
    // Codes the dispatcher runs itself never reach a page's handler.
    static const quint8 sessionCodes[] = {W::Idle,        W::Connect,  W::ReadPage,   W::WritePage,
                                          W::ReadAll,     W::WriteAll, W::StartPanel, W::StopPanel,
                                          W::RebootPanel, W::LampTest};
    // A code counts as taken when the session dispatcher handles it itself or a page already
    // registered it.
    const bool taken = std::find(std::begin(sessionCodes), std::end(sessionCodes), code) !=
                           std::end(sessionCodes) ||
                       m_commands.contains(code);
    // An empty handler is refused the same way as a taken code.
    if (taken || !handler) {
        qWarning("worker command %d is already owned", int(code));
        return false;
    }
    m_commands.insert(code, std::move(handler));
    return true;
}

bool TDevVelmar::stopping() const
{
    // With no worker attached this reports stopping, so the request helpers return before they use
    // m_worker.
    return !m_worker || m_worker->isStopping();
}

void TDevVelmar::PanelPause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(ms);
    // The pause sleeps in slices of 1 to 50 ms, so a stop is seen within 50 ms. For example, ms =
    // 120 sleeps 50, 50 and then 20.
    while (!stopping() && !deadline.hasExpired())
        QThread::msleep(quint64(qBound(qint64(1), deadline.remainingTime(), qint64(50))));
    // The time actually spent is added, which is less than ms when a stop ends the wait early.
    panelPauseMs += clock.elapsed();
}

void TDevVelmar::log(const QString &text, bool visible, bool stamped)
{
    if (m_queue)
        m_queue->PostLog(text, visible, stamped);
}

void TDevVelmar::logFailure(const QString &why)
{
    log(why);
    // A blank reason is still logged but is not kept for the operation's report.
    if (!why.trimmed().isEmpty())
        m_reasons.append(why);
}

bool TDevVelmar::runOnMain(const std::function<void()> &fn)
{
    if (!m_queue)
        return false;
    // Without a queue nothing runs and the call fails. The worker's stop flag goes along when a
    // worker is attached, and null otherwise.
    return m_queue->RunOnMain(fn, m_worker ? m_worker->stopFlag() : nullptr);
}

void TDevVelmar::postToSplash(const QString &text)
{
    if (m_queue && m_ui.splashStatus)
        m_queue->PostText(m_ui.splashStatus, text);
}

QColor TDevVelmar::windowTextColor()
{
    // An invalid colour tells the queue to restore the control's own colour.
    return QColor();
}

// ---------------------------------------------------------------- requests

bool TDevVelmar::linkOk(const QString &reply)
{
    int code = 0;
    return m_worker->CheckReply(false, reply, code, TModem::Check::Link);
}

bool TDevVelmar::Request(const QString &command, QString &payload, const RequestOptions &options)
{
    // The payload is cleared first, so every failure leaves it empty.
    payload.clear();
    if (stopping())
        return false;
    QString reply;
    const bool failed = m_worker->Exchange(command, reply, options.attempts, options.timeoutMs,
                                           options.endMarker, true);
    if (failed) {
        // A failed exchange still goes through the link check, but its result is not used here.
        linkOk(reply);
        return false;
    }
    if (!linkOk(reply)) {
        // An "ERROR" or a lost link: a running read-all or write-all stops.
        CancelRequested = true;
        return false;
    }
    // With keepBlanks the payload keeps leading and trailing spaces and loses only control
    // characters.
    payload = options.keepBlanks ? ExtractText(reply) : ExtractPayload(reply);
    return true;
}

bool TDevVelmar::repeatedRequest(const QString &command, QString &payload, int attempts,
                                 int timeoutMs, bool *linkFailed)
{
    payload.clear();
    if (linkFailed)
        *linkFailed = false;
    // There are up to three passes, and each hands `attempts` to Exchange. RequestRetried's
    // default therefore makes at most 3 × 3 attempts of 6000 ms each.
    for (int pass = 0; pass < 3 && !stopping(); ++pass) {
        QString reply;
        const bool failed = m_worker->Exchange(command, reply, attempts, timeoutMs,
                                               QStringLiteral("OK"), true, true);
        const bool link = linkOk(reply);
        if (!failed && link) {
            payload = ExtractPayload(reply);
            return true;
        }
        // Once one pass fails the link check, the flag stays set even if a later pass succeeds.
        if (!link && linkFailed)
            *linkFailed = true;
        payload.clear();
    }
    return false;
}

bool TDevVelmar::RequestRetried(const QString &command, QString &payload, bool *linkFailed,
                                int timeoutMs)
{
    return repeatedRequest(command, payload, 3, timeoutMs, linkFailed);
}

bool TDevVelmar::SendChecked(const QString &command)
{
    QString payload;
    // The payload is discarded here. There are three passes of one 6000 ms attempt each.
    return repeatedRequest(command, payload, 1, 6000);
}

bool TDevVelmar::RequestLong(const QString &command, QString &payload)
{
    return Request(command, payload, {.timeoutMs = 30000});
}

bool TDevVelmar::RequestNoError(const QString &command)
{
    QString payload;
    // An empty end marker is used, and any "ERR" inside the payload counts as a failure even when
    // the exchange succeeded.
    const bool ok = Request(command, payload, {.endMarker = {}, .timeoutMs = 30000});
    return ok && !payload.contains(QLatin1String("ERR"));
}

void TDevVelmar::writeFeedback(const QString &command, bool strict, const QString &endMarker,
                               QObject *control, QString *payload, bool *error)
{
    if (error)
        *error = true;
    if (payload)
        payload->clear();
    if (stopping())
        return;
    // The control is reset to its own colour before the exchange, so an earlier result does not
    // show while the exchange waits.
    m_queue->PostColor(control, windowTextColor());
    QString reply;
    const bool failed = m_worker->Exchange(command, reply, 3, 6000, endMarker, strict, true);
    // Because of the short-circuit, linkOk runs exactly once whichever way the exchange ended.
    const bool ok = !failed && linkOk(reply);
    if (failed)
        linkOk(reply);
    m_queue->PostColor(control, ok ? okColor() : failColor());
    if (!ok)
        return;
    if (payload)
        *payload = ExtractPayload(reply);
    if (error)
        *error = false;
}

QString TDevVelmar::WriteMarked(const QString &command, QObject *control, bool *error)
{
    QString payload;
    writeFeedback(command, true, QStringLiteral("OK"), control, &payload, error);
    return payload;
}

void TDevVelmar::WriteDecimal(const QString &prefix, const QString &editText, int digits,
                              QObject *label)
{
    if (stopping())
        return;
    QString value = editText;
    if (digits > 0) {
        bool ok = false;
        const int n = editText.trimmed().toInt(&ok);
        if (!ok) {
            m_queue->PostColor(label, failColor());
            return;
        }
        // The number is zero-padded to `digits`. For example, text " 7" with digits 3 sends prefix
        // + "007". With digits 0 the text is sent as typed.
        value = QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
    }
    writeFeedback(prefix + value, false, QStringLiteral("OK\r"), label, nullptr, nullptr);
}

void TDevVelmar::WriteHex(const QString &prefix, QObject *edit, const QString &editText,
                          bool masked, int digits, QObject *control)
{
    if (stopping())
        return;
    QString digitsText = editText.trimmed();
    if (masked) {
        static const QRegularExpression re(QStringLiteral("\\d+"));
        // Only the first run of digits in the raw text counts, so "No 12" gives "12". When there
        // are no digits the capture is empty, toInt fails and the control turns to failColor.
        digitsText = re.match(editText).captured(0);
    }
    bool ok = false;
    const int n = digitsText.toInt(&ok);
    if (!ok || n < 0) {
        m_queue->PostColor(control, failColor());
        return;
    }
    // The value is upper-case hex padded to `digits`. For example, 255 with digits 4 gives "00FF".
    // A value wider than `digits` is kept whole.
    const QString hex = QString::number(n, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    bool error = true;
    writeFeedback(prefix + hex, false, QStringLiteral("OK"), control, nullptr, &error);
    // The edit gets its snapshot text again only after a good write.
    if (!error && edit)
        m_queue->PostText(edit, editText);
}

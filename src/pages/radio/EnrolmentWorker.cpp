// Worker side of registration and deletion: the searching loops and the
// deletions of the four device kinds.
#include "EnrolmentEngine.h"
#include "RadioDeletion.h"
#include "RadioSystemCodec.h"
#include "RelayMemory.h"
#include "SearchMessageDialog.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "link/PanelPage.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

namespace {

// kOk is the marker awaited after the sensor period command and the caption while a search goes
// on; kShortOk is the caption for outcomes the user only acknowledges.
const QString kOk = QStringLiteral("OK");
const QString kShortOk = QStringLiteral("Ok");
constexpr int kSliceMs = 50; // a stop or a closed dialog ends a wait this fast
// How long the answer to the period command is awaited before the adding mode is set.
constexpr int kPeriodAnswerMs = 2000;

// Chooses the page told about added, present or deleted devices; sensors and any other value go to
// the radio sensors page.
int pageOf(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::KeyFob:
        return PageCode::KeyFobs;
    case RadioDevice::Keypad:
        return PageCode::Keypads;
    case RadioDevice::Relay:
        return PageCode::RelayAll;
    case RadioDevice::Sensor:
        break;
    }
    return PageCode::RadioSensors;
}

} // namespace

bool TEnrolmentEngine::halted() const
{
    return m_dev->CancelRequested || m_dev->stopping();
}

// One piece of the panel's answer: what arrives until the marker (any text
// when the marker is empty) or pieceMs, whichever comes first.
QString TEnrolmentEngine::collectPiece(const QString &marker)
{
    // Reads in slices of kSliceMs, so a stop or the settings.pieceMs limit ends the wait quickly.
    // An empty result only means nothing arrived in time, and callers keep looping.
    TModem *w = m_dev->worker();
    QString piece;
    QElapsedTimer clock;
    clock.start();
    while (!halted() && clock.elapsed() < settings.pieceMs) {
        QString part;
        if (marker.isEmpty())
            w->WaitForData(part, kSliceMs);
        else
            w->WaitForMarker(part, kSliceMs, marker);
        piece += part;
        // The marker is searched in the whole piece, so a marker split across two slices is still
        // found.
        if (marker.isEmpty() ? !piece.isEmpty() : piece.contains(marker, Qt::CaseInsensitive))
            break;
    }
    return piece;
}

void TEnrolmentEngine::show(const Job &job, const QString &message, const QString &caption)
{
    // A null message keeps the current text and an empty caption keeps the current caption, so
    // callers pass {} to change only one of them.
    if (!job.dialog)
        return;
    TOutArray *q = m_dev->queue();
    if (!message.isNull())
        q->PostText(job.dialog->lbMessage, message);
    if (!caption.isEmpty())
        q->PostCaption(job.dialog->btnOKCancel, caption);
}

void TEnrolmentEngine::reveal(const Job &job)
{
    if (job.dialog)
        m_dev->queue()->PostShow(job.dialog);
}

void TEnrolmentEngine::tellAdded(RadioDevice kind, int number, QChar typeCode)
{
    // If the page is not an IRadioDevicePage, the call is skipped.
    if (auto *page = dynamic_cast<IRadioDevicePage *>(m_dev->page(pageOf(kind))))
        page->radioDeviceAdded(*m_dev, kind, number, typeCode);
}

void TEnrolmentEngine::tellPresent(RadioDevice kind, int number)
{
    if (auto *page = dynamic_cast<IRadioDevicePage *>(m_dev->page(pageOf(kind))))
        page->radioDevicePresent(*m_dev, kind, number);
}

void TEnrolmentEngine::tellDeleted(RadioDevice kind, int number)
{
    if (auto *page = dynamic_cast<IRadioDevicePage *>(m_dev->page(pageOf(kind))))
        page->radioDeviceDeleted(*m_dev, kind, number);
}

QString TEnrolmentEngine::shownMode()
{
    // A settings hook, when set, takes the place of the device's own mode.
    if (settings.shownMode)
        return settings.shownMode();
    return m_dev->mode();
}

// +l=0; the failure of the kind is logged when the panel does not confirm it.
bool TEnrolmentEngine::toWorkingMode(RadioDevice kind)
{
    // Nothing is sent while the device stops, and that false result is not logged.
    if (m_dev->stopping())
        return false;
    if (m_dev->SendChecked(RadioSearch::modeCommand(RadioSearch::WorkingMode)))
        return true;
    m_dev->log(RadioSearch::addFailure(kind));
    return false;
}

// ------------------------------------------------------------ searches

void TEnrolmentEngine::search(RadioDevice kind)
{
    // Takes the request the main thread left for this kind; without it, or without a worker
    // connection, nothing is done.
    const auto job = takeJob(kind);
    TModem *w = m_dev->worker();
    if (!job || !w)
        return;
    const TDevVelmar::UiLock lock(*m_dev);
    const RadioEnrolment::Request &r = job->request;
    const int n = r.number;

    if (kind == RadioDevice::Sensor && job->customPeriod) {
        w->SendLine(RadioSearch::periodCommand(job->periodSeconds));
        // Its answer must not pass for the answer to the mode that follows.
        QString answer;
        w->WaitForMarker(answer, kPeriodAnswerMs, kOk);
    }
    bool adding = false;
    if (!halted()) {
        adding = m_dev->SendChecked(RadioSearch::modeCommand(RadioSearch::addingMode(kind)));
        // During a stop the failure is neither logged nor shown.
        if (!adding && !m_dev->stopping()) {
            const QString failure = RadioSearch::addFailure(kind);
            m_dev->log(failure);
            show(*job, failure, kShortOk);
        }
    }
    if (adding) {
        QString command;
        // Each kind gets its command and its verdict function; here Relay shares the keypad
        // command and verdict.
        std::function<RadioSearch::Verdict(const QString &)> evaluate;
        switch (kind) {
        case RadioDevice::Sensor:
            command = RadioSearch::sensorCommand(n, r.partitionIndex, r.delayIndex);
            evaluate = [n](const QString &t) { return RadioSearch::sensor(n, t); };
            break;
        case RadioDevice::KeyFob:
            command = RadioSearch::fobCommand(n, r.fobMask);
            evaluate = [n](const QString &t) { return RadioSearch::fob(n, t); };
            break;
        case RadioDevice::Keypad:
        case RadioDevice::Relay:
            command = RadioSearch::keypadCommand(n);
            evaluate = [n](const QString &t) { return RadioSearch::keypad(n, t); };
            break;
        }
        const QString marker = RadioSearch::marker(kind, n);
        w->SendLine(command);
        // The panel waits for a person: silence here is no dead line.
        TModem::PatientWait patient(*w);
        QString collected;
        RadioSearch::Verdict shown;
        // Each piece is added to the collected text and the whole text is evaluated again; the
        // dialog is posted to only when the verdict changes.
        while (!halted()) {
            const QString piece = collectPiece(marker);
            if (!piece.isEmpty()) {
                m_dev->log(QStringLiteral("-> com: ") + piece);
                collected += piece;
            }
            const RadioSearch::Verdict v = evaluate(collected);
            if (v == shown)
                continue;
            shown = v;
            // "Ok" after "not found": the panel goes on listening until stopped.
            show(*job, v.message,
                 v.kind == RadioSearch::Verdict::NotFound || v.kind == RadioSearch::Verdict::Failed
                     ? kShortOk
                     : kOk);
            if (v.kind == RadioSearch::Verdict::Found)
                tellAdded(kind, v.number, v.typeCode);
            else if (v.kind == RadioSearch::Verdict::Present)
                tellPresent(kind, v.number);
            // After a found device of any kind but a keypad, the panel is paused for
            // settings.foundPauseMs before the mode is restored.
            if (v.ends()) {
                if (v.kind == RadioSearch::Verdict::Found && kind != RadioDevice::Keypad)
                    m_dev->PanelPause(settings.foundPauseMs);
                break;
            }
        }
    }
    // Sensors and fobs may have left the adding mode half set: always back.
    if (adding || kind == RadioDevice::Sensor || kind == RadioDevice::KeyFob)
        toWorkingMode(kind);
    closeIfStopped(*job);
}

void TEnrolmentEngine::closeIfStopped(const Job &job)
{
    // "Стоп" ended the search: its dialog goes with it.
    if (job.dialog && m_dev->CancelRequested)
        m_dev->queue()->PostCommand(job.dialog, UiCommand::Hide);
}

void TEnrolmentEngine::relaySearch()
{
    const auto job = takeJob(RadioDevice::Relay);
    TModem *w = m_dev->worker();
    if (!job || !w)
        return;
    const TDevVelmar::UiLock lock(*m_dev);
    const int n = job->request.number;
    // Deletion uses the zero-based slot, so number 1 clears slot 0, while relayCommand and
    // tellAdded use n itself.
    const int r = n - 1;
    // Whatever the search ends in, the relay's old reactions may be gone.
    RelayMemory::of(*m_dev).markReread();
    // If deletion fails, the search stops before any mode change and the dialog is never revealed.
    if (!RadioDeletion::deleteRelay(*m_dev, r, settings.relayTimeoutMs)) {
        m_dev->log(QStringLiteral("Не удалось удалить старую информацио о реле"));
        return;
    }
    tellDeleted(RadioDevice::Relay, r);
    if (halted())
        return;
    if (!m_dev->SendChecked(
            RadioSearch::modeCommand(RadioSearch::addingMode(RadioDevice::Relay)))) {
        if (m_dev->stopping())
            return;
        const QString failure = RadioSearch::addFailure(RadioDevice::Relay);
        m_dev->log(failure);
        if (job->dialog)
            m_dev->queue()->PostText(job->dialog->lbType, QString());
        show(*job, failure, kShortOk);
        reveal(*job);
        return;
    }
    if (job->dialog)
        m_dev->queue()->PostText(job->dialog->lbType, QString());
    show(*job, RadioSearch::searchingText(RadioDevice::Relay), SearchMessageDialog::CancelCaption);
    reveal(*job);

    w->SendLine(RadioSearch::relayCommand(n));
    RadioSearch::Verdict result;
    {
        TModem::PatientWait patient(*w);
        QString collected;
        // The first RelayAckLength characters are the acknowledgement compared with relayAck(n); a
        // mismatch sets Failed, which skips the second loop.
        while (collected.size() < RadioSearch::RelayAckLength && !halted())
            collected += collectPiece({});
        if (collected.size() >= RadioSearch::RelayAckLength) {
            const QString ack = collected.left(RadioSearch::RelayAckLength);
            collected.remove(0, RadioSearch::RelayAckLength);
            m_dev->log(ack);
            if (ack != RadioSearch::relayAck(n)) {
                result.kind = RadioSearch::Verdict::Failed;
                result.message = QStringLiteral("АЛАРМА!!!! Что-то пошло не так (") +
                                 collected.trimmed() + QLatin1Char(')');
                collected.clear();
                m_dev->log(result.message);
                show(*job, result.message, {});
            }
        }
        while (result.kind == RadioSearch::Verdict::Searching && !halted()) {
            collected += collectPiece({});
            // The verdict sees the text before complete lines are logged and dropped, so later
            // evaluations see only the unfinished tail plus new pieces.
            const RadioSearch::Verdict v = RadioSearch::relay(n, collected);
            // Whole lines go to the log as they come.
            for (qsizetype cr = collected.indexOf(u'\r'); cr >= 0; cr = collected.indexOf(u'\r')) {
                const QString line = collected.left(cr).trimmed();
                if (!line.isEmpty())
                    m_dev->log(line);
                collected.remove(0, cr + 1);
            }
            if (v.ends()) {
                result = v;
                m_dev->log(v.message);
                show(*job, v.message, {});
            }
        }
        // Whatever partial line is left is logged at the end.
        if (!collected.trimmed().isEmpty())
            m_dev->log(collected.trimmed());
    }
    // Working mode is restored after every attempt that got past the mode switch, stops included.
    toWorkingMode(RadioDevice::Relay);
    // Only Found switches the caption to Ok; other outcomes, a stop included, keep the cancel
    // caption.
    if (result.kind == RadioSearch::Verdict::Found) {
        tellAdded(RadioDevice::Relay, n, {});
        show(*job, {}, kShortOk);
    } else {
        show(*job, {}, SearchMessageDialog::CancelCaption);
    }
    closeIfStopped(*job);
}

// ------------------------------------------------------------ deletions

void TEnrolmentEngine::deletion(RadioDevice kind)
{
    const auto job = takeJob(kind);
    if (!job || !m_dev->worker())
        return;
    const TDevVelmar::UiLock lock(*m_dev);
    const int n = job->request.number;
    // Relays are deleted through deleteRelay with the zero-based slot and are not switched back to
    // working mode here.
    if (kind == RadioDevice::Relay) {
        RelayMemory::of(*m_dev).markReread();
        if (RadioDeletion::deleteRelay(*m_dev, n - 1, settings.relayTimeoutMs))
            tellDeleted(kind, n - 1);
        return;
    }
    QString command;
    int number = n;
    switch (kind) {
    case RadioDevice::Sensor:
        command = RadioSystemCodec::sensorDeletion(n);
        break;
    case RadioDevice::KeyFob:
        command = RadioSystemCodec::fobDeletion(n);
        break;
    case RadioDevice::Keypad:
    case RadioDevice::Relay:
        // Keypad deletion takes n - 1, while sensors and fobs use n; the same number goes to
        // tellDeleted.
        number = n - 1;
        command = RadioSystemCodec::keypadDeletion(number);
        break;
    }
    RadioDeletion::Wait wait;
    // The wait ends on a cancel request, not on the device stopping.
    wait.cancelled = [this] { return m_dev->CancelRequested.load(); };
    wait.deadLineMs = settings.deadLineMs;
    const RadioDeletion::Outcome outcome = RadioDeletion::sendAndWait(*m_dev, command, wait);
    if (outcome == RadioDeletion::Outcome::Confirmed)
        tellDeleted(kind, number);
    else
        m_dev->log(RadioSearch::deleteFailure(kind));
    // A silent panel is logged, the disconnect button is clicked through the queue when there is
    // one, and the working mode is left alone.
    if (outcome == RadioDeletion::Outcome::Silent) {
        // A dead line ends the session, as a lost link does.
        m_dev->log(QStringLiteral("Панель не отвечает"));
        if (m_dev->ui().disconnectButton)
            m_dev->queue()->PostClick(m_dev->ui().disconnectButton);
        return;
    }
    // Keypads are not sent back to working mode after deletion, and no kind is while the device
    // stops; shownMode is passed as a callback so the mode is looked up only when needed.
    if (kind != RadioDevice::Keypad && !m_dev->stopping())
        RadioDeletion::backToWorkingMode(*m_dev, [this] { return shownMode(); });
}

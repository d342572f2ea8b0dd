#include "RadioDeletion.h"

#include "RadioSystemCodec.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"

#include <QElapsedTimer>

namespace RadioDeletion {

Outcome sendAndWait(TDevVelmar &dev, const QString &command, const Wait &wait)
{
    TModem *worker = dev.worker();
    const auto halted = [&] { return dev.stopping() || (wait.cancelled && wait.cancelled()); };
    if (!worker || halted())
        return Outcome::Cancelled;
    worker->SendLine(command);
    QString collected;
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        if (halted())
            return Outcome::Cancelled;
        QString piece;
        worker->WaitForMarker(piece, Wait::SliceMs, QStringLiteral("OK"));
        if (!piece.isEmpty()) {
            dev.log(QStringLiteral("-> com: ") + piece);
            collected += piece;
        }
        if (collected.contains(QLatin1String("OK"), Qt::CaseInsensitive))
            return Outcome::Confirmed;
        // A refusal never turns into "OK": waiting on would never end.
        if (collected.contains(QLatin1String("ERR")))
            return Outcome::Refused;
        // A live panel echoes at once; only then may the answer take its time.
        if (collected.isEmpty() && silence.hasExpired(wait.deadLineMs))
            return Outcome::Silent;
    }
}

bool deleteRelay(TDevVelmar &dev, int number, int timeoutMs)
{
    if (dev.stopping())
        return false;
    QString payload;
    const bool ok =
        dev.Request(RadioSystemCodec::relayDeletion(number), payload, {.timeoutMs = timeoutMs}) &&
        payload != QLatin1String("ERR");
    dev.log(QStringLiteral("Радиореле ") +
            (ok ? QStringLiteral("успешно удалено") : QStringLiteral("не было удалено")));
    return ok;
}

PageKit::Step slotWrites(int count,
                         std::function<std::optional<QString>(PageKit::Run &, int slot)> command,
                         QStringList controls)
{
    return PageKit::eachSlot(
        count,
        [command = std::move(command)](PageKit::Run &run, int n) {
            const std::optional<QString> line = command(run, n);
            if (!line)
                return true;
            // Written as a setting is: an echo the line hit, or an "OK" it hit
            // or lost, sends the record again instead of failing the page or
            // waiting for an answer that will not come.
            if (run.ask(*line, {}))
                return true;
            if (run.halted())
                return true; // the loop sees the stop
            return run.fail();
        },
        std::move(controls));
}

PageKit::Step workingModeAgain(std::function<QString()> shownMode,
                               std::function<void(PageKit::Run &)> then)
{
    return {[shownMode = std::move(shownMode), then = std::move(then)](PageKit::Run &run) {
                if (!run.dev().stopping())
                    backToWorkingMode(run.dev(), shownMode);
                if (then)
                    then(run);
                return true;
            },
            PageKit::NoCancel};
}

void backToWorkingMode(TDevVelmar &dev, const std::function<QString()> &shownMode)
{
    // The mode is read after the queue is drained (run-on-main does that
    // first), so the mode the last answers posted is the one seen.
    QString mode;
    if (!shownMode || !dev.runOnMain([&] { mode = shownMode(); }))
        return;
    if (mode == WorkingModeText)
        dev.SendChecked(QStringLiteral("+l=0"));
}

} // namespace RadioDeletion

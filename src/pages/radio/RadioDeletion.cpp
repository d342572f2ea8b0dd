#include "RadioDeletion.h"

#include "RadioSystemCodec.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"

#include <QElapsedTimer>
#include <QThread>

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

void backToWorkingMode(TDevVelmar &dev, const std::function<QString()> &shownMode)
{
    QThread::msleep(100);
    QString mode;
    if (!shownMode || !dev.runOnMain([&] { mode = shownMode(); }))
        return;
    if (mode == WorkingModeText)
        dev.SendChecked(QStringLiteral("+l=0"));
}

} // namespace RadioDeletion

/*
 * Sends firmware blocks to the panel through TDevVelmar and then waits while the panel reprograms
 * itself. SendImage picks up where a ResumeState for the same image stopped. It sends each block's
 * "+W" command with retries and folds the block's check byte into the running TransferSum. When
 * every block is confirmed, it sends the "+EE" finish built from that sum. ReprogramWait then
 * sleeps in short naps and calls the step callback so the progress keeps moving.
 */
#include "BlockTransfer.h"

#include "link/DevVelmar.h"
#include "link/Timeouts.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {
constexpr int kTries = 3;
constexpr int kAttempts = 3;

// Any member of TransferEvents may be empty, so each one is called through here.
void call(const std::function<void()> &f)
{
    if (f)
        f();
}
} // namespace

TransferOutcome SendImage(TDevVelmar &dev, const QList<FirmwareBlock> &blocks, ResumeState &resume,
                          bool storeResume, const TransferTimings &timings,
                          const TransferEvents &events)
{
    const QByteArray key = blocksKey(blocks);
    if (resume.imageKey != key) {
        // A state left by another image would mix two images in the panel.
        resume.reset();
        resume.imageKey = key;
    }
    int rowCount = 0;
    for (const FirmwareBlock &b : blocks)
        rowCount = b.firstRow + b.rows;

    TransferSum sum = resume.sum;
    const int startRow = resume.nextRow - 1;
    for (const FirmwareBlock &block : blocks) {
        // Blocks confirmed in an earlier run are skipped but still step the progress, so the count
        // stays complete.
        if (block.firstRow < startRow) {
            call(events.step);
            continue;
        }
        if (dev.CancelRequested || dev.stopping())
            return TransferOutcome::BlockFailed;
        call(events.beforeBlock);
        const QString command = blockCommand(block);
        // The byte is folded once per block, before the tries, so a retry never folds it twice.
        // The running sum reaches resume only after the block is confirmed.
        sum.fold(blockCheckByte(block.data));
        bool confirmed = false;
        for (int t = 0; t < kTries && !confirmed && !dev.stopping(); ++t) {
            QString payload;
            confirmed = dev.Request(command, payload,
                                    {.timeoutMs = timings.blockTimeoutMs, .attempts = kAttempts}) &&
                        blockConfirmed(payload, block.number);
            call(events.afterTry);
        }
        if (!confirmed)
            return TransferOutcome::BlockFailed;
        if (storeResume) {
            // The 1-based row after this block: a block at 0-based row 8 stores 13.
            resume.nextRow = block.firstRow + 1 + 4;
            resume.sum = sum;
        }
        call(events.step);
    }
    // Once the stored row lies past the image, the state is cleared. A failed finish then makes
    // the next call send every block again.
    if (resume.nextRow - 1 >= rowCount)
        resume.reset();

    call(events.allConfirmed);
    const QString finish = sum.finishCommand();
    for (int t = 0; t < kTries && !dev.stopping(); ++t) {
        call(events.beforeFinish);
        QString payload;
        const bool ok =
            dev.Request(
                finish, payload,
                {.endMarker = {}, .timeoutMs = timings.finishTimeoutMs, .attempts = kAttempts}) &&
            !payload.contains(QLatin1String("ERR"));
        call(events.afterFinish);
        if (ok) {
            resume.reset();
            return TransferOutcome::Sent;
        }
    }
    return TransferOutcome::FinishFailed;
}

bool ReprogramWait(TDevVelmar &dev, int ms, int stepMs, const std::function<void()> &step)
{
    // Scaled as every wait is, so runs against the simulator stay short.
    ms = Timeouts::scaled(ms);
    // At least 1 ms, so the clamp below has a valid upper bound and the loop never spins without
    // sleeping.
    stepMs = qMax(1, Timeouts::scaled(stepMs));
    QDeadlineTimer end(ms);
    QDeadlineTimer next(stepMs);
    while (!end.hasExpired()) {
        if (dev.stopping())
            return false;
        // Sleeps until the next step or the end, whichever comes first, and never longer than
        // stepMs.
        const qint64 nap = qMin(next.remainingTime(), end.remainingTime());
        QThread::msleep(quint64(std::clamp<qint64>(nap, 1, stepMs)));
        if (next.hasExpired()) {
            call(step);
            next.setRemainingTime(stepMs);
        }
    }
    return !dev.stopping();
}

#pragma once

#include "BlockCodec.h"

#include <functional>

class TDevVelmar;

// The waits of a transfer; the defaults are the real ones, tests shorten them.
struct TransferTimings
{
    int blockTimeoutMs = 30000;  // per attempt of a block
    int finishTimeoutMs = 30000; // per attempt of "+EE"
    int imageWaitMs = 45300;     // the panel reprograms itself from an installed image
    int fileWaitMs = 15000;      // ... from a file
    int stepMs = 150;            // one progress step meanwhile
};

// What the sender tells its caller as it goes (worker thread; each may be empty).
struct TransferEvents
{
    std::function<void()> step;         // a block skipped or confirmed
    std::function<void()> beforeBlock;  // before the first try of a block
    std::function<void()> afterTry;     // after each try of a block
    std::function<void()> allConfirmed; // every block confirmed, the finish comes
    std::function<void()> beforeFinish; // before each try of the finish
    std::function<void()> afterFinish;  // after each try of the finish
};

enum class TransferOutcome { Sent, BlockFailed, FinishFailed };

// Sends the blocks from the resume state on (worker thread, user interface
// locked by the caller). storeResume: keep the state after each confirmed
// block. A cancel or a lost link ends it as a failed block.
TransferOutcome SendImage(TDevVelmar &dev, const QList<FirmwareBlock> &blocks, ResumeState &resume,
                          bool storeResume, const TransferTimings &timings,
                          const TransferEvents &events);

// The panel reprograms itself: ms long, step every stepMs; false when the
// worker was stopped meanwhile.
bool ReprogramWait(TDevVelmar &dev, int ms, int stepMs, const std::function<void()> &step);

#pragma once

#include "common/Rig.h"
#include "firmware/BlockTransfer.h"
#include "firmware/FirmwareImage.h"
#include "link/WorkerCommand.h"
#include "sim/FirmwareReceiver.h"
#include "sim/ModemFront.h"

#include <memory>

// The generated test image id (1..3).
FirmwareImage testImage(int id);
// What the simulated panel has received of a firmware image so far.
sim::FirmwareReceiver receivedFirmware(sim::PanelSim &panel);

// A session to the simulated panel (by cable, or through the simulated GSM
// modem) with the block transfer as worker command 50; the resume state
// lives here, as the main window keeps it, across new workers.
class TransferRig
{
public:
    static constexpr quint8 Job = WorkerCommand::SendFirmwareImage;
    static constexpr const char *Phone = "+79001234567";

    explicit TransferRig(bool remote = false);

    // A new worker, connected; false when the session did not come up.
    bool connect(int timeoutMs = 15000);
    // Runs the transfer as a worker job to its end.
    TransferOutcome send(const QList<FirmwareBlock> &blocks, int timeoutMs = 120000);
    // Serves the queue until the worker has ended.
    bool workerEnded(int timeoutMs = 10000);
    sim::FirmwareReceiver receiver();

    Rig rig;
    std::shared_ptr<sim::ModemFront> modem;
    ResumeState resume;
    TransferTimings timings;
    bool storeResume = true;
    int steps = 0;

private:
    QList<FirmwareBlock> m_blocks;
    TransferOutcome m_outcome = TransferOutcome::BlockFailed;
    bool m_remote;
};

/*
 * Loads the generated firmware test images and runs a block transfer as a worker job against the
 * simulated panel. The TransferRig constructor registers the Job command, whose handler calls
 * SendImage with the rig's blocks, resume state and timings and counts each step. connect()
 * replaces any running worker with a new one, so it must come before send(). send() issues the
 * command, serves the queue until the job ends, and returns the outcome the handler stored.
 */
#include "transfer_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

FirmwareImage testImage(int id)
{
    QFile f(QStringLiteral(TEST_IMAGES_DIR "/image%1.fw").arg(id));
    FirmwareImage image;
    QString error;
    // Only readImageContainer fills error, so a file that fails to open is reported with an empty
    // message.
    if (!f.open(QIODevice::ReadOnly) || !readImageContainer(f.readAll(), image, &error))
        qFatal("test image %d: %s", id, qPrintable(error));
    return image;
}

TransferRig::TransferRig(bool remote)
    : rig(remote ? QString::fromLatin1(Phone) : QString())
    , m_remote(remote)
{
    timings.blockTimeoutMs = 2000;
    timings.finishTimeoutMs = 2000;
    timings.imageWaitMs = 0;
    timings.fileWaitMs = 0;
    rig.dev.registerCommand(Job, [this] {
        TransferEvents events;
        events.step = [this] { ++steps; };
        // The handler's result reaches send() only through m_outcome.
        m_outcome = SendImage(rig.dev, m_blocks, resume, storeResume, timings, events);
    });
    if (remote) {
        modem = std::make_shared<sim::ModemFront>();
        modem->setCpinDelayMs(700);
        modem->setDial(sim::ModemFront::Dial::Connect, 50);
        rig.panel.setFront(modem);
    }
}

bool TransferRig::connect(int timeoutMs)
{
    // The running session is stopped before the unique_ptr replaces the modem that session uses.
    if (rig.modem && rig.modem->isRunning())
        rig.stopSession();
    rig.modem = std::make_unique<TModem>(rig.panel.portPath(), true, true, &rig.dev, &rig.queue,
                                         m_remote ? QString::fromLatin1(Phone) : QString());
    rig.modem->setRemoteTimings({.initPauseMs = 50, .dialTimeoutMs = 600});
    rig.dev.attach(rig.modem.get());
    rig.splash.clear();
    rig.startSession();
    return rig.sessionUp(timeoutMs);
}

TransferOutcome TransferRig::send(const QList<FirmwareBlock> &blocks, int timeoutMs)
{
    m_blocks = blocks;
    // Reset first, so a job that never stores a result reads as BlockFailed.
    m_outcome = TransferOutcome::BlockFailed;
    steps = 0;
    rig.modem->SetCommand(Job);
    QDeadlineTimer deadline(timeoutMs);
    while (rig.modem->CurrentCommand() == Job && !rig.modem->isFinished()) {
        if (deadline.hasExpired())
            qFatal("the transfer did not end");
        rig.queue.DrainQueue();
        QTest::qWait(5);
    }
    // A last drain serves whatever the worker queued just before it ended.
    rig.queue.DrainQueue();
    return m_outcome;
}

bool TransferRig::workerEnded(int timeoutMs)
{
    return rig.workerEnded(timeoutMs);
}

sim::FirmwareReceiver receivedFirmware(sim::PanelSim &panel)
{
    sim::FirmwareReceiver copy;
    panel.withModel([&copy](sim::PanelModel &m) { copy = *m.firmware; });
    return copy;
}

sim::FirmwareReceiver TransferRig::receiver()
{
    return receivedFirmware(rig.panel);
}

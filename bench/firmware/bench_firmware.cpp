// Sends test image 2 to the simulator paced at 19200 baud (11 bits a
// character) and compares the transfer time with the wire time of the
// characters the panel sends back (echo, block number, "OK"), the part of the
// line a paced panel cannot go faster than. The reprogramming wait is left out.
//   bench_firmware [BLOCKS]   only the first BLOCKS blocks (default: all)
#include "common/Rig.h"
#include "firmware/BlockTransfer.h"
#include "firmware/FirmwareImage.h"
#include "link/WorkerCommand.h"
#include "sim/Framing.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFile f(QStringLiteral(TEST_IMAGES_DIR "/image2.fw"));
    FirmwareImage image;
    if (!f.open(QIODevice::ReadOnly) || !readImageContainer(f.readAll(), image)) {
        std::fprintf(stderr, "no test image in %s\n", TEST_IMAGES_DIR);
        return 1;
    }
    QList<FirmwareBlock> blocks = imageBlocks(image);
    if (argc > 1)
        blocks = blocks.mid(0, qMax(1, atoi(argv[1])));

    Rig rig;
    rig.startSession();
    if (!rig.sessionUp(15000)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    rig.panel.setPace(true);
    ResumeState resume;
    TransferTimings timings;
    TransferOutcome outcome = TransferOutcome::BlockFailed;
    qint64 ms = 0;
    rig.dev.registerCommand(WorkerCommand::SendFirmwareImage, [&] {
        QElapsedTimer t;
        t.start();
        outcome = SendImage(rig.dev, blocks, resume, true, timings, {});
        ms = t.elapsed();
    });
    // The log lines of the exchange fill the queue: keep draining it.
    rig.modem->SetCommand(WorkerCommand::SendFirmwareImage);
    QDeadlineTimer deadline(30 * 60 * 1000);
    while (rig.modem->CurrentCommand() != 0) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "the transfer did not end\n");
            return 1;
        }
        rig.queue.DrainQueue();
        QTest::qWait(20);
    }
    // What the panel sends: per block the echo, CR LF, the number, CR LF, "OK" CR;
    // for the finish the echo, CR LF, "OK" CR LF.
    qint64 chars = 0;
    for (const FirmwareBlock &b : blocks)
        chars += blockCommand(b).size() + 2 + 4 + 2 + 3;
    chars += 11 + 2 + 4;
    const double wireMs = chars * sim::ByteTimeUs / 1000.0;
    std::printf("blocks: %lld, outcome: %s\n", qlonglong(blocks.size()),
                outcome == TransferOutcome::Sent ? "sent" : "failed");
    std::printf("transfer: %.1f s, wire time of the panel's characters: %.1f s, ratio %.3f "
                "(target <= 1.15)\n",
                ms / 1000.0, wireMs / 1000.0, ms / wireMs);
    return outcome == TransferOutcome::Sent ? 0 : 1;
}

// The history page's history-to-file job over 1,000 records of the simulator
// paced at 19200 baud: wall time against the time the characters take on the wire.
#include "common/Rig.h"
#include "pages/comms/HistoryPage.h"
#include "sim/Framing.h"
#include "sim/PanelModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::clamp(atoi(argv[1]), 1, 65535) : 1000;
    Rig rig;
    HistoryPage page;
    page.attachDevice(&rig.dev);
    rig.dev.registerPage(&page);
    rig.panel.withModel([count](sim::PanelModel &m) {
        m.history.pointer = quint16(count);
        m.history.generate(count);
    });
    rig.panel.setPace(true);
    // The log lines of a thousand requests outgrow the ring: drain it as the window does.
    rig.queue.startTimer();
    rig.startSession();
    if (!rig.sessionUp(60000)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    QTemporaryDir dir;
    page.setHistoryFile(dir.filePath(QStringLiteral("История.txt")));
    rig.panel.clearCommands();

    QElapsedTimer t;
    t.start();
    const bool ended = rig.runCommand(WorkerCommand::HistoryFromStart, 30 * 60 * 1000);
    const double wallMs = t.nsecsElapsed() / 1e6;
    const HistoryPage::FileResult result = page.lastFileResult();
    const qint64 fileBytes = QFileInfo(page.historyFile()).size();
    rig.stopSession();

    // Every character both ways: "+FP" and its reply, then per record the
    // command and echo, the record and "OK".
    // The simulator paces only what the panel sends, so the second ratio,
    // against the panel's characters alone, is the one that shows overhead.
    const qint64 sent = 4 + qint64(QByteArray("+fer0000\r").size()) * count;
    const qint64 received = QByteArray("+FP\r\nN01000 C03E8\r\nOK\r").size() +
                            (QByteArray("+fer0000\r\n").size() + 39 + 2 + 3) * qint64(count);
    const auto ms = [](qint64 chars) { return chars * sim::ByteTimeUs / 1000.0; };
    std::printf("records: %d of %d, file: %lld bytes\n", result.records, count, fileBytes);
    std::printf("wall: %.0f ms\n", wallMs);
    std::printf("wire bound, both ways: %.0f ms (%lld characters), ratio: %.2f (target 1.3)\n",
                ms(sent + received), sent + received, wallMs / ms(sent + received));
    std::printf("panel's characters only: %.0f ms, ratio: %.2f\n", ms(received),
                wallMs / ms(received));
    return ended && result.ok && result.records == count ? 0 : 1;
}

// Connect, read-all, write-all, compare with the panel and the read-back after a write-all, every
// settings page of the real window, against the in-process simulator at the real line rate (19200
// baud, 11 bits a character, both ways): how close each comes to the time its characters need on
// the wire.
//
// Each run connects, reads all, compares, writes all plainly and with the
// read-back, and disconnects.
//
// Connect's first answer also waits for the simulator to notice the client:
// while no client holds the pty it looks every 2 ms (a panel on a real line
// hears the first byte at once; at 20 ms it was up to 0.23 of connect's ratio,
// 153 bytes on the wire).
//
//   bench_audit [runs] [unpaced]   runs of each (default 3); unpaced: the
//                                  program's own cost without the line rate
#include "BenchWait.h"
#include "app/Pages.h"
#include "audit/SettingsAudit.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr double kBitsPerChar = 11.0;
constexpr double kBaud = 19200.0;

struct Phase
{
    const char *name = "";
    double wallMs = 0;
    qint64 bytes = 0;
    double panelMs = 0; // pauses the panel needs, not line time

    double wireMs() const { return bytes * kBitsPerChar * 1000.0 / kBaud; }
    double ratio() const { return wireMs() > 0 ? (wallMs - panelMs) / wireMs() : 0; }
    Phase operator-(const Phase &o) const
    {
        return {name, wallMs - o.wallMs, bytes - o.bytes, panelMs - o.panelMs};
    }
};

void print(const Phase &p)
{
    std::printf("%-22s %9.1f %8lld %9.1f %9.1f %6.2f\n", p.name, p.wallMs,
                static_cast<long long>(p.bytes), p.wireMs(), p.panelMs, p.ratio());
}

Phase median(std::vector<Phase> v)
{
    std::sort(v.begin(), v.end(),
              [](const Phase &a, const Phase &b) { return a.ratio() < b.ratio(); });
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool paced = !(argc > 2 && qstrcmp(argv[2], "unpaced") == 0);
    QTemporaryDir config;
    setConfigDir(config.path());

    sim::PanelSim panel;
    if (!panel.start())
        return 1;
    panel.setBuild(53);
    MainWindow window(createPages());
    window.setAutoConnect(false);
    auto *audit = new TSettingsAudit(&window, createPage);
    window.queue()->sinks().message = [](const QString &) {};
    window.show();
    window.connectDialog()->setConnectMode(ConnectDialog::Cable);
    window.connectDialog()->setPortText(panel.portPath());
    panel.setPace(paced);
    TDevVelmar &dev = *window.device();
    const auto idle = [&] {
        return waitFor([&] { return window.worker()->CurrentCommand() == 0 && !dev.BulkRunning; },
                       300000);
    };
    const auto measure = [&](const char *name, const std::function<bool()> &start) {
        panel.resetByteCounts();
        const double pauseStart = double(dev.panelPauseMs.load());
        QElapsedTimer clock;
        clock.start();
        const bool started = start();
        const bool ok = started && idle();
        Phase p{name, clock.nsecsElapsed() / 1e6, panel.bytesReceived() + panel.bytesSent(),
                double(dev.panelPauseMs.load()) - pauseStart};
        window.queue()->DrainQueue();
        return ok ? p : Phase{"failed"};
    };

    std::vector<Phase> connects, reads, compares, writes, verifies;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        connects.push_back(measure(
            "connect", [&] { return window.connectCommand(MainWindow::ConnectHow::Unattended); }));
        if (!window.worker()) {
            std::fprintf(stderr, "no session\n");
            return 1;
        }
        // The pages hold the panel's settings, as on site before a write.
        reads.push_back(measure("read-all", [&] {
            window.readAllCommand();
            return true;
        }));
        compares.push_back(measure("compare", [&] {
            audit->compare();
            return true;
        }));
        if (!audit->lastCompareOk() || !audit->lastDifferences().isEmpty())
            ++failures;
        audit->setSnapshots(false);
        audit->setVerify(false);
        const Phase plain = measure("write-all", [&] {
            window.writeAllCommand();
            return true;
        });
        writes.push_back(plain);
        audit->setVerify(true);
        const Phase checked = measure("write-all, verified", [&] {
            window.writeAllCommand();
            return true;
        });
        if (!dev.lastOperationOk)
            ++failures;
        // The read-back on its own: its time as the audit took it, its bytes
        // those the verified write-all exchanged beyond the plain one.
        Phase verify = checked - plain;
        verify.name = "verify";
        verify.wallMs = double(audit->lastShadowMs());
        verify.panelMs = 0;
        verifies.push_back(verify);
        print(checked);
        window.disconnectCommand();
    }

    std::printf("%s; wire time at 19200 baud, %d bits a character; times in ms\n",
                paced ? "paced" : "unpaced", int(kBitsPerChar));
    std::printf("%-22s %9s %8s %9s %9s %6s\n", "phase", "wall", "bytes", "wire", "panel", "ratio");
    for (const auto *list : {&connects, &reads, &compares, &writes, &verifies})
        for (const Phase &p : *list)
            print(p);
    const Phase k = median(connects), r = median(reads), c = median(compares), w = median(writes),
                v = median(verifies);
    std::printf("median (wall - panel pauses) / wire time, target in brackets:\n");
    std::printf("  connect %.2f (1.20)  read-all %.2f (1.10)  write-all %.2f (1.20)  "
                "compare %.2f (1.15)  verify %.2f (1.20)\n",
                k.ratio(), r.ratio(), w.ratio(), c.ratio(), v.ratio());
    // A loaded machine spreads the runs: the range says how far to trust the median.
    std::printf("spread (lowest-highest):");
    for (const auto *list : {&connects, &reads, &compares, &writes, &verifies}) {
        const auto [low, high] = std::minmax_element(
            list->begin(), list->end(),
            [](const Phase &a, const Phase &b) { return a.ratio() < b.ratio(); });
        std::printf("  %s %.2f-%.2f", list->front().name, low->ratio(), high->ratio());
    }
    std::printf("\n");
    if (failures)
        std::printf("failed runs: %d\n", failures);
    return failures == 0 ? 0 : 1;
}

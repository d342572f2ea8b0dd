// Read-all of the built pages against the in-process simulator at the real
// line rate (19200 baud, 11 bits a character, both ways): how close the
// session comes to the time the characters need on the wire.
//
//   bench_readall [runs] [unpaced]   runs of read-all on one session (default 5);
//                                    unpaced: no line rate, the program's own cost
// BENCH_COMMANDS=1 in the environment lists the commands of each read-all.
#include "common/Rig.h"
#include "BenchWait.h"
#include "link/WorkerJoin.h"
#include "pages/general/EngineeringNumbersPage.h"
#include "pages/general/SystemEventsPage.h"
#include "pages/general/GeneralPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr double kBitsPerChar = 11.0;
constexpr double kBaud = 19200.0;

struct Phase
{
    const char *name;
    double wallMs = 0;
    qint64 toPanel = 0;
    qint64 fromPanel = 0;
    double panelMs = 0; // pauses the panel needs, not line time

    double wireMs() const { return (toPanel + fromPanel) * kBitsPerChar * 1000.0 / kBaud; }
    double ratio() const { return wireMs() > 0 ? (wallMs - panelMs) / wireMs() : 0; }
};

class Meter
{
public:
    explicit Meter(Rig &rig)
        : m_rig(rig)
    {
        m_rig.panel.resetByteCounts();
        m_panelStart = m_rig.dev.panelPauseMs.load();
        m_clock.start();
    }
    Phase done(const char *name)
    {
        Phase p{name};
        p.wallMs = m_clock.nsecsElapsed() / 1e6;
        p.toPanel = m_rig.panel.bytesReceived();
        p.fromPanel = m_rig.panel.bytesSent();
        p.panelMs = double(m_rig.dev.panelPauseMs.load() - m_panelStart);
        return p;
    }

private:
    Rig &m_rig;
    QElapsedTimer m_clock;
    qint64 m_panelStart = 0;
};


void print(const Phase &p)
{
    std::printf("%-10s %9.1f %8lld %8lld %9.1f %9.1f %6.2f\n", p.name, p.wallMs,
                static_cast<long long>(p.toPanel), static_cast<long long>(p.fromPanel), p.wireMs(),
                p.panelMs, p.ratio());
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    Rig rig;
    const bool paced = !(argc > 2 && qstrcmp(argv[2], "unpaced") == 0);
    rig.panel.setPace(paced);
    QStackedWidget stack; // before the pages: they leave it when they go
    GeneralPage general;
    SystemEventsPage events;
    EngineeringNumbersPage numbers;
    const QList<TPageBase *> pages{&general, &events, &numbers};
    // As in the window: the pages in a stack that shows the one asked for.
    for (TPageBase *p : pages) {
        p->attachDevice(&rig.dev);
        rig.dev.registerPage(p);
        stack.addWidget(p);
    }
    QObject::connect(&rig.queue, &TOutArray::formShowRequested, &stack,
                     [&stack](QWidget *page) { stack.setCurrentWidget(page); });
    stack.show();
    rig.dev.setCurrentPage(&general);

    Meter connecting(rig);
    rig.startSession();
    const auto up = [&rig] {
        rig.queue.DrainQueue();
        return rig.splash.text() == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    };
    if (!waitFor(up, 20000)) {
        std::fprintf(stderr, "no session: %s\n", qPrintable(rig.splashText()));
        return 1;
    }
    const Phase connect = connecting.done("connect");
    for (TPageBase *p : pages) {
        p->adaptToPanel(rig.dev.id);
        p->sessionChanged(true);
    }

    std::vector<Phase> reads;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        Meter reading(rig);
        rig.modem->SetCommand(5);
        if (!waitFor([&rig] { return rig.modem->CurrentCommand() == 0; }, 60000) ||
            !rig.dev.lastOperationOk)
            ++failures;
        reads.push_back(reading.done("read-all"));
        if (qEnvironmentVariableIsSet("BENCH_COMMANDS"))
            std::fprintf(stderr, "%s\n", qPrintable(rig.panel.commands().join(QLatin1Char(' '))));
        rig.panel.clearCommands();
        rig.queue.DrainQueue();
    }

    Meter ending(rig);
    rig.modem->StopWithReboot();
    JoinWorker(*rig.modem, rig.queue);
    const Phase disconnect = ending.done("disconnect");

    std::printf("%s; wire time at 19200 baud, %d bits a character; times in ms\n",
                paced ? "paced" : "unpaced", int(kBitsPerChar));
    std::printf("%-10s %9s %8s %8s %9s %9s %6s\n", "phase", "wall", "to panel", "from", "wire",
                "panel", "ratio");
    print(connect);
    const Phase firstRead = reads.front();
    std::sort(reads.begin(), reads.end(),
              [](const Phase &a, const Phase &b) { return a.wallMs < b.wallMs; });
    for (const Phase &p : reads)
        print(p);
    print(disconnect);
    // One session as a user runs it: connect, read all, disconnect.
    Phase session{"session"};
    for (const Phase *p : {&connect, &firstRead, &disconnect}) {
        session.wallMs += p->wallMs;
        session.toPanel += p->toPanel;
        session.fromPanel += p->fromPanel;
        session.panelMs += p->panelMs;
    }
    print(session);
    const Phase &median = reads[reads.size() / 2];
    std::printf("read-all median: wall %.1f ms, wire %.1f ms, panel %.1f ms, ratio %.2f "
                "(target 1.30)\n",
                median.wallMs, median.wireMs(), median.panelMs, median.ratio());
    if (failures)
        std::printf("failed runs: %d\n", failures);
    return failures == 0 ? 0 : 1;
}

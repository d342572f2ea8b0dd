// The online log at the real line rate: the paced simulator sends a radio
// reception every second while the session listens (keep-alive polls go on
// meanwhile), and every reception must reach the log once, whole, with its
// level.
//
//   bench_online_log [seconds]   how long the receptions run (default 600)
#include "BenchWait.h"
#include "common/Rig.h"
#include "sim/Receptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 600;

    // One of each kind, one a second, again and again.
    const QList<sim::TimedReception> cycle{
        {0, QStringLiteral("01B0501"), QStringLiteral("-75")},
        {1000, QStringLiteral("01K0335"), QStringLiteral("-82")},
        {2000, QStringLiteral("01Z0703"), QStringLiteral("-90:5")},
        {3000, QStringLiteral("01Z0730"), QStringLiteral("-88")},
        {4000, QStringLiteral("01R02FF"), QStringLiteral("-150")},
        {5000, QStringLiteral("01R034001235C"), QStringLiteral("-70")},
        {6000, QStringLiteral("01K03t0"), QStringLiteral("-81")},
    };
    QHash<QString, QString> levels;
    for (const auto &r : cycle)
        levels.insert(r.body, r.level);

    Rig rig;
    QMutex mutex;
    QStringList logged;
    rig.dev.eventSink = [&](const QString &e) {
        QMutexLocker lock(&mutex);
        logged << e;
    };
    rig.panel.setPace(true);
    rig.startSession();
    if (!rig.sessionUp(20000)) {
        std::fprintf(stderr, "session did not come up\n");
        return 2;
    }
    rig.dev.onlineListening = true;

    sim::ReceptionTimetable timetable(rig.panel, cycle, 7000);
    QElapsedTimer clock;
    clock.start();
    timetable.start();
    waitFor(
        [&] {
            rig.queue.DrainQueue();
            return clock.elapsed() >= qint64(seconds) * 1000;
        },
        seconds * 1000 + 5000);
    timetable.stop();
    const int sent = timetable.sent();
    // The line has carried the last one; the listening worker takes it.
    rig.panel.waitForIdle(10000);
    waitFor(
        [&] {
            QMutexLocker lock(&mutex);
            return logged.size() >= sent;
        },
        5000);
    rig.stopSession();

    int whole = 0;
    QStringList broken;
    for (const QString &e : std::as_const(logged)) {
        const QStringList lines = e.split(QStringLiteral("\r\n"));
        if (lines.size() == 2 && levels.value(lines.at(0)) == lines.at(1))
            ++whole;
        else
            broken << e;
    }
    std::printf("receptions sent %d, logged %lld, logged whole with level %d\n", sent,
                qlonglong(logged.size()), whole);
    for (const QString &b : std::as_const(broken).mid(0, 20))
        std::printf("  broken: %s\n",
                    qPrintable(QString(b).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
    return sent == whole && logged.size() == sent ? 0 : 1;
}

// Median time of one "+e" request against the in-process simulator, no pacing.
#include "common/Rig.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A missing or zero argument falls back to 1000 and 1 respectively.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    Rig rig;
    rig.panel.setSetting(QStringLiteral("e"), QStringLiteral("57"));
    rig.openHere();
    std::vector<double> ms;
    ms.reserve(count);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        QString payload;
        // With a single attempt, a lost or wrong reply is counted as a failure rather than
        // retried.
        if (!rig.dev.Request(QStringLiteral("+e"), payload, {.attempts = 1}) ||
            payload != QLatin1String("57"))
            ++failures;
        ms.push_back(t.nsecsElapsed() / 1e6);
        // The queue is drained on requests 0, 100, 200 and so on, so log lines do not pile up
        // across the run.
        if (i % 100 == 0)
            rig.queue.DrainQueue();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("exchanges: %d, failures: %d\n", count, failures);
    // The percentiles are read off the sorted list: with 1000 exchanges the median is ms[500] and
    // p90 is ms[900]; with a single exchange every figure is ms[0].
    std::printf("median: %.3f ms, p90: %.3f ms, max: %.3f ms\n", ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back());
    return failures == 0 ? 0 : 1;
}

// The system events page on the worker: the auto-test count and times, the
// additional auto-test, the event switches and the mains delay.
#include "SystemEventsPage.h"

#include "SharedFlags.h"
#include "SystemEventsCodec.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "ui/PageSteps.h"

using namespace SystemEventsCodec;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении системных событий!");
const QString kWriteError = QStringLiteral("Ошибка при записи системных событий!");

} // namespace

namespace {

using namespace PageKit;

const QStringList kHours{"cbH1", "cbH2", "cbH3"};
const QStringList kMinutes{"cbM1", "cbM2", "cbM3"};
const QStringList kHourLabels{"lbH1", "lbH2", "lbH3"};
const QStringList kMinuteLabels{"lbM1", "lbM2", "lbM3"};

// A check box the panel reports as a plain on/off answer.
Field onOff(const char *box, const char *label, const char *command,
            bool (*decode)(const QString &), QString (*encode)(bool))
{
    return {{box}, {label}, {command, flagFrom(decode)}, {flagTo(encode)}};
}

// The times of the auto-tests: as many as the count the page shows (the
// panel's, once read); the page holds the others as the panel has them.
// Neither read nor written on its own.
bool readTimes(Run &run, SystemEventsPage *page)
{
    const int count = qBound(0, run.index(QStringLiteral("ComboBox1")), MaxAutoTests);
    bool timesOk = true;
    const auto times = [&](const QString &command, const QStringList &lists, int maxValue,
                           std::array<std::atomic_int, 3> &held) {
        const auto p = run.ask(command, {});
        if (!p) {
            timesOk = false;
            run.failed();
        } else if (!p->isEmpty()) {
            if (const auto values = autoTestTimes(*p, count, maxValue)) {
                for (int k = 0; k < count; ++k)
                    run.post(lists[k], QString::number(values->at(k)));
                if (const auto all = autoTestTimes(*p, MaxAutoTests, maxValue))
                    for (int k = count; k < MaxAutoTests; ++k)
                        held[k] = all->at(k);
            } else {
                timesOk = false;
                run.garbled({QStringLiteral("Label3")});
            }
        }
        run.mark({QStringLiteral("Label3")}, timesOk);
    };
    times(QStringLiteral("+AH"), kHours, 23, page->heldHour);
    if (run.halted())
        return false;
    times(QStringLiteral("+AM"), kMinutes, 59, page->heldMinute);
    return true;
}

bool writeTimes(Run &run, SystemEventsPage *page)
{
    const int shown = run.index(QStringLiteral("ComboBox1"));
    // A count the panel cannot take clears no time on it.
    const int count = shown < 0 || shown > MaxAutoTests ? MaxAutoTests : shown;
    for (int k = 0; k < 3; ++k) {
        // An unused time goes back as the panel had it; cleared only when the
        // page holds none (the installer changed the count or that time).
        const bool held = k + 1 > count && page->heldHour[k] >= 0 && page->heldMinute[k] >= 0;
        if (k + 1 > count && !held) {
            run.post(kHours[k], QStringLiteral("0"));
            run.post(kMinutes[k], QStringLiteral("0"));
        }
        const auto one = [&](const QString &list, const QString &label, auto command) {
            if (run.halted())
                return false;
            const int value = !held               ? run.index(list)
                              : list == kHours[k] ? int(page->heldHour[k])
                                                  : int(page->heldMinute[k]);
            if (value < 0) {
                run.mark({label}, false);
                run.fail();
            } else if (!run.write(command(k, value), {label})) {
                run.failed();
            }
            return true;
        };
        if (!one(kHours[k], kHourLabels[k], autoTestHourCommand) ||
            !one(kMinutes[k], kMinuteLabels[k], autoTestMinuteCommand))
            return false;
    }
    return true;
}

// "+aa", builds from 44: an empty answer leaves the period unknown without
// an error line; a garbled one is an error.
bool readDelta(Run &run)
{
    const QStringList labels{QStringLiteral("Label5"), QStringLiteral("Label6")};
    const auto p = run.ask(QStringLiteral("+aa"), labels);
    if (!p || p->isEmpty()) {
        run.mark(labels, false);
        run.failed();
    } else if (const auto d = deltaPeriod(*p)) {
        run.post({QStringLiteral("DeltaHours"), QStringLiteral("DeltaMinuts")},
                 {QString::number(d->hoursIndex), QString::number(d->minutesIndex)});
        run.mark(labels, true);
    } else {
        run.mark({labels[1]}, false);
        run.garbled({labels[0]});
    }
    return true;
}

const Gate kOldBuilds{.belowBuild = FirstDeltaTestBuild};
const Gate kNewBuilds{.minBuild = FirstDeltaTestBuild};

const Field kCount{{"ComboBox1"},
                   {"Label1"},
                   {"+AN", numberFrom(autoTestCount)},
                   {[](const Values &v, const Run &) -> std::optional<QString> {
                       const int count = v[0].toInt();
                       if (count < 0 || count > MaxAutoTests)
                           return std::nullopt;
                       return autoTestCountCommand(count);
                   }}};

// The additional auto-test: a period in hours below build 44, hours and
// minutes from 44 on (read by its own step).
const Field kPeriod{{"caa"},
                    {"laa"},
                    {"+AA", numberFrom(hexNumber), QuietGarble | DecodeEmpty, kOldBuilds},
                    {[](const Values &v, const Run &) -> std::optional<QString> {
                         bool ok = false;
                         const int n = v[0].trimmed().toInt(&ok);
                         if (!ok || n < 0)
                             return std::nullopt;
                         return QStringLiteral("+AA=") +
                                QString::number(n, 16).toUpper().rightJustified(2,
                                                                                QLatin1Char('0'));
                     },
                     0, kOldBuilds}};
const Field kDelta{{"DeltaHours", "DeltaMinuts"},
                   {"Label5", "Label6"},
                   {},
                   {[](const Values &v, const Run &) -> std::optional<QString> {
                        const int hours = v[0].toInt();
                        const int minutes = v[1].toInt();
                        if (hours < 0 || minutes < 0)
                            return std::nullopt;
                        return deltaPeriodCommand(hours, minutes * DeltaMinuteStep);
                    },
                    0, kNewBuilds}};

const Field kRestart = onOff("cbRstEvent", "lRstEv", "+r", restartEvent, restartEventCommand);
const QStringList kMains{"cbVosst", "lbEvents"};

// "+PO": the flag shown, and the characters beside it held for the write.
bool readMains(Run &run, SystemEventsPage *page)
{
    const QStringList label{QStringLiteral("lbEvents")};
    const auto p = run.askDecoded(QStringLiteral("+PO"), label,
                                  [](const QString &a) { return std::optional<QString>(a); });
    if (!p) {
        run.failed();
        return true;
    }
    if (!p->isEmpty()) {
        run.post(QStringLiteral("cbVosst"), flagText(mainsEvents(*p)));
        const QString held = mainsHeld(*p);
        if (!run.dev().runOnMain([page, held] { page->heldMains = held; })) {
            run.failed();
            return false;
        }
    }
    run.mark(label, true);
    return true;
}
const Field kMainsDelay{{"ewi"},
                        {"lwi"},
                        {"+WI", numberFrom(hexNumber), QuietGarble | DecodeEmpty},
                        {[](const Values &v, const Run &) {
                            const auto hex = twoHexDigits(v[0]);
                            return hex ? std::optional(QStringLiteral("+WI=") + *hex)
                                       : std::nullopt;
                        }}};

// Every time starts from 0; the count shown decides which are read when the
// panel does not give one.
bool zeroTimes(Run &run)
{
    for (const QString &n : kHours + kMinutes)
        run.post(n, QStringLiteral("0"));
    return true;
}

} // namespace

bool SystemEventsPage::readFromPanel(TDevVelmar &dev)
{
    const QList<Step> steps{
        {[this](Run &run) {
             for (int k = 0; k < 3; ++k)
                 heldHour[k] = heldMinute[k] = -1;
             return zeroTimes(run);
         },
         NoCancel,
         {},
         kHours + kMinutes + kCount.controls},
        readStep(kCount),
        {[this](Run &run) { return readTimes(run, this); }, 0, {}, {"Label3"}},
        readStep(kPeriod),
        {readDelta, 0, kNewBuilds, kDelta.controls + kDelta.status},
        SharedFlags::step(false, SharedFlags::TamperBit, kNewBuilds),
        readStep(kRestart),
        {[this](Run &run) { return readMains(run, this); }, 0, {}, kMains},
        readStep(kMainsDelay),
    };
    // Nothing of "+PO" is held until this read gives it.
    return Run(dev, this, kReadError).run(steps, [this] { heldMains.clear(); });
}

bool SystemEventsPage::writeToPanel(TDevVelmar &dev)
{
    QString held;
    const QList<Step> steps{
        writeStep(kCount),
        {[this](Run &run) { return writeTimes(run, this); },
         0,
         {},
         kHours + kMinutes + kHourLabels + kMinuteLabels},
        writeStep(kPeriod),
        writeStep(kDelta),
        SharedFlags::step(true, SharedFlags::TamperBit, kNewBuilds),
        writeStep(kRestart),
        {[&held](Run &run) {
             if (!run.write(mainsEventsCommand(run.checked(QStringLiteral("cbVosst")), held),
                            {QStringLiteral("lbEvents")}))
                 run.failed();
             return true;
         },
         0,
         {},
         kMains},
        writeStep(kMainsDelay),
    };
    return Run(dev, this, kWriteError).run(steps, [this, &held] { held = heldMains; });
}

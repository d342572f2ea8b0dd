// Worker side of the radio system page: read, write and the reset.
#include "RadioSystemPage.h"

#include "RadioDeletion.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "ui/PageSteps.h"

using namespace RadioSystemCodec;
using namespace PageKit;

namespace {

// Each message is the one a Run carries for its operation: read, write or reset.
const QString kReadError = QStringLiteral("Ошибка при чтении характеристик радиосистемы!");
const QString kWriteError = QStringLiteral("Ошибка при записи характеристик радиосистемы!");
const QString kResetError = QStringLiteral("Ошибка при изменении настроек радиосистемы!");

// A characteristic with its caption as the status label. No answer: red, the
// value kept. An empty answer keeps the value too, unless the panel must
// have one (then it ends the read, as an answer that is no number does).
Step characteristic(const QString &command, const QString &value, const QString &label,
                    const Decode &decode, bool needed, unsigned flags = 0)
{
    // The decoder returns a double optional. An outer nullopt is an answer that cannot be used. An
    // empty inner value is an empty answer that is accepted with nothing posted.
    return {[=](Run &run) {
                const auto got =
                    run.askDecoded(command, {label},
                                   [&](const QString &p) -> std::optional<std::optional<Values>> {
                                       if (p.isEmpty() && !needed)
                                           return std::optional<Values>();
                                       std::optional<Values> v = decode(p);
                                       if (!v)
                                           return std::nullopt;
                                       return v;
                                   });
                if (!got) {
                    // A plain silence on an optional characteristic only records a failure and
                    // lets the read go on. A garbled answer, or any missing answer for a needed
                    // one, ends the read. For example, silence on "+Rt" (needed) ends the read,
                    // while silence on "+Rn" does not.
                    if (!got.garbled() && !needed) {
                        run.failed();
                        return true;
                    }
                    return run.fail();
                }
                // Only the first decoded value goes to the value control.
                if (*got)
                    run.post(value, (*got)->first());
                run.mark({label}, true);
                return true;
            },
            flags,
            {},
            {value, label}};
}

// A value asked for in three passes whose answer only has to come.
Step asked(const QString &command, unsigned flags, const std::function<void(Run &, QString)> &use)
{
    return {[=](Run &run) {
                // Retried asks in three passes; a missing answer records a failure but never ends
                // the run.
                const auto payload = run.ask(command, {}, Retried);
                if (!payload)
                    run.failed();
                else if (use)
                    use(run, *payload);
                return true;
            },
            flags};
}

// Steps 1 to 7 of the reset get three passes each, for a noisy line; a failed
// link check ("ERROR") in any of them still ends the reset before any device
// is deleted.
enum class ResetAnswer { Confirmed, NotConfirmed, LinkFailed };

ResetAnswer resetWrite(Run &run, const QString &command, const QStringList &status)
{
    // The status controls are first painted in the normal text color, so an earlier red mark is
    // cleared before the new answer.
    for (const QString &s : status)
        if (QObject *o = run.control(s))
            run.dev().queue()->PostColor(o, TDevVelmar::windowTextColor());
    QString payload;
    bool linkFailed = false;
    const bool ok = run.dev().RequestRetried(command, payload, &linkFailed);
    if (linkFailed)
        return ResetAnswer::LinkFailed;
    // A request that succeeds with the answer "ERR" counts as not confirmed: the step is marked
    // red, but the reset goes on.
    return ok && payload != QLatin1String("ERR") ? ResetAnswer::Confirmed
                                                 : ResetAnswer::NotConfirmed;
}

// A write of the reset without a label of its own.
Step sent(const QString &command)
{
    return {[=](Run &run) {
        const ResetAnswer answer = resetWrite(run, command, {});
        // Only a failed link check ends the reset; an unconfirmed write just records a failure.
        if (answer == ResetAnswer::LinkFailed)
            return run.fail();
        if (answer != ResetAnswer::Confirmed)
            run.failed();
        return true;
    }};
}

// Each gate names the widget that adaptToPanel hides on older firmware builds; the gated read and
// write steps are tied to it.
const Gate kBattery{.shownBy = QStringLiteral("RzPanel1")};
const Gate kSensorType{.shownBy = QStringLiteral("SensorTypeGroup")};
const Gate kTamper{.shownBy = QStringLiteral("TamperChB")};
// Listed in the order batteryValues fills them: minute, hour, days - 1.
const QStringList kBatteryControls{"MBox", "HBox", "ComboBox2"};
const QStringList kBatteryLabels{"RzLabel1", "RzLabel3"};

Values batteryValues(const BatteryReport &r)
{
    // Days are shifted by one because ComboBox2 index 0 means one day; for example, days 3 gives
    // "2".
    return {QString::number(r.minute), QString::number(r.hour), QString::number(r.days - 1)};
}

// The edited settings, written in three passes.
Step written(const QStringList &controls, const QStringList &labels, Gate gate, unsigned flags,
             const std::function<std::optional<QString>(const Run &)> &encode,
             const QString &badValue = {})
{
    // When encode yields nothing, the labels turn red and the run's failure is recorded, with
    // badValue if it is given. The step still returns true, so the later writes are sent.
    return {[=](Run &run) {
                const auto command = encode(run);
                if (!command) {
                    // Not sent: the panel keeps its value; the rest goes on.
                    run.mark(labels, false);
                    badValue.isEmpty() ? run.fail() : run.fail(badValue);
                    return true;
                }
                // A single ask; under Unchecked the outcome neither marks the labels nor counts as
                // a failure.
                const bool ok = run.ask(*command, labels).has_value();
                if (flags & Unchecked)
                    return true;
                run.mark(labels, ok);
                if (!ok)
                    run.failed();
                return true;
            },
            NoCancel, gate, controls + labels};
}

// A list's entry, or the fallback with nothing selected.
int entry(const Run &run, const QString &name, int fallback)
{
    // A negative index means nothing is selected. For example, HBox with no selection yields hour
    // 12.
    const int i = run.index(name);
    return i < 0 ? fallback : i;
}

} // namespace

bool RadioSystemPage::readFromPanel(TDevVelmar &dev)
{
    const QList<Step> steps{
        characteristic(
            "+Ri", "rlbI", "lbI",
            [](const QString &p) { return Values{indicationText(indication(p))}; }, false),
        characteristic("+Rt", "rlbRT", "lbRT",
                       via(periodMinutes, [](int m) { return Values{periodText(m)}; }), true),
        characteristic("+Rn", "rlbRN", "lbRN",
                       via(periodMinutes, [](int m) { return Values{periodText(m)}; }), false),
        {[this](Run &run) {
            // Only a key that systemKey accepts (eight hex digits) replaces the page's key;
            // anything else is recorded through failedOn, and the previous key stays.
            const auto key =
                run.askDecoded(QStringLiteral("+Rk"), {}, RadioSystemCodec::systemKey, Retried);
            if (key)
                setSystemKey(*key);
            else
                run.failedOn(key);
            return true;
        }},
        characteristic("+Rc", "rlbRC", "lbRC",
                       via(channel, [](int c) { return Values{channelText(c)}; }), false),
        asked("+Rp", 0, {}),
        characteristic("+q", "cbF", "lbF", numberFrom(repeatIndex), false),
        // From here on a stop no longer cuts the read short.
        RadioDeletion::workingModeAgain(shownMode),
        asked("+Ra", NoCancel, {}),
        readStep({kBatteryControls,
                  {"RzLabel1"},
                  {"+du", [](const QString &p) { return batteryValues(batteryReport(p)); },
                   NoCancel, kBattery}}),
        {[](Run &run) {
             // sensorTypeIndex turns any "1" in the answer into index 1, which selects rbTypeA.
             if (const auto p = run.ask("+di", {}, Retried))
                 run.post("SensorTypeGroup", QString::number(sensorTypeIndex(*p)));
             return true;
         },
         NoCancel,
         kSensorType,
         {"SensorTypeGroup"}},
        {[](Run &run) {
             if (const auto p = run.ask("+dy", {}, Retried))
                 run.post("TamperChB", flagText(tamperOn(*p)));
             return true;
         },
         NoCancel,
         kTamper,
         {"TamperChB"}},
    };
    // The steps run in list order; a "+q" number outside 1..6 reads as index -1, which later makes
    // the write skip cbF and report the period error.
    return Run(dev, this, kReadError).run(steps);
}

bool RadioSystemPage::writeToPanel(TDevVelmar &dev)
{
    // Built once and kept, which works because no lambda here captures the page.
    static const QList<Step> steps{
        // A period the list does not offer (read as something else) is not
        // replaced by one the installer never chose.
        written(
            {"cbF"}, {"lbF"}, {}, 0, [](const Run &run) { return repeatCommand(run.index("cbF")); },
            kWriteError + QStringLiteral(" Не записан период формирования повторной тревоги: "
                                         "значение панели нельзя показать в списке.")),
        // What is not a number counts as minute 0, hour 12, one day.
        written(kBatteryControls, kBatteryLabels, kBattery, 0,
                [](const Run &run) {
                    return std::optional(
                        batteryReportCommand({entry(run, "MBox", 0), entry(run, "HBox", 12),
                                              entry(run, "ComboBox2", 0) + 1}));
                }),
        written({"SensorTypeGroup"}, {}, kSensorType, Unchecked,
                [](const Run &run) { return sensorTypeCommand(run.index("SensorTypeGroup")); }),
        written(
            {"TamperChB"}, {}, kTamper, Unchecked,
            [](const Run &run) { return std::optional(tamperCommand(run.checked("TamperChB"))); }),
    };
    return Run(dev, this, kWriteError).run(steps);
}

// ------------------------------------------------------------ the reset

void RadioSystemPage::deviceDeleted(TDevVelmar &dev, RadioDevice kind, int number)
{
    // RadioSensors is the default, so the Sensor case needs no assignment.
    int code = PageCode::RadioSensors;
    switch (kind) {
    case RadioDevice::Sensor:
        break;
    case RadioDevice::KeyFob:
        code = PageCode::KeyFobs;
        break;
    case RadioDevice::Keypad:
        code = PageCode::Keypads;
        break;
    case RadioDevice::Relay:
        code = PageCode::RelayAll;
        break;
    }
    // A page that is not an IRadioDevicePage is not told of the deletion.
    if (auto *page = dynamic_cast<IRadioDevicePage *>(dev.page(code)))
        page->radioDeviceDeleted(dev, kind, number);
}

void RadioSystemPage::newRadioSystem(TDevVelmar &dev)
{
    // The UI stays locked for the whole reset; the cancel flag is cleared so that an earlier stop
    // does not end this run.
    const TDevVelmar::UiLock lock(dev);
    dev.CancelRequested = false;

    // The characteristics as the labels show them. A label that holds no
    // value (a cleared page, a hand-edited file) ends the reset before any
    // device is deleted.
    const auto characteristicStep =
        [](const QString &label, const QString &value,
           std::function<std::optional<QString>(const QString &)> encode) -> Step {
        return {[=](Run &run) {
                    // The command is built from the value label's current text, so it sends what
                    // the label shows.
                    const auto command = encode(run.value(value));
                    if (!command) {
                        run.mark({label}, false);
                        return run.fail();
                    }
                    const ResetAnswer answer = resetWrite(run, *command, {label});
                    run.mark({label}, answer == ResetAnswer::Confirmed);
                    // The || short-circuits: run.fail() runs only on a link failure; an
                    // unconfirmed write leaves the label red and goes on.
                    return answer != ResetAnswer::LinkFailed || run.fail();
                },
                0,
                {},
                {label, value}};
    };
    // The key and rp value are taken once, so a concurrent applyNewSystem cannot change them
    // partway through the sequence.
    const QString key = systemKey();
    const int rp = rpValue();
    // The order is indication, autotest period, alarm period, key, channel, rp, and then a random
    // ra drawn now from 0..254.
    const QList<Step> steps{
        characteristicStep("lbI", "rlbI",
                           [](const QString &t) { return std::optional(indicationCommand(t)); }),
        characteristicStep("lbRT", "rlbRT",
                           [](const QString &t) { return periodCommand("+Rt=", t); }),
        characteristicStep("lbRN", "rlbRN",
                           [](const QString &t) { return periodCommand("+Rn=", t); }),
        sent(keyCommand(key)),
        characteristicStep("lbRC", "rlbRC", channelCommand),
        sent(QStringLiteral("+Rp=") + QString::number(rp)),
        sent(raCommand(randomRa(m_draw))),
    };
    Run run(dev, this, kResetError);
    bool ended = false;
    // Each step is wrapped so that ended records any body that returned false; together with
    // run.halted(), this keeps the deletions from starting.
    QList<Step> guarded;
    for (const Step &s : steps)
        guarded << Step{[&ended, s](Run &r) {
                            if (s.body(r))
                                return true;
                            ended = true;
                            return false;
                        },
                        s.flags, s.gate, s.controls};
    run.run(guarded);
    if (ended || run.halted())
        return;

    // Emptying the device memory. Each wait ends within 50 ms of a stop.
    RadioDeletion::Wait wait;
    // The wait polls the device's cancel flag.
    wait.cancelled = [&dev] { return dev.CancelRequested.load(); };
    wait.deadLineMs = deadLineMs;
    bool silent = false;
    // A confirmed deletion tells the device page; a refusal moves on to the next slot; silence
    // flags a dead line and stops; a cancel stops.
    const auto remove = [&](const QString &command, RadioDevice kind, int number) {
        switch (RadioDeletion::sendAndWait(dev, command, wait)) {
        case RadioDeletion::Outcome::Confirmed:
            deviceDeleted(dev, kind, number);
            return true;
        case RadioDeletion::Outcome::Refused:
            return true; // the next slot
        case RadioDeletion::Outcome::Silent:
            silent = true;
            return false;
        case RadioDeletion::Outcome::Cancelled:
            return false;
        }
        return false;
    };
    const int build = dev.id.FirmwareBuild;
    bool going = true;
    // Sensors go from 1 to 32 and fobs from 1 to 16; keypads 0..6 and relays 0..5 follow only from
    // their firmware builds. Once going turns false, every later loop is skipped.
    for (int s = 1; going && s <= Sensors; ++s)
        going = remove(sensorDeletion(s), RadioDevice::Sensor, s);
    for (int f = 1; going && f <= KeyFobs; ++f)
        going = remove(fobDeletion(f), RadioDevice::KeyFob, f);
    for (int k = 0; going && build >= FirstKeypadBuild && k < Keypads; ++k)
        going = remove(keypadDeletion(k), RadioDevice::Keypad, k);
    // Relays go through deleteRelay with requestTimeoutMs instead of sendAndWait, so a silent
    // relay never sets silent; a stop is checked before each relay.
    for (int r = 0; going && build >= FirstRelayBuild && r < Relays; ++r) {
        going = !dev.CancelRequested && !dev.stopping();
        if (going && RadioDeletion::deleteRelay(dev, r, requestTimeoutMs))
            deviceDeleted(dev, RadioDevice::Relay, r);
    }
    // A dead line logs the message and clicks the disconnect button through the queue, skipping
    // the return to working mode.
    if (silent) {
        // A dead line ends the session, as a lost link does.
        dev.log(QStringLiteral("Панель не отвечает"));
        if (dev.ui().disconnectButton)
            dev.queue()->PostClick(dev.ui().disconnectButton);
        return;
    }
    // The return to working mode also follows a cancelled deletion, unless the device is stopping.
    if (!dev.stopping())
        RadioDeletion::backToWorkingMode(dev, shownMode);
}

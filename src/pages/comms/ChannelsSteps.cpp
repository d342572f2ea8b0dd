// The channels page on the worker: the GPRS online flag, the numbers, types
// and directions of the channels and the way the panel goes through them.
#include "ChannelsPage.h"

#include "link/DevVelmar.h"
#include "ui/PageSteps.h"

using namespace ChannelsCodec;

namespace {

// Failure messages handed to PageKit::Run for a read or a write; the third is used only when the
// transition mode reply cannot be decoded.
const QString kReadError = QStringLiteral("Ошибка при чтении каналов связи!");
const QString kWriteError = QStringLiteral("Ошибка при записи каналов связи!");
const QString kModeError = QStringLiteral("Ошибка при расшифровке типа перехода по направлениям!");

} // namespace

namespace {

using namespace PageKit;

// Widget names numbered first, first + step, ...: kAnd takes rb1, rb3, rb5 and kOr takes rb2, rb4,
// rb6, the pairs the header describes.
QStringList names(const char *prefix, int count, int first = 1, int step = 1)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << name(prefix, first + i * step);
    return out;
}

const QStringList kLists = names("cb", Channels);
const QStringList kEdits = names("etP", Channels);
const QStringList kRowLabels = names("lb", Channels);
const QStringList kAnd = names("rb", Links, 1, 2);
const QStringList kOr = names("rb", Links, 2, 2);
const QStringList kMode{QStringLiteral("rdo1"), QStringLiteral("rdo2")};
const QStringList kModeLabels{QStringLiteral("ldo1"), QStringLiteral("ldo2")};
const QString kFlag = QStringLiteral("CheckBox1");
const QString kFlagLabel = QStringLiteral("Label6");

bool readFlag(Run &run)
{
    // A garbled reply makes the step return false; any other failure is recorded and the read goes
    // on. A decoded but empty value leaves the check box as it is and still marks the label.
    const auto on = run.askDecoded(QStringLiteral("+GA"), {kFlagLabel}, emptyKept(gprsOnline));
    if (!on) {
        run.failedOn(on);
        return !on.garbled();
    }
    if (*on)
        run.post(kFlag, flagText(**on));
    run.mark({kFlagLabel}, true);
    return true;
}

Field number(int n)
{
    // An invalid number builds no write command.
    return {{kEdits[n]},
            {kRowLabels[n]},
            {numberReadCommand(n), textUpTo(MaxNumberLength), DecodeEmpty},
            {[n](const Values &v, const Run &) -> std::optional<QString> {
                if (!validNumber(v[0]))
                    return std::nullopt;
                return numberWriteCommand(n, v[0]);
            }}};
}

QList<Field> numbers()
{
    QList<Field> out;
    for (int n = 0; n < Channels; ++n)
        out << number(n);
    return out;
}

// Sets item 0 in the lists of rows first..7.
void noTypesFrom(Run &run, int first)
{
    for (int n = first; n < Channels; ++n)
        run.post(kLists[n], QStringLiteral("0"));
}

bool readTypes(Run &run, ChannelsPage *page)
{
    // readTypes reads the flag's check box, so readFlag must post it first: the same panel code
    // maps to different list indexes with GPRS online on or off.
    const auto codes = run.askDecoded(QStringLiteral("+D"), {}, decodeTypes, Retried);
    if (!codes)
        return run.fail();
    const bool on = run.checked(kFlag);
    QStringList held;
    for (int n = 0; n < Channels; ++n) {
        // A shorter reply leaves the missing rows as NoType; a code the list lacks falls to item
        // 0.
        const int code = codes->value(n, NoType);
        if (!heldType(code, on)) {
            run.post(kLists[n], QString::number(qMax(0, indexOfCode(code, on))));
            continue;
        }
        // The list does not offer it: shown and kept as the panel has it.
        if (!run.dev().runOnMain([page, n, code] { page->holdType(n, code); })) {
            run.failed();
            return false;
        }
        // Row numbers are 1-based, only for the log.
        held << QString::number(n + 1);
    }
    if (!held.isEmpty())
        run.dev().log(QStringLiteral("Каналы %1: тип GPRS-offline при включенном GPRS online не "
                                     "предлагается списком; оставлен как в панели")
                          .arg(held.join(QStringLiteral(", "))));
    return true;
}

bool readDirections(Run &run)
{
    // No panel keeps its directions out of channel order; a line hit can
    // make them look so: the whole list is asked again, twice at most.
    for (int again = 0;; ++again) {
        QStringList directions;
        for (int j = 0; j < Channels; ++j) {
            // One request per channel, +AND0 .. +AND7; addDirection returning false ends the list
            // early.
            const auto p =
                run.ask(QStringLiteral("+AND") + QString::number(j, 16).toUpper(), {}, Retried);
            if (!p) {
                // A failed request clears every type, so no partial directions are shown.
                noTypesFrom(run, 0);
                return run.fail();
            }
            if (!addDirection(directions, *p))
                break;
        }
        const DirectionsRead d = applyDirections(directions);
        // Three passes at most; the last result is taken even if still out of order.
        if (!d.inOrder && again < 2) {
            run.askedAgain(QStringLiteral("+AND"));
            continue;
        }
        for (int n = 0; n < Links; ++n) {
            if (d.links[n] == DirectionsRead::And)
                run.post(kAnd[n], flagText(true));
            else if (d.links[n] == DirectionsRead::Or)
                run.post(kOr[n], flagText(true));
        }
        // Runs after readTypes, so the types it already posted for unused rows are cleared here.
        noTypesFrom(run, d.used);
        // Directions out of channel order: what the panel holds cannot be shown.
        return d.inOrder || run.fail();
    }
}

bool readMode(Run &run)
{
    // Returns true on every path: a mode failure is recorded but does not stop the read.
    const auto stay = run.askDecoded(QStringLiteral("+DO"), kModeLabels, stayMode);
    if (!stay) {
        if (stay.garbled())
            run.fail(kModeError);
        else
            run.failed();
        return true;
    }
    // A stay result ticks rdo1, otherwise rdo2.
    run.post(*stay ? kMode[0] : kMode[1], flagText(true));
    run.mark(kModeLabels, true);
    return true;
}

bool writeFlag(Run &run)
{
    // A refused write is recorded, and the remaining steps still run.
    if (!run.write(gprsOnlineCommand(run.checked(kFlag)), {kFlagLabel}))
        run.failed();
    return true;
}

// The rows' types as the page holds them: held types by their code.
struct Held
{
    // The panel code of each row's held type.
    std::array<int, Channels> code{};
    // The row a held type was read in, or -1; filled by the callback passed to Run::run in
    // writeToPanel.
    std::array<int, Channels> from{};
};

int rowCode(const Run &run, const Held &held, int n)
{
    return held.from[n] >= 0 ? held.code[n] : codeAt(run.index(kLists[n]), run.checked(kFlag));
}

// One record per channel; the first refused write ends the types. A held
// type in the row it was read in is not sent: the panel has it.
bool writeTypes(Run &run, const Held &held)
{
    for (int n = 0; n < Channels; ++n) {
        if (run.dev().stopping())
            break;
        // Only a type still in its original row is skipped. A held type that compact() moved to
        // another row is sent, because the panel holds it at the old position.
        if (held.from[n] == n) {
            run.mark({kRowLabels[n]}, true);
            continue;
        }
        if (!run.write(typeCommand(n, rowCode(run, held, n)), {kRowLabels[n]})) {
            run.failed();
            break;
        }
    }
    return true;
}

bool writeDirections(Run &run, const Held &held)
{
    std::array<bool, Channels> inUse{};
    std::array<bool, Links> andLinks{};
    for (int n = 0; n < Channels; ++n)
        inUse[n] = rowCode(run, held, n) != NoType;
    // A link with "Или" unticked counts as "И", even when neither button is ticked.
    for (int n = 0; n < Links; ++n)
        andLinks[n] = !run.checked(kOr[n]);
    for (const QString &command : directionCommands(inUse, andLinks)) {
        if (run.halted())
            return true;
        if (!run.dev().SendChecked(command)) {
            run.fail();
            return true;
        }
    }
    return true;
}

bool writeMode(Run &run)
{
    // The stay mode is sent unless rdo2 is ticked, matching readMode's rdo1 for stay.
    if (!run.write(modeCommand(!run.checked(kMode[1])), kModeLabels))
        run.failed();
    return true;
}

} // namespace

bool ChannelsPage::readFromPanel(TDevVelmar &dev)
{
    // The order matters: the flag comes before the types, which read it, and the types come before
    // the directions, which clear the unused rows.
    const QList<Step> steps =
        QList<Step>{{readFlag, 0, {}, {kFlag, kFlagLabel}}} + readSteps(numbers()) +
        QList<Step>{
            {[this](Run &run) { return readTypes(run, this); }, 0, {}, kLists + QStringList{kFlag}},
            {readDirections, 0, {}, kLists + kAnd + kOr},
            {readMode, 0, {}, kMode + kModeLabels}};
    return PageKit::Run(dev, this, kReadError).run(steps);
}

bool ChannelsPage::writeToPanel(TDevVelmar &dev)
{
    // Used rows first, as the panel expects the directions.
    if (!dev.runOnMain([this] { compact(); }))
        return false;
    Held held;
    const QList<Step> steps =
        QList<Step>{{writeFlag, 0, {}, {kFlag, kFlagLabel}}} + writeSteps(numbers()) +
        QList<Step>{{[&held](Run &run) { return writeTypes(run, held); },
                     0,
                     {},
                     kLists + kRowLabels + QStringList{kFlag}},
                    {[&held](Run &run) { return writeDirections(run, held); }, 0, {}, kLists + kOr},
                    {writeMode, 0, {}, kMode + kModeLabels}};
    return PageKit::Run(dev, this, kWriteError).run(steps, [this, &held] {
        for (int n = 0; n < Channels; ++n) {
            // channelTypeCode numbers channels 1..8 while heldFrom and the arrays count from 0.
            held.from[n] = heldFrom(n);
            held.code[n] = channelTypeCode(n + 1);
        }
    });
}

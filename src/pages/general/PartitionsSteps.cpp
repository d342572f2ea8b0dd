// The partitions page's exchanges with the panel, run on the worker by the page kit.
#include "PartitionsPage.h"

#include "PartitionsCodec.h"
#include "SharedFlags.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/OutArray.h"
#include "link/PanelPage.h"
#include "ui/AgreedRead.h"
#include "ui/PageSteps.h"

using namespace PartitionsCodec;
using namespace PageKit;

namespace {

// Passed to Run as the page's error text, so failed reads are reported under this message;
// kWriteError plays the same part for writes.
const QString kReadError = QStringLiteral("Ошибка при чтении настроек разделов!");
const QString kWriteError = QStringLiteral("Ошибка при записи настроек разделов!");

// Builds the six control names of one column, numbered from 1 while partitions are indexed from 0:
// names("cbR") gives cbR1..cbR6, so kReported[k] is the control of partition k.
QStringList names(const char *stem)
{
    QStringList out;
    for (int n = 1; n <= Count; ++n)
        out << QString::fromLatin1(stem) + QString::number(n);
    return out;
}

const QStringList kState = names("etState");
const QStringList kQuick1 = names("cbQuick1");
const QStringList kQuick2 = names("cbQuick2");
const QStringList kEmpty = names("cbEmpty");
const QStringList kSiren = names("cbSiren");
const QStringList kDay24 = names("cb24h");
const QStringList kFire = names("cbFire");
const QStringList kExit = names("meIN");
const QStringList kReported = names("cbR");
// The exit button boxes are looked up by the names CheckBox1..CheckBox6.
const QStringList kExitBoxes = names("CheckBox");
const QStringList kOk2 = names("ko");
const QStringList kFirePossible = names("pp");
const QStringList kShowcase = names("Showcase");
const QStringList kModeLabels{"lbs", "Label8", "Label9"};
// Siren mode columns in "+ym" order: fire, fire possibility, burglary.
const std::array<QStringList, 3> kModes{QStringList{"rb11", "rb12", "rb13", "rb14"},
                                        QStringList{"rb21", "rb22", "rb23", "rb24"},
                                        QStringList{"rb31", "rb32", "rb33", "rb34"}};

// Steps and fields given these gates run only on builds from FirstFireBuild or FirstShowcaseBuild
// on; the OK2 gate ties its read and write to the RzGroupBox10 group.
const Gate kFireBuilds{.minBuild = FirstFireBuild};
const Gate kShowcaseBuilds{.minBuild = FirstShowcaseBuild};
const Gate kOk2Shown{.shownBy = "RzGroupBox10"};

// Reads the checked state of six boxes into Flags, element k standing for partition k.
Flags flags(const Run &run, const QStringList &boxes)
{
    Flags f{};
    for (int k = 0; k < Count; ++k)
        f[k] = run.checked(boxes[k]);
    return f;
}

void postFlags(Run &run, const QStringList &boxes, const Flags &f)
{
    for (int k = 0; k < Count; ++k)
        run.post(boxes[k], flagText(f[k]));
}

// Pads to at least three digits: 5 gives "005", 42 gives "042"; a value of four digits or more is
// not cut.
QString threeDigits(int n)
{
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

// On a failed or garbled +p answer the failure is reported and true is still returned, so the
// steps after this one run; readSirenModes is the step that stops the read by returning false.
bool readRecords(Run &run, PartitionsPage *page)
{
    const auto records = run.askDecoded(QStringLiteral("+p"), {}, decodePartitions);
    if (!records) {
        run.failedOn(records);
        return true;
    }
    for (int k = 0; k < Count; ++k) {
        const Partition &r = (*records)[k];
        // Kept so writeRecords can hand the read state to recordToWrite. Marking quickHeld makes a
        // later write send this partition's quick-arming and empty-log boxes even while their
        // columns are hidden.
        page->lastState[k] = r.state;
        page->quickHeld[k] = true;
        // The flags first: their rules set the state text, which the record
        // then overrides with what the panel said.
        run.post({kQuick1[k], kQuick2[k], kEmpty[k], kSiren[k], kDay24[k], kFire[k]},
                 {flagText(r.quick1), flagText(r.quick2), flagText(r.emptyLog), flagText(r.siren),
                  flagText(r.day24), flagText(r.fire)});
        run.post(kExit[k], threeDigits(r.exitDelay));
        run.post(kReported[k], QString::number(r.reported));
        // An empty state text leaves the box as the flag rules just set it.
        const QString text = stateText(r.state);
        if (!text.isEmpty())
            run.post(kState[k], text);
    }
    return true;
}

// A bit mask into check boxes; garbled is the page's error.
Step readMask(const QString &command, const QStringList &boxes, unsigned flags, Gate gate,
              bool enableSet = false, const std::function<void()> &done = {})
{
    // Everything is captured by value because the step runs later on the worker. The done callback
    // runs only after a good answer has been posted. With enableSet, each box whose bit is set is
    // also queued to be enabled.
    return {[command, boxes, flags, enableSet, done](Run &run) {
                const auto f = run.askDecoded(command, {}, decodeMask, flags);
                if (!f) {
                    run.failedOn(f);
                    return true;
                }
                postFlags(run, boxes, *f);
                if (done)
                    done();
                if (enableSet)
                    for (int k = 0; k < Count; ++k)
                        if ((*f)[k])
                            if (QObject *o = run.control(boxes[k]))
                                run.dev().queue()->PostEnabled(o, true);
                return true;
            },
            0, gate, boxes};
}

// A nonzero limit clears cbWithoutLimit, shows the number in eca as three digits and marks both
// labels. Zero means no limit: only the box is checked and only lbWithoutLimit is marked, and eca
// keeps its text.
bool readEventLimit(Run &run)
{
    const QStringList labels{"lca", "lbWithoutLimit"};
    const auto n = run.askDecoded(QStringLiteral("+CA"), labels, decodeHex, Retried);
    if (!n) {
        run.failedOn(n);
        return true;
    }
    if (*n != 0) {
        run.post({"cbWithoutLimit", "eca"}, {flagText(false), threeDigits(*n)});
        run.mark(labels, true);
    } else {
        run.post("cbWithoutLimit", flagText(true));
        run.mark({"lbWithoutLimit"}, true);
    }
    return true;
}

// "+ym": only a three-digit answer lets the read go on.
bool readSirenModes(Run &run)
{
    // The mode labels are marked only for a non-empty answer. A failed ask reports and returns
    // false, ending the read; an answer decodeSirenModes rejects also ends it, without a report. A
    // column decoded as -1 leaves its buttons alone. Otherwise the button in that row is checked:
    // modes {2, -1, 0} check rb13 and rb31.
    const auto p = run.ask(QStringLiteral("+ym"), {"lbs"});
    run.mark(kModeLabels, p && !p->isEmpty());
    if (!p) {
        run.failed();
        return false;
    }
    const auto modes = decodeSirenModes(*p);
    if (!modes)
        return false;
    for (int c = 0; c < 3; ++c)
        if ((*modes)[c] >= 0)
            run.post(kModes[c][(*modes)[c]], flagText(true));
    return true;
}

// Siren duration: the read shows the decoded number as three digits. The write trims the text,
// reads it as decimal, clamps it to 0..255 and sends two uppercase hex digits: "180" gives
// "+y=B4", "300" gives "+y=FF", and text that is not a number gives "+y=00".
const Field kSirenDuration{
    {"etSyr"},
    {"lbSyr"},
    {"+y",
     [](const QString &p) -> std::optional<Values> {
         const auto n = decodeHex(p);
         return n ? std::optional(Values{threeDigits(*n)}) : std::nullopt;
     }},
    {[](const Values &v, const Run &) -> std::optional<QString> {
        const int n = v[0].trimmed().toInt();
        return QStringLiteral("+y=") +
               QString::number(qBound(0, n, 255), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }}};
// Only the answer "1" checks cbSyr1; any other answer clears it.
const Field kSirenCancel{
    {"cbSyr1"},
    {"lbSyr1"},
    {"+yc", [](const QString &p) { return Values{flagText(p == "1")}; }},
    {flagTo([](bool on) { return on ? QStringLiteral("+yc=1") : QStringLiteral("+yc=0"); })}};
// OK2 flags: the +da answer is decoded into six flags, with retries, shown as box states, and
// written back from the six values through isOn and ok2Text. The read and the write are both gated
// on the RzGroupBox10 group.
const Field kOk2Field{kOk2,
                      {},
                      {"+da",
                       via(decodeOk2,
                           [](const Flags &f) {
                               Values v;
                               for (bool b : f)
                                   v << flagText(b);
                               return v;
                           }),
                       Retried, kOk2Shown},
                      {[](const Values &v, const Run &) -> std::optional<QString> {
                           Flags f{};
                           for (int k = 0; k < Count; ++k)
                               f[k] = isOn(v[k]);
                           return QStringLiteral("+da=") + ok2Text(f);
                       },
                       0, kOk2Shown}};
// Detector count: the read shows the decoded number as two decimal digits. The write passes the
// text through limitDetectorCount, clamps it to 1..31 and sends two uppercase hex digits: "12"
// gives "+ds=0C" and "0" gives "+ds=01".
const Field kDetectors{
    {"MaskEdit1"},
    {"Label6"},
    {"+ds",
     [](const QString &p) -> std::optional<Values> {
         const auto n = decodeHex(p);
         return n ? std::optional(Values{QString::number(*n).rightJustified(2, QLatin1Char('0'))})
                  : std::nullopt;
     },
     0, kFireBuilds},
    {[](const Values &v, const Run &) -> std::optional<QString> {
         const int n = qBound(1, limitDetectorCount(v[0]).toInt(), 31);
         return QStringLiteral("+ds=") +
                QString::number(n, 16).toUpper().rightJustified(2, QLatin1Char('0'));
     },
     0, kFireBuilds}};

// Write step 1: the states of ordinary partitions follow the panel.
bool refreshStates(Run &run, PartitionsPage *page)
{
    // AgreedRead repeats the +p ask through the lambda. Each time the lambda returns the payload
    // with true when the answer decoded, and otherwise no payload with the answer's garbled state.
    Answer<std::array<Partition, Count>> records;
    const auto agreed =
        AgreedRead::ask(run.dev(), QStringLiteral("+p"), [&]() -> AgreedRead::Asked {
            records = run.askDecoded(QStringLiteral("+p"), {}, decodePartitions);
            if (records)
                return {records.payload, true};
            return {std::nullopt, records.garbled()};
        });
    if (!agreed) {
        // Answers that decode but never twice alike are garbled ones.
        if (records)
            records.state = records.Garbled;
        records.value.reset();
        run.failedOn(records);
    } else
        for (int k = 0; k < Count; ++k) {
            if (run.checked(kDay24[k]) || run.checked(kFire[k]))
                continue;
            page->lastState[k] = (*records)[k].state;
            const QString text = stateText((*records)[k].state);
            if (!text.isEmpty())
                run.post(kState[k], text);
        }
    // Runs whether or not the refresh worked, so the exit boxes follow the current types before
    // the records are built.
    run.dev().runOnMain([page] { page->partitionCheck(); });
    if (QObject *o = run.control(QStringLiteral("lbExit")))
        run.dev().queue()->PostColor(o, TDevVelmar::windowTextColor());
    return true;
}

// Each record is built from the page: state text with lastState, siren, 24-hour, fire, the exit
// delay after limitExitDelay, and the reported index clamped to 0..5. quickShown comes by
// reference from writeToPanel.
bool writeRecords(Run &run, PartitionsPage *page, bool quickShown)
{
    QStringList fixed;
    for (int k = 0; k < Count; ++k) {
        Partition r =
            recordToWrite(run.value(kState[k]), page->lastState[k], run.checked(kSiren[k]),
                          run.checked(kDay24[k]), run.checked(kFire[k]),
                          limitExitDelay(run.value(kExit[k])).toInt(),
                          qBound(0, run.index(kReported[k]), Count - 1));
        // What the page read, loaded or shows goes back; the fixed values
        // only where it holds nothing.
        if (quickShown || page->quickHeld[k]) {
            r.quick1 = run.checked(kQuick1[k]);
            r.quick2 = run.checked(kQuick2[k]);
            r.emptyLog = run.checked(kEmpty[k]);
        } else {
            fixed << QString::number(k + 1);
        }
        // A failed write stops the remaining partitions, but true is still returned so the later
        // steps run.
        if (!run.write(recordCommand(k, r), {})) {
            run.failed();
            break;
        }
    }
    // Lists the 1-based partitions whose quick and empty-log flags were not taken from the page,
    // for example "Разделы 2, 5".
    if (!fixed.isEmpty())
        run.dev().log(QStringLiteral(" # Разделы %1: быстрая постановка и ожидание пустого журнала "
                                     "не прочитаны из панели, записаны по умолчанию (1, 1, 0)")
                          .arg(fixed.join(QStringLiteral(", "))));
    return true;
}

bool writeExitButton(Run &run)
{
    // A box goes out set only if it is checked and exitAllowed allows it for that partition's
    // 24-hour and fire flags. A disabled box therefore goes out as off.
    const Flags allowed = exitAllowed(flags(run, kDay24), flags(run, kFire));
    Flags f = flags(run, kExitBoxes);
    for (int k = 0; k < Count; ++k)
        f[k] = f[k] && allowed[k];
    if (!run.write(QStringLiteral("+x=") + maskText(f), {}))
        run.failed();
    return true;
}

// The +yc write and the +ym write fail separately; a failed +yc still lets +ym be sent.
bool writeSirenModes(Run &run)
{
    if (!run.write(QStringLiteral("+yc=") + (run.checked("cbSyr1") ? "1" : "0"), {"lbSyr1"}))
        run.failed();
    // Each column holds -1 when none of its buttons is checked; if several are checked, the last
    // row wins.
    std::array<int, 3> chosen{-1, -1, -1};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            if (run.checked(kModes[c][r]))
                chosen[c] = r;
    if (!run.write(sirenModesCommand(chosen), {"lbs"}))
        run.failed();
    run.mark({"Label8", "Label9"}, true);
    return true;
}

} // namespace

// These controls are sent even while hidden or disabled, so the page kit must not skip them. The
// group's visibility and the build are checked when this is called.
QStringList PartitionsPage::sentWhileInactive() const
{
    // Every record carries these whether their columns show or a rule holds
    // them; the OK2 flags go out whenever their group shows, even where a
    // partition's type disables them, and the fire possibility mask on every
    // build that knows fire. The exit button's boxes are not among them: a
    // disabled one goes out as off.
    QStringList out = kQuick1 + kQuick2 + kEmpty + kSiren + kDay24 + kFire + kExit + kReported;
    if (RzGroupBox10->isVisibleTo(this))
        out += kOk2;
    if (m_build >= FirstFireBuild)
        out += kFirePossible;
    return out;
}

// Order matters. The records come first so the type boxes are set, then the exit mask. The
// partition check runs after both, so it can clear the exit box of a partition read as 24-hour or
// fire.
bool PartitionsPage::readFromPanel(TDevVelmar &dev)
{
    const QList<Step> steps{
        {[this](Run &run) { return readRecords(run, this); },
         0,
         {},
         kState + kQuick1 + kQuick2 + kEmpty + kSiren + kDay24 + kFire + kExit + kReported},
        readMask(QStringLiteral("+x"), kExitBoxes, 0, {}, true),
        {[this](Run &run) {
             run.dev().runOnMain([this] { partitionCheck(); });
             return true;
         },
         NoCancel,
         {},
         {}},
        {readEventLimit, NoCancel, {}, {"cbWithoutLimit", "eca", "lca", "lbWithoutLimit"}},
        readStep(kSirenDuration),
        readStep(kSirenCancel),
        {readSirenModes, NoCancel, {}, kModeLabels + kModes[0] + kModes[1] + kModes[2]},
        readStep(kOk2Field),
        // Read, the page holds the panel's mask whether it shows it or not.
        readMask(QStringLiteral("+dn"), kFirePossible, Retried, kFireBuilds, false,
                 [this] { firePossibleHeld = true; }),
        readStep(kDetectors),
        readMask(QStringLiteral("+dx"), kShowcase, Retried, kShowcaseBuilds),
        SharedFlags::step(false, SharedFlags::ArmBit, kShowcaseBuilds),
    };
    return Run(dev, this, kReadError).run(steps);
}

// refreshStates runs first so ordinary partitions carry the panel's current state when
// writeRecords builds them. Key fobs are written last, after the partitions.
bool PartitionsPage::writeToPanel(TDevVelmar &dev)
{
    // Filled by the callback given to run and read by the steps through references. They live as
    // locals of this call until run returns.
    bool firePossibleShown = false;
    bool quickShown = false;
    const QList<Step> steps{
        {[this](Run &run) { return refreshStates(run, this); },
         NoCancel,
         {},
         kState + kDay24 + kFire + QStringList{"lbExit"}},
        {[](Run &run) {
             const QStringList labels{"lbWithoutLimit", "lca"};
             if (!run.write(eventLimitCommand(run.checked("cbWithoutLimit"), run.value("eca")),
                            labels))
                 run.failed();
             return true;
         },
         0,
         {},
         {"cbWithoutLimit", "eca", "lbWithoutLimit", "lca"}},
        writeStep(kSirenDuration),
        {writeSirenModes,
         0,
         {},
         QStringList{"cbSyr1", "lbSyr1"} + kModeLabels + kModes[0] + kModes[1] + kModes[2]},
        {[this, &quickShown](Run &run) { return writeRecords(run, this, quickShown); },
         NoCancel,
         {},
         kState + kQuick1 + kQuick2 + kEmpty + kSiren + kDay24 + kFire + kExit + kReported},
        {writeExitButton, 0, {}, kExitBoxes + kDay24 + kFire},
        writeStep(kOk2Field),
        {[this, &firePossibleShown](Run &run) {
             // A hidden column goes back as read or loaded; as none set only
             // where the page holds nothing.
             const bool held = firePossibleShown || firePossibleHeld;
             // With nothing shown or held, the mask goes out with no partition set, and the log
             // says so.
             const Flags f = held ? flags(run, kFirePossible) : Flags{};
             if (!held)
                 run.dev().log(QStringLiteral(" # Возможность пожара не прочитана из панели, "
                                              "записано по умолчанию (ни в одном разделе)"));
             if (!run.write(QStringLiteral("+dn=") + maskText(f), {}))
                 run.failed();
             return true;
         },
         NoCancel, kFireBuilds, kFirePossible},
        writeStep(kDetectors),
        {[](Run &run) {
             // The showcase boxes go out as one mask built by showcaseText, only on showcase
             // builds.
             if (!run.write(QStringLiteral("+dx=") + showcaseText(flags(run, kShowcase)), {}))
                 run.failed();
             return true;
         },
         NoCancel, kShowcaseBuilds, kShowcase},
        SharedFlags::step(true, SharedFlags::ArmBit, kShowcaseBuilds),
        // Key fobs refer to partitions: the partition check, then their write.
        {[this](Run &run) {
             // The key fob page is written only when it exists and is not this page; a failed fob
             // write counts as this write's failure.
             run.dev().runOnMain([this] { partitionCheck(); });
             if (TPanelPage *fobs = run.dev().page(PageCode::KeyFobs); fobs && fobs != this)
                 if (!fobs->writeToPanel(run.dev()))
                     run.failed();
             return true;
         },
         NoCancel,
         {},
         {}},
    };
    // Takes the visibility of the fire possibility and quick-arming groups, which the steps above
    // read through the captured flags.
    return Run(dev, this, kWriteError).run(steps, [&] {
        firePossibleShown = RzGroupBox16->isVisibleTo(this);
        quickShown = QuickGroup->isVisibleTo(this);
    });
}

// The loops page's exchanges with the panel, run on the worker by the page kit.
#include "LoopsPage.h"
#include "PartitionsModel.h"

#include "LoopsCodec.h"
#include "SharedFlags.h"
#include "TTrislider.h"

#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/OutArray.h"
#include "ui/PageSteps.h"

#include <QComboBox>

using namespace LoopsCodec;
using namespace PageKit;

namespace {

// Error texts the page kit reports. kThresholdsWrite also serves the nominals write, and
// kParamsWrite also serves the events write.
const QString kThresholdsRead = QStringLiteral("Ошибка при чтении настроек шлейфов!");
const QString kThresholdsWrite = QStringLiteral("Ошибка при записи настроек шлейфов!");
const QString kTypeError = QStringLiteral("Ошибка при расшифровке типа нумерации шлейфов!");
const QString kParamsRead = QStringLiteral("Ошибка при чтении параметров шлейфов!");
const QString kParamsWrite = QStringLiteral("Ошибка при записи параметров шлейфов!");

// Control names in the order the codec delivers values. kFive and kFour match the edit order of
// five[] and four[] built by buildThresholds.
const QStringList kFive{"etKZn1", "etZAMn1", "etZAM2n1", "etZAM1n1", "etRAZn1"};
const QStringList kFour{"etKZ2n1", "etAlarmn1", "etWarnn1", "etNormn1"};
const QStringList kNominals{"etNomZone1", "etNomZone2", "etNomZone3"};
const QStringList kType{"rzt0", "rzt1"};
// Five names per loop, in the order readLoopParams posts them: state, normal state, partition,
// zone, entry delay.
const QStringList kLoops{"etState1", "cbNorm1", "cbRazdNum1", "cbZn1", "meTO1",
                         "etState2", "cbNorm2", "cbRazdNum2", "cbZn2", "meTO2"};
const QStringList kEvents{"RadioButton1", "RadioButton2"};
// Ties the event exchanges to RzGroupBox2, which adaptToPanel hides on board kind 2 and on builds
// before FirstLoopEventsBuild.
const Gate kEventsShown{.shownBy = "RzGroupBox2"};

// "+wt", "+M" and "+dp" are asked in one attempt (Once). A failed one leaves
// the controls as they were; a garbled one says the page's error line.
Step readThresholds(LoopsPage *page)
{
    return {[page](Run &run) {
                const auto levels =
                    run.askDecoded(QStringLiteral("+wt"), {}, decodeThresholds, Once);
                if (!levels) {
                    run.failedOn(levels);
                    return true;
                }
                // The fire levels are derived here, as followFiveEdits does, so both views show
                // the read levels. The texts go to the edits, and the slider positions, level
                // minus LevelOffset, are queued for each thumb index.
                const FireLevels fire = fireLevels(*levels);
                for (int k = 0; k < LevelCount; ++k) {
                    run.post(kFive[k], LoopLevelToText((*levels)[k], false));
                    run.dev().queue()->PostSlider(page->tsn1, k,
                                                  QString::number((*levels)[k] - LevelOffset));
                }
                for (int k = 0; k < FireLevelCount; ++k) {
                    run.post(kFour[k], LoopLevelToText(fire[k], false));
                    run.dev().queue()->PostSlider(page->ts2n1, k,
                                                  QString::number(fire[k] - LevelOffset));
                }
                return true;
            },
            0,
            {},
            kFive + kFour};
}

Step readNominals()
{
    return {[](Run &run) {
                const auto values = run.askDecoded(QStringLiteral("+M"), {}, decodeNominals, Once);
                if (!values) {
                    run.failedOn(values);
                    return true;
                }
                run.post(kNominals, {values->begin(), values->end()});
                return true;
            },
            0,
            {},
            kNominals};
}

// Reads the loop type and both loops' parameters from one "+wz" answer.
bool readLoopParams(Run &run, LoopsPage *page)
{
    // A type or parameters that do not decode may be line noise: asked
    // again; the last answer then shows what of it decodes.
    const auto got = run.askDecoded(
        QStringLiteral("+wz"), {},
        [](const QString &p) -> std::optional<QString> {
            if (p.isEmpty())
                return p;
            // QChar::isDigit also accepts digits of other scripts, so the check below 0x80 limits
            // the type to an ASCII digit.
            const bool typeKnown = p.at(0).isDigit() && p.at(0).unicode() < 0x80;
            if (!typeKnown || !decodeLoopParams(p))
                return std::nullopt;
            return p;
        },
        Retried);
    // An answer that never decoded but was received (garbled) is still used below. Only a missing
    // answer fails outright.
    if (!got && !got.garbled()) {
        run.failed();
        return true;
    }
    // After retries, the last raw payload is decoded as far as it goes, so a known type can still
    // be shown when the parameters do not decode.
    const QString *p = got ? &*got : &got.payload;
    if (p->isEmpty())
        return true;
    const auto params = decodeLoopParams(*p);
    const bool typeKnown = !p->isEmpty() && p->at(0).isDigit() && p->at(0).unicode() < 0x80;
    if (!typeKnown) {
        run.failed(kTypeError);
        run.mark(kType, false);
    } else {
        // A first character '1' selects dry contacts (rzt1). Any other ASCII digit selects
        // resistive (rzt0).
        run.post(p->at(0) == QLatin1Char('1') ? kType[1] : kType[0], flagText(true));
        run.mark(kType, true);
    }
    if (!params) {
        run.fail(kParamsRead);
        return true;
    }
    for (int n = 0; n < 2; ++n) {
        const Loop &l = params->loops[n];
        run.post(kLoops.mid(n * 5, 5),
                 {LoopsCodec::stateText(l.state, l.normal), QString::number(l.normal),
                  QString::number(l.partition), QString::number(l.zone),
                  limitDelay(QString::number(l.delay))});
    }
    // The fire loops follow the partitions just read; the queued values are
    // in the controls before the rule runs.
    run.dev().runOnMain([page] {
        for (int n = 0; n < 2; ++n)
            page->fireLoopRule(page->cbRazdNum[n]->currentIndex());
    });
    return true;
}

Step readEvents()
{
    return {[](Run &run) {
                const auto generate = run.askDecoded(
                    QStringLiteral("+dp"), kEvents,
                    [](const QString &p) { return std::optional(decodeLoopEvents(p)); }, Once);
                if (!generate) {
                    run.failed();
                    return true;
                }
                // A decoded true checks RadioButton1 ("Формировать") and false checks
                // RadioButton2. Both radios are marked as read.
                run.post(*generate ? kEvents[0] : kEvents[1], flagText(true));
                run.mark(kEvents, true);
                return true;
            },
            0, kEventsShown, kEvents};
}

const Field kThresholds{kFive,
                        {},
                        {},
                        {[](const Values &v, const Run &) -> std::optional<QString> {
                             // The write parses the edit texts with the same form levels() uses,
                             // and the codec builds the command.
                             Levels levels{};
                             for (int k = 0; k < LevelCount; ++k)
                                 levels[k] = TextToLoopLevel(v[k], false);
                             return thresholdsCommand(levels);
                         },
                         0,
                         {},
                         kThresholdsWrite}};
const Field kNominalsField{kNominals,
                           {},
                           {},
                           {[](const Values &v, const Run &) -> std::optional<QString> {
                                return nominalsCommand({v[0], v[1], v[2]});
                            },
                            0,
                            {},
                            kThresholdsWrite}};
const Field kLoopParams{
    {"rzt1", "cbNorm1", "cbRazdNum1", "cbZn1", "meTO1", "cbNorm2", "cbRazdNum2", "cbZn2", "meTO2"},
    {},
    {},
    {[](const Values &v, const Run &) -> std::optional<QString> {
         std::array<Loop, 2> loops{};
         for (int n = 0; n < 2; ++n) {
             // v[0] is rzt1. Each loop takes four values from base 1 + 4n: loop 2 reads normal,
             // partition, zone and delay from v[5] to v[8]. Any non-numeric or negative normal,
             // partition or zone makes the command nullopt. The delay goes through limitDelay and
             // reads as 0 if it is not a number.
             const int base = 1 + n * 4;
             bool ok[3] = {};
             loops[n].normal = v[base].toInt(&ok[0]);
             loops[n].partition = v[base + 1].toInt(&ok[1]);
             loops[n].zone = v[base + 2].toInt(&ok[2]);
             loops[n].delay = limitDelay(v[base + 3]).toInt();
             if (!ok[0] || !ok[1] || !ok[2] || loops[n].normal < 0 || loops[n].partition < 0 ||
                 loops[n].zone < 0)
                 return std::nullopt;
         }
         return loopParamsCommand(isOn(v[0]), loops);
     },
     0,
     {},
     kParamsWrite}};
const Field kEventsField{
    {"RadioButton1"}, {}, {}, {flagTo(loopEventsCommand), 0, kEventsShown, kParamsWrite}};

QList<Step> loopParamWrites()
{
    // Shared by writeToPanel and afterOwnRead: parameters, then events, then the shared-flags step
    // with true, where the read passes false.
    return {writeStep(kLoopParams), writeStep(kEventsField),
            SharedFlags::step(true, SharedFlags::PanicBit)};
}

} // namespace

void LoopsPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    // The partitions model is attached first, so later rules see it.
    setPartitions(dev->shared<PartitionsModel>());
    TTrislider::installQueueSink(*dev->queue());
    // The keep-alive reads "+c1" on the worker while this page is current.
    QPointer<TTrislider> slider = tsn1;
    // The callback runs on the worker. It queues the level for tsn1 with index -1, not a thumb
    // index as readThresholds uses. The QPointer drops levels once the slider is gone.
    dev->ui().loopLevel = [dev, slider](int level) {
        if (slider)
            dev->queue()->PostSlider(slider, -1, QString::number(level));
    };
    // Levels posted this way reach showLevel on the page's thread through the slider's
    // markerPosted.
    connect(tsn1, &TTrislider::markerPosted, this, &LoopsPage::showLevel);
}

bool LoopsPage::readFromPanel(TDevVelmar &dev)
{
    // Step order: thresholds, nominals, loop type and parameters, events, shared flags.
    const QList<Step> steps{
        readThresholds(this),
        readNominals(),
        {[this](Run &run) { return readLoopParams(run, this); }, 0, {}, kType + kLoops},
        readEvents(),
        SharedFlags::step(false, SharedFlags::PanicBit),
    };
    const bool ok = Run(dev, this, kThresholdsRead).run(steps);
    // Stored in an atomic flag because afterOwnRead tests it on the worker after the read.
    m_readGaveAll = ok;
    return ok;
}

bool LoopsPage::afterOwnRead(TDevVelmar &dev)
{
    // A standard board gets its loop parameters back as the page now shows
    // them, once the codes read with the page are in; only after a read that
    // gave every value, or it would write what was never read. Reading the
    // loops as the partitions page's coupled page writes nothing.
    if (!m_readGaveAll || dev.id.BoardKind != 1 || dev.readOnly || dev.CancelRequested ||
        dev.stopping())
        return true;
    // Built once and reused by every later write-back.
    static const QList<Step> writeBack = loopParamWrites();
    return Run(dev, this, kParamsWrite).run(writeBack);
}

QStringList LoopsPage::sentWhileInactive() const
{
    // Written whether loop events are on or the loop is an entry loop.
    return kFive + kNominals + kLoopParams.controls;
}

bool LoopsPage::writeToPanel(TDevVelmar &dev)
{
    // Built once: thresholds and nominals first, then the same parameter, event and flag steps
    // afterOwnRead uses.
    static const QList<Step> steps =
        QList<Step>{writeStep(kThresholds), writeStep(kNominalsField)} + loopParamWrites();
    return Run(dev, this, kThresholdsWrite).run(steps);
}

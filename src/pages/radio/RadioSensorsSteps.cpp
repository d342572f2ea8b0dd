// Worker side of the radio sensor page: read, write, and the slots a
// registration or deletion changed.
#include "RadioSensorsPage.h"

#include "RadioDeletion.h"

#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "ui/PageSteps.h"
#include "ui/SlotSources.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace SensorCodec;
using namespace PageKit;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении настроек радиодатчиков!");
const QString kWriteError = QStringLiteral("Ошибка при записи настроек радиодатчиков!");
// The colour name of the present marker, the same green that markPresent paints.
const QString kGreen = QColor(0, 255, 0).name();

// The row binder: a slot's controls in the order slotValues fills them.
QStringList slotControls(int n)
{
    // Only the three lists are zero-padded: n = 8 gives etT9, cbR09, cbZ09, cbZn09, btnAdd9, lbN9,
    // in the order slotValues fills them.
    const QString nn = QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0'));
    return {QStringLiteral("etT%1").arg(n + 1),
            QStringLiteral("cbR") + nn,
            QStringLiteral("cbZ") + nn,
            QStringLiteral("cbZn") + nn,
            QStringLiteral("btnAdd%1").arg(n + 1),
            QStringLiteral("lbN%1").arg(n + 1)};
}

QStringList allSlotControls()
{
    QStringList out;
    for (int n = 0; n < SensorCodec::Slots; ++n)
        out += slotControls(n);
    return out;
}

// What a slot shows for a record; a code without text keeps the text shown.
Values slotValues(const Record &r, int build, const QString &shownText, const QString &face)
{
    // If the code has no text of its own, the shown text is kept. An absent slot resets its lists
    // to index 0, shows kAdd and takes the face colour. A present one shows partition minus one,
    // so partition 3 becomes index "2".
    const QString text = typeText(r.type, build).value_or(shownText);
    if (!present(r.type))
        return {text, "0", "0", "0", QStringLiteral("Добавить"), face};
    return {text,
            QString::number(r.partition - 1),
            QString::number(r.delay),
            QString::number(r.zone),
            QStringLiteral("Удалить"),
            kGreen};
}

} // namespace

bool RadioSensorsPage::readFromPanel(TDevVelmar &dev)
{
    // Taken on the calling thread before the steps run, so the worker never reads the palette.
    const QString face = palette().color(QPalette::Button).name();
    SlotSources *sources = nullptr;
    const QList<Step> steps{
        slotRead<Record>({.count = Slots,
                          .command = [](int n) { return readCommand(n + 1); },
                          .decode = [](int n, const QString &p) { return decode(p, n + 1); },
                          .show =
                              [this, face, &sources](Run &run, int n, const Record &r) {
                                  // An atomic store: the worker writes here and the main thread
                                  // reads it.
                                  panelType[n] = r.type;
                                  const QStringList names = slotControls(n);
                                  // The current type text goes in as the fallback when the code
                                  // has no text.
                                  run.post(names,
                                           slotValues(r, run.build(), run.value(names[0]), face));
                                  sources->mark(n);
                              },
                          .controls = allSlotControls()}),
        RadioDeletion::workingModeAgain(shownMode,
                                        [this](Run &run) {
                                            // After the read, refreshes all slots on the main
                                            // thread and re-applies the fixed-zone rule
                                            // everywhere.
                                            run.dev().runOnMain([this] {
                                                for (int n = 0; n < Slots; ++n)
                                                    refreshSlot(n);
                                                applyZoneRules(0);
                                            });
                                        }),
    };
    // The setup lambda fills sources before any show callback uses it.
    return Run(dev, this, kReadError).run(steps, [&] { sources = SlotSources::of(this); });
}

QStringList RadioSensorsPage::sentWhileInactive() const
{
    // A sensor's lists go out as they stand, also where its type fixes them.
    QStringList out;
    for (int n = 0; n < Slots; ++n)
        if (present(n))
            out += slotControls(n).mid(1, 3);
    return out;
}

bool RadioSensorsPage::writeToPanel(TDevVelmar &dev)
{
    // Presence is snapshotted in the setup lambda from the buttons, so the write steps read only
    // this array.
    std::array<bool, Slots> holds{};
    const QList<Step> steps{
        RadioDeletion::slotWrites(
            Slots,
            [this, &holds](Run &run, int n) -> std::optional<QString> {
                // Absent slots send no command.
                if (!holds[n])
                    return std::nullopt;
                const QStringList names = slotControls(n);
                Record r;
                r.slot = n + 1;
                // The type comes from the shown text, falling back to panelType when the text
                // cannot give the code.
                r.type = typeToWrite(run.value(names[0]), panelType[n], run.build());
                // Index 2 becomes partition 3, and an index of -1 becomes partition 1.
                r.partition = qBound(0, run.index(names[1]), Partitions - 1) + 1;
                r.delay = qBound(0, run.index(names[2]), Delays - 1);
                // The zone index is clamped between 0 and Pass.
                r.zone = qBound(0, run.index(names[3]), int(Pass));
                return writeCommand(r);
            },
            allSlotControls()),
        RadioDeletion::workingModeAgain(shownMode),
    };
    return Run(dev, this, kWriteError).run(steps, [&] {
        for (int n = 0; n < Slots; ++n)
            holds[n] = present(n);
    });
}

// ------------------------------------------------------------ enrolment

void RadioSensorsPage::radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number)
{
    if (kind != RadioDevice::Sensor || number < 1 || number > Slots)
        return;
    const int n = number - 1;
    // Resets the stored code first, so a later write sees the slot as empty.
    panelType[n] = Empty;
    TOutArray *queue = dev.queue();
    const Slot &s = slot[n];
    const QString face = palette().color(QPalette::Button).name();
    const Values values = slotValues({number, Empty}, dev.id.FirmwareBuild, {}, face);
    const QList<QObject *> controls{s.etT, s.cbR, s.cbZ, s.cbZn, s.btnAdd, s.lbN};
    // values follows slotControls order, so controls must list the same six widgets in that order.
    for (int i = 0; i < controls.size(); ++i)
        queue->PostValue(controls[i], values[i]);
    dev.runOnMain([this, n] { refreshSlot(n); });
}

void RadioSensorsPage::radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number,
                                        QChar typeCode)
{
    if (kind != RadioDevice::Sensor || number < 1 || number > Slots)
        return;
    const int n = number - 1;
    bool ok = false;
    // One hex character: 'B' gives 11. A character that is not hex leaves panelType and the type
    // text unchanged.
    const int type = QString(typeCode).toInt(&ok, 16);
    if (ok)
        panelType[n] = type;
    TOutArray *queue = dev.queue();
    const Slot &s = slot[n];
    if (ok)
        if (const auto text = typeText(type, dev.id.FirmwareBuild))
            queue->PostText(s.etT, *text);
    // Resets the zone to the first entry, while partition and delay keep their shown values.
    queue->PostIndex(s.cbZn, 0);
    queue->PostCaption(s.btnAdd, QStringLiteral("Удалить"));
    queue->PostCommand(s.lbN, UiCommand::SetColor, kGreen);
    // Refreshes the slot, then re-applies the fixed-zone rule to every slot.
    dev.runOnMain([this, n] {
        refreshSlot(n);
        applyZoneRules(0);
    });
}

void RadioSensorsPage::radioDevicePresent(TDevVelmar &dev, RadioDevice kind, int number)
{
    if (kind != RadioDevice::Sensor || number < 1 || number > Slots)
        return;
    const int n = number - 1;
    const Slot &s = slot[n];
    // Only the caption and colour change; type and lists are left as shown.
    dev.queue()->PostCaption(s.btnAdd, QStringLiteral("Удалить"));
    dev.queue()->PostCommand(s.lbN, UiCommand::SetColor, kGreen);
    dev.runOnMain([this, n] { refreshSlot(n); });
}

// Worker side of the key fob page: read, write, and the fobs a registration
// or deletion changed.
#include "KeyFobsPage.h"

#include "RadioDeletion.h"

#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "ui/PageSteps.h"
#include "ui/SlotSources.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPushButton>

using namespace FobCodec;
using namespace PageKit;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении настроек брелков!");
const QString kWriteError = QStringLiteral("Ошибка при записи настроек брелков!");
// The name of the present-fob green, as the posted values carry it.
const QString kGreen = QColor(0, 255, 0).name();

QString nn(int n)
{
    // Must build the same names as the page so the controls listed here find its widgets.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The row binder: a fob's six boxes, its button and its number.
QStringList fobControls(int n)
{
    // The order matters: six boxes, then the button, then the number, matching the values
    // fobValues() produces.
    QStringList out;
    for (int k = 0; k < FobCodec::Partitions; ++k)
        out << QStringLiteral("cb") + nn(n + 1) + QString::number(k + 1);
    return out << QStringLiteral("btnAdd%1").arg(n + 1) << QStringLiteral("lbN") + nn(n + 1);
}

QStringList allFobControls()
{
    QStringList out;
    for (int n = 0; n < FobCodec::Fobs; ++n)
        out += fobControls(n);
    return out;
}

Values fobValues(int mask, const QString &face)
{
    Values out;
    // Six flag texts from the mask, then the caption and the number colour. An empty mask gives
    // unticked boxes, "Добавить" and the face colour.
    for (bool on : boxes(mask))
        out << flagText(on);
    if (present(mask))
        return out << QStringLiteral("Удалить") << kGreen;
    return out << QStringLiteral("Добавить") << face;
}

} // namespace

bool KeyFobsPage::readFromPanel(TDevVelmar &dev)
{
    // Taken before the run, so the show step can colour empty slots without reading the palette.
    const QString face = palette().color(QPalette::Button).name();
    SlotSources *sources = nullptr;
    const QList<Step> steps{
        slotRead<int>({.count = Fobs,
                       .command = [](int n) { return readCommand(n + 1); },
                       .decode = [](int n, const QString &p) { return decode(p, n + 1); },
                       .show =
                           [face, &sources](Run &run, int n, int mask) {
                               run.post(fobControls(n), fobValues(mask, face));
                               // sources is dereferenced here and is set only by the callback
                               // given to run().
                               sources->mark(n);
                           },
                       .controls = allFobControls()}),
        RadioDeletion::workingModeAgain(shownMode),
    };
    return Run(dev, this, kReadError).run(steps, [&] { sources = SlotSources::of(this); });
}

bool KeyFobsPage::writeToPanel(TDevVelmar &dev)
{
    // holds and chosen are filled by the callback given to run() and read by the write step. A
    // slot without a fob yields no command.
    std::array<bool, Fobs> holds{};
    std::array<Boxes, Fobs> chosen{};
    const QList<Step> steps{
        RadioDeletion::slotWrites(Fobs,
                                  [&](Run &, int n) -> std::optional<QString> {
                                      if (!holds[n])
                                          return std::nullopt;
                                      // For fob 1 with partitions 1 and 2 chosen, this sends
                                      // "+b01=0103".
                                      return writeCommand(n + 1, FobCodec::mask(chosen[n]));
                                  }),
        RadioDeletion::workingModeAgain(shownMode),
    };
    // On the main thread, in one go: a box a partition rule has disabled is
    // cleared, so it is neither sent nor shown as sent.
    return Run(dev, this, kWriteError).run(steps, [&] {
        for (int n = 0; n < Fobs; ++n) {
            holds[n] = present(n);
            for (int k = 0; k < Partitions; ++k) {
                QCheckBox *cb = row[n].cb[k];
                if (!cb->isEnabled())
                    cb->setChecked(false);
                chosen[n][k] = cb->isChecked();
            }
        }
    });
}

// ------------------------------------------------------------ enrolment

void KeyFobsPage::radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number)
{
    if (kind != RadioDevice::KeyFob || number < 1 || number > Fobs)
        return;
    const Row &r = row[number - 1];
    // The empty-slot values: six off flags, then the add caption, then the face colour, indexed in
    // that order below.
    const Values values = fobValues(EmptyMask, palette().color(QPalette::Button).name());
    for (int k = 0; k < Partitions; ++k)
        dev.queue()->PostValue(r.cb[k], values[k]);
    dev.queue()->PostValue(r.btnAdd, values[Partitions]);
    dev.queue()->PostValue(r.lbN, values[Partitions + 1]);
}

void KeyFobsPage::radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar)
{
    if (kind != RadioDevice::KeyFob || number < 1 || number > Fobs)
        return;
    const Row &r = row[number - 1];
    // Only the caption and the colour change; the boxes keep what they showed.
    dev.queue()->PostCaption(r.btnAdd, QStringLiteral("Удалить"));
    dev.queue()->PostCommand(r.lbN, UiCommand::SetColor, kGreen);
}

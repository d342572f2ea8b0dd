// The keypads page on the worker: the read of every keypad slot.
#include "KeypadsPage.h"

#include "KeypadCodec.h"

#include "link/DevVelmar.h"
#include "ui/PageSteps.h"
#include "ui/SlotSources.h"

using namespace KeypadCodec;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении настроек!");
// The failed query of one keypad says so with a blank before the mark.
const QString kQueryError = QStringLiteral("Ошибка при чтении настроек !");

} // namespace

bool KeypadsPage::readFromPanel(TDevVelmar &dev)
{
    using namespace PageKit;
    SlotSources *sources = nullptr;
    QStringList controls;
    for (int slot = 1; slot <= Slots; ++slot) {
        const SlotNames n = slotNames(slot);
        controls << n.indicator << n.tableButton << n.panelButton << n.state;
    }
    const Step read = slotRead<bool>(
        {.count = Slots,
         .command = [](int n) { return readCommand(n + 1); },
         .decode = [](int, const QString &p) { return std::optional(KeypadCodec::present(p)); },
         .show =
             [this, &sources](Run &run, int n, bool on) {
                 postSlot(run.dev(), n + 1, on);
                 sources->mark(n);
             },
         // The keypads after a failed one keep what they showed.
         .failed = [](Run &run, int, const Answer<bool> &) { return run.fail(kQueryError); },
         .controls = controls});
    return Run(dev, this, kReadError).run({read}, [&] { sources = SlotSources::of(this); });
}

// The radio keypads' state reads ("+L" n "=?", served with the devices in
// RadioDevices.cpp): panels up to build 32 have no keypads and refuse them.
#include "CheckedSetting.h"
#include "PanelModel.h"
#include "RadioDevices.h"

namespace sim {

namespace {
constexpr int kLastBuildWithoutKeypads = 32;
} // namespace

void installKeypadCommands(PanelModel &m)
{
    for (int n = 0; n < RadioDevices::Keypads; ++n) {
        const QString read = QStringLiteral("+L%1=?").arg(n);
        m.registerHandler(
            read, [read](PanelModel &model, const QString &command) -> std::optional<Answer> {
                if (command == read && buildOf(model) <= kLastBuildWithoutKeypads)
                    return Answer::err();
                return std::nullopt;
            });
    }
}

} // namespace sim

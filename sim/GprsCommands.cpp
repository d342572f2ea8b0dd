// The GPRS page: access, servers, identification passwords, the pause
// between attempts "+GT", compression "+P" and the server wait "+dg" (in
// half-seconds). The GPRS online flag "+GA" belongs to the channels.
#include "PanelModel.h"

namespace sim {

void installGprsCommands(PanelModel &m)
{
    const auto text = [&](const char *name, const char *value, int maxLength) {
        m.registerSetting(QLatin1String(name), QLatin1String(value), Validation::text(maxLength));
    };
    text("GC", "*99#", 8);
    text("GN", "internet", 32);
    text("GU", "", 16);
    text("GP", "", 16);
    text("GS0", "0.0.0.0", 16);
    text("GS1", "0.0.0.0", 15);
    m.registerSetting(QStringLiteral("GG0"), QStringLiteral("3058"), Validation::decimal(0));
    m.registerSetting(QStringLiteral("GG1"), QStringLiteral("3058"), Validation::decimal(0));
    text("GI0", "ViraMolk", 8);
    text("GI1", "ViraMolk", 8);
    m.registerSetting(QStringLiteral("GT"), QStringLiteral("0500"),
                      Validation::decimal(4, 500, 1000));
    m.registerSetting(QStringLiteral("P"), QStringLiteral("0"), Validation::decimal(1, 0, 1));
    m.registerSetting(QStringLiteral("dg"), QStringLiteral("1E"), Validation::hex(0, 20, 240));
}

} // namespace sim

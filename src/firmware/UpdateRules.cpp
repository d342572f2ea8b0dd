#include "UpdateRules.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"

bool updateOffered(const PanelIdentity &panel, const ImageVersion &reference)
{
    if (!reference.found || panel.FirmwareLine != 10 || panel.FirmwareBuild == LimitedBuild)
        return false;
    const int line = panel.FirmwareLine;
    const int build = panel.FirmwareBuild;
    return line < reference.line || (line == reference.line && build < reference.build);
}

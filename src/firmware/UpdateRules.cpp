/*
 * Decides whether to offer a firmware update by comparing the panel's firmware line and build with
 * image versions.
 */
#include "UpdateRules.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"

namespace {
// Compares line first, then build; for example, 10/5 is older than 10/7, and an equal version is
// not older.
bool older(int line, int build, const ImageVersion &than)
{
    return line < than.line || (line == than.line && build < than.build);
}
} // namespace

bool updateOffered(const PanelIdentity &panel, const ImageVersion &reference)
{
    if (!reference.found || panel.FirmwareLine != 10 || panel.FirmwareBuild == LimitedBuild)
        return false;
    return older(panel.FirmwareLine, panel.FirmwareBuild, reference);
}

bool imageIsNewer(const PanelIdentity &panel, const ImageVersion &image)
{
    return image.found && older(panel.FirmwareLine, panel.FirmwareBuild, image);
}

bool updateOffered(const PanelIdentity &panel, const ImageVersion &reference,
                   const ImageVersion &chosen)
{
    return updateOffered(panel, reference) && imageIsNewer(panel, chosen);
}

#pragma once

#include "FirmwareImage.h"

struct PanelIdentity;

// An update is offered to a panel of firmware line 10 that is older than the
// reference image, never to build 18.
bool updateOffered(const PanelIdentity &panel, const ImageVersion &reference);
// The image that would go out is newer than what the panel runs: the same
// version again, or an older one, is no update.
bool imageIsNewer(const PanelIdentity &panel, const ImageVersion &image);
// Both: the panel is due an update and the image that fits it brings one.
bool updateOffered(const PanelIdentity &panel, const ImageVersion &reference,
                   const ImageVersion &chosen);

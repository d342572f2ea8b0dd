#pragma once

#include "FirmwareImage.h"

struct PanelIdentity;

// An update is offered to a panel of firmware line 10 that is older than the
// reference image, never to build 18.
bool updateOffered(const PanelIdentity &panel, const ImageVersion &reference);

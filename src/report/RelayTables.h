#pragma once

#include "report/SettingsReport.h"

namespace SettingsReport {

// A relay page in a few lines: of the six outputs' reaction grids only the
// events with a reaction set, as one table led by the output, and the
// outputs' states as one table, an output a row. Nothing is dropped but
// "Нет реакции".
void compactRelay(Section &section);

} // namespace SettingsReport

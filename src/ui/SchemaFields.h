#pragma once

#include "ui/PageSteps.h"

#include "model/SettingSchema.h"

namespace PageKit {

// The kit's row for a schema setting: its control, status label, command,
// codec and gate. A plain text takes an empty answer as its value; a
// setting with a decoder of its own keeps what it shows.
Field fieldOf(const SettingRow &row);
Gate gateOf(const SettingGate &gate);

} // namespace PageKit

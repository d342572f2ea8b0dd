#pragma once

#include "report/SettingsReport.h"

namespace SettingsReport {

// A relay page in a few lines: of the six outputs' reaction grids only the
// events with a reaction set, as one table led by the output, and the
// outputs' states as one table, an output a row. Nothing is dropped but
// "Нет реакции". A reaction is shown as its number in key (the relays of one
// report share it, new reactions are added): a cell takes one line, not three.
// False when the section is not laid out as a relay page.
bool compactRelay(Section &section, QStringList &key);
// The key's row ("1 — Включить; …"), after the section's other rows.
void addReactionKey(Section &section, const QStringList &key);

} // namespace SettingsReport

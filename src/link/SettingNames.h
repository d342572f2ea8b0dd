#pragma once

#include <QStringView>

// The names of the settings the program writes ("p2" of "+p2=0000000002").
// The panel refuses a name it does not know, so an "OK" after an echo whose
// name is none of these says the panel heard another command: the echo was
// corrupted on its way back, not the command on its way in. The settings a
// page declares in its schema are known from their rows.
namespace SettingNames {
bool known(QStringView name);
} // namespace SettingNames

#pragma once

#include <QString>

class IniFile;
class SettingsModel;

// A page's settings model in its section of a settings file: one key per
// saved setting, named by its id, in the schema's order, the values as the
// page's controls read and write them (a flag "true"/"false", a list's index).
// A missing key follows the rules of pages built straight on the form class
// (ControlRules): a text empties, a flag keeps its value, a list takes item 0.
void saveModel(IniFile &ini, const QString &section, const SettingsModel &model);
void loadModel(const IniFile &ini, const QString &section, SettingsModel &model);

#pragma once

#include "settings/PageFamily.h"

#include <QString>

class IniFile;
class QWidget;

// The generic settings-file rules for a page's controls: one key per named
// control, named after it, in the order of ControlValue's walk (creation
// order, tab pages and scroll areas included), the values as ControlValue
// reads and writes them.

void saveControls(IniFile &ini, const QString &section, QWidget *root, PageFamily family);
void loadControls(const IniFile &ini, const QString &section, QWidget *root, PageFamily family,
                  bool loadsButtonCaptions);

// A default mark read as a boolean: "true" in any case or a non-zero number.
bool markIsTrue(const QString &mark);

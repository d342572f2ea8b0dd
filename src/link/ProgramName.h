#pragma once

#include <QString>

// The program's name as the installer knows it: the window's caption (with
// the version) and the title of every message box.
QString programName();

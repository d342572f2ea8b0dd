#pragma once

#include <QString>

// The project's version, with the git commit it was built from where known:
// "1.0.0 (0123abcdef)". The window's caption and the About box show it.
QString programVersion();
// What --version prints.
QString versionText();
// Loads Qt's own Russian texts (standard buttons, file dialogs) into the
// running application. False when the translation is not installed.
bool installQtRussian();

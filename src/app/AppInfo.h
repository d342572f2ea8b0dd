#pragma once

#include <QString>

QString programVersion();
// Loads Qt's own Russian texts (standard buttons, file dialogs) into the
// running application. False when the translation is not installed.
bool installQtRussian();

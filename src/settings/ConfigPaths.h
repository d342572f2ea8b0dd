#pragma once

#include <QString>

// The folder of "current.ini" and "windows.ini": the program folder when the
// program may write there, otherwise the user's configuration folder for the
// program (created when needed). setConfigDir (the "--config-dir" option)
// overrides both.
QString configDir();
void setConfigDir(const QString &dir);

QString currentIniPath();
QString windowsIniPath();

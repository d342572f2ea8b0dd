#pragma once

#include <QString>

// The folder of "current.ini" and "windows.ini": the program folder when the
// program may write there, otherwise the user's configuration folder for the
// program (created when needed). setConfigDir (the "--config-dir" option)
// overrides both.
QString configDir();
void setConfigDir(const QString &dir);

// The program's shared data folder ("../share/velmar-config" beside its
// "bin" folder) when the program runs from an installed package, else empty.
// An installed program never writes beside itself, even as root.
QString installedDataDir(const QString &programDir);
// configDir() for a program in programDir, without the override.
QString configDirFor(const QString &programDir);

QString currentIniPath();
QString windowsIniPath();

#pragma once

#include <QString>
#include <QStringList>

class MainWindow;

// Pictures of the program for the installer's guide and for checking the
// layout at a screen size: the main window with each page of the tree, the
// connection dialog and the About box, drawn by the program itself.
// scripts/screenshots.sh sets VELMAR_GRAB_DIR to have them saved.
namespace PageGrab {

// The environment variable naming the folder; empty when not set.
QString folderFromEnvironment();
// Saves "NN-CODE.png" for every page in tree order, then "connect.png" and
// "about.png". Returns the files written; *error says what failed.
QStringList grabAll(MainWindow *window, const QString &folder, QString *error = nullptr);

} // namespace PageGrab

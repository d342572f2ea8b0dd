#pragma once

#include <QString>

class QWidget;

// "windows.ini": the main window's bounds and maximized state in the section
// "Form1", and the width (and height, except for tool bars) of each of its
// named tree views, grids, tool bars and widgets whose property
// "savePlacement" is true. Pages and separate windows keep their own.
// A width or height of a widget inside a splitter moves the splitter.

// Other sections and keys of the file are kept. False with *error when the
// file could not be written.
bool saveWindowPlacement(const QString &path, QWidget *mainWindow, QString *error = nullptr);
// Before or after the window is shown. Without "xForm.Left", or with bounds
// on no screen, the window is centred on its screen.
void restoreWindowPlacement(const QString &path, QWidget *mainWindow);

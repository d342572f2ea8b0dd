#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// The main window's place on the screen installers carry (laptops of
// 1366×768 and smaller).
namespace WindowFit {

// First start: the natural size, centred, or the whole available area where
// the natural size does not fit it.
QRect firstGeometry(QSize natural, const QRect &available);
// Where the natural size does not fit (a laptop of 1366×768 or smaller), the
// first start opens maximised: the window manager then keeps the title bar
// and its close button on the screen, which a window merely as large as the
// area does not (its frame lies above the top).
bool opensMaximized(QSize natural, const QRect &available);
// A saved placement moved and shrunk as little as needed to lie within the
// available area of the screen it is shown on.
QRect keepWithin(const QRect &saved, const QRect &available);

// Places the window before it is shown: the saved placement of "windows.ini"
// kept within the current screen, or on first start (no saved bounds) the
// first-start rules above. natural: the size that shows the widest page.
void place(QWidget *window, const QString &windowsIni, QSize natural);

} // namespace WindowFit

/*
 * Computes the main window's first-start or restored geometry from the screen's available area.
 * place reads the windows ini file. Without saved width and height it applies firstGeometry and,
 * when the natural size does not fit, maximises. Otherwise it restores the saved placement and
 * pulls it inside the screen with keepWithin, unless the window was restored maximised.
 */
#include "WindowFit.h"

#include "settings/IniFile.h"
#include "settings/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowFit {

QRect firstGeometry(QSize natural, const QRect &available)
{
    // A screen too small in either direction is given over to the window whole.
    if (natural.width() > available.width() || natural.height() > available.height())
        return available;
    const QSize size = natural;
    // Centred with integer halves. A 1200×700 size in a 1366×728 area at the origin lands at (83,
    // 14).
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(),
                 size.height());
}

bool opensMaximized(QSize natural, const QRect &available)
{
    return natural.width() > available.width() || natural.height() > available.height();
}

QRect keepWithin(const QRect &saved, const QRect &available)
{
    // The size is clipped first, so the moves below cannot push one edge out while pulling in the
    // other. For saved (1300, 100, 400×300) in a 1366×728 area, the right edge 1699 is moved to
    // 1365 and the left edge becomes 966.
    QRect g(saved.topLeft(), saved.size().boundedTo(available.size()));
    if (g.right() > available.right())
        g.moveRight(available.right());
    if (g.bottom() > available.bottom())
        g.moveBottom(available.bottom());
    if (g.left() < available.left())
        g.moveLeft(available.left());
    if (g.top() < available.top())
        g.moveTop(available.top());
    return g;
}

namespace {

QScreen *screenFor(const QWidget *window, const QRect &g)
{
    // The screen under the rect's centre comes first, then the window's own screen, then the
    // primary screen. The result can still be null.
    if (QScreen *s = QGuiApplication::screenAt(g.center()))
        return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

bool boundsSaved(const QString &windowsIni)
{
    IniFile ini;
    // A file that cannot be loaded counts as having no saved bounds.
    if (!ini.load(windowsIni))
        return false;
    const QString section = QStringLiteral("Form1");
    return ini.contains(section, QStringLiteral("xForm.Width")) &&
           ini.contains(section, QStringLiteral("xForm.Height"));
}

} // namespace

void place(QWidget *window, const QString &windowsIni, QSize natural)
{
    // The natural size is never smaller than the window's minimum size.
    natural = natural.expandedTo(window->minimumSize());
    if (!boundsSaved(windowsIni)) {
        QScreen *screen = screenFor(window, window->geometry());
        // Without any screen, a 1024×768 area is assumed.
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        window->setGeometry(firstGeometry(natural, available));
        // The panes of a file without bounds still apply.
        restoreWindowPlacement(windowsIni, window);
        // The first-start geometry is set again after the restore, so the geometry comes from
        // firstGeometry whatever the restore set.
        window->setGeometry(firstGeometry(natural, available));
        if (opensMaximized(natural, available)) {
            // Without a window manager (Xvfb) the state alone moves nothing.
            window->setGeometry(available);
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        }
        return;
    }
    restoreWindowPlacement(windowsIni, window);
    // A restored maximised window is left as the window manager places it.
    if (window->windowState() & Qt::WindowMaximized)
        return;
    QScreen *screen = screenFor(window, window->geometry());
    if (screen)
        window->setGeometry(keepWithin(window->geometry(), screen->availableGeometry()));
}

} // namespace WindowFit

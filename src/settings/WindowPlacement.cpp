/*
 * Saves and restores the main window's placement in section "Form1" of an IniFile. This covers the
 * window's bounds and maximized state, and the sizes of chosen child widgets, keyed by object name
 * plus ".Width" or ".Height". Both directions visit the same widgets through walk. Restoring
 * limits the size to the desktop and centres a window whose saved position lies on no screen. It
 * turns a widget size inside a splitter into a share of that splitter, and defers the share while
 * the splitter has no sizes yet.
 */
#include "WindowPlacement.h"

#include "link/ControlKind.h"
#include "settings/IniFile.h"
#include "settings/SettingsPage.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QWidget>

#include <functional>

namespace {

const QString Section = QStringLiteral("Form1");
// Passed as the fallback to intValue when a widget size is restored.
constexpr int NotANumberSize = 100;

bool placed(const QWidget *w)
{
    // Tree views, table views and tool bars are always chosen; any other widget needs its
    // "savePlacement" property set to true.
    return qobject_cast<const QTreeView *>(w) || qobject_cast<const QTableView *>(w) ||
           qobject_cast<const QToolBar *>(w) || w->property("savePlacement").toBool();
}

// The main window's own components: pages and dialogs inside it are left out.
void walk(QWidget *parent, const std::function<void(QWidget *)> &visit)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Windows, "form" widgets and settings pages are skipped together with everything inside
        // them, because the continue comes before the descent.
        if (!w || w->isWindow() || ControlKind::is(w, "form") || dynamic_cast<ISettingsPage *>(w))
            continue;
        const QString name = w->objectName();
        // The key is built from the object name, so unnamed widgets and "qt_" internals are left
        // out.
        if (placed(w) && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            visit(w);
        // Item views are not entered, so their viewports and headers are never visited.
        if (!qobject_cast<QAbstractItemView *>(w))
            walk(w, visit);
    }
}

int extent(const QSplitter *s)
{
    // The sum of the pane sizes, which is 0 before the splitter is laid out.
    int sum = 0;
    for (int v : s->sizes())
        sum += v;
    return sum;
}

// Gives one pane of a splitter its size and shares the rest among the others
// as they were shared before.
void setPaneSize(QSplitter *s, int index, int size)
{
    QList<int> sizes = s->sizes();
    const int total = extent(s);
    // An index of -1 (a widget that is not a pane) or a splitter with no size does nothing.
    if (index < 0 || index >= sizes.size() || total <= 0)
        return;
    size = qBound(0, size, total);
    const int rest = total - size;
    const int othersBefore = total - sizes[index];
    const int others = int(sizes.size()) - 1;
    // The other panes keep their proportions. For sizes [100,200,300] with pane 0 set to 200: rest
    // = 400 and othersBefore = 500, giving [200,160,240]. When the other panes were all 0, rest is
    // split evenly: [600,0,0] becomes [200,200,200]. qint64 keeps the product from overflowing.
    for (int i = 0; i < sizes.size(); ++i) {
        if (i == index)
            sizes[i] = size;
        else if (othersBefore > 0)
            sizes[i] = int(qint64(sizes[i]) * rest / othersBefore);
        else
            sizes[i] = others > 0 ? rest / others : 0;
    }
    s->setSizes(sizes);
}

// A splitter that has not been laid out yet has no sizes to share; the pane
// gets its size at the splitter's first real resize.
class DeferredPaneSize : public QObject
{
public:
    // The splitter is the parent, so the filter is destroyed with it if no usable event ever
    // arrives.
    DeferredPaneSize(QSplitter *splitter, QWidget *pane, int size)
        : QObject(splitter)
        , m_pane(pane)
        , m_size(size)
    {
        splitter->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *s = static_cast<QSplitter *>(watched);
        // It fires once, at the first Resize or Show that finds the splitter with sizes; then it
        // uninstalls itself and is deleted later.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && extent(s) > 0) {
            s->removeEventFilter(this);
            if (m_pane)
                setPaneSize(s, s->indexOf(m_pane), m_size);
            deleteLater();
        }
        // Returning false lets the splitter still handle the event.
        return false;
    }

private:
    // A QPointer, so a pane deleted before the event comes is skipped.
    QPointer<QWidget> m_pane;
    int m_size;
};

void applySize(QWidget *w, Qt::Orientation orientation, int size)
{
    size = qMax(0, size);
    if (auto *s = qobject_cast<QSplitter *>(w->parentWidget())) {
        if (s->orientation() != orientation)
            return; // the splitter sizes that side
        // A visible, laid-out splitter is changed at once; otherwise the size waits for the
        // splitter's first real resize.
        if (extent(s) > 0 && s->isVisible())
            setPaneSize(s, s->indexOf(w), size);
        else
            new DeferredPaneSize(s, w, size);
        return;
    }
    // Elsewhere the layout has the last word; this only sets the start size.
    if (orientation == Qt::Horizontal)
        w->resize(size, w->height());
    else
        w->resize(w->width(), size);
}

bool readInt(const IniFile &ini, const QString &key, int *value)
{
    bool ok = false;
    // A missing or non-numeric value returns false and leaves *value unchanged.
    const int v = ini.value(Section, key).trimmed().toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

bool onSomeScreen(const QRect &r)
{
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(r);
        // Enough of the title bar region to grab and move the window.
        if (common.width() >= 50 && common.height() >= 30)
            return true;
    }
    return false;
}

} // namespace

bool saveWindowPlacement(const QString &path, QWidget *mainWindow, QString *error)
{
    IniFile ini;
    if (!ini.load(path, error))
        return false;
    const bool maximized = mainWindow->isMaximized();
    // Kept as the bounds to go back to when the window is restored.
    QRect g = mainWindow->geometry();
    // When maximized, the normal bounds are stored if Qt has valid ones.
    if (maximized && mainWindow->normalGeometry().isValid())
        g = mainWindow->normalGeometry();
    ini.setInt(Section, QStringLiteral("xForm.Left"), g.x());
    ini.setInt(Section, QStringLiteral("xForm.Top"), g.y());
    ini.setInt(Section, QStringLiteral("xForm.Height"), g.height());
    ini.setInt(Section, QStringLiteral("xForm.Width"), g.width());
    ini.setBool(Section, QStringLiteral("xForm.WindowState"), maximized);
    walk(mainWindow, [&](QWidget *w) {
        ini.setInt(Section, w->objectName() + QStringLiteral(".Width"), w->width());
        // A tool bar's height is not stored.
        if (!qobject_cast<QToolBar *>(w))
            ini.setInt(Section, w->objectName() + QStringLiteral(".Height"), w->height());
    });
    return ini.save(path, error);
}

void restoreWindowPlacement(const QString &path, QWidget *mainWindow)
{
    IniFile ini;
    ini.load(path); // unreadable: the window keeps its own placement, centred

    QScreen *screen =
        mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    // Without any screen, an 800x600 area at the origin stands in for the screen.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect all = screen ? screen->availableVirtualGeometry() : avail;

    QRect g = mainWindow->geometry();
    int v = 0;
    // Zero or negative sizes are ignored; a larger size is cut to the whole virtual desktop, then
    // raised to the window's minimum.
    if (readInt(ini, QStringLiteral("xForm.Width"), &v) && v > 0)
        g.setWidth(qMin(v, all.width()));
    if (readInt(ini, QStringLiteral("xForm.Height"), &v) && v > 0)
        g.setHeight(qMin(v, all.height()));
    g.setWidth(qMax(g.width(), mainWindow->minimumWidth()));
    g.setHeight(qMax(g.height(), mainWindow->minimumHeight()));

    // The current size is centred on the screen's available area. For example, with an area of
    // 1920x1040 at 0,0 and an 800x600 window, the window goes to 560,220.
    const QRect centred(avail.x() + (avail.width() - g.width()) / 2,
                        avail.y() + (avail.height() - g.height()) / 2, g.width(), g.height());
    int left = 0;
    int top = 0;
    if (readInt(ini, QStringLiteral("xForm.Left"), &left)) {
        // When Left is present but Top is not, the window keeps its current top.
        g.moveLeft(left);
        if (readInt(ini, QStringLiteral("xForm.Top"), &top))
            g.moveTop(top);
        // A monitor that is gone must not take the window with it.
        if (!onSomeScreen(g))
            g = centred;
    } else {
        g = centred;
        // Without Left the window is centred horizontally, and a saved Top still moves it
        // vertically.
        if (readInt(ini, QStringLiteral("xForm.Top"), &top)) {
            g.moveTop(top);
            if (!onSomeScreen(g))
                g = centred;
        }
    }
    mainWindow->setGeometry(g);

    const Qt::WindowStates state = mainWindow->windowState();
    // Only the maximized bit changes; other state bits are kept.
    if (ini.boolValue(Section, QStringLiteral("xForm.WindowState"), false))
        mainWindow->setWindowState(state | Qt::WindowMaximized);
    else
        mainWindow->setWindowState(state & ~Qt::WindowMaximized);

    walk(mainWindow, [&](QWidget *w) {
        const QString width = w->objectName() + QStringLiteral(".Width");
        const QString height = w->objectName() + QStringLiteral(".Height");
        // Only sizes whose keys are in the file are applied.
        if (ini.contains(Section, width))
            applySize(w, Qt::Horizontal, ini.intValue(Section, width, NotANumberSize));
        if (!qobject_cast<QToolBar *>(w) && ini.contains(Section, height))
            applySize(w, Qt::Vertical, ini.intValue(Section, height, NotANumberSize));
    });
}

/*
 * Takes PNG pictures of the main window with each page of its tree selected in turn, then of the
 * connection dialog and the About box, into a given folder, and returns the paths written. Before
 * each picture a few rounds of event processing let layouts and posted updates apply. The first
 * save that fails stops the whole run, returning what was written so far with *error set. When
 * every page is grabbed, the page that was current before is selected again ahead of the two
 * dialogs.
 */
#include "PageGrab.h"

#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageTree.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>

namespace PageGrab {

namespace {

// Layouts and posted updates settle before a picture is taken.
void settle()
{
    // Three rounds rather than one, so updates posted while one round is handled also get their
    // turn.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Draws the widget into a pixmap and stores it as PNG; only a successful save is added to the
// written list.
bool save(QWidget *w, const QString &path, QStringList &written, QString *error)
{
    if (!w->grab().save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1").arg(path);
        return false;
    }
    written << path;
    return true;
}

} // namespace

QString folderFromEnvironment()
{
    return qEnvironmentVariable("VELMAR_GRAB_DIR");
}

QStringList grabAll(MainWindow *window, const QString &folder, QString *error)
{
    QStringList written;
    // mkpath also succeeds when the folder already exists; on failure nothing is grabbed and the
    // list stays empty.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку %1").arg(folder);
        return written;
    }
    const QDir dir(folder);
    const int shown = window->tree()->currentCode();
    int n = 0;
    // A page that cannot be selected, or whose selection leaves another page current, is skipped
    // without using up a number, so numbers stay consecutive: the third page grabbed, with code
    // 40, becomes "03-40.png".
    for (int code : window->tree()->codes()) {
        if (!window->tree()->selectPage(code) || window->tree()->currentCode() != code)
            continue;
        settle();
        const QString name =
            QStringLiteral("%1-%2.png").arg(++n, 2, 10, QLatin1Char('0')).arg(code);
        if (!save(window, dir.filePath(name), written, error))
            return written;
    }
    window->tree()->selectPage(shown);
    settle();
    // A dialog that does not exist is skipped; each existing one is sized to its contents first so
    // the picture shows its whole layout.
    for (auto [widget, name] :
         {std::pair<QWidget *, const char *>{window->connectDialog(), "connect.png"},
          {window->findChild<QDialog *>(QStringLiteral("AboutBox")), "about.png"}}) {
        if (!widget)
            continue;
        widget->adjustSize();
        settle();
        if (!save(widget, dir.filePath(QString::fromLatin1(name)), written, error))
            return written;
    }
    return written;
}

} // namespace PageGrab

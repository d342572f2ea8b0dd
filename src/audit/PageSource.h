#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class MainWindow;

// Where the values a page holds came from this run. Compare, verify and the
// settings report judge only what the program knows: a page, or a device
// slot of it, read from the panel, loaded from a file that holds it, or set
// by the installer. The rest are the program's defaults.
namespace PageSource {

enum class Kind {
    Held,     // read, loaded or typed
    Unread,   // no file section fills it: only a read would
    Unloaded, // neither read nor loaded from a file
};

// Main thread. A page the window does not have counts as held (nothing to leave out).
Kind of(MainWindow *form, int code);

// The slots of held pages that hold nothing of this run, by page: the
// controls to leave out and how the installer reads them.
struct IdleSlots
{
    QHash<int, QSet<QString>> controls; // page -> controls of its idle slots
    QMap<int, QString> numbers;         // page -> "5–32"
    bool contains(int page, const QString &control) const
    {
        return controls.value(page).contains(control);
    }
};
// Main thread: the idle slots of code's page (none for a page without slots).
void addIdleSlots(MainWindow *form, int code, IdleSlots &into);

// What compare and verify leave out of codes (and the pages under them):
// whole pages by why, and the idle slots of the pages they judge. Pages
// outside the tree are dropped. Main thread.
struct Split
{
    QList<int> held;     // of codes, in their order
    QList<int> unread;   // pages and child pages
    QList<int> unloaded;
    IdleSlots idle;

    bool leftOut(int page, const QString &control) const
    {
        return unread.contains(page) || unloaded.contains(page) || idle.contains(page, control);
    }
    // What was left out and why, as the installer is told: "«A»–«B» — не
    // прочитаны; «C»: № 5–32 — не прочитаны и не загружены из файла".
    QString why;
};
Split split(MainWindow *form, const QList<int> &codes);

// «Радиореле 1»–«Радиореле 5» for a run of consecutive relay pages.
QString pageRuns(const QList<int> &codes);

} // namespace PageSource

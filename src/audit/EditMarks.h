#pragma once

#include "audit/SettingsDiff.h"
#include "ui/MainWindow.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QLabel;
class QWidget;
class TPageBase;
class TPageMarks;
struct OperationReport;

// Settings not yet in the panel: what the installer typed, loaded from a file
// or a snapshot or set to its default since the page was last read or
// written, and what the panel refused to take. A dot beside each such
// control's label and a mark on the page in the tree. Before the session
// ends, the window closes, a file replaces the pages or a read overwrites
// them, it asks whether to write them first. One per window, its child.
class TEditMarks : public QObject
{
    Q_OBJECT
public:
    enum class Answer { Write, DontWrite, Cancel };

    explicit TEditMarks(MainWindow *form);
    ~TEditMarks() override;
    static TEditMarks *of(MainWindow *form);

    // Control names changed on the page, in the page's order.
    QStringList editedControls(int code) const;
    QList<int> editedPages() const;
    // Looks at the page now (an edit made just before a command may not have been seen yet).
    bool editedNow(int code);
    // What the page holds now is what the panel holds.
    void rebase(int code);
    void rebaseAll();
    // Looks at every page again (the marks follow on their own as controls change).
    void refresh();

    // Main thread, before the write's end reaches the window: settings the
    // read-back found the panel did not take. They stay marked (and their
    // labels red) once the write ends, until written or read again.
    void panelRefused(const QList<SettingDiff> &refused);
    QStringList refusedControls(int code) const;

    // The question before leaving; tests answer it here instead of a box.
    std::function<Answer(const QString &question)> answerOverride;
    // pages: those at stake (empty: all).
    bool confirm(MainWindow::Leave why, const QList<int> &pages = {});
    // Writes the edited pages of codes one by one; false when one did not go through.
    bool writeEdited(const QList<int> &codes);

private:
    bool tracked(int code) const;
    void watch(TPageBase *page);
    void schedule(int code);
    void check(int code);
    void absorbProgramChanges();
    void operationEnded(const OperationReport &r);
    void showDots(TPageBase *page, const QStringList &edited);
    QHash<QString, QString> valuesOf(int code) const;
    bool busy() const;
    bool waitIdle();

    QPointer<MainWindow> m_form;
    TPageMarks *m_marks = nullptr;
    // Per page: control name -> value at the last read, load or write, and
    // as last seen (what the program itself changed is taken in, not marked).
    QHash<int, QHash<QString, QString>> m_base;
    QHash<int, QHash<QString, QString>> m_seen;
    QHash<int, QStringList> m_edited;
    // Per page: refused settings, control name -> what the installer reads.
    QHash<int, QHash<QString, QString>> m_refused;
    QList<SettingDiff> m_refusedNext;  // for the write now ending
    QHash<QWidget *, QLabel *> m_dots; // target widget -> its dot
    QSet<int> m_pending;
    bool m_writing = false;
    std::function<bool(MainWindow::Leave, const QList<int> &)> m_previousConfirm;
};

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QLabel;
class MainWindow;

// What the page tree and the line above the page say about a page beyond
// its name: its values are not the panel's because a read or write was cut
// short (stale, until it is read again), or it holds edits not yet written.
// One per window, its child.
class TPageMarks : public QObject
{
    Q_OBJECT
public:
    explicit TPageMarks(MainWindow *form);
    static TPageMarks *of(MainWindow *form);

    void setStale(int code, bool on);
    bool isStale(int code) const { return m_stale.value(code); }
    QList<int> stalePages() const;
    void setEdited(int code, bool on);
    bool isEdited(int code) const { return m_edited.value(code); }
    QList<int> editedPages() const;

    QLabel *banner() const { return m_banner; }
    // Tree items and the banner as the marks are now.
    void apply();

Q_SIGNALS:
    void changed();

private:
    QPointer<MainWindow> m_form;
    QLabel *m_banner = nullptr;
    QHash<int, bool> m_stale;
    QHash<int, bool> m_edited;
};

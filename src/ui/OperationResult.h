#pragma once

#include "link/DevVelmar.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class MainWindow;
class TPageMarks;

// Tells the installer how every page operation ended: a line in the status
// area, the progress of a read-all or write-all (page n of N), a message
// when a page failed, a stop cut a run short or the link was lost, and the
// pages left not current. One per window, its child.
class TOperationResult : public QObject
{
    Q_OBJECT
public:
    explicit TOperationResult(MainWindow *form);
    ~TOperationResult() override;
    static TOperationResult *of(MainWindow *form);

    QLabel *statusLine() const { return m_line; }
    // Main thread: a line in the status area (also for files saved and loaded).
    void showStatus(const QString &text);

    // The texts, from a report alone.
    static QString statusText(const OperationReport &r);
    // The message to show, empty when the status line says enough.
    static QString messageText(const OperationReport &r, bool stopPressed);
    // Pages the operation left not as the panel holds them.
    static QList<int> notCurrent(const OperationReport &r, bool stopPressed);

Q_SIGNALS:
    // Main thread, once the operation's end reached the window.
    void operationEnded(const OperationReport &report);
    void operationShown(const QString &status, const QString &message);

private:
    void started(bool write, bool bulk);
    void step(int index, int count, int code, bool write);
    void ended(const OperationReport &r);

    QPointer<MainWindow> m_form;
    QPointer<TDevVelmar> m_device;
    TPageMarks *m_marks = nullptr;
    QLabel *m_line = nullptr;
    std::function<void()> m_previousStop;
    bool m_stopPressed = false;
};

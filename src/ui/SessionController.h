#pragma once

#include "MainWindow.h"

#include <QObject>
#include <QString>

class TModem;

// A session's life in the window: the connect with its progress dialog, the
// disconnect with the panel's reboot, the worker's join, and the end of a
// line that was lost (the worker clicks Disconnect when it gives up).
class SessionController : public QObject
{
    Q_OBJECT
public:
    explicit SessionController(MainWindow &window);

    TModem *worker() const { return m_worker; }
    // The connect finished and the session runs (until it is ended).
    bool isConnected() const { return m_connected; }
    // A connect, a join or a disconnect is under way.
    bool isLeaving() const { return m_connecting || m_ending || m_joining; }
    QString lastConnectMessage() const { return m_lastConnectMessage; }

    bool connectPanel(MainWindow::ConnectHow how);
    void disconnectPanel();
    // The Disconnect command: asks about unwritten edits first, unless the
    // session already ended by itself (a lost line).
    void disconnectRequested();
    // Main thread: waits for the worker's end and lets it go.
    void joinWorker();

private:
    void setConnected(bool connected);

    MainWindow &m_window;
    TModem *m_worker = nullptr;
    QString m_lastConnectMessage;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_ending = false;
    bool m_joining = false;
};

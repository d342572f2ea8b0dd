#include "SessionController.h"

#include "ConnectDialog.h"
#include "PageBase.h"
#include "SplashDialog.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/WorkerJoin.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace {
// An unattended connect gives up after this long (a modem call included).
constexpr int kUnattendedConnectMs = 180000;
} // namespace

SessionController::SessionController(MainWindow &window)
    : QObject(&window)
    , m_window(window)
{}

void SessionController::setConnected(bool connected)
{
    m_connected = connected;
    // A new session starts with every command free, whatever an update left.
    if (connected)
        m_window.m_locked = false;
    m_window.applyCommandState();
    // Nothing shown may belong to a panel that is gone.
    if (!connected)
        m_window.clearPanelStatus();
    for (TPageBase *p : m_window.m_pageList)
        p->sessionChanged(connected);
}

void SessionController::joinWorker()
{
    TModem *w = m_worker;
    if (!w || m_joining)
        return;
    m_joining = true;
    // The worker's closing click must not start a second disconnect meanwhile.
    m_window.applyCommandState();
    JoinWorker(*w, *m_window.m_queue);
    m_window.m_device->attach(nullptr);
    m_worker = nullptr;
    // Later, not now: a page may be waiting for this same thread further up.
    // Parented, so it goes with the window if the event loop does not come back.
    w->setParent(&m_window);
    w->deleteLater();
    m_joining = false;
}

bool SessionController::connectPanel(MainWindow::ConnectHow how)
{
    if (m_connecting || m_ending || m_joining || m_window.m_shutDown)
        return false;
    m_connecting = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_connecting};
    m_lastConnectMessage.clear();

    ConnectDialog *dialog = m_window.m_connectDlg;
    SplashDialog *splash = m_window.m_splash;
    TOutArray *queue = m_window.m_queue;
    TDevVelmar *device = m_window.m_device;
    QList<QLabel *> &panels = m_window.m_panels;

    if (how == MainWindow::ConnectHow::Interactive && dialog->exec() != QDialog::Accepted) {
        m_connecting = false;
        m_window.applyCommandState();
        return false;
    }
    if (m_worker) {
        joinWorker();
        setConnected(false);
    }

    const QString portText = dialog->portText();
    const QString port = ConnectDialog::portNameOf(portText);
    if (dialog->connectMode() == ConnectDialog::Cable) {
        m_worker = new TModem(port, true, true, device, queue);
        panels[MainWindow::PanelPhone]->setText(QString());
    } else {
        const QString phone = dialog->phoneText();
        device->modemBearer = dialog->modemBearer();
        m_worker = new TModem(port, m_window.m_config.rts(), true, device, queue, phone);
        panels[MainWindow::PanelPhone]->setText(phone);
    }
    panels[MainWindow::PanelPort]->setText(portText);
    m_window.fitStatusPanels();
    for (TPageBase *p : m_window.m_pageList)
        p->sessionStarting();

    device->attach(m_worker);
    splash->setStatusText(QString());
    m_window.applyCommandState();
    m_worker->start();

    QTimer watch;
    QElapsedTimer clock;
    if (how == MainWindow::ConnectHow::Unattended) {
        // Nobody will press "Отмена": close the dialog once the worker gave up.
        clock.start();
        TModem *w = m_worker;
        connect(&watch, &QTimer::timeout, this, [queue, splash, w, &clock] {
            if (!w->isFinished() && clock.elapsed() < kUnattendedConnectMs)
                return;
            queue->DrainQueue();
            if (splash->isVisible())
                splash->reject();
        });
        watch.start(50);
    }
    // Nobody sees the dialog unattended: its texts go out as they change.
    const QMetaObject::Connection progress =
        how == MainWindow::ConnectHow::Unattended
            ? connect(queue, &TOutArray::controlApplied, this,
                      [this, splash](QObject *control, const QString &text) {
                          if (control == splash->statusPanel() && !text.isEmpty())
                              Q_EMIT m_window.connectProgress(text);
                      })
            : QMetaObject::Connection();
    const int result = splash->exec();
    watch.stop();
    disconnect(progress);

    const bool ok = result == QDialog::Accepted && m_worker && !m_worker->isFinished();
    if (ok) {
        m_connecting = false;
        setConnected(true);
        Q_EMIT m_window.sessionChanged(true);
        return true;
    }
    if (m_worker) {
        m_worker->Stop();
        joinWorker();
    }
    queue->DrainQueue();
    m_lastConnectMessage = splash->statusText();
    if (m_lastConnectMessage.isEmpty())
        m_lastConnectMessage = QStringLiteral("Подключение отменено");
    m_connecting = false;
    setConnected(false);
    return false;
}

void SessionController::disconnectPanel()
{
    if (m_ending || m_joining)
        return;
    m_ending = true;
    const bool had = m_worker != nullptr;
    for (TPageBase *p : m_window.m_pageList)
        p->sessionEnding();
    if (m_worker) {
        m_window.applyCommandState();
        m_window.m_device->CancelRequested = true;
        // The reboot is the worker's last exchange, never beside another one.
        m_worker->StopWithReboot();
        joinWorker();
    }
    m_ending = false;
    setConnected(false);
    if (had)
        Q_EMIT m_window.sessionChanged(false);
}

void SessionController::disconnectRequested()
{
    // A session that ended by itself has nothing left to ask about.
    if (m_worker && !m_worker->stopRequested() && !m_window.m_unattended &&
        m_window.confirmUnwritten && !m_window.confirmUnwritten(MainWindow::Leave::Disconnect, {}))
        return;
    disconnectPanel();
}

/*
 * Implements the window fixture's steps, which a test calls in order. First startPanel (or
 * makeSettingsFolder alone), then makeWindow, then connectWindow or showAndConnect. While the
 * window works the test uses idle, settled, readAllDone or writeAllDone, and it ends with
 * closeSession. The waits drain the window's queue afterwards, so logged output and caught
 * messages are in place when the test looks.
 */
#include "WindowSession.h"

#include "app/Pages.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "settings/ConfigPaths.h"
#include "ui/ConnectDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

bool WindowSession::makeSettingsFolder()
{
    // Replacing m_dir removes the previous temporary folder together with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    setConfigDir(m_dir->path());
    return true;
}

bool WindowSession::startPanel(int build)
{
    if (!makeSettingsFolder())
        return false;
    m_panel = std::make_unique<sim::PanelSim>();
    if (!m_panel->start())
        return false;
    if (build > 0)
        m_panel->setBuild(build);
    return true;
}

MainWindow &WindowSession::makeWindow(bool catchMessages)
{
    // The old window goes before the new pages are made: its pages write
    // back what the new ones start from (the SMS working template).
    m_window.reset();
    return makeWindow(createPages(), catchMessages);
}

MainWindow &WindowSession::makeWindow(const QList<TPageBase *> &pages, bool catchMessages)
{
    m_window.reset();
    m_messages.clear();
    m_window = std::make_unique<MainWindow>(pages);
    // Auto-connect is off, so the session starts only when the test calls connectWindow.
    m_window->setAutoConnect(false);
    if (catchMessages)
        m_window->queue()->sinks().message = [this](const QString &text) { m_messages << text; };
    return *m_window;
}

bool WindowSession::connectWindow()
{
    m_window->connectDialog()->setConnectMode(ConnectDialog::Cable);
    m_window->connectDialog()->setPortText(m_panel->portPath());
    return m_window->connectCommand(MainWindow::ConnectHow::Unattended);
}

bool WindowSession::showAndConnect()
{
    m_window->resize(1366, 768);
    m_window->show();
    return connectWindow();
}

bool WindowSession::idle(int timeoutMs)
{
    // Unlike settled, a window with no worker never counts as idle here, so this waits out the
    // timeout and returns false.
    const bool done = QTest::qWaitFor(
        [this] {
            return m_window->worker() && m_window->worker()->CurrentCommand() == 0 &&
                   !m_window->device()->BulkRunning;
        },
        timeoutMs);
    m_window->queue()->DrainQueue();
    return done;
}

bool WindowSession::settled(int timeoutMs, bool runPosted)
{
    const auto done = [this] {
        return !m_window->worker() ||
               (m_window->worker()->CurrentCommand() == 0 && !m_window->device()->BulkRunning);
    };
    if (!runPosted) {
        // Looked at before each wait, so the end is seen early; the waits
        // let events through, the window's reaction to the end among them.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (done()) {
                m_window->queue()->DrainQueue();
                return true;
            }
            QTest::qWait(10);
        }
        return false;
    }
    const bool ok = QTest::qWaitFor(done, timeoutMs);
    m_window->queue()->DrainQueue();
    // The end of an operation reaches the window through the event queue.
    QCoreApplication::processEvents();
    return ok;
}

bool WindowSession::readAllDone(int timeoutMs)
{
    m_window->readAllCommand();
    // The closing message is removed even when the operation failed, so m_messages keeps only the
    // other messages for the test to check.
    const bool ok = idle(timeoutMs) && m_window->device()->lastOperationOk;
    m_messages.removeAll(QStringLiteral("Чтение всех параметров завершено!"));
    return ok;
}

bool WindowSession::writeAllDone(int timeoutMs)
{
    m_window->writeAllCommand();
    const bool ok = idle(timeoutMs) && m_window->device()->lastOperationOk;
    m_messages.removeAll(QStringLiteral("Запись всех параметров завершена!"));
    return ok;
}

QMap<QString, QString> WindowSession::panelSettings()
{
    QMap<QString, QString> out;
    // The model is looked at only inside withModel, so its settings are taken out into out before
    // returning.
    m_panel->withModel([&](sim::PanelModel &m) { out = m.settings(); });
    return out;
}

void WindowSession::closeSession()
{
    m_window.reset();
    m_panel.reset();
}

#pragma once

#include "sim/PanelSim.h"
#include "ui/MainWindow.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TPageBase;

// The main window over a simulated panel on a pty, as an installer has it: a
// settings folder of its own, the panel started, the window connected over
// the cable unattended. A test class derives from it beside QObject and uses
// the members as its own.
class WindowSession
{
protected:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<sim::PanelSim> m_panel;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_messages; // what the window would have shown in a message box

    // A fresh settings folder of the program's own.
    bool makeSettingsFolder();
    // A fresh settings folder and a running panel; a build of 0 keeps the
    // simulator's own.
    bool startPanel(int build = 0);
    // A new window, not shown yet, over the application's pages unless given
    // others. Caught messages land in m_messages instead of a message box.
    MainWindow &makeWindow(bool catchMessages = true);
    MainWindow &makeWindow(const QList<TPageBase *> &pages, bool catchMessages = true);
    // Over the cable to the panel's pty, nobody at the dialogs.
    bool connectWindow();
    // On the laptop screen, then connected.
    bool showAndConnect();
    // The worker idle with no bulk operation running, the queue drained.
    bool idle(int timeoutMs);
    // As idle, and a session that ended counts as idle. With runPosted the
    // window's own reaction to the end (posted events) has run too; without,
    // it may or may not have run (the wait lets events through): a test that
    // looks at it waits for it.
    bool settled(int timeoutMs, bool runPosted = true);
    // Read-all or write-all to its successful end; its closing message is
    // taken out of m_messages.
    bool readAllDone(int timeoutMs);
    bool writeAllDone(int timeoutMs);
    // The panel's settings as it holds them now.
    QMap<QString, QString> panelSettings();
    // The window first: it ends its session while the panel still answers.
    void closeSession();
};

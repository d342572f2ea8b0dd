/*
 * A pure decide() maps session, lock and page facts to enabled states. applyCommandState gathers
 * those facts from the window and applies the result to the actions, the page tree and the menus.
 */
#include "CommandState.h"

#include "PageBase.h"
#include "PageTree.h"
#include "SessionController.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/PageRegistry.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

namespace CommandState {

States decide(const Inputs &in)
{
    States s;
    const bool free = !in.locked;
    const bool session = in.connected && free;
    // Page commands need a page actually on screen: when connected and unlocked but with a notice
    // shown, Read, Write and Defaults stay off while All defaults stays on.
    const bool page = session && !in.noticeShown;
    auto &c = s.command;
    c[MainWindow::CmdConnect] = !in.worker;
    // No click of a finishing worker may start a second disconnect.
    c[MainWindow::CmdDisconnect] = in.worker && session && !in.leaving;
    c[MainWindow::CmdRead] = page && in.pageReadWrite;
    c[MainWindow::CmdWrite] = page && in.pageReadWrite;
    c[MainWindow::CmdDefaults] = page;
    c[MainWindow::CmdAllDefaults] = session;
    c[MainWindow::CmdReadAll] = session && in.bulkFirmware;
    c[MainWindow::CmdWriteAll] = session && in.bulkFirmware;
    c[MainWindow::CmdCompare] = session && in.bulkFirmware;
    // Stop is what the installer reaches for while an exchange holds the rest.
    c[MainWindow::CmdStop] = in.connected;
    c[MainWindow::CmdFirmwareFromFile] = free;
    // The tree is usable when unlocked and either disconnected or connected to a panel on the
    // bulk-firmware line.
    s.tree = free && (!in.connected || in.bulkFirmware);
    s.menus = free;
    return s;
}

} // namespace CommandState

void MainWindow::applyCommandState()
{
    CommandState::Inputs in;
    if (m_session) {
        in.worker = m_session->worker() != nullptr;
        in.connected = m_session->isConnected();
        in.leaving = m_session->isLeaving();
    }
    in.locked = m_locked;
    in.bulkFirmware = m_device && m_device->id.FirmwareLine == 10;
    if (m_current) {
        const PageEntry *entry = PageRegistry::find(m_current->pageCode());
        // A page code missing from the registry counts as read-write.
        in.pageReadWrite = !entry || entry->readWrite;
    }
    in.noticeShown = m_stack && m_stack->currentWidget() == static_cast<QWidget *>(m_notice);

    const CommandState::States s = CommandState::decide(in);
    // Entries left nullopt are skipped, so actions the session does not govern keep whatever state
    // they already have.
    for (int c = 0; c < CommandCount; ++c)
        if (s.command[c] && m_actions[c])
            m_actions[c]->setEnabled(*s.command[c]);
    if (m_tree)
        m_tree->setEnabled(s.tree);
    for (QMenu *m : m_menus)
        m->menuAction()->setEnabled(s.menus);
}

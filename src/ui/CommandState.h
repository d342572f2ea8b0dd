#pragma once

#include "MainWindow.h"

#include <array>
#include <optional>

// Which commands the installer may use follows from the session alone: every
// change of the session, the exchange lock or the shown page recomputes all
// of them here, so no path leaves one command behind the others.
namespace CommandState {

struct Inputs
{
    bool worker = false;    // a worker thread exists (connecting, connected or ending)
    bool connected = false; // the connect finished and the session runs
    bool leaving = false;   // a connect, a join or a disconnect is under way
    // An exchange or the firmware update holds the commands; whichever ends
    // first frees them (the update's worker unlocks when its transfer ends).
    bool locked = false;
    bool bulkFirmware = false; // the panel's firmware line takes the bulk commands and the tree
    bool pageReadWrite = true; // the current page reads and writes on its own
    bool noticeShown = false;  // a notice stands in place of the page
};

struct States
{
    // nullopt: a command the session does not govern (files, help, exit).
    std::array<std::optional<bool>, MainWindow::CommandCount> command{};
    bool tree = true;
    bool menus = true;
};

States decide(const Inputs &in);

} // namespace CommandState

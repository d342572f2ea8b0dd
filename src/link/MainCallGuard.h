#pragma once

#include <functional>

// A function run on the main thread for the worker must not open an event
// loop of its own (a dialog's exec()): the worker waits for it to return, and
// so does the window joining that worker. The guard marks such calls and
// reports a nested loop the moment it is about to wait.
namespace MainCallGuard {

// Marks one run-on-main call for its lifetime (main thread).
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    int m_outerLevel;
};

// Run-on-main calls now running on this thread.
int depth();

// What a nested loop triggers; empty restores the default: abort in debug
// builds, a critical message otherwise.
void setReaction(std::function<void(const char *what)> reaction);

} // namespace MainCallGuard

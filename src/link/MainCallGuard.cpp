/*
 * Detects an event loop opened inside a run-on-main call. Each Scope pushes the thread's loop
 * level at its start onto a per-thread stack and connects the dispatcher's aboutToBlock once; a
 * wait at a deeper level than the innermost Scope's calls react, which runs the set reaction or
 * else qFatal in debug builds and qCritical otherwise.
 */
#include "MainCallGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QVariant>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace MainCallGuard {
namespace {
constexpr const char *kNested = "an event loop was opened inside a function the worker runs "
                                "on the main thread; open the dialog with open() or post it";

// Loop levels at which the marked calls began, innermost last.
thread_local std::vector<int> t_levels;
std::mutex g_reactionMutex;
std::function<void(const char *)> g_reaction;

void react()
{
    std::function<void(const char *)> reaction;
    {
        std::lock_guard lock(g_reactionMutex);
        // The reaction is copied under the lock and run outside it, so a reaction that calls
        // setReaction does not lock the same mutex twice.
        reaction = g_reaction;
    }
    if (reaction) {
        reaction(kNested);
        return;
    }
#ifndef QT_NO_DEBUG
    qFatal("%s", kNested);
#else
    qCritical("%s", kNested);
#endif
}

void aboutToBlock()
{
    // A loop deeper than the one that served the call is one the call opened.
    if (!t_levels.empty() && QThread::currentThread()->loopLevel() > t_levels.back())
        react();
}

void watchDispatcher()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // The property marks a dispatcher already connected, so repeated or nested Scopes connect it
    // only once.
    if (!dispatcher || dispatcher->property("velmarGuarded").toBool())
        return;
    dispatcher->setProperty("velmarGuarded", true);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &aboutToBlock,
                     Qt::DirectConnection);
}
} // namespace

Scope::Scope()
    : m_outerLevel(QThread::currentThread()->loopLevel())
{
    watchDispatcher();
    t_levels.push_back(m_outerLevel);
}

Scope::~Scope()
{
    t_levels.pop_back();
}

int depth()
{
    return int(t_levels.size());
}

void setReaction(std::function<void(const char *what)> reaction)
{
    std::lock_guard lock(g_reactionMutex);
    g_reaction = std::move(reaction);
}

} // namespace MainCallGuard

#include "OutArray.h"

#include "MainCallGuard.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

// The queue's run-on-main calls and the join of a stopping worker: a worker
// waits for its call, the main thread serves the calls and drains the ring
// for it, so neither side can block the other.

using namespace std::chrono_literals;

struct TOutArray::MainCall
{
    enum State { Queued, Running, Done, Abandoned };
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> fn;
    State state = Queued;
    bool ok = false;
};

int TOutArray::waitingCalls() const
{
    std::lock_guard lock(m_callsMutex);
    return int(m_calls.size());
}

void TOutArray::serveCalls()
{
    if (m_draining) {
        // Inside a drain (a message box is open): the updates behind it are
        // not applied yet, so come back once the drain is over.
        QTimer::singleShot(10, this, [this] { serveCalls(); });
        return;
    }
    for (;;) {
        std::shared_ptr<MainCall> call;
        {
            std::lock_guard lock(m_callsMutex);
            if (m_calls.empty())
                return;
            call = m_calls.front();
            m_calls.pop_front();
        }
        serveCall(call);
    }
}

void TOutArray::serveCall(const std::shared_ptr<MainCall> &call)
{
    {
        std::lock_guard lock(call->mutex);
        if (call->state == MainCall::Abandoned)
            return;
    }
    DrainQueue();
    {
        std::lock_guard lock(call->mutex);
        if (call->state == MainCall::Abandoned)
            return;
        call->state = MainCall::Running;
    }
    bool ok = true;
    try {
        MainCallGuard::Scope scope;
        call->fn();
    } catch (...) {
        ok = false;
    }
    {
        std::lock_guard lock(call->mutex);
        call->state = MainCall::Done;
        call->ok = ok;
    }
    call->changed.notify_all();
}

bool TOutArray::RunOnMain(const std::function<void()> &fn, const std::atomic_bool *abandon)
{
    if (onMainThread()) {
        DrainQueue();
        try {
            fn();
        } catch (...) {
            return false;
        }
        return true;
    }

    auto call = std::make_shared<MainCall>();
    call->fn = fn;
    {
        std::lock_guard lock(m_callsMutex);
        m_calls.push_back(call);
    }
    QMetaObject::invokeMethod(
        this, [this] { serveCalls(); }, Qt::QueuedConnection);

    std::unique_lock lock(call->mutex);
    for (;;) {
        if (call->state == MainCall::Done)
            return call->ok;
        // Once fn runs it may use the caller's stack: wait for it to finish.
        if (call->state == MainCall::Queued && abandon && abandon->load()) {
            call->state = MainCall::Abandoned;
            return false;
        }
        call->changed.wait_for(lock, 20ms);
    }
}

bool TOutArray::joinThread(QThread *thread, int timeoutMs)
{
    if (!thread)
        return true;
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                          : QDeadlineTimer(timeoutMs));
    while (!thread->wait(QDeadlineTimer(20))) {
        // Drain only for a poster stuck on a full ring; anything else waits
        // for the timer, so no click handler runs in the middle of a join.
        if (m_blockedPosters.load() > 0)
            DrainQueue();
        // A call the thread waits for would never come back otherwise.
        if (!m_draining)
            serveCalls();
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

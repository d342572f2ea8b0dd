/*
 * Builds the unasked reception text, parses a text timetable of receptions and plays it on a
 * worker thread. parseTimetable yields the list a ReceptionTimetable is built with. start launches
 * run, which waits on the condition variable until each entry's time, sends the entry with the
 * mutex released, and counts it. stop sets the flag under the mutex, wakes the thread and joins
 * it, and the destructor calls stop so the thread ends with the object. The mutex guards m_stop
 * and m_sent, which sent reads from any thread.
 */
#include "Receptions.h"

#include "PanelSim.h"

#include <QRegularExpression>

#include <chrono>

namespace sim {

QString receptionText(const QString &body, const QString &level)
{
    // Body "01B0501" with level "-75" gives "Get:01B0501\r\n-75".
    return QStringLiteral("Get:") + body + QStringLiteral("\r\n") + level;
}

void sendReception(PanelSim &sim, const QString &body, const QString &level)
{
    sim.injectEvent(receptionText(body, level));
}

std::optional<QList<TimedReception>> parseTimetable(const QString &text, QString *error)
{
    // "\r\n" is tried first, so a CRLF ending splits once and leaves no empty line between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<TimedReception> out;
    const QStringList lines = text.split(lineEnd);
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(blanks);
        bool ok = f.size() == 3;
        const double seconds = ok ? f.at(0).toDouble(&ok) : 0;
        // Times run from 0 to 86400 seconds, a body has at most 64 characters and a level needs a
        // '-' somewhere. The reported line number is 1-based and counts skipped lines too.
        if (!ok || seconds < 0 || seconds > 86400 || f.at(1).size() > 64 ||
            !f.at(2).contains(u'-')) {
            if (error)
                *error = QStringLiteral("line %1: expected \"SECONDS BODY LEVEL\" with a level "
                                        "such as -75")
                             .arg(n + 1);
            return std::nullopt;
        }
        // Seconds are truncated to milliseconds: "1.5" gives 1500 and "0.0019" gives 1.
        out.append({int(seconds * 1000), f.at(1), f.at(2)});
    }
    return out;
}

ReceptionTimetable::ReceptionTimetable(PanelSim &sim, const QList<TimedReception> &entries,
                                       int repeatMs)
    : m_sim(sim)
    , m_entries(entries)
    , m_repeatMs(repeatMs)
{}

ReceptionTimetable::~ReceptionTimetable()
{
    stop();
}

void ReceptionTimetable::start()
{
    // A second start while the thread exists does nothing. After stop has joined, start can run
    // again, and m_stop is cleared before the new thread reads it.
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_thread = std::thread([this] { run(); });
}

void ReceptionTimetable::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Calling stop on a timetable that never started only sets the flag.
    if (m_thread.joinable())
        m_thread.join();
}

int ReceptionTimetable::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void ReceptionTimetable::run()
{
    if (m_entries.isEmpty())
        return;
    using Clock = std::chrono::steady_clock;
    // Each atMs is measured from the round's start, not from the previous send, so slow sends do
    // not shift later entries. An entry whose time has already passed is sent at once.
    auto round = Clock::now();
    std::unique_lock lock(m_mutex);
    for (;;) {
        for (const TimedReception &r : m_entries) {
            // wait_until returns the predicate, so true means stop was asked for and the pending
            // entry is not sent.
            if (m_wake.wait_until(lock, round + std::chrono::milliseconds(r.atMs),
                                  [this] { return m_stop; }))
                return;
            // The lock is dropped while sending, so stop and sent are not held up by the
            // injection.
            lock.unlock();
            sendReception(m_sim, r.body, r.level);
            lock.lock();
            ++m_sent;
        }
        if (m_repeatMs <= 0)
            return;
        // Entries at 0 and 1500 ms with repeatMs 5000 go out at 0, 1.5, 5 and 6.5 s.
        round += std::chrono::milliseconds(m_repeatMs);
    }
}

} // namespace sim

#pragma once

#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

class PanelSim;

// A radio reception as the panel reports it unasked: "Get:" and the message
// body, then the signal level on a line of its own ("-75", "-90:5").
QString receptionText(const QString &body, const QString &level);
void sendReception(PanelSim &sim, const QString &body, const QString &level);

struct TimedReception
{
    int atMs = 0; // from the start of the timetable
    QString body;
    QString level;
};

// Lines "SECONDS BODY LEVEL" ("1.5 01B0501 -75"); blank lines and lines
// starting with "#" are skipped. Nothing on a bad line: error says which.
std::optional<QList<TimedReception>> parseTimetable(const QString &text, QString *error = nullptr);

// Sends the receptions at their times on a thread of its own, once or again
// every repeatMs. Receptions sent while no client holds the port are lost,
// as on a real line.
class ReceptionTimetable
{
public:
    ReceptionTimetable(PanelSim &sim, const QList<TimedReception> &entries, int repeatMs = 0);
    ~ReceptionTimetable();
    ReceptionTimetable(const ReceptionTimetable &) = delete;
    ReceptionTimetable &operator=(const ReceptionTimetable &) = delete;

    void start();
    void stop();
    int sent() const;

private:
    void run();

    PanelSim &m_sim;
    QList<TimedReception> m_entries;
    int m_repeatMs;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_sent = 0;
};

} // namespace sim

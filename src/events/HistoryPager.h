#pragma once

#include "DeliveryFlags.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The history page without its widgets: the ring addressing of pages, the
// record cache, fetching with retries and the lines of the history text file.
// Runs on the worker; the page posts what show() hands it.

// One "+fer" exchange: the payload, or nothing when the exchange failed.
using RecordRequest = std::function<std::optional<QString>(quint16 index)>;

namespace HistoryPaging {

inline constexpr int PageSize = 32;
inline constexpr int Tries = 3;

// P from a "+FP" payload: at least 10 characters, the four after the first
// "C" in hex.
std::optional<quint16> parsePointer(const QString &payload);
// The index typed for a jump: one to four hex digits.
std::optional<quint16> parseJumpIndex(const QString &text);

struct Fetched
{
    bool read = false; // a valid record came
    QString record;    // the record, or the last text received when not read
};
// Asks up to three times until the record is valid or the same answer comes
// twice in a row (the panel's own data, taken as read); stops early when
// cancelled.
Fetched fetch(quint16 index, const RecordRequest &request, const std::function<bool()> &cancelled);

// The whole history to the text file: from P-1 down to 0 (no wrap-around),
// two lines per record in Windows-1251, handed to write as they come.
// Returns the number of records written; each fetch goes to fetched too.
int historyToFile(quint16 pointer, const RecordRequest &request, const ChannelTypeNames &types,
                  const std::function<bool()> &cancelled,
                  const std::function<void(const QByteArray &)> &write,
                  const std::function<void(quint16, const Fetched &)> &fetched = {});

} // namespace HistoryPaging

class THistoryPager
{
public:
    enum class Job { Newest, Backward, Forward, Jump };
    // Indexes from, from+1, ... (modulo 65536), count of them; the first goes
    // to grid row 32, each next one a row higher.
    struct Plan
    {
        Job job = Job::Newest;
        quint16 from = 0;
        int count = HistoryPaging::PageSize;
        int cacheEnd = 0; // where backward pages join the cache
    };
    struct Row
    {
        int row = 0; // 1..32
        quint16 index = 0;
        QString record;
        bool read = false;
        bool fromCache = false;
    };

    // After "+FP" gave P: the cache is emptied and the page is P-32 .. P-1.
    Plan newest(quint16 pointer);
    // Older and newer pages; nothing before a pointer is known.
    std::optional<Plan> backward();
    std::optional<Plan> forward();
    // The page before the index V; the cache is emptied.
    Plan jump(quint16 v);
    // The erase empties the cache (the pointer stays until the next read).
    void clearCache();
    // Records read outside the pages (the history file): they join the cache,
    // which stays ordered from the newest record (one before pointer) back.
    void merge(const QList<QPair<quint16, QString>> &records, quint16 pointer);

    // Fetches the plan's records (the cache first) and hands each to show;
    // a cancel ends the run after the current record.
    void run(const Plan &plan, const RecordRequest &request,
             const std::function<void(const Row &)> &show, const std::function<bool()> &cancelled);

    std::optional<quint16> pointer() const { return m_pointer; }
    quint16 pageStart() const { return m_start; }
    // Index and record pairs, highest index first (the session export order).
    const QList<QPair<quint16, QString>> &cache() const { return m_cache; }
    std::optional<QString> cached(quint16 index) const;

private:
    Plan plan(Job job, quint16 from);

    std::optional<quint16> m_pointer;
    quint16 m_start = 0;
    QList<QPair<quint16, QString>> m_cache;
};

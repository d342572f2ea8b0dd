/*
 * Reads history records from the panel one index at a time and pages them into a grid while
 * keeping a cache of what was read. fetch retries each request and accepts either a valid record
 * or the same answer twice. historyToFile walks from the pointer down to index 0, writing two
 * lines per record. THistoryPager hands out Plans from newest, jump, backward and forward, and
 * remembers the page start between them. run fills a page from the cache or by fetching, inserting
 * new reads so the cache stays in descending index order. merge folds in outside records, ordered
 * by age from the pointer.
 */
#include "HistoryPager.h"

#include "HexText.h"
#include "HistoryRecord.h"

#include "link/Cp1251.h"

#include <QMap>

namespace HistoryPaging {

std::optional<quint16> parsePointer(const QString &payload)
{
    // The four hex digits right after the first 'C' are the pointer. For example, "...C01A0..."
    // gives 416. Payloads shorter than ten characters are refused.
    const qsizetype c = payload.indexOf(u'C');
    if (payload.size() < 10 || c < 0)
        return std::nullopt;
    const QString digits = payload.mid(c + 1, 4);
    const auto v = hexValue(digits);
    if (digits.size() != 4 || !v)
        return std::nullopt;
    return quint16(*v);
}

std::optional<quint16> parseJumpIndex(const QString &text)
{
    const auto v = hexValue(text);
    // At most four digits, so the value fits a quint16.
    if (text.size() > 4 || !v)
        return std::nullopt;
    return quint16(*v);
}

Fetched fetch(quint16 index, const RecordRequest &request, const std::function<bool()> &cancelled)
{
    Fetched f;
    std::optional<QString> previous;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        // Cancellation is checked only before a retry, so at least one request is always made.
        if (attempt > 0 && cancelled())
            break;
        const std::optional<QString> payload = request(index);
        // A missing answer uses up an attempt but leaves previous as it was.
        if (!payload)
            continue;
        const QString trimmed = payload->trimmed();
        // The last answer's text is kept even when no attempt is accepted, and read stays false.
        f.record = trimmed.left(HistoryRecord::Length);
        // The line garbles an answer differently each time; an answer given
        // the same way twice is what the panel holds, and is shown as such.
        if (HistoryRecord::isValid(HistoryRecord::fromPayload(trimmed)) || previous == trimmed) {
            f.read = true;
            return f;
        }
        previous = trimmed;
    }
    return f;
}

int historyToFile(quint16 pointer, const RecordRequest &request, const ChannelTypeNames &types,
                  const std::function<bool()> &cancelled,
                  const std::function<void(const QByteArray &)> &write,
                  const std::function<void(quint16, const Fetched &)> &fetched)
{
    int written = 0;
    // Index pointer - 1 is the newest record. A pointer of 0 writes nothing.
    for (int index = int(pointer) - 1; index >= 0 && !cancelled(); --index) {
        const Fetched f = fetch(quint16(index), request, cancelled);
        // Two CRLF lines per record: the decoded file line, then the raw record text.
        const QString lines = HistoryRecord::fileLine(index, f.record, f.read, types) +
                              QStringLiteral("\r\n") + f.record + QStringLiteral("\r\n");
        write(Cp1251::encode(lines));
        if (fetched)
            fetched(quint16(index), f);
        ++written;
    }
    return written;
}

} // namespace HistoryPaging

THistoryPager::Plan THistoryPager::plan(Job job, quint16 from)
{
    // The page start is remembered so backward and forward step from the last page shown.
    m_start = from;
    Plan p;
    p.job = job;
    p.from = from;
    // The cache size at planning time is where a backward page inserts its records.
    p.cacheEnd = int(m_cache.size());
    return p;
}

THistoryPager::Plan THistoryPager::newest(quint16 pointer)
{
    m_cache.clear();
    m_pointer = pointer;
    // quint16 arithmetic wraps, so a pointer smaller than PageSize makes the page start near the
    // top of the 16-bit range.
    return plan(Job::Newest, quint16(pointer - HistoryPaging::PageSize));
}

std::optional<THistoryPager::Plan> THistoryPager::backward()
{
    // No plan is made while m_pointer tests false, as it does before newest or jump has set it.
    if (!m_pointer)
        return std::nullopt;
    return plan(Job::Backward, quint16(m_start - HistoryPaging::PageSize));
}

std::optional<THistoryPager::Plan> THistoryPager::forward()
{
    if (!m_pointer)
        return std::nullopt;
    return plan(Job::Forward, quint16(m_start + HistoryPaging::PageSize));
}

THistoryPager::Plan THistoryPager::jump(quint16 v)
{
    m_cache.clear();
    m_pointer = v;
    return plan(Job::Jump, quint16(v - HistoryPaging::PageSize));
}

void THistoryPager::clearCache()
{
    m_cache.clear();
}

void THistoryPager::merge(const QList<QPair<quint16, QString>> &records, quint16 pointer)
{
    // Keyed by how far back from the newest record: descending in the ring.
    QMap<quint16, QPair<quint16, QString>> byAge;
    const auto add = [&](const QPair<quint16, QString> &r) {
        // For example, with pointer 100, index 99 has age 0 and index 0 has age 99. Index 100
        // wraps to 65535, the oldest.
        const quint16 age = quint16(pointer - 1 - r.first);
        // The first entry seen for an age wins, so cached records are kept over incoming ones.
        if (!byAge.contains(age))
            byAge.insert(age, r);
    };
    for (const auto &r : std::as_const(m_cache))
        add(r);
    for (const auto &r : records)
        add(r);
    // The QMap yields ascending age, which is descending index counting back from the pointer.
    m_cache = byAge.values();
}

std::optional<QString> THistoryPager::cached(quint16 index) const
{
    // Linear search; the cache is at most the records read this session.
    for (const auto &[i, record] : m_cache) {
        if (i == index)
            return record;
    }
    return std::nullopt;
}

void THistoryPager::run(const Plan &plan, const RecordRequest &request,
                        const std::function<void(const Row &)> &show,
                        const std::function<bool()> &cancelled)
{
    // Older records join below what the cache held when this page began, so
    // the cache stays in descending order; all others go on top.
    const int at = plan.job == Job::Backward ? qMin(plan.cacheEnd, int(m_cache.size())) : 0;
    // Each later record has a higher index. Inserting it at the same position puts it above the
    // one before, so the cache stays in descending order.
    for (int k = 0; k < plan.count; ++k) {
        Row row;
        // Grid rows count down: the first record of the page goes to row PageSize.
        row.row = HistoryPaging::PageSize - k;
        row.index = quint16(plan.from + k);
        if (const auto hit = cached(row.index)) {
            row.record = *hit;
            row.read = true;
            row.fromCache = true;
        } else {
            const HistoryPaging::Fetched f = HistoryPaging::fetch(row.index, request, cancelled);
            row.record = f.record;
            row.read = f.read;
            if (f.read)
                m_cache.insert(at, {row.index, f.record});
        }
        show(row);
        // The row just fetched is shown before cancellation is checked.
        if (cancelled())
            break;
    }
}

/*
 * Sends the history commands through TDevVelmar::Request: the "+FP" pointer read with its retries,
 * a record request for the pager that asks for one index at a time, and the "+FH" erase. A stop of
 * the device ends a pointer read at once; during a record read it sets CancelRequested, which the
 * caller polls.
 */
#include "HistoryRequests.h"

#include "link/DevVelmar.h"

namespace HistoryRequests {

std::optional<quint16> readPointer(TDevVelmar &dev)
{
    // A failed request or a payload parsePointer rejects moves on to the next pass; after three
    // such passes there is no pointer.
    for (int pass = 0; pass < 3; ++pass) {
        QString payload;
        const bool ok = dev.Request(QStringLiteral("+FP"), payload);
        if (dev.stopping()) {
            dev.CancelRequested = true;
            return std::nullopt;
        }
        if (ok) {
            if (const auto p = HistoryPaging::parsePointer(payload))
                return p;
        }
    }
    return std::nullopt;
}

RecordRequest recordRequest(TDevVelmar &dev)
{
    return [&dev](quint16 index) -> std::optional<QString> {
        QString payload;
        // The index in upper-case hex with four digits: index 26 gives "+fer001A".
        const QString command = QStringLiteral("+fer") +
                                QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')).toUpper();
        const bool ok = dev.Request(command, payload, {.timeoutMs = 9500, .attempts = 1});
        // The stop is flagged, but a payload that did come is still handed back.
        if (dev.stopping())
            dev.CancelRequested = true;
        if (!ok)
            return std::nullopt;
        return payload;
    };
}

bool erase(TDevVelmar &dev)
{
    QString payload;
    return dev.Request(QStringLiteral("+FH"), payload, {.endMarker = "OK\r", .timeoutMs = 25000});
}

} // namespace HistoryRequests

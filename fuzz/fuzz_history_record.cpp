// "+fer" payloads: the record in them, its validity, the twelve display fields
// in both styles and the line of the history text file.
// fuzz-libs: velmar_events
// fuzz-seeds: tests/events/test_history_record.cpp tests/events/test_history_pager.cpp
#include "FuzzInput.h"
#include "events/HistoryPager.h"
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TMsgFile messages = TMsgFile::builtInMessages();
    const ChannelTypeNames types{QStringLiteral("GSM цифр."), QStringLiteral("SMS")};
    const QString payload = wireText(data, size);
    const QString record = HistoryRecord::fromPayload(payload);
    FUZZ_CHECK(record.isEmpty() || record.size() == HistoryRecord::Length);
    const bool valid = HistoryRecord::isValid(record);
    for (const QString &r : {record, payload}) {
        const QStringList grid = HistoryRecord::decode(7, r, valid, types);
        FUZZ_CHECK(grid.size() == HistoryRecord::ColumnCount && grid.first() == u"7");
        const QStringList book = HistoryRecord::decode(
            7, r, true, types, HistoryRecord::Style::SessionExport, &messages);
        FUZZ_CHECK(book.size() == HistoryRecord::ColumnCount);
        FUZZ_CHECK(HistoryRecord::fileLine(7, r, valid, types).startsWith(u"7 "));
    }
    // The same payload through the fetch with its retries: an answer given
    // twice the same way is the panel's own, taken as read.
    int asked = 0;
    const auto f = HistoryPaging::fetch(
        7,
        [&](quint16) -> std::optional<QString> {
            ++asked;
            return payload;
        },
        [] { return false; });
    FUZZ_CHECK(f.read && asked == (valid ? 1 : 2));
    HistoryPaging::parsePointer(payload);
    HistoryPaging::parseJumpIndex(payload.left(4));
    return 0;
}

// The event search's readers of outside text: times and classes from the
// command line, history and online rows from the panel, the CSV writer.
// fuzz-libs: velmar_events
// fuzz-seeds: tests/events/test_event_filter.cpp
#include "FuzzInput.h"
#include "events/EventFilter.h"
#include "events/HistoryRecord.h"
#include "events/TableExport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = wireText(data, size);
    if (const auto t = EventFilter::parseTime(text, size & 1))
        FUZZ_CHECK(t->isValid());
    EventFilter::parseClass(text);
    if (const auto t = EventFilter::historyTime(text))
        FUZZ_CHECK(t->isValid());
    EventFilter::onlineTime(text);
    const QStringList cells = text.split(u'|');
    QStringList fields = cells;
    while (fields.size() < HistoryRecord::ColumnCount)
        fields << QString();
    EventFilter::classifyHistory(fields);
    EventFilter::classifyOnline(cells);
    EventFilter::Filter f;
    f.text = cells.value(0);
    f.partition = 2;
    f.channel = int(size % 10);
    f.from = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    EventFilter::matchesHistory(f, fields);
    EventFilter::matchesOnline(f, cells);
    const QByteArray csv = TableExport::csvBytes({cells});
    FUZZ_CHECK(csv.startsWith("\xEF\xBB\xBF") && csv.endsWith("\r\n"));
    return 0;
}

// Live radio receptions ("Get:" body and level) into online log rows.
// fuzz-libs: velmar_events
// fuzz-seeds: tests/events/test_radio_message.cpp
#include "FuzzInput.h"
#include "events/RadioMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TRadioDecoder decoder;
    const QString text = wireText(data, size);
    const auto rows = decoder.decode(text, QDateTime(), size % 2);
    FUZZ_CHECK(rows.size() <= 6);
    for (const QStringList &row : rows)
        FUZZ_CHECK(row.size() == RadioMessage::ColumnCount);
    return 0;
}

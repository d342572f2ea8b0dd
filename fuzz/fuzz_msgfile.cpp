// "|" table files such as "Messages.txt": any bytes, then lookups by every
// key the table holds.
// fuzz-libs: velmar_events
// fuzz-seeds: tests/events/test_msgfile.cpp
#include "FuzzInput.h"
#include "events/MsgFileU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMsgFile t;
    t.parse(rawBytes(data, size));
    for (int r = 0; r < t.rowCount(); ++r) {
        FUZZ_CHECK(t.columnCount(r) >= 2);
        const QString key = t.cell(r, 0);
        FUZZ_CHECK(!t.text(key).isEmpty());
        TMsgFile::toColor(t.background(key));
        TMsgFile::toColor(t.fontColor(key));
    }
    return 0;
}

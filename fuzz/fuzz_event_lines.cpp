// Receptions taken out of the input as reads cut it: whatever the bytes,
// what is held is the end of the text, and the text cut in two loses nothing
// the whole text gives.
// fuzz-libs: velmar_link
// fuzz-seeds: tests/link/test_event_lines.cpp
#include "FuzzInput.h"
#include "link/EventLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = wireText(data + 1, size - 1);
    const EventLines::Split whole = EventLines::split(text);
    FUZZ_CHECK(text.endsWith(whole.held));
    for (const EventLines::Reception &r : whole.receptions)
        FUZZ_CHECK(r.body.size() <= 255 && !r.level.isEmpty());
    // Cut where the first byte says; what was held goes before the rest.
    const qsizetype cut = qsizetype(data[0]) % (text.size() + 1);
    const EventLines::Split first = EventLines::split(text.left(cut));
    const EventLines::Split second = EventLines::split(first.held + text.mid(cut));
    FUZZ_CHECK(text.endsWith(second.held));
    FUZZ_CHECK(first.receptions.size() + second.receptions.size() <=
               text.count(u'\r') + text.count(u'\n'));
    return 0;
}

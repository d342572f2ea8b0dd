// What the panel answers while it listens for a radio device, read kind by kind.
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_enrolment_codec.cpp
#include "FuzzInput.h"
#include "pages/radio/RadioSearch.h"

namespace {
// Each verdict kind has its own rule. Present must name an existing slot from 1 to slotCount, the
// one already holding the device. Found and NotFound must echo the slot that was asked. Every kind
// except Searching must carry a message.
void checkSlot(const RadioSearch::Verdict &v, int slot, int slotCount)
{
    using V = RadioSearch::Verdict;
    if (v.kind == V::Present)
        FUZZ_CHECK(v.number >= 1 && v.number <= slotCount);
    if (v.kind == V::Found || v.kind == V::NotFound)
        FUZZ_CHECK(v.number == slot);
    if (v.kind != V::Searching)
        FUZZ_CHECK(!v.message.isEmpty());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = wireText(data, size);
    // Sensor slot 10 of 32 sensor slots. A type code, when one is given, must occur in the string
    // of hexadecimal digits checked next.
    const RadioSearch::Verdict s = RadioSearch::sensor(10, text);
    checkSlot(s, 10, 32);
    if (!s.typeCode.isNull())
        FUZZ_CHECK(QStringLiteral("0123456789ABCDEF").contains(s.typeCode));
    checkSlot(RadioSearch::fob(3, text), 3, 16);
    checkSlot(RadioSearch::keypad(4, text), 4, 6);
    // Relay listening never answers that the device is already present or was not found, whatever
    // the text.
    const RadioSearch::Verdict r = RadioSearch::relay(2, text);
    FUZZ_CHECK(r.kind != RadioSearch::Verdict::Present && r.kind != RadioSearch::Verdict::NotFound);
    // The alarm period read from any text stays within 5 to 60 seconds.
    FUZZ_CHECK(RadioSearch::periodSeconds(text) >= 5 && RadioSearch::periodSeconds(text) <= 60);
    return 0;
}

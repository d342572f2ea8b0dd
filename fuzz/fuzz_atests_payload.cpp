// Payloads of the system events page and the texts its edits normalise.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_systemevents_codec.cpp
#include "FuzzInput.h"
#include "pages/general/SystemEventsCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Decoding the bytes as Windows-1251 text once lets every codec below read the same payload,
    // as it would arrive from the port.
    const QString p = wireText(data, size);
    SystemEventsCodec::autoTestCount(p);
    // Each count from zero through MaxAutoTests is tried; any time list that decodes must hold
    // exactly that many entries.
    for (int count = 0; count <= SystemEventsCodec::MaxAutoTests; ++count) {
        if (const auto times = SystemEventsCodec::autoTestTimes(p, count, 23))
            FUZZ_CHECK(times->size() == count);
    }
    SystemEventsCodec::hexNumber(p);
    if (const auto d = SystemEventsCodec::deltaPeriod(p)) {
        // A decoded delta period keeps its hours index within zero to MaxDeltaHours inclusive and
        // its minutes index below 12.
        FUZZ_CHECK(d->hoursIndex >= 0 && d->hoursIndex <= SystemEventsCodec::MaxDeltaHours);
        FUZZ_CHECK(d->minutesIndex >= 0 && d->minutesIndex < 12);
    }
    SystemEventsCodec::restartEvent(p);
    SystemEventsCodec::mainsEvents(p);
    const QString held = SystemEventsCodec::mainsHeld(p);
    // The held mains text is empty or two characters, and either way the command built from it
    // must be seven characters long.
    FUZZ_CHECK(held.isEmpty() || held.size() == 2);
    FUZZ_CHECK(SystemEventsCodec::mainsEventsCommand(true, held).size() == 7);
    SystemEventsCodec::twoHexDigits(p);
    const QString delay = SystemEventsCodec::normalizeMainsDelay(p, SystemEventsCodec::DefaultMinDelay);
    // The normalised delay is always two characters, and normalising it again must leave it
    // unchanged.
    FUZZ_CHECK(delay.size() == 2);
    FUZZ_CHECK(SystemEventsCodec::normalizeMainsDelay(delay, SystemEventsCodec::DefaultMinDelay) == delay);
    SystemEventsCodec::normalizeTestPeriod(p);
    return 0;
}

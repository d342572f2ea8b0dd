// Payloads of the system events page and the texts its edits normalise.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_systemevents_codec.cpp
#include "FuzzInput.h"
#include "pages/general/ATestsCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    ATestsCodec::autoTestCount(p);
    for (int count = 0; count <= ATestsCodec::MaxAutoTests; ++count) {
        if (const auto times = ATestsCodec::autoTestTimes(p, count, 23))
            FUZZ_CHECK(times->size() == count);
    }
    ATestsCodec::hexNumber(p);
    if (const auto d = ATestsCodec::deltaPeriod(p)) {
        FUZZ_CHECK(d->hoursIndex >= 0 && d->hoursIndex <= ATestsCodec::MaxDeltaHours);
        FUZZ_CHECK(d->minutesIndex >= 0 && d->minutesIndex < 12);
    }
    ATestsCodec::restartEvent(p);
    ATestsCodec::mainsEvents(p);
    ATestsCodec::twoHexDigits(p);
    const QString delay = ATestsCodec::normalizeMainsDelay(p, ATestsCodec::DefaultMinDelay);
    FUZZ_CHECK(delay.size() == 2);
    FUZZ_CHECK(ATestsCodec::normalizeMainsDelay(delay, ATestsCodec::DefaultMinDelay) == delay);
    ATestsCodec::normalizeTestPeriod(p);
    return 0;
}

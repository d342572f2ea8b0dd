// The simulator's radio reception timetables (--receptions FILE).
// fuzz-libs: velmar_sim
// fuzz-seeds: tests/sim/test_history_commands.cpp
#include "FuzzInput.h"
#include "sim/Receptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto entries = sim::parseTimetable(QString::fromUtf8(rawBytes(data, size)), &error);
    FUZZ_CHECK(bool(entries) == error.isEmpty());
    if (entries) {
        for (const sim::TimedReception &r : *entries)
            FUZZ_CHECK(r.atMs >= 0 && r.level.contains(u'-'));
    }
    return 0;
}

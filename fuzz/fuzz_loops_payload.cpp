// Payloads of the wired loops page ("+wt", "+M", "+wz", "+dp") and the texts
// a settings file puts in its edits; what a decoder gives must encode again.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_loops_codec.cpp
#include "FuzzInput.h"
#include "pages/general/LoopsCodec.h"

using namespace LoopsCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    if (const auto t = decodeThresholds(p)) {
        for (int level : *t)
            FUZZ_CHECK(level >= 0 && level <= 0xFFF);
        FUZZ_CHECK(decodeThresholds(thresholdsCommand(*t).mid(4)) == t);
        FUZZ_CHECK(fromFireLevels(fireLevels(*t))[4] == (*t)[4]);
    }
    if (const auto n = decodeNominals(p))
        FUZZ_CHECK(nominalsCommand(*n).size() == 3 + 6);
    if (const auto l = decodeLoopParams(p)) {
        for (const Loop &loop : l->loops)
            stateText(loop.state, loop.normal);
        FUZZ_CHECK(loopParamsCommand(l->type == 1, l->loops).size() == 4 + 11);
    }
    decodeLoopEvents(p);
    // Texts typed or loaded into the edits.
    FUZZ_CHECK(limitNominal(p).size() <= qMax<qsizetype>(p.size(), 3));
    FUZZ_CHECK(limitDelay(p).size() == 3);
    return 0;
}

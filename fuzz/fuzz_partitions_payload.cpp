// Payloads of the partitions page ("+p", "+x", "+dn", "+dx", "+da", "+CA",
// "+ym") and the field limits a loaded settings file goes through.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_partitions_codec.cpp
#include "FuzzInput.h"
#include "pages/general/PartitionsCodec.h"

using namespace PartitionsCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    if (const auto r = decodeRecord(p))
        FUZZ_CHECK(decodeRecord(encodeRecord(*r)) == r);
    if (const auto all = decodePartitions(p))
        for (int i = 0; i < Count; ++i)
            recordCommand(i, (*all)[i]);
    if (const auto m = decodeMask(p)) {
        FUZZ_CHECK(decodeMask(maskText(*m)) == m);
        showcaseText(*m);
    }
    if (const auto ok = decodeOk2(p))
        FUZZ_CHECK(decodeOk2(ok2Text(*ok)) == ok);
    decodeHex(p);
    if (const auto modes = decodeSirenModes(p)) {
        for (int mode : *modes)
            FUZZ_CHECK(mode >= -1 && mode <= 3);
        sirenModesCommand(*modes);
    }
    eventLimitCommand(false, p);
    FUZZ_CHECK(limitExitDelay(p).size() == 3);
    limitSirenDuration(p, true);
    FUZZ_CHECK(limitEventCount(p).size() == 3);
    FUZZ_CHECK(limitDetectorCount(p).size() == 2);
    return 0;
}

// The "+dt" flags byte three pages share, and the boxes it sets.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_systemevents_codec.cpp
#include "FuzzInput.h"
#include "pages/general/SharedFlags.h"

using namespace SharedFlags;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto byte = parseByte(wireText(data, size))) {
        FUZZ_CHECK(*byte >= 0 && *byte <= 0xFF);
        // The boxes the byte sets are the ones a write of them sends.
        const Boxes boxes = boxesFromByte(*byte);
        FUZZ_CHECK(boxesFromByte(byteFromBoxes(boxes)) == boxes);
        FUZZ_CHECK(writeCommand(boxes).size() == 6);
    }
    return 0;
}

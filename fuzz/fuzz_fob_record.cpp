// Key fob records as the panel answers "+b" fob.
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_keyfob_codec.cpp
#include "FuzzInput.h"
#include "pages/radio/FobCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    for (int fob : {1, 3, 16}) {
        if (const auto m = FobCodec::decode(p, fob)) {
            FUZZ_CHECK(*m == FobCodec::EmptyMask || (*m >= 0 && *m < 64));
            if (FobCodec::present(*m))
                FUZZ_CHECK(FobCodec::mask(FobCodec::boxes(*m)) == *m);
        }
    }
    return 0;
}

// The keypad state answers ("+L" n "=?") and the number ranges ("+Order").
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_radiomaps_codec.cpp tests/pages/test_ranges_page.cpp
#include "FuzzInput.h"
#include "pages/radio/KeypadCodec.h"
#include "pages/radio/RangeCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    // A registered keypad always ends in a digit other than 6.
    if (KeypadCodec::present(p))
        FUZZ_CHECK(p.trimmed().back().isDigit() && p.trimmed().back() != QLatin1Char('6'));
    if (const auto v = RangeCodec::decode(p)) {
        FUZZ_CHECK(v->size() == RangeCodec::Count);
        for (int i = 0; i < RangeCodec::Count; ++i)
            FUZZ_CHECK(RangeCodec::writeCommand(i, QString::number(v->at(i))).size() == 12);
    }
    for (int i = 0; i < RangeCodec::Count; ++i)
        FUZZ_CHECK(RangeCodec::writeCommand(i, p).size() == 12);
    return 0;
}

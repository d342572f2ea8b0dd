// Answers of the codes page: the code count, the programming code and a
// code record, and the record written back from what was read.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_codes_codec.cpp tests/pages/test_codes_page.cpp
#include "FuzzInput.h"
#include "pages/general/CodesCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    if (const auto n = CodesCodec::decodeCount(p))
        FUZZ_CHECK(*n >= 0 && *n <= CodesCodec::Rows);
    if (const auto code = CodesCodec::decodeProgrammingCode(p))
        FUZZ_CHECK(CodesCodec::programmingCodeCommand(*code) == QStringLiteral("+fmw=") + *code);
    if (const auto r = CodesCodec::decodeRecord(p)) {
        FUZZ_CHECK(r->mask <= 0x3F);
        // What was read goes back as the seven characters the panel takes.
        const QString written = CodesCodec::encodeRecord(*r);
        FUZZ_CHECK(written.size() == 7);
        const auto again =
            CodesCodec::decodeRecord(written.left(4) + QLatin1Char(' ') + written.mid(4));
        FUZZ_CHECK(again && *again == *r);
    }
    return 0;
}

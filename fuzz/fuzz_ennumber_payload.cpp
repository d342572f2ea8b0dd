// Payloads and edit texts of the engineering numbers page.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_systemevents_codec.cpp tests/pages/test_ennumber_page.cpp
#include "FuzzInput.h"
#include "pages/general/EnNumberCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    EnNumberCodec::enabled(p);
    // A number that does not pass never reaches a command.
    if (EnNumberCodec::validNumber(p))
        FUZZ_CHECK(EnNumberCodec::numberWriteCommand(0, p).endsWith(p));
    EnNumberCodec::noNumbers(p.split(QLatin1Char('\n')));
    return 0;
}

// Payloads and edit texts of the engineering numbers page.
// fuzz-libs: velmar_pages_general
// fuzz-seeds: tests/pages/test_systemevents_codec.cpp tests/pages/test_engineering_numbers_page.cpp
#include "FuzzInput.h"
#include "pages/general/EngineeringNumbersCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    EngineeringNumbersCodec::enabled(p);
    // A number that does not pass never reaches a command.
    if (EngineeringNumbersCodec::validNumber(p))
        FUZZ_CHECK(EngineeringNumbersCodec::numberWriteCommand(0, p).endsWith(p));
    EngineeringNumbersCodec::noNumbers(p.split(QLatin1Char('\n')));
    return 0;
}

// SMS template files ("TITLE=" and "VALUE=" lines).
// fuzz-libs: velmar_pages_comms
// fuzz-seeds: tests/pages/test_sms_codec.cpp
#include "FuzzInput.h"
#include "pages/comms/SmsTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SmsTemplate::Parsed parsed =
        SmsTemplate::parse(SmsTemplate::decodeFile(rawBytes(data, size)));
    FUZZ_CHECK(parsed.error.isEmpty() == (parsed.errorLine == 0));
    // What was read can always be saved.
    SmsTemplate::save(parsed.groups);
    return 0;
}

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
    // The texts as the panel keeps them come back the same from a save.
    const SmsTemplate::Parsed again =
        SmsTemplate::parse(SmsTemplate::save(parsed.groups, parsed.panelTexts));
    FUZZ_CHECK(again.panelTexts == parsed.panelTexts);
    for (auto it = parsed.panelTexts.cbegin(); it != parsed.panelTexts.cend(); ++it)
        FUZZ_CHECK(SmsTemplate::exactWriteCommand(it.key(), it.value()).has_value());
    return 0;
}

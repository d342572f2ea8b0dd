// Radio sensor records as the panel answers "+z" slot.
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_radio_codec.cpp
#include "FuzzInput.h"
#include "pages/radio/SensorCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    for (int slot : {1, 7, 32}) {
        if (const auto r = SensorCodec::decode(p, slot)) {
            FUZZ_CHECK(r->slot == slot && r->type >= 0 && r->type <= 0xF);
            // What a present slot decodes to is what the page writes back.
            if (SensorCodec::present(r->type))
                FUZZ_CHECK(SensorCodec::encode(*r) == p.toUpper());
        }
    }
    SensorCodec::typeOfText(p, 30);
    SensorCodec::hint(p);
    return 0;
}

// The status map's answers: "+sz1".."+sz4" lists and "+dr" charge flags.
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_radiomaps_codec.cpp tests/pages/test_statusmap_page.cpp
#include "FuzzInput.h"
#include "pages/radio/StatusMapCodec.h"

using namespace StatusMapCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    const QStringList list = items(p);
    startsWithDigit(p);
    for (int i = 0; i < Half && i < list.size(); ++i) {
        QString error;
        const SensorCells c = sensorCells(i + 1, list[i], list[list.size() - 1 - i], &error);
        // Either a shown attenuation or the blank of no sensor.
        FUZZ_CHECK(!c.attenuationText.isEmpty());
        FUZZ_CHECK(c.attenuation != Normal);
        if (const auto n = attenuation(list[i]))
            FUZZ_CHECK(*n >= 0);
        for (const QChar flag : p.left(Sensors))
            chargeColour(flag, c.attenuation);
    }
    return 0;
}

// Payloads of the radio system page ("+Ri", "+Rt", "+Rn", "+Rc", "+Rk", "+q",
// "+du", "+di", "+dy") and the shown texts the write turns back into commands.
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_radiosystem_codec.cpp
#include "FuzzInput.h"
#include "pages/radio/RadioSystemCodec.h"

using namespace RadioSystemCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    indicationCommand(shown(indicationText(indication(p))));
    if (const auto minutes = periodMinutes(p))
        periodCommand(QStringLiteral("+Rt="), shown(periodText(*minutes)));
    if (const auto c = channel(p))
        channelCommand(shown(channelText(*c)));
    if (const auto key = systemKey(p)) {
        FUZZ_CHECK(key->size() == 8);
        keyCommand(*key);
    }
    if (const auto r = repeatIndex(p)) {
        FUZZ_CHECK(*r >= -1 && *r <= 5);
        repeatCommand(*r);
    }
    const BatteryReport b = batteryReport(p);
    FUZZ_CHECK(b.minute >= 0 && b.minute < 60 && b.hour >= 0 && b.hour < 24);
    batteryReportCommand(b);
    sensorTypeCommand(sensorTypeIndex(p));
    tamperCommand(tamperOn(p));
    // Label texts from a settings file.
    indicationCommand(p);
    periodCommand(QStringLiteral("+Rn="), p);
    channelCommand(p);
    return 0;
}

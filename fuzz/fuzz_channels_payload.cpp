// Payloads of the channels and GPRS pages ("+GA", "+D", "+DO", "+AND", "+GT",
// "+P", "+dg") and the edit texts the GPRS write checks before sending.
// fuzz-libs: velmar_pages_comms
// fuzz-seeds: tests/pages/test_channels_codec.cpp tests/pages/test_gprs_page.cpp
#include "FuzzInput.h"
#include "pages/comms/ChannelsCodec.h"
#include "pages/comms/GprsCodec.h"
#include "pages/comms/GprsSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString p = wireText(data, size);
    ChannelsCodec::gprsOnline(p);
    ChannelsCodec::stayMode(p);
    if (const auto types = ChannelsCodec::decodeTypes(p)) {
        FUZZ_CHECK(types->size() <= 8);
        for (int i = 0; i < types->size(); ++i)
            ChannelsCodec::typeCommand(i, types->at(i));
    }
    QStringList directions;
    for (int i = 0; i < 9 && ChannelsCodec::addDirection(directions, p); ++i) {
    }
    FUZZ_CHECK(directions.join(QString()).size() <= 8);
    if (ChannelsCodec::validNumber(p))
        ChannelsCodec::numberWriteCommand(0, p);

    if (const auto pause = GprsCodec::pauseIndex(p)) {
        FUZZ_CHECK(*pause >= 0 && *pause < GprsCodec::PauseItems);
        FUZZ_CHECK(GprsCodec::pauseCommand(*pause).has_value());
    }
    if (const auto between = GprsCodec::pauseBetweenItems(p)) {
        FUZZ_CHECK(GprsCodec::pauseIndex(p).has_value() && *between % 100 != 0);
        FUZZ_CHECK(GprsCodec::pauseValueCommand(*between) == QStringLiteral("+GT=") + p.trimmed());
    }
    GprsCodec::compression(p);
    GprsCodec::waitSeconds(p);
    const auto [seconds, command] = GprsCodec::waitCommand(p);
    FUZZ_CHECK(seconds >= GprsCodec::MinWaitSeconds && seconds <= GprsCodec::MaxWaitSeconds);
    GprsCodec::identPasswordOk(p);
    GprsCodec::sendableText(p, 32);
    GprsCodec::portText(p, 5);
    // Every GPRS setting's decoder; a plain text read is never longer than its setting.
    for (const SettingRow &row : gprsSchema().rows) {
        const auto value = decoderOf(row)(p);
        if (value && !row.decode && row.limits.maxLength > 0)
            FUZZ_CHECK(value->size() <= row.limits.maxLength);
        if (value && row.encode)
            row.encode(*value);
    }
    return 0;
}

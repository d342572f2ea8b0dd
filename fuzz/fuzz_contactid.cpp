// Contact ID messages and delivery flags of history records.
// fuzz-libs: velmar_events
// fuzz-seeds: tests/events/test_contactid.cpp
#include "FuzzInput.h"
#include "events/ContactID.h"
#include "events/DeliveryFlags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = wireText(data, size);
    const TContactID m{text};
    // A well-formed message has fixed-width fields: four account characters, three zone, two group
    // and three event code.
    if (m.isWellFormed()) {
        FUZZ_CHECK(m.account().size() == 4 && m.zone().size() == 3);
        FUZZ_CHECK(m.group().size() == 2 && m.eventCode().size() == 3);
    }
    m.checksumOk();
    m.qualifierText();
    // Only the first four characters are parsed as delivery flags; when valid, the channel list
    // holds at most eight ';' separators.
    const DeliveryFlags f = DeliveryFlags::parse(text.left(4));
    if (f.valid) {
        const ChannelTypeNames types{};
        FUZZ_CHECK(f.channelList(types, QString()).count(u';') <= 8);
    }
    return 0;
}

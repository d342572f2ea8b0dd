// Relay template files (".rtmpl", 198 little-endian 32-bit legend indexes).
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_relay_codec.cpp
#include "FuzzInput.h"
#include "pages/radio/RelayTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = rawBytes(data, size);
    QString why;
    const auto legends = RelayTemplate::decode(bytes, &why);
    FUZZ_CHECK(legends.has_value() == why.isEmpty());
    if (legends) {
        // A template taken is saved back byte for byte.
        FUZZ_CHECK(RelayTemplate::encode(*legends) == bytes);
        for (int i = 0; i < RelayTemplate::Values; ++i)
            FUZZ_CHECK(i < RelayCodec::ReactionButtons ? RelayCodec::validReaction((*legends)[i])
                                                       : RelayCodec::validState((*legends)[i]));
    }
    RelayTemplate::nameProblem(QString::fromLatin1(bytes.left(120)));
    return 0;
}

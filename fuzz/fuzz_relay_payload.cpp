// Radio relay answers: "+dr" reaction records, "+df" relay answers with
// their state records, the "+dz" partition list.
// fuzz-libs: velmar_pages_radio
// fuzz-seeds: tests/pages/test_relay_codec.cpp
#include "FuzzInput.h"
#include "pages/radio/RelayCodec.h"

using namespace RelayCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = wireText(data, size);
    ReactionTable table;
    const auto before = table.bytes;
    const bool applied = applyEventRecord(table, text);
    FUZZ_CHECK(applied || table.bytes == before);
    for (int relay = 1; relay <= Relays; ++relay)
        for (int legend : reactionsOf(table, relay))
            FUZZ_CHECK(validReaction(legend));
    if (const auto a = decodeRelayAnswer(text)) {
        FUZZ_CHECK(a->number >= 0 && a->number < Relays);
        // The timed states the panel may hold are kept as read, not shown.
        for (const auto &block : a->states)
            for (int legend : block)
                FUZZ_CHECK(panelState(legend));
        // What was read can be written back.
        FUZZ_CHECK(stateWriteCommand(a->number, a->states).size() == 5 + 36);
    }
    if (const auto list = decodePartitions(text))
        for (int p : *list)
            FUZZ_CHECK(p >= 0 && p < Partitions);
    return 0;
}

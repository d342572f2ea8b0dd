#pragma once

#include "RelayCodec.h"

#include "ui/PageSteps.h"

#include <array>
#include <memory>
#include <optional>

class RelayMemory;
class TDevVelmar;
class RelaysOverviewPage;
class RelayPage;

// The relay exchanges shared by the overview and the relay pages, as page
// kit steps: the presence and state read, the partition list, the reaction
// table read, show and write, the state write.
namespace RelaySteps {

using PageKit::Step;

// The pages attached to a device; a missing one is skipped.
struct Pages
{
    RelaysOverviewPage *overview = nullptr;
    std::array<RelayPage *, RelayCodec::Relays> relays{};
};

// What a write sends, taken from the pages on the main thread in one call.
struct Snapshot
{
    std::array<std::optional<RelayCodec::PageReactions>, RelayCodec::Relays> reactions;
    std::array<std::optional<RelayCodec::States>, RelayCodec::Relays> states;
    std::array<int, RelayCodec::Relays> partitions{-1, -1, -1, -1, -1};
};
std::function<void()> takeSnapshot(const Pages &pages, const std::shared_ptr<Snapshot> &into);

QList<Step> presenceRead(const Pages &pages);
Step partitionRead(const Pages &pages);
QList<Step> tableRead(RelayMemory &memory);
Step markReread(RelayMemory &memory);
Step showTable(const Pages &pages, RelayMemory &memory);
QList<Step> tableWrite(RelayMemory &memory, const std::shared_ptr<const Snapshot> &snapshot);
Step stateWrite(int relay, const std::shared_ptr<const Snapshot> &snapshot, int timeoutMs);

// The log line of an event record: its text from the event table, or its code.
QString eventText(quint16 code);

} // namespace RelaySteps

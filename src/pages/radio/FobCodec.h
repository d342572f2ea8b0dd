#pragma once

#include <QString>

#include <array>
#include <optional>

// The key fob record ("+b"): the fob number and the mask of the partitions
// it may arm and disarm.
namespace FobCodec {

inline constexpr int Fobs = 16;
inline constexpr int Partitions = 6;
inline constexpr int EmptyMask = 0xFF;

using Boxes = std::array<bool, Partitions>;

QString fobText(int fob); // two upper-case hexadecimal digits
QString readCommand(int fob);
QString writeCommand(int fob, int mask);

// The mask of a fob's answer: EmptyMask for an empty slot, else 00..3F.
// Nothing when the answer is too short, not hexadecimal, names another fob
// or sets bits beyond the six partitions.
std::optional<int> decode(const QString &payload, int fob);
bool present(int mask);
Boxes boxes(int mask);
int mask(const Boxes &boxes);

// A click on partition k (0..5) of a fob, from the showcase build on: a
// showcase partition leaves the fob no other. The other boxes are cleared,
// boxes of 24-hour partitions disabled, the rest usable exactly when the
// clicked box is now off. Nothing when k is no showcase.
struct BoxState
{
    bool checked = false;
    bool enabled = true;
    bool operator==(const BoxState &) const = default;
};
using Row = std::array<BoxState, Partitions>;
Row showcaseRule(Row row, int k, const Boxes &showcase, const Boxes &day24);

} // namespace FobCodec

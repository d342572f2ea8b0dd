#pragma once

#include <QString>

#include <array>
#include <optional>

// Payloads of the wired loops page and the commands that write them. Pure
// functions: payload text in, values out, values in, command text out.
namespace LoopsCodec {

inline constexpr int LevelCount = 5;
inline constexpr int FireLevelCount = 4;
// Slider positions are levels counted from this one.
inline constexpr int LevelOffset = 64;
inline constexpr int SliderMax = 936;
inline constexpr int MaxDelay = 254;
inline constexpr int MaxNominal = 254;

using Levels = std::array<int, LevelCount>;
using FireLevels = std::array<int, FireLevelCount>;

// "+wt": five levels of three hex digits each, level 0 first.
std::optional<Levels> decodeThresholds(const QString &payload);
// "+wt=" + 15 upper-case hex digits; a level is kept within 0..FFF.
QString thresholdsCommand(const Levels &levels);
// The fire view: levels 0, 1, 2 and 4; back again with level 3 equal to level 2.
FireLevels fireLevels(const Levels &levels);
Levels fromFireLevels(const FireLevels &levels);

// "+M": three nominal resistors of two hex digits; "FF" (not set) is an empty
// field, a field that is not hex shows "0".
std::optional<std::array<QString, 3>> decodeNominals(const QString &payload);
// "+M=": each edit as two hex digits, "FF" when it holds no number.
QString nominalsCommand(const std::array<QString, 3> &edits);
// A nominal edit while typing: more than 254 becomes "254".
QString limitNominal(const QString &text);

// One loop of "+wz".
struct Loop
{
    int state = 0;     // 0 switch open, 1 closed, 2 fault (read only)
    int normal = 1;    // 0 open, 1 closed
    int partition = 0; // index 0..5
    int zone = 0;      // 0 instant, 1 entry, 2 walk-through
    int delay = 0;     // entry delay, seconds
    bool operator==(const Loop &) const = default;
};
struct LoopParams
{
    // The loop type digit: 1 switch-type, another digit resistive; nothing
    // when the first character is not a digit (the rest is still decoded).
    std::optional<int> type;
    std::array<Loop, 2> loops{};
};
// 13 characters: type, then per loop state, normal, partition, zone (hex)
// and delay (two hex digits). Nothing when a field is not a number in range.
std::optional<LoopParams> decodeLoopParams(const QString &payload);
// "+wz=" + 11 characters: the read form without the two states.
QString loopParamsCommand(bool switchType, const std::array<Loop, 2> &loops);

// The state column: "Аварийное" for a fault, else "Нормальное" when the
// switch is in its normal state, "Нарушенное" when not.
QString stateText(int state, int normal);

// The entry delay field: blanks count as 0, at most 254, three digits; a
// text that is not a number is "000".
QString limitDelay(const QString &text);

// "+dp": events on the loops are generated when the decimal number is 2.
bool decodeLoopEvents(const QString &payload);
QString loopEventsCommand(bool on);

} // namespace LoopsCodec

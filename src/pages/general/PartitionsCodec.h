#pragma once

#include <QString>

#include <array>
#include <optional>

// Payloads of the partitions page and the commands that write them, the
// field limits and the partition check the codes and key fob pages share.
// Pure functions.
namespace PartitionsCodec {

inline constexpr int Count = 6;
using Flags = std::array<bool, Count>;

// One partition record of "+p" (10 characters).
struct Partition
{
    int state = 0; // 0 disarmed, 1 armed, 2 an alarm occurred
    bool quick1 = false;
    bool quick2 = false;
    bool emptyLog = false;
    bool siren = false;
    bool day24 = false;
    bool fire = false;
    int exitDelay = 0; // seconds
    int reported = 0;  // reported partition number index 0..5
    bool operator==(const Partition &) const = default;
};
std::optional<Partition> decodeRecord(const QString &record);
QString encodeRecord(const Partition &p);
// "+p": six records separated by blanks, partition 1 first.
std::optional<std::array<Partition, Count>> decodePartitions(const QString &payload);
// "+p" + index + "=" + record.
QString recordCommand(int index, const Partition &p);
// The record as the page writes it: both quick arming kinds on, no waiting
// for an empty log, armed unless the state shows "Снято" (an alarm state
// read last is kept).
Partition recordToWrite(const QString &stateShown, int lastState, bool siren, bool day24, bool fire,
                        int exitDelay, int reported);

// "Снято", "Под охраной", "Была тревога"; empty for another digit.
QString stateText(int state);
// A 24-hour or fire partition shows itself armed (or the alarm read last).
QString guardedStateText(int lastState);

// Bit masks of two hex digits, bit 0 = partition 1 ("+x", "+dn", "+dx").
std::optional<Flags> decodeMask(const QString &payload);
QString maskText(const Flags &flags);
// "+dx": only the first showcase counts.
QString showcaseText(const Flags &flags);

// "+da": six characters "0"/"1", partition 1 first.
std::optional<Flags> decodeOk2(const QString &payload);
QString ok2Text(const Flags &flags);

// "+CA": hex; 0 means no limit.
std::optional<int> decodeHex(const QString &payload);
QString eventLimitCommand(bool withoutLimit, const QString &count);

// "+ym": three mode digits (fire, fire possibility, burglary), each the index
// of the button to select (0..3) or -1 (none). Nothing unless three characters.
std::optional<std::array<int, 3>> decodeSirenModes(const QString &payload);
// A column with no button selected counts as "3".
QString sirenModesCommand(const std::array<int, 3> &chosen);

// Field limits as typed: blanks count as 0, a text that is not a number as 0.
QString limitExitDelay(const QString &text);                 // 0..254, three digits
QString limitSirenDuration(const QString &text, bool day24); // 5..255 (254 with a 24-hour one)
QString limitEventCount(const QString &text);                // 1..255, three digits
QString limitDetectorCount(const QString &text);             // 1..31, two digits

// The partition check: the box of partition k in the "EXIT" group (and any
// partition choice of the codes and key fobs) may be set only while k is
// neither a 24-hour nor a fire partition. A box that may not be set is cleared.
bool exitAllowed(bool day24, bool fire);
Flags exitAllowed(const Flags &day24, const Flags &fire);
// Codes and key fobs may be given partition k while it is not a 24-hour
// partition, or when it is the showcase.
bool assignable(bool day24, bool showcase);

} // namespace PartitionsCodec

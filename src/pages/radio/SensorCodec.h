#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The radio sensor record ("+z"), the table of sensor types and the plain
// rules of the sensor page that depend on nothing but texts and indexes.
namespace SensorCodec {

inline constexpr int Slots = 32;
inline constexpr int Partitions = 6;
inline constexpr int Delays = 61; // 0..240 s in steps of 4 s
inline constexpr int DelayStep = 4;
inline constexpr int Empty = 0xF;

enum Zone { Instant = 0, Entry = 1, Pass = 2 };

struct Record
{
    int slot = 1;      // 1..32
    int type = Empty;  // 0..15
    int partition = 1; // 1..6
    int delay = 0;     // entry of the delay list, 0..60
    int zone = Instant;
    bool operator==(const Record &) const = default;
};

QString slotText(int slot); // two upper-case hexadecimal digits
QString readCommand(int slot);
QString writeCommand(const Record &r);
QString encode(const Record &r);
QString emptyRecord(int slot);

// What a slot's answer says. The type code alone tells an empty slot (0, F);
// a slot that holds a sensor needs the other fields in range as well.
// Nothing when the answer is too short, not hexadecimal, names another
// slot or holds a field out of range.
std::optional<Record> decode(const QString &payload, int slot);
bool present(int type);

// The type text of a code: "" for an empty slot, nothing for a code that
// has no text (the page leaves the text as it was).
std::optional<QString> typeText(int type, int build);
// The table read backwards; any other text, an empty one included, is F.
int typeOfText(const QString &text, int build);
// A present sensor whose code has no text of its own.
bool textless(int type);
// The code written for a present slot: the code without text the panel gave
// the slot, else the code of its text.
int typeToWrite(const QString &text, int panelType, int build);

QStringList delayTexts(); // "0 сек" .. "240 сек"
QStringList zoneTexts();  // "мгновенная", "входная", "проходная"
QString hint(const QString &typeText);

// Types whose delay and zone are fixed: instant, no delay.
bool fixedZone(const QString &typeText);
// Which lists of a slot can be used.
struct Enables
{
    bool partition = false;
    bool delay = false;
    bool zone = false;
    bool operator==(const Enables &) const = default;
};
Enables enables(const QString &typeText, bool present, int zone);

// The lists after the zone rules of one slot (entry zone with no delay gets
// 4 s; any other zone no delay; fixed types instant with no delay).
struct Lists
{
    int partition = 0;
    int delay = 0;
    int zone = Instant;
    bool operator==(const Lists &) const = default;
};
Lists zoneRules(const QString &typeText, Lists lists);
// The delay list set to 0 s on an entry zone makes the zone instant.
Lists delayRule(Lists lists);

} // namespace SensorCodec

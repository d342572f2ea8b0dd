#pragma once

#include <QString>

#include <functional>
#include <optional>

// Payloads and commands of the radio system page and of its reset.
namespace RadioSystemCodec {

inline constexpr int Sensors = 32;
inline constexpr int KeyFobs = 16;
inline constexpr int Keypads = 7;  // panel numbers 0..6
inline constexpr int Relays = 6;   // panel numbers 0..5
inline constexpr int Channels = 7; // 1..7
inline constexpr int HalfSecondsPerMinute = 120;
inline constexpr int RpValue = 8;

// The value labels show their text after three blanks.
QString shown(const QString &text);

// "+Ri": "0" is off, anything else on.
bool indication(const QString &payload);
QString indicationText(bool on);
// "+Rt" / "+Rn": hexadecimal half seconds, shown in whole minutes. Nothing
// when the payload is not a hexadecimal number.
std::optional<int> periodMinutes(const QString &payload);
QString periodText(int minutes);
// "+Rc": the hexadecimal channel number, shown in decimal.
std::optional<int> channel(const QString &payload);
QString channelText(int channel);

// "+Rk": eight hexadecimal digits once the blanks are gone; nothing else is
// taken for a key, since the reset would send it back.
std::optional<QString> systemKey(const QString &payload);

// "+q": the list entry (0..5) of one hexadecimal digit 1..6, -1 for any
// other number; nothing when it is not a number.
std::optional<int> repeatIndex(const QString &payload);
// The entry as the digit; nothing with no entry selected (the list cannot
// show what the panel holds, so nothing is sent).
std::optional<QString> repeatCommand(int index);

// "+du": minute, hour and days of the low-battery report.
struct BatteryReport
{
    int minute = 0;
    int hour = 12;
    int days = 1;
    bool operator==(const BatteryReport &) const = default;
};
// Positions 1-2 minute, 3-4 hour, 6-7 days; fields that are no number or
// out of range read as minute 0, hour 12, days 1.
BatteryReport batteryReport(const QString &payload);
QString batteryReportCommand(const BatteryReport &report);

// "+di": a "1" anywhere selects sensors of type A (index 1).
int sensorTypeIndex(const QString &payload);
std::optional<QString> sensorTypeCommand(int index);
// "+dy": a "1" anywhere accepts tamper events.
bool tamperOn(const QString &payload);
QString tamperCommand(bool on);

// The reset's values, taken from the value labels it shows.
QString indicationCommand(const QString &shownText);
// "+Rt=" / "+Rn=": the first number in the label times 120, four digits.
std::optional<QString> periodCommand(const QString &prefix, const QString &shownText);
// "+Rc=0" and the channel 1..7 of the label.
std::optional<QString> channelCommand(const QString &shownText);
QString keyCommand(const QString &key);
QString rpCommand();
QString raCommand(int value);

// Random values: a draw of 0..bound-1.
using Draw = std::function<int(int bound)>;
// Eight hexadecimal digits 0..E: F never occurs.
QString randomKey(const Draw &draw);
int randomRa(const Draw &draw);      // 0..254
int randomChannel(const Draw &draw); // 1..7
Draw systemDraw();

// Deletions of the devices the reset empties (slots from 1, panel numbers from 0).
QString sensorDeletion(int slot);
QString fobDeletion(int slot);
QString keypadDeletion(int number);
QString relayDeletion(int number);

} // namespace RadioSystemCodec

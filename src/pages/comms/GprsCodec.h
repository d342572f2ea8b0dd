#pragma once

#include <QString>

#include <optional>
#include <utility>

// Commands and rules of the GPRS page.
namespace GprsCodec {

inline constexpr int IdentPasswordLength = 8;
inline constexpr int PauseItems = 6; // "5 минут" .. "10 минут"
inline constexpr int MinWaitSeconds = 10;
inline constexpr int MaxWaitSeconds = 120;
inline constexpr int UnreadableWaitSeconds = 20;

// "+GT": minutes times 100 in four digits; the list item is minutes - 5.
// Nothing for a reply whose first two characters are no number of 5..10.
std::optional<int> pauseIndex(const QString &payload);
std::optional<QString> pauseCommand(int index);
// A pause the list has no item for though its minutes are those of an item
// ("0750"): its value (750), shown by an item of its own and written back as
// read. Nothing for a whole number of minutes or a reply of another form.
std::optional<int> pauseBetweenItems(const QString &payload);
QString pauseValueText(int value);
QString pauseValueCommand(int value);
// The list item nearest a pause between items, for a settings file that
// another program reads by the list alone. A tie goes to the whole minutes
// the value starts with, which is the item such a program shows for the
// panel's own reply.
int pauseNearestIndex(int value);

// "+P": exactly "1" is on.
bool compression(const QString &payload);
QString compressionCommand(bool on);

// "+dg": the panel counts half-seconds in hexadecimal; the page shows seconds.
std::optional<int> waitSeconds(const QString &payload);
// The seconds of the edit (not a number: 20) held to 10..120, and the command.
std::pair<int, QString> waitCommand(const QString &editText);

// The identification passwords: eight Latin letters or digits.
bool identPasswordOk(const QString &text);
// A text field as the panel takes it: at most maxLength characters, no line
// breaks or other control characters (they would end or split the command).
bool sendableText(const QString &text, int maxLength);
bool portText(const QString &text, int maxLength);

} // namespace GprsCodec

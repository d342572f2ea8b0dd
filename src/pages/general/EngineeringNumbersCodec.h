#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Commands of the engineering numbers page: the enable flag "+E" and the five
// numbers, read with "+j" and a hexadecimal digit, written with "+J" and a
// decimal digit.
namespace EngineeringNumbersCodec {

inline constexpr int Numbers = 5;
inline constexpr int MaxNumberLength = 30;

// "+E": nothing for an empty payload, else enabled exactly when it is "1".
std::optional<bool> enabled(const QString &payload);
QString enabledCommand(bool on);

// n = 0..4.
QString numberReadCommand(int n);
QString numberWriteCommand(int n, const QString &number);

// What the number edits let the user type: digits and "+", at most 30
// characters; empty is valid. Anything else (a hand-edited settings file)
// is not sent, so no text can change what the command does.
bool validNumber(const QString &number);

// No number worth enabling: every text empty or blank.
bool noNumbers(const QStringList &numbers);

} // namespace EngineeringNumbersCodec

#pragma once

#include <QString>

#include <optional>

// The value of bare hex digits (either case, no sign, no blanks, 1..7 of them);
// nothing for any other text.
std::optional<int> hexValue(const QString &text);

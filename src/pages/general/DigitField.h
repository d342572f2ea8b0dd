#pragma once

#include <QString>

// The fixed-width number fields of the loops and partitions pages (delays,
// siren duration, event count, detector count): what a typed text becomes.
namespace DigitField {

// The number a field shows: blanks count as "0", a text that is not a number
// counts as 0.
int value(const QString &text);
// The text clamped to lo..hi and written with width digits.
QString limited(const QString &text, int lo, int hi, int width);

} // namespace DigitField

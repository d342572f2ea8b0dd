#include "DigitField.h"

namespace DigitField {

int value(const QString &text)
{
    // A masked edit shows its empty positions as blanks or underscores.
    QString digits = text;
    for (QChar &c : digits)
        if (c == QLatin1Char(' ') || c == QLatin1Char('_'))
            c = QLatin1Char('0');
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok)
        return 0;
    return int(qBound(qlonglong(-1000000), n, qlonglong(1000000)));
}

QString limited(const QString &text, int lo, int hi, int width)
{
    const int n = qBound(lo, value(text), hi);
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

} // namespace DigitField

/*
 * Reads 1 to 7 hex digits, in either case, into an int. Seven digits keep the value below 2^28, so
 * the sum cannot overflow.
 */
#include "HexText.h"

std::optional<int> hexValue(const QString &text)
{
    if (text.isEmpty() || text.size() > 7)
        return std::nullopt;
    int v = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

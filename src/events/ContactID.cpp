/*
 * Checks and reads a 16-character Contact ID text. isWellFormed checks the length and the
 * characters, checksumOk recomputes the last character from the first fifteen through
 * expectedCheckDigit, and qualifierText labels two qualifier values.
 */
#include "ContactID.h"

namespace {

// "0" and "A" or "a" count 10, "1" to "9" count their own value, and "B" to "F" count 11 to 15.
// Any other character counts 0.
int charValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'0')
        return 10;
    if (u >= u'1' && u <= u'9')
        return u - u'0';
    if (u == u'A' || u == u'a')
        return 10;
    if (u >= u'B' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

} // namespace

bool TContactID::isWellFormed() const
{
    if (text.size() != 16)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // The check digit is compared lower-cased (see checksumOk).
        const bool checkDigit = i == 15 && u >= u'a' && u <= u'f';
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || u == u'+' ||
                        u == u',' || u == u'/' || u == u':' || u == u'>' || checkDigit;
        if (!ok)
            return false;
    }
    return true;
}

bool TContactID::isBlank() const
{
    // Sixteen upper-case F characters.
    return text == QString(16, u'F');
}

QChar TContactID::expectedCheckDigit(const QString &first15)
{
    int sum = 0;
    for (QChar c : first15.left(15))
        sum += charValue(c);
    // The check digit brings the total to a multiple of 15: a sum of 47 leaves 2, which gives "d"
    // (worth 13), and 47 + 13 = 60.
    const int r = sum % 15;
    // Remainders 0 to 5 give "f" down to "a"; remainders 6 to 14 give "9" down to "1".
    if (r <= 5)
        return QChar(u'f' - r);
    return QChar(u'0' + 15 - r);
}

bool TContactID::checksumOk() const
{
    if (text.size() < 16)
        return false;
    const QChar expected = expectedCheckDigit(text.left(15));
    // The received digit is lower-cased, so "D" and "d" compare alike.
    const QChar got = text.at(15).toLower();
    // A check value of ten is written "0" by the published rule.
    return got == expected || (expected == u'a' && got == u'0');
}

QString TContactID::qualifierText() const
{
    const QString q = qualifier();
    if (q == u"1")
        return QStringLiteral("Тревога");
    if (q == u"3")
        return QStringLiteral("Восстановление");
    return {};
}

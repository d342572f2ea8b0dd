/*
 * Keeps history records in a map keyed by 16-bit slot and builds sample records. append and
 * generate write around pointer, whose quint16 arithmetic wraps from 65535 to 0; erase empties the
 * map and resets the pointer.
 */
#include "HistoryRing.h"

namespace sim {

namespace {

// The Contact ID check digit over the first fifteen characters.
QChar checkDigit(const QString &first15)
{
    int sum = 0;
    for (QChar c : first15) {
        const char16_t u = c.unicode();
        if (u == u'0')
            sum += 10;
        else if (u >= u'1' && u <= u'9')
            sum += u - u'0';
        else if (u >= u'A' && u <= u'F')
            sum += u - u'A' + 10;
    }
    // Zero counts as 10, and characters outside 0-9 and A-F add nothing. With r = sum % 15, r 0..5
    // gives 'F' down to 'A' and r 6..14 gives '9' down to '1'; a sum of 22 gives r 7 and '8'.
    const int r = sum % 15;
    return r <= 5 ? QChar(u'F' - r) : QChar(u'0' + 15 - r);
}

} // namespace

void HistoryRing::append(const QString &record)
{
    records.insert(pointer, record);
    ++pointer;
}

void HistoryRing::erase()
{
    records.clear();
    pointer = 0;
}

void HistoryRing::generate(int count)
{
    for (int k = count; k > 0; --k) {
        // Indices wrap: pointer 2 and count 3 fill slots 65535, 0 and 1, and the pointer itself is
        // not moved.
        const quint16 index = quint16(pointer - k);
        records.insert(index, sample(index));
    }
}

QString HistoryRing::sample(int i)
{
    static const char *const codes[] = {"130", "110", "301", "401", "602", "137", "570", "384"};
    static const char *const flags[] = {"7F00", "FFFF", "FEFA", "7EFE", "7FFC"};
    const int n = i & 0xFFFF;
    // n = 3725 gives 01:02:05 on day 01 of month 06.
    const QString time = QStringLiteral("%1:%2:%3 %4/%5/26")
                             .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
                             .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(n % 60, 2, 10, QLatin1Char('0'))
                             .arg(n / 86400 % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(n % 12 + 1, 2, 10, QLatin1Char('0'));
    // The body is 15 characters (4 + 3 + 3 + 2 + 3), the span the check digit is computed over.
    const QString body = QStringLiteral("1234%1%2%3%4")
                             .arg(n % 2 ? QStringLiteral("181") : QStringLiteral("183"))
                             .arg(QLatin1String(codes[n % 8]))
                             .arg(n % 11 + 1, 2, 16, QLatin1Char('0'))
                             .arg(n % 100 + 1, 3, 10, QLatin1Char('0'))
                             .toUpper();
    return time + u' ' + QLatin1String(flags[n % 5]) + u' ' + body + checkDigit(body);
}

} // namespace sim

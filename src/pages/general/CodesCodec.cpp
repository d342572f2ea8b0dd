/*
 * Converts between the codes page's values and the panel's payloads and commands, using no state
 * of its own. Each decoder checks its payload and returns nothing when the payload is malformed.
 * The encoders keep only the six partition bits and pass codes through fieldText. The row helpers
 * build a row the way the page collects it, check rows against the programming code, drop later
 * duplicate codes and move the used rows to the front.
 */
#include "CodesCodec.h"

#include "DigitField.h"

namespace CodesCodec {

namespace {

// An empty text is not all digits; only '0' to '9' count, and signs are not accepted.
bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// Returns -1 for any character that is not a hexadecimal digit, in either case.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// At most eight digits, so the value always fits.
std::optional<unsigned> hexNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    unsigned value = 0;
    for (QChar c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            return std::nullopt;
        // For example, "FF" gives 15 * 16 + 15 = 255.
        value = value * 16 + unsigned(digit);
    }
    return value;
}

QString hexDigit(int n)
{
    // Indexes 0 to 9 give one digit; 10 gives "A", so countCommand(10) is "+k=A".
    return QString::number(n, 16).toUpper();
}

} // namespace

QString fieldText(const QString &typed)
{
    return DigitField::limited(typed, 0, 9999, 4);
}

std::optional<int> decodeCount(const QString &payload)
{
    // Blanks around the payload are ignored, and a larger count is capped rather than rejected:
    // "0C" is 12 but gives 10.
    const auto n = hexNumber(payload.trimmed());
    if (!n)
        return std::nullopt;
    return int(qMin(*n, unsigned(Rows)));
}

std::optional<QString> decodeProgrammingCode(const QString &payload)
{
    // A payload shorter than four characters gives a shorter code and is rejected.
    const QString code = payload.left(4);
    if (code.size() != 4 || !allDigits(code))
        return std::nullopt;
    return code;
}

std::optional<CodeRecord> decodeRecord(const QString &payload)
{
    // The character at index 4 is never read. For example, "1234x3F1" gives code 1234, mask 0x3F
    // and duress. Mask bits above the six partitions are dropped, and any character other than '1'
    // at index 7 means no duress.
    if (payload.size() < 8)
        return std::nullopt;
    const QString code = payload.left(4);
    const auto mask = hexNumber(payload.mid(5, 2));
    if (!allDigits(code) || !mask)
        return std::nullopt;
    CodeRecord r;
    r.code = code;
    r.mask = *mask & 0x3Fu;
    r.duress = payload.at(7) == QLatin1Char('1');
    return r;
}

QString encodeRecord(const CodeRecord &r)
{
    // Code 1234 with mask 3 and duress gives "1234031".
    return r.code + QStringLiteral("%1").arg(r.mask & 0x3Fu, 2, 16, QLatin1Char('0')).toUpper() +
           (r.duress ? QLatin1Char('1') : QLatin1Char('0'));
}

QString recordReadCommand(int index)
{
    // Index 3 reads with "+k3" and writes with "+k3=" followed by the encoded record.
    return QStringLiteral("+k") + hexDigit(index);
}

QString recordWriteCommand(int index, const CodeRecord &record)
{
    return recordReadCommand(index) + QLatin1Char('=') + encodeRecord(record);
}

QString countCommand(int count)
{
    return QStringLiteral("+k=") + hexDigit(count);
}

QString programmingCodeCommand(const QString &code)
{
    // The code goes through the same field rule as the edits, so the command always carries four
    // digits.
    return QStringLiteral("+fmw=") + fieldText(code);
}

CodeRecord collected(const QString &codeText, unsigned mask, bool duress)
{
    CodeRecord r;
    r.mask = mask & 0x3Fu;
    // A row with no partition keeps the default FreeCode and no duress, whatever was typed.
    if (r.used()) {
        r.code = fieldText(codeText);
        r.duress = duress;
    }
    return r;
}

bool clashes(const QList<CodeRecord> &rows, const QString &programmingCode)
{
    // Both sides are compared in field form. A free row carries FreeCode, so a programming code
    // equal to FreeCode always clashes.
    const QString code = fieldText(programmingCode);
    for (const CodeRecord &r : rows)
        if (r.code == code)
            return true;
    return false;
}

QList<CodeRecord> arranged(const QList<CodeRecord> &rows)
{
    QList<CodeRecord> out = rows;
    // The first used row with a given code wins. For example, rows A, free, A, B become A, B,
    // free, free; the length never changes.
    for (int i = 0; i < out.size(); ++i) {
        if (!out[i].used())
            continue;
        for (int j = i + 1; j < out.size(); ++j)
            if (out[j].used() && out[j].code == out[i].code)
                out[j] = CodeRecord{};
    }
    QList<CodeRecord> packed;
    for (const CodeRecord &r : out)
        if (r.used())
            packed << r;
    while (packed.size() < out.size())
        packed << CodeRecord{};
    return packed;
}

int usedCount(const QList<CodeRecord> &rows)
{
    int k = 0;
    for (const CodeRecord &r : rows)
        k += r.used() ? 1 : 0;
    return k;
}

bool breaksShowcase(const CodeRecord &row, int showcase)
{
    // Out of range, or a row that does not serve the showcase: no breach. Mask 0b101 with showcase
    // 0 is a breach, and so is mask 1 with duress; mask 1 alone is not.
    if (showcase < 0 || showcase >= Partitions || !row.partition(showcase))
        return false;
    return (row.mask & ~(1u << showcase)) != 0 || row.duress;
}

} // namespace CodesCodec

/*
 * Converts the panel's partition payloads to typed values and back, and builds the commands that
 * write them. A "+p" payload splits on blanks into six ten-character records, which decodeRecord
 * checks one by one. encodeRecord and recordCommand go the other way, clamping each field so the
 * record keeps its length. Masks, "0"/"1" strings, hex counts and siren modes each have a decoder
 * that returns nullopt on malformed text, and an encoder. The limit and partition-check helpers
 * give the pages one place for field ranges and type rules, and no state is kept between calls.
 */
#include "PartitionsCodec.h"

#include "DigitField.h"

#include <QStringList>

namespace PartitionsCodec {

namespace {

// Empty text is rejected. A character outside ASCII maps to 0, which none of the three ranges
// accepts.
bool isHex(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const char l = c.unicode() < 0x80 ? char(c.unicode()) : 0;
        if (!((l >= '0' && l <= '9') || (l >= 'A' && l <= 'F') || (l >= 'a' && l <= 'f')))
            return false;
    }
    return true;
}

// Uppercase and zero-padded on the left, e.g. hex(254, 2) is "FE" and hex(3, 1) is "3". A value
// wider than width keeps all its digits, so callers clamp first.
QString hex(int value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

std::optional<bool> bit(QChar c)
{
    if (c == QLatin1Char('0'))
        return false;
    if (c == QLatin1Char('1'))
        return true;
    return std::nullopt;
}

QChar flag(bool on)
{
    return on ? QLatin1Char('1') : QLatin1Char('0');
}

} // namespace

// The layout is: char 0 the state digit, chars 1..6 the flags, chars 7..8 the exit delay in hex,
// char 9 the reported index in hex. For example, "01100001E3" gives state 0, quick1 and quick2 on,
// an exit delay of 30 and reported 3. The isDigit test combined with "> '9'" accepts only ASCII
// '0'..'9', because other Unicode digits have higher code points.
std::optional<Partition> decodeRecord(const QString &r)
{
    if (r.size() != 10 || !r.at(0).isDigit() || r.at(0).unicode() > '9')
        return std::nullopt;
    Partition p;
    p.state = r.at(0).unicode() - '0';
    // The pointer order is the character order 1..6 and must match the list encodeRecord writes.
    std::array<bool *, 6> flags{&p.quick1, &p.quick2, &p.emptyLog, &p.siren, &p.day24, &p.fire};
    for (int k = 0; k < 6; ++k) {
        const auto b = bit(r.at(1 + k));
        if (!b)
            return std::nullopt;
        *flags[k] = *b;
    }
    if (!isHex(r.mid(7, 2)) || !isHex(r.mid(9, 1)))
        return std::nullopt;
    p.exitDelay = r.mid(7, 2).toInt(nullptr, 16);
    p.reported = r.mid(9, 1).toInt(nullptr, 16);
    // One hex digit can reach 15, but only 0..5 name a partition.
    if (p.reported >= Count)
        return std::nullopt;
    return p;
}

QString encodeRecord(const Partition &p)
{
    // Clamping keeps the output at ten characters: a single state digit, a delay of at most 254 so
    // it fits two hex digits, and a reported index of at most 5 in one digit.
    QString out = QString::number(qBound(0, p.state, 9));
    for (bool b : {p.quick1, p.quick2, p.emptyLog, p.siren, p.day24, p.fire})
        out += flag(b);
    return out + hex(qBound(0, p.exitDelay, 254), 2) + hex(qBound(0, p.reported, Count - 1), 1);
}

std::optional<std::array<Partition, Count>> decodePartitions(const QString &payload)
{
    // With SkipEmptyParts, doubled, leading or trailing blanks make no empty records. Exactly six
    // records are needed, and one bad record fails the whole payload.
    const QStringList records = payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (records.size() != Count)
        return std::nullopt;
    std::array<Partition, Count> out;
    for (int k = 0; k < Count; ++k) {
        const auto p = decodeRecord(records[k]);
        if (!p)
            return std::nullopt;
        out[k] = *p;
    }
    return out;
}

QString recordCommand(int index, const Partition &p)
{
    // The index goes out as one hex digit, e.g. index 2 gives "+p2=" followed by the record.
    return QStringLiteral("+p") + hex(index, 1) + QLatin1Char('=') + encodeRecord(p);
}

Partition recordToWrite(const QString &stateShown, int lastState, bool siren, bool day24, bool fire,
                        int exitDelay, int reported)
{
    Partition p;
    // For example, a shown "Под охраной" with lastState 2 gives 2, and with lastState 0 gives 1.
    // The delay and reported values pass unclamped; encodeRecord clamps them.
    p.state = stateShown == QStringLiteral("Снято") ? 0 : lastState == 2 ? 2 : 1;
    p.quick1 = true;
    p.quick2 = true;
    p.emptyLog = false;
    p.siren = siren;
    p.day24 = day24;
    p.fire = fire;
    p.exitDelay = exitDelay;
    p.reported = reported;
    return p;
}

QString stateText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Снято");
    case 1:
        return QStringLiteral("Под охраной");
    case 2:
        return QStringLiteral("Была тревога");
    }
    return {};
}

QString guardedStateText(int lastState)
{
    return stateText(lastState == 2 ? 2 : 1);
}

std::optional<Flags> decodeMask(const QString &payload)
{
    // At most two hex digits are accepted, and only bits 0..5 are read. For example, "41" sets
    // partition 1 only and drops bit 6.
    if (payload.size() > 2 || !isHex(payload))
        return std::nullopt;
    const int mask = payload.toInt(nullptr, 16);
    Flags f{};
    for (int k = 0; k < Count; ++k)
        f[k] = mask & (1 << k);
    return f;
}

QString maskText(const Flags &flags)
{
    int mask = 0;
    for (int k = 0; k < Count; ++k)
        if (flags[k])
            mask |= 1 << k;
    return hex(mask, 2);
}

QString showcaseText(const Flags &flags)
{
    // Only the lowest set partition survives, e.g. partitions 2 and 3 give "02". With none set,
    // the result is "00".
    Flags first{};
    for (int k = 0; k < Count; ++k)
        if (flags[k]) {
            first[k] = true;
            break;
        }
    return maskText(first);
}

std::optional<Flags> decodeOk2(const QString &payload)
{
    // Exactly six characters are required, each '0' or '1'. Any other character fails the whole
    // payload.
    if (payload.size() != Count)
        return std::nullopt;
    Flags f{};
    for (int k = 0; k < Count; ++k) {
        const auto b = bit(payload.at(k));
        if (!b)
            return std::nullopt;
        f[k] = *b;
    }
    return f;
}

QString ok2Text(const Flags &flags)
{
    QString out;
    for (bool b : flags)
        out += flag(b);
    return out;
}

std::optional<int> decodeHex(const QString &payload)
{
    // Up to four hex digits, so the result lies in 0..65535.
    if (payload.size() > 4 || !isHex(payload))
        return std::nullopt;
    return payload.toInt(nullptr, 16);
}

QString eventLimitCommand(bool withoutLimit, const QString &count)
{
    if (withoutLimit)
        return QStringLiteral("+CA=00");
    // For example, a limited count whose value is 10 gives "+CA=0A". With withoutLimit set, the
    // count text is ignored.
    return QStringLiteral("+CA=") + hex(DigitField::value(limitEventCount(count)), 2);
}

std::optional<std::array<int, 3>> decodeSirenModes(const QString &payload)
{
    // Only the length is enforced. A character outside '0'..'3' becomes -1 instead of failing the
    // payload.
    if (payload.size() != 3)
        return std::nullopt;
    std::array<int, 3> out{};
    for (int k = 0; k < 3; ++k) {
        const QChar c = payload.at(k);
        out[k] = c >= QLatin1Char('0') && c <= QLatin1Char('3') ? c.unicode() - '0' : -1;
    }
    return out;
}

QString sirenModesCommand(const std::array<int, 3> &chosen)
{
    QString out = QStringLiteral("+ym=");
    // For example, {1, -1, 0} gives "+ym=130".
    for (int c : chosen)
        out += QString::number(c >= 0 && c <= 3 ? c : 3);
    return out;
}

QString limitExitDelay(const QString &text)
{
    return DigitField::limited(text, 0, 254, 3);
}

QString limitSirenDuration(const QString &text, bool day24)
{
    // A 24-hour partition lowers the ceiling from 255 to 254.
    return DigitField::limited(text, 5, day24 ? 254 : 255, 3);
}

QString limitEventCount(const QString &text)
{
    return DigitField::limited(text, 1, 255, 3);
}

QString limitDetectorCount(const QString &text)
{
    return DigitField::limited(text, 1, 31, 2);
}

bool exitAllowed(bool day24, bool fire)
{
    return !day24 && !fire;
}

Flags exitAllowed(const Flags &day24, const Flags &fire)
{
    Flags out{};
    for (int k = 0; k < Count; ++k)
        out[k] = exitAllowed(day24[k], fire[k]);
    return out;
}

bool assignable(bool day24, bool showcase)
{
    return !day24 || showcase;
}

} // namespace PartitionsCodec

/*
 * Builds the "+b" read and write commands for a key fob and turns a fob's four-digit hexadecimal
 * answer into its partition mask. boxes() and mask() convert that mask to and from six checkbox
 * flags. showcaseRule() applies the showcase restriction to one fob's row of box states after a
 * click.
 */
#include "FobCodec.h"

namespace FobCodec {

namespace {

bool hexDigits(const QString &s)
{
    for (QChar c : s)
        if (!QStringLiteral("0123456789ABCDEFabcdef").contains(c))
            return false;
    // A string with no characters is rejected, so an empty payload never counts as hexadecimal.
    return !s.isEmpty();
}

QString hex2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString fobText(int fob)
{
    return hex2(fob);
}

QString readCommand(int fob)
{
    return QStringLiteral("+b") + fobText(fob);
}

QString writeCommand(int fob, int mask)
{
    // For fob 3 and mask 0x05 this gives "+b03=0305": the fob number is repeated before the mask.
    return readCommand(fob) + QLatin1Char('=') + fobText(fob) + hex2(mask);
}

std::optional<int> decode(const QString &payload, int fob)
{
    if (payload.size() != 4 || !hexDigits(payload))
        return std::nullopt;
    if (payload.left(2).toInt(nullptr, 16) != fob)
        return std::nullopt;
    const int m = payload.mid(2, 2).toInt(nullptr, 16);
    // EmptyMask passes as the empty-slot marker. Any other value must fit in the six partition
    // bits, so 0x40 and above are refused.
    if (m != EmptyMask && m >= (1 << Partitions))
        return std::nullopt;
    return m;
}

bool present(int mask)
{
    return mask != EmptyMask;
}

Boxes boxes(int mask)
{
    Boxes b{};
    for (int k = 0; k < Partitions; ++k)
        b[k] = present(mask) && (mask & (1 << k));
    return b;
}

int mask(const Boxes &boxes)
{
    int m = 0;
    for (int k = 0; k < Partitions; ++k)
        if (boxes[k])
            m |= 1 << k;
    return m;
}

Row showcaseRule(Row row, int k, const Boxes &showcase, const Boxes &day24)
{
    if (k < 0 || k >= Partitions || !showcase[k])
        return row;
    for (int j = 0; j < Partitions; ++j) {
        if (j == k)
            continue;
        row[j].checked = false;
        // Each other box stays usable only when its partition is not 24-hour and the clicked box
        // is now off, so checking a showcase box locks the rest.
        row[j].enabled = !day24[j] && !row[k].checked;
    }
    return row;
}

} // namespace FobCodec

/*
 * Parses a history record's four-hex-digit delivery word into DeliveryFlags and lists the channels
 * the word marks as used.
 */
#include "DeliveryFlags.h"

#include "link/Encodings.h"

DeliveryFlags DeliveryFlags::parse(const QString &fourHex)
{
    DeliveryFlags f;
    QString bits = fourHex;
    if (fourHex.size() != 4 || !HexToBits(bits))
        return f;
    f.valid = true;
    f.word = 0;
    // Character i of the bit string sets bit 15 - i, so the first character becomes the
    // "delivered" bit.
    for (int i = 0; i < 16; ++i) {
        if (bits.at(i) == u'1')
            f.word |= quint16(1u << (15 - i));
    }
    return f;
}

QString DeliveryFlags::channelList(const ChannelTypeNames &types, const QString &gprsPrefix) const
{
    QString list;
    if (gprsOnline())
        list = gprsPrefix;
    for (int n = 1; n <= 8; ++n) {
        if (channelUsed(n))
            list += QString::number(n) + u':' + types[n - 1] + QStringLiteral("; ");
    }
    return list;
}

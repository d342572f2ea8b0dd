#pragma once

#include <QString>

#include <array>

// Short type names of the eight reporting channels, as the channels page shows them.
using ChannelTypeNames = std::array<QString, 8>;

// The 16-bit delivery word of a history record. A bit that is 0 means "went
// out": bit 15 delivered at all, bit 8 over GPRS online, bits 0..7 channels 1..8.
struct DeliveryFlags
{
    bool valid = false;
    quint16 word = 0xFFFF;

    // Four hex digits; anything else leaves the flags invalid.
    static DeliveryFlags parse(const QString &fourHex);

    bool delivered() const { return !(word & 0x8000); }
    bool gprsOnline() const { return !(word & 0x0100); }
    bool channelUsed(int n) const { return !(word & (1u << (n - 1))); } // n = 1..8

    // "1:GSM цифр.; 3:SMS; " with the GPRS online prefix in front when it was used.
    QString channelList(const ChannelTypeNames &types, const QString &gprsPrefix) const;
};

#include "SettingNames.h"

#include <QRegularExpression>

namespace SettingNames {

bool known(QStringView name)
{
    // Families by their index: hex digits where the codecs write hex.
    static const QRegularExpression names(QStringLiteral(
        "^(?:"
        // general, loops, partitions, codes, system events
        "o|e|n|q|r|x|y|yc|ym|yt|wt|wz|k|k[0-9A-F]|fm|fmw|FMW|C|CA|M|P2|PO|WI|aa|"
        "d[abginpstuwxy]|p[0-5]|AA|AN|AS|AH\\d|AM\\d|"
        // channels, numbers, GPRS, SMS texts
        "D[0-9A-F]|H[0-9A-F]|AND\\d|DO|E|J\\d+|GA|GC|GN|GU|GP|GT|P|G[SGI]\\d|SM[0-9A-F]{2}|"
        // radio system, sensors, key fobs, ranges, relays
        "R[acikpt]|z[0-9A-F]{2}|b[0-9A-F]{2}|Order\\d+|dr[0-9A-F]{4}|d[fz]\\d"
        ")$"));
    return names.match(name).hasMatch();
}

} // namespace SettingNames

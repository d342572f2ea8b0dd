#include "SettingNames.h"

#include "model/SettingSchema.h"

#include <QRegularExpression>

namespace SettingNames {

bool known(QStringView name)
{
    // Families by their index, in the range the panel has (hex digits where
    // the codecs write hex): a name a bit away from a real one ("+AM9=",
    // "+GI9=") is none.
    static const QRegularExpression names(QStringLiteral(
        "^(?:"
        // general, loops, partitions, codes, system events
        "o|e|n|q|r|x|y|yc|ym|yt|wt|wz|k|k\\d|fm|fmw|FMW|C|CA|M|P2|PO|WI|aa|"
        "d[abginpstuwxy]|p[0-5]|AA|AN|AS|A[HM][0-2]|"
        // channels, numbers, GPRS, SMS texts
        "D[0-7]|H[0-7]|AND[0-7]|DO|E|J[0-4]|GA|GC|GN|GU|GP|GT|P|G[SGI][01]|SM[0-9A-F]{2}|"
        // radio system, sensors, key fobs, ranges, relays
        "R[acikpt]|z(?:0[1-9A-F]|1[0-9A-F]|20)|b(?:0[1-9A-F]|10)|Order[0-6]|dr[0-9A-F]{4}|"
        "d[fz][0-4]"
        ")$"));
    return names.match(name).hasMatch() || isSchemaCommand(name);
}

} // namespace SettingNames

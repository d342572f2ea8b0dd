#include "Identification.h"

#include <QRegularExpression>

namespace Identification {

bool wellFormed(QStringView command, QStringView payload)
{
    // Whole-text matches: a byte lost or changed into another kind breaks
    // the shape; a digit turned into another digit cannot be told.
    static const QRegularExpression version(QStringLiteral("\\A\\d+\\.\\d{3}\\.\\d{3}\\z"));
    static const QRegularExpression hardware(QStringLiteral("\\A[0-9A-F]{6,}\\z"));
    static const QRegularExpression number(QStringLiteral("\\A\\d{1,5}\\z"));
    static const QRegularExpression imei(QStringLiteral("\\A\\d{15}\\z"));
    const QRegularExpression *shape = nullptr;
    if (command == u"+v")
        shape = &version;
    else if (command == u"+vp")
        shape = &hardware;
    else if (command == u"+dk")
        shape = &number;
    else if (command == u"+IMEI")
        shape = &imei;
    if (!shape)
        return true;
    if (!shape->match(payload.toString()).hasMatch())
        return false;
    // Every version of this panel's family holds "14" or "1.00"; without
    // either it is most likely one that lost its first digit on the way.
    return shape != &version || payload.contains(u"14") || payload.contains(u"1.00");
}

} // namespace Identification

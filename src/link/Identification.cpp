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
    return !shape || shape->match(payload.toString()).hasMatch();
}

} // namespace Identification

/*
 * Converts between QString and Windows-1251 bytes, using fresh stateless Qt converters on each
 * call so that no state carries over between calls.
 */
#include "Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp1251 {

QByteArray encode(const QString &text)
{
    QStringEncoder enc("windows-1251", QStringConverter::Flag::Stateless);
    return enc.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1251", QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

} // namespace Cp1251

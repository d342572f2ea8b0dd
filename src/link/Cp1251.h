#pragma once

#include <QByteArray>
#include <QString>

// The panel and the settings files speak Windows-1251.
namespace Cp1251 {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
} // namespace Cp1251

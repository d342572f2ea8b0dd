#pragma once

#include <QByteArray>
#include <QString>

// A compound document (version 3, 512-byte sectors) holding one stream, as
// an Excel 97 file holds its "Workbook". Streams under 4096 bytes are padded
// to that size so they stay out of the mini stream; a large stream gets the
// DIFAT sectors its FAT needs beyond the 109 the header lists.
namespace CompoundFile {

QByteArray build(const QString &streamName, const QByteArray &stream);

} // namespace CompoundFile

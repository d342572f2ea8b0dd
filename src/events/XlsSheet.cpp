#include "XlsSheet.h"
#include "link/SystemErrors.h"

#include "link/Cp1251.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <QtEndian>

namespace XlsSheet {

namespace {

void word(QByteArray &out, quint16 w)
{
    char b[2];
    qToLittleEndian(w, b);
    out.append(b, 2);
}

} // namespace

QByteArray bytes(const QList<QStringList> &table)
{
    qsizetype columns = 0;
    for (const QStringList &row : table)
        columns = qMax(columns, row.size());

    QByteArray out;
    for (quint16 w : {0x0809, 8, 0, 0x0010, 0, 0})
        word(out, w);
    // Without the code page, readers on other systems garble the Cyrillic text.
    for (quint16 w : {0x0042, 2, 1251})
        word(out, w);
    // A cell holds at most 255 bytes; the row and column fields are 16-bit.
    const qsizetype rows = qMin<qsizetype>(table.size(), 65536);
    columns = qMin<qsizetype>(columns, 256);
    // One encoder for all cells: making one per cell costs more than the file.
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    out.reserve(out.size() + rows * columns * 16);
    for (qsizetype c = 0; c < columns; ++c) {
        for (qsizetype r = 0; r < rows; ++r) {
            const QString cell = table.at(r).value(c);
            QByteArray text = cell.isEmpty() ? QByteArray() : QByteArray(encoder.encode(cell));
            text.truncate(255);
            // The encoder marks what the code page lacks with SUB; a reader shows "?".
            text.replace('\x1a', '?');
            for (quint16 w : {0x0204, int(8 + text.size()), int(r), int(c), 0, int(text.size())})
                word(out, quint16(w));
            out.append(text);
        }
    }
    for (quint16 w : {0x000A, 0})
        word(out, w);
    return out;
}

bool write(const QString &path, const QList<QStringList> &table, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes(table)) < 0 || !f.commit()) {
        if (error)
            *error = SystemErrors::fileError(f.error(), f.errorString());
        return false;
    }
    return true;
}

} // namespace XlsSheet

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The small single-sheet file of the history exports: BOF, CODEPAGE 1251,
// one text cell per cell of the table (column by column, empty ones too), EOF.
namespace XlsSheet {

// table[row][column]; short rows count as empty cells up to the widest row.
QByteArray bytes(const QList<QStringList> &table);

// Writes the file whole or not at all; false with the reason.
bool write(const QString &path, const QList<QStringList> &table, QString *error = nullptr);

} // namespace XlsSheet

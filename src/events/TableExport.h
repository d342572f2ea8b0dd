#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "events/WallTime.h"

#include <functional>
#include <optional>

// The history and the online log as CSV and XLSX files (the .xls forms stay
// with their own writers, which other programs read as they are).
namespace TableExport {

enum class Format { Xls, Csv, Xlsx };
// By the file's extension, any case; nothing for another one.
std::optional<Format> formatFor(const QString &path);

// UTF-8 with a byte-order mark, ";" between cells, CRLF after each row;
// cells with ";", quotes or line breaks are quoted. A cell that a
// spreadsheet would take for a formula gets a leading "'".
QByteArray csvBytes(const QList<QStringList> &table);
bool writeCsv(const QString &path, const QList<QStringList> &table, QString *error = nullptr);

// A table for the XLSX workbook: the header row (frozen), the rows with
// their colours as the grid draws them, column widths in characters, and
// the column whose texts are times (written as date cells).
struct Sheet
{
    QString name;
    QStringList headers;
    QList<QStringList> rows;
    QList<QColor> backgrounds; // per row; invalid: none
    QList<QColor> foregrounds;
    QList<double> widths;
    int timeColumn = -1;
    std::function<std::optional<WallTime>(const QString &)> parseTime;
    // Columns of whole numbers, written as numbers; a leading zero or a sign
    // is kept by the cell's format, so the cell reads as the grid does.
    QList<int> numberColumns;
};
// How a whole number cell is written: its value and the number format that
// shows it as the text did ("007" -> 7 shown with "000"). Nothing for a text
// that is not a plain whole number.
struct NumberCell
{
    double value = 0;
    QString format; // empty: the general format
};
std::optional<NumberCell> numberCell(const QString &text);
// Written whole or not at all; false with the reason.
bool writeXlsx(const QString &path, const Sheet &sheet, QString *error = nullptr);

} // namespace TableExport

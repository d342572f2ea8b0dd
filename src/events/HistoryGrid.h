#pragma once

#include "DeliveryFlags.h"
#include "EventFilter.h"
#include "TableExport.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class TMsgFile;

// What the history grid and its exports hold, without the widget.
namespace HistoryGrid {

inline constexpr int RowCount = 33; // the header and 32 records

// The headers and 32 empty rows: the grid after a reset.
QList<QStringList> emptyGrid();

// How a data row is drawn: from "Messages.txt" by the event code and "1", or
// "3" for a restore. Rows without both "Код" and "Т\В" are drawn plainly.
struct RowLook
{
    QColor background;
    QColor text;
    QString event; // for an empty "Событие" cell
};
std::optional<RowLook> rowLook(const QStringList &fields, const TMsgFile &messages);

// The workbook of every record read this session: the headers, then one row
// per cached record in cache order (highest index first).
QList<QStringList> sessionTable(const QList<QPair<quint16, QString>> &cache,
                                const ChannelTypeNames &types, const TMsgFile &messages);

// The same, only the records that match f (matched as the grid shows them).
QList<QStringList> sessionTable(const QList<QPair<quint16, QString>> &cache,
                                const ChannelTypeNames &types, const TMsgFile &messages,
                                const EventFilter::Filter &f);
// The records that match f as grid rows ("Событие" filled), cache order.
QList<QStringList> gridRows(const QList<QPair<quint16, QString>> &cache,
                            const ChannelTypeNames &types, const TMsgFile &messages,
                            const EventFilter::Filter &f);

// The session table with "Раздел" as the grid shows it: decimal ("0A" is
// "10"), "Датчик удален" as it is, nothing for characters that are no number.
QList<QStringList> groupsAsGrid(QList<QStringList> sessionTable);
// The session table written to path: the .xls form keeps the groups as
// received, .csv and .xlsx show them as the grid does.
bool exportSession(const QString &path, const QList<QStringList> &sessionTable,
                   const TMsgFile &messages, QString *error = nullptr);

// A table (header row first) as an XLSX sheet: rows coloured as the grid
// draws them, times as dates.
TableExport::Sheet xlsxSheet(const QList<QStringList> &table, const TMsgFile &messages);
// Writes the table in the form its extension names: .xls (the small sheet
// of today), .csv or .xlsx. False with the reason.
bool exportTable(const QString &path, const QList<QStringList> &table, const TMsgFile &messages,
                 QString *error = nullptr);

} // namespace HistoryGrid

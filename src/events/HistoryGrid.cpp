#include "HistoryGrid.h"

#include "HistoryRecord.h"
#include "MsgFileU.h"
#include "XlsSheet.h"

namespace HistoryGrid {

QList<QStringList> emptyGrid()
{
    QList<QStringList> grid{HistoryRecord::headers()};
    for (int r = 1; r < RowCount; ++r)
        grid << QStringList(HistoryRecord::ColumnCount);
    return grid;
}

std::optional<RowLook> rowLook(const QStringList &fields, const TMsgFile &messages)
{
    const QString code = fields.value(HistoryRecord::Code);
    const QString kind = fields.value(HistoryRecord::Kind);
    if (code.isEmpty() || kind.isEmpty())
        return std::nullopt;
    const QString key = TMsgFile::eventKey(code, kind == u"Восстановление");
    return RowLook{TMsgFile::toColor(messages.background(key)),
                   TMsgFile::toColor(messages.fontColor(key)), messages.text(key)};
}

QList<QStringList> sessionTable(const QList<QPair<quint16, QString>> &cache,
                                const ChannelTypeNames &types, const TMsgFile &messages)
{
    QList<QStringList> table{HistoryRecord::headers()};
    for (const auto &[index, record] : cache)
        table << HistoryRecord::decode(index, record, true, types,
                                       HistoryRecord::Style::SessionExport, &messages);
    return table;
}

namespace {
QStringList gridFields(quint16 index, const QString &record, const ChannelTypeNames &types,
                       const TMsgFile &messages)
{
    QStringList fields = HistoryRecord::decode(index, record, true, types);
    if (fields.value(HistoryRecord::Event).isEmpty())
        if (const auto look = rowLook(fields, messages))
            fields[HistoryRecord::Event] = look->event;
    return fields;
}
} // namespace

QList<QStringList> sessionTable(const QList<QPair<quint16, QString>> &cache,
                                const ChannelTypeNames &types, const TMsgFile &messages,
                                const EventFilter::Filter &f)
{
    if (f.isEmpty())
        return sessionTable(cache, types, messages);
    QList<QStringList> table{HistoryRecord::headers()};
    for (const auto &[index, record] : cache)
        if (EventFilter::matchesHistory(f, gridFields(index, record, types, messages)))
            table << HistoryRecord::decode(index, record, true, types,
                                           HistoryRecord::Style::SessionExport, &messages);
    return table;
}

QList<QStringList> gridRows(const QList<QPair<quint16, QString>> &cache,
                            const ChannelTypeNames &types, const TMsgFile &messages,
                            const EventFilter::Filter &f)
{
    QList<QStringList> rows;
    for (const auto &[index, record] : cache) {
        QStringList fields = gridFields(index, record, types, messages);
        if (EventFilter::matchesHistory(f, fields))
            rows << fields;
    }
    return rows;
}

TableExport::Sheet xlsxSheet(const QList<QStringList> &table, const TMsgFile &messages)
{
    TableExport::Sheet sheet;
    sheet.name = QStringLiteral("История");
    sheet.headers = table.value(0);
    sheet.rows = table.mid(1);
    for (const QStringList &row : std::as_const(sheet.rows)) {
        const auto look = rowLook(row, messages);
        sheet.backgrounds << (look ? look->background : QColor());
        sheet.foregrounds << (look ? look->text : QColor());
    }
    // Characters, about the grid's pixels over seven.
    sheet.widths = {8, 18, 10, 6, 15, 40, 12, 8, 20, 5, 9, 40};
    sheet.timeColumn = HistoryRecord::Time;
    sheet.parseTime = &EventFilter::historyTime;
    return sheet;
}

bool exportTable(const QString &path, const QList<QStringList> &table, const TMsgFile &messages,
                 QString *error)
{
    switch (TableExport::formatFor(path).value_or(TableExport::Format::Xls)) {
    case TableExport::Format::Csv:
        return TableExport::writeCsv(path, table, error);
    case TableExport::Format::Xlsx:
        return TableExport::writeXlsx(path, xlsxSheet(table, messages), error);
    case TableExport::Format::Xls:
        break;
    }
    return XlsSheet::write(path, table, error);
}

} // namespace HistoryGrid

/*
 * Builds the history grid's rows and export tables from cached (index, record) pairs without the
 * widget. HistoryRecord::decode turns each record into fields. A Looks cache, local to one call,
 * answers colour and event-text lookups in the message table. Filtered tables match on grid-style
 * fields but output session-style rows. exportTable and exportSession pick CSV, XLSX or XLS from
 * the path. For the non-XLS forms, exportSession first turns "Раздел" into decimal.
 */
#include "HistoryGrid.h"

#include "HexText.h"
#include "HistoryRecord.h"
#include "MsgFileU.h"
#include "XlsSheet.h"

#include <QHash>

namespace HistoryGrid {

QList<QStringList> emptyGrid()
{
    QList<QStringList> grid{HistoryRecord::headers()};
    // Rows 1 to 32 each hold ColumnCount empty strings, so every cell index is valid.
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
    // Qualifier "3" (restore) and every other kind select different table entries for the same
    // code.
    const QString key = TMsgFile::eventKey(code, kind == u"Восстановление");
    return RowLook{TMsgFile::toColor(messages.background(key)),
                   TMsgFile::toColor(messages.fontColor(key)), messages.text(key)};
}

namespace {
// The event table is searched row by row; a full ring asks it the same few
// hundred keys tens of thousands of times.
class Looks
{
public:
    // Holds a reference only: the TMsgFile must outlive this cache, which lives for one table
    // build.
    explicit Looks(const TMsgFile &messages)
        : m_messages(messages)
    {}
    const std::optional<RowLook> &of(const QStringList &fields)
    {
        const QString code = fields.value(HistoryRecord::Code);
        const QString kind = fields.value(HistoryRecord::Kind);
        // rowLook depends only on code and kind, so rows sharing both share one entry. Plain rows
        // cache their nullopt too.
        const QString key = code + u'|' + kind;
        auto it = m_cache.find(key);
        if (it == m_cache.end())
            it = m_cache.insert(key, rowLook(fields, m_messages));
        return *it;
    }
    // "Событие" of the session export: by code and qualifier, also without one.
    const QString &text(const QString &code, bool restore)
    {
        const QString key = TMsgFile::eventKey(code, restore);
        auto it = m_texts.find(key);
        if (it == m_texts.end())
            it = m_texts.insert(key, m_messages.text(key));
        return *it;
    }

private:
    const TMsgFile &m_messages;
    QHash<QString, std::optional<RowLook>> m_cache;
    QHash<QString, QString> m_texts;
};

// A row of the session export, the event text from the table as decode()
// would take it.
QStringList sessionRow(quint16 index, const QString &record, const ChannelTypeNames &types,
                       Looks &looks)
{
    QStringList fields =
        HistoryRecord::decode(index, record, true, types, HistoryRecord::Style::SessionExport);
    // Rows without a code keep the event text decode gave them.
    if (!fields.value(HistoryRecord::Code).isEmpty())
        fields[HistoryRecord::Event] = looks.text(
            fields.at(HistoryRecord::Code), fields.value(HistoryRecord::Kind) == u"Восстановление");
    return fields;
}

QStringList gridFields(quint16 index, const QString &record, const ChannelTypeNames &types,
                       Looks &looks, bool withEvent)
{
    QStringList fields = HistoryRecord::decode(index, record, true, types);
    // With withEvent false, the table is not searched at all. That is for filters without text,
    // where the event field is never read.
    if (withEvent && fields.value(HistoryRecord::Event).isEmpty())
        if (const auto &look = looks.of(fields))
            fields[HistoryRecord::Event] = look->event;
    return fields;
}
} // namespace

QList<QStringList> sessionTable(const QList<QPair<quint16, QString>> &cache,
                                const ChannelTypeNames &types, const TMsgFile &messages)
{
    Looks looks(messages);
    QList<QStringList> table{HistoryRecord::headers()};
    // One slot more for the header row.
    table.reserve(cache.size() + 1);
    for (const auto &[index, record] : cache)
        table << sessionRow(index, record, types, looks);
    return table;
}

QList<QStringList> sessionTable(const QList<QPair<quint16, QString>> &cache,
                                const ChannelTypeNames &types, const TMsgFile &messages,
                                const EventFilter::Filter &f)
{
    // Without a filter, the cheaper path decodes each record once.
    if (f.isEmpty())
        return sessionTable(cache, types, messages);
    Looks looks(messages);
    // matchesHistory gets no message table here, so a text search needs "Событие" filled in before
    // matching.
    const bool text = !f.text.isEmpty();
    QList<QStringList> table{HistoryRecord::headers()};
    for (const auto &[index, record] : cache)
        if (EventFilter::matchesHistory(f, gridFields(index, record, types, looks, text)))
            table << sessionRow(index, record, types, looks);
    return table;
}

QList<QStringList> gridRows(const QList<QPair<quint16, QString>> &cache,
                            const ChannelTypeNames &types, const TMsgFile &messages,
                            const EventFilter::Filter &f)
{
    Looks looks(messages);
    QList<QStringList> rows;
    for (const auto &[index, record] : cache) {
        QStringList fields = gridFields(index, record, types, looks, true);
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
    // backgrounds and foregrounds grow in step with rows. Rows without a look get an invalid
    // QColor.
    sheet.rows = table.mid(1);
    Looks looks(messages);
    for (const QStringList &row : std::as_const(sheet.rows)) {
        const auto &look = looks.of(row);
        sheet.backgrounds << (look ? look->background : QColor());
        sheet.foregrounds << (look ? look->text : QColor());
    }
    // Characters, about the grid's pixels over seven.
    sheet.widths = {8, 18, 10, 6, 15, 40, 12, 8, 20, 5, 9, 40};
    sheet.timeColumn = HistoryRecord::Time;
    sheet.parseTime = &EventFilter::historyWallTime;
    sheet.numberColumns = {HistoryRecord::Number, HistoryRecord::Group, HistoryRecord::Zone};
    return sheet;
}

QList<QStringList> groupsAsGrid(QList<QStringList> table)
{
    // Row 0 is the header and is left alone.
    for (qsizetype r = 1; r < table.size(); ++r) {
        QStringList &row = table[r];
        if (row.size() <= HistoryRecord::Group)
            continue;
        QString &group = row[HistoryRecord::Group];
        if (group.size() != 2)
            continue; // empty, or "Датчик удален"
        const std::optional<int> value = hexValue(group);
        // For example, "0A" becomes "10", and "1G" becomes an empty cell.
        group = value ? QString::number(*value) : QString();
    }
    return table;
}

bool exportSession(const QString &path, const QList<QStringList> &sessionTable,
                   const TMsgFile &messages, QString *error)
{
    // A path with no known extension counts as .xls and keeps the groups as received.
    if (TableExport::formatFor(path).value_or(TableExport::Format::Xls) == TableExport::Format::Xls)
        return exportTable(path, sessionTable, messages, error);
    return exportTable(path, groupsAsGrid(sessionTable), messages, error);
}

bool exportTable(const QString &path, const QList<QStringList> &table, const TMsgFile &messages,
                 QString *error)
{
    // The same default applies here: an unknown extension writes the XLS sheet.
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

#include "HistoryGrid.h"

#include "HistoryRecord.h"
#include "MsgFileU.h"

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

} // namespace HistoryGrid

/*
 * Reshapes a report section taken from a relay page. The per-output reaction tables become one
 * table with an output column, each reaction replaced by its number in a shared key. The
 * per-output state rows become one table, outputs down and states across. addReactionKey() then
 * adds the key as a legend row. The key list is taken by reference, so its numbering can carry
 * across sections.
 */
#include "RelayTables.h"

#include <QMap>

namespace SettingsReport {

namespace {
const QString kNoReaction = QStringLiteral("Нет реакции");
const QString kOutput = QStringLiteral("Выход");
const QString kKey = QStringLiteral("Обозначения реакций");
const QString kSeparator = QStringLiteral(": ");

// Drops trailing colons, then blanks: "Реле: " becomes "Реле".
QString withoutColon(QString text)
{
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}
} // namespace

bool compactRelay(Section &section, QStringList &key)
{
    // The reaction grids stand one on each output's tab: "Реле 3: Реакция на события".
    QStringList outputs;
    Table reactions;
    for (const Table &t : std::as_const(section.tables)) {
        // Splits at the first ": ", so "Реле 3: Реакция на события" gives output "Реле 3" and
        // reaction title "Реакция на события".
        const qsizetype cut = t.title.indexOf(kSeparator);
        if (cut < 0 || t.columns.size() < 2)
            return false; // not the page this is made for: leave it as it is
        if (reactions.columns.isEmpty()) {
            reactions.title = t.title.mid(cut + kSeparator.size());
            reactions.columns = QStringList{kOutput} + t.columns;
        } else if (reactions.columns.mid(1) != t.columns) {
            return false;
        }
        const QString output = t.title.left(cut);
        outputs << output;
        for (const QStringList &row : t.rows) {
            QStringList cells{output, withoutColon(row.value(0))};
            bool set = false;
            for (qsizetype c = 1; c < row.size(); ++c) {
                // Empty cells and "Нет реакции" stay blank and do not make the row count as set.
                if (row[c] == kNoReaction || row[c].isEmpty()) {
                    cells << QString();
                    continue;
                }
                set = true;
                if (!key.contains(row[c]))
                    key << row[c];
                // Numbers are 1-based positions in the key: with key ["A", "B"] a cell "B" becomes
                // "2", and a repeated reaction reuses its number.
                cells << QString::number(key.indexOf(row[c]) + 1);
            }
            // Events with no reaction on any column are left out.
            if (set)
                reactions.rows << cells;
        }
    }
    if (outputs.isEmpty())
        return false;
    // "Номера разделов 1", "2", … "6": the heading once, in the title.
    const QStringList lead = reactions.columns.value(2).split(QLatin1Char(' '));
    bool numbered = lead.size() > 1;
    for (qsizetype c = 3; c < reactions.columns.size(); ++c)
        numbered = numbered && reactions.columns[c].toInt() > 0;
    if (numbered) {
        reactions.title += QStringLiteral(" (%1)").arg(lead.mid(0, lead.size() - 1).join(u' ').toLower());
        reactions.columns[2] = lead.last();
    }

    // The states, a row each ("Реле 3: Состояния реле: Текущее состояние реле"):
    // one table, the outputs down, the states across.
    QString statesTitle;
    QStringList stateColumns;
    QMap<int, QMap<QString, QString>> states; // output index -> state -> value
    QList<Row> rows;
    for (const Row &r : std::as_const(section.rows)) {
        const QStringList parts = r.setting.split(kSeparator);
        const int output = int(outputs.indexOf(parts.value(0)));
        // Rows with fewer than three parts, an unknown output, or a middle part unlike the first
        // one taken stay as plain rows.
        if (parts.size() < 3 || output < 0 || (!statesTitle.isEmpty() && parts[1] != statesTitle)) {
            rows << r;
            continue;
        }
        statesTitle = parts[1];
        const QString state = withoutColon(parts.mid(2).join(kSeparator));
        if (!stateColumns.contains(state))
            stateColumns << state;
        // Keyed by output index, so the table follows the order of the outputs; a repeated state
        // keeps the last value.
        states[output].insert(state, r.value);
    }
    section.rows = rows;
    section.tables.clear();
    // With no reaction set anywhere, a single "нет" row stands in place of the table.
    if (reactions.rows.isEmpty())
        section.rows << Row{reactions.title, QStringLiteral("нет")};
    // Both tables record the row count at this point as their place.
    const int at = int(section.rows.size());
    if (!reactions.rows.isEmpty())
        section.tables << Table{reactions.title, reactions.columns, reactions.rows, at};
    if (!states.isEmpty()) {
        Table t{statesTitle, QStringList{kOutput} + stateColumns, {}, at};
        for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
            QStringList row{outputs[it.key()]};
            for (const QString &state : std::as_const(stateColumns))
                row << it->value(state);
            t.rows << row;
        }
        section.tables << t;
    }
    return true;
}

void addReactionKey(Section &section, const QStringList &key)
{
    // An empty key adds no legend.
    if (key.isEmpty())
        return;
    QStringList legend;
    for (qsizetype i = 0; i < key.size(); ++i)
        legend << QStringLiteral("%1 — %2").arg(i + 1).arg(key[i]);
    legend << QStringLiteral("пустая клетка — нет реакции");
    section.rows << Row{kKey, legend.join(QStringLiteral("; "))};
    // The legend is appended after the rows, so every table's place is moved past it.
    for (Table &t : section.tables)
        t.at = int(section.rows.size());
}

} // namespace SettingsReport

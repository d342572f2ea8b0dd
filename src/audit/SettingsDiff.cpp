/*
 * Compares two setting dumps and turns the differences into text for the comparison table, the log
 * and the read-back message. diffSettings indexes the panel's values by page code and control
 * name, walks the program's values in order against that index, then appends the active values
 * only the panel holds.
 */
#include "SettingsDiff.h"

#include "link/PageRegistry.h"

#include <QHash>
#include <QPair>

namespace {
const QString kMissing = QStringLiteral("—");

QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

QString shownOf(const SettingValue &v)
{
    if (v.secret)
        return QStringLiteral("****");
    // Only a null shown falls back to value; an empty but non-null shown stays empty.
    return v.shown.isNull() ? v.value : v.shown;
}
} // namespace

QList<SettingDiff> diffSettings(const SettingsDump &program, const SettingsDump &panel)
{
    using Key = QPair<int, QString>;
    QHash<Key, const SettingValue *> inPanel;
    for (const SettingValue &v : panel)
        inPanel.insert({v.page, v.control}, &v);
    QList<SettingDiff> out;
    QHash<Key, bool> seen;
    for (const SettingValue &p : program) {
        const Key key{p.page, p.control};
        seen.insert(key, true);
        const SettingValue *q = inPanel.value(key);
        // A setting active in the program but absent from the panel is kept, with a dash on the
        // panel side.
        if (!p.active || (q && (!q->active || q->value == p.value)))
            continue;
        out.append({p.page, p.control, p.caption, shownOf(p), q ? shownOf(*q) : kMissing,
                    q ? q->value : QString()});
    }
    for (const SettingValue &q : panel)
        if (q.active && !seen.contains({q.page, q.control}))
            out.append({q.page, q.control, q.caption, kMissing, shownOf(q), q.value});
    return out;
}

QString differenceLine(const SettingDiff &d)
{
    return QStringList{oneLine(PageRegistry::caption(d.page)), oneLine(d.control),
                       oneLine(d.caption), oneLine(d.program), oneLine(d.panel)}
        .join(QLatin1Char('\t'));
}

QString refusedLine(const SettingDiff &d)
{
    return QStringLiteral("«%1», %2: записано «%3», в панели «%4»")
        .arg(PageRegistry::caption(d.page), d.caption, d.program, d.panel);
}

QString refusedText(const QList<SettingDiff> &diffs, int limit)
{
    QStringList lines{QStringLiteral("Ошибка проверки записи! Панель не приняла настройки (%1):")
                          .arg(diffs.size())};
    for (qsizetype i = 0; i < diffs.size(); ++i) {
        // For example, 45 differences with limit 40 give the heading, 40 lines, then "… и ещё 5".
        if (i == limit) {
            lines << QStringLiteral("… и ещё %1 (все названы в журнале обмена)")
                         .arg(diffs.size() - limit);
            break;
        }
        lines << refusedLine(diffs.at(i));
    }
    return lines.join(QLatin1Char('\n'));
}

QString flagShown(bool on)
{
    return on ? QStringLiteral("да") : QStringLiteral("нет");
}

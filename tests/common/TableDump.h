#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// The rows of an exported table as its reader script dumps them: {"rows": [[cell, ...], ...]}.
inline QList<QStringList> tableRowsOf(const QJsonObject &dump)
{
    QList<QStringList> out;
    for (const QJsonValue &row : dump.value(QLatin1String("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        out << cells;
    }
    return out;
}

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Live radio receptions ("Get:" lines) as rows of the online event log.
namespace RadioMessage {

inline constexpr int ColumnCount = 6; // time, source, number, event, details, level

// text: the message body and the signal level, one line each ("0B0501\r\n-75").
// now: when it was decoded (the time column).
QList<QStringList> decode(const QString &text, const QDateTime &now);

// The time column's form.
QString timeText(const QDateTime &now);

} // namespace RadioMessage

// Decodes receptions one after another; with the filter on, a text equal to
// the one before it gives nothing (a device repeats its message on the air).
class TRadioDecoder
{
public:
    QList<QStringList> decode(const QString &text, const QDateTime &now, bool filterDuplicates);
    void forget() { m_last.clear(); }

private:
    QString m_last;
};

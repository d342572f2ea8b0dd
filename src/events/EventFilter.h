#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "events/WallTime.h"

#include <optional>

class TMsgFile;

// What an installer asks of a history or a live log: "the alarms of
// partition 2 last week". A filter only chooses rows; what was read stays.
namespace EventFilter {

enum class Class { Alarm, Restore, Trouble, ArmDisarm, Test, Other };
inline constexpr int ClassCount = 6;

// "Тревога", "Восстановление", ... as the filter list shows them.
QString className(Class c);
// A name given on the command line: alarm, restore, trouble, arm, test,
// other (or the Russian name, any case).
std::optional<Class> parseClass(const QString &text);

// The event texts' own grouping of Contact ID codes: 4xx (opening and
// closing) is arming and disarming whatever the qualifier; otherwise a
// restore is a restore; 1xx and 2xx are alarms, 3xx and the 57x bypasses
// troubles, 60x-61x tests. Anything else, or no code, is "other".
Class classifyContactId(const QString &code, bool restore);
// A decoded history row (the grid's twelve fields).
Class classifyHistory(const QStringList &fields);
// A row of the online log: number, time, source, device, event, details, level.
Class classifyOnline(const QStringList &row);

// "dd.MM.yy HH:mm:ss" of a history row (the panel's "dd/mm/yy hh:mm:ss" too);
// nothing for an unset or bad time.
std::optional<WallTime> historyWallTime(const QString &text);
std::optional<QDateTime> historyTime(const QString &text);
// "dd.MM.yy HH:mm:ss" of an online log row (an older log's "dd.MM.yyyy HH:mm:ss" too).
std::optional<WallTime> onlineWallTime(const QString &text);
std::optional<QDateTime> onlineTime(const QString &text);
// A time typed or given on the command line: "2026-12-01", "2026-12-01 10:00",
// "2026-12-01T10:00:30", "01.12.2026", "01.12.2026 10:00[:30]", and the
// window's "01.12.26 10:00:30" ("01.12.26", "01.12.26 10:00"). A date alone
// is its midnight; end: the last second of that day instead.
std::optional<QDateTime> parseTime(const QString &text, bool end = false);

// Delivery channel: 1..8, or the GPRS online link.
inline constexpr int GprsOnline = 9;

struct Filter
{
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to;   // inclusive
    unsigned classes = 0;          // bit per Class; 0: every class
    std::optional<int> partition;
    std::optional<int> number; // zone or user number (history), device number (online)
    std::optional<int> channel;
    QString text; // in the event's description, any case

    bool isEmpty() const;
    void addClass(Class c) { classes |= 1u << int(c); }
    bool hasClass(Class c) const { return !classes || (classes & (1u << int(c))); }
};

// A history row as the grid shows it; the "Событие" text is taken from
// messages where the row leaves it empty.
bool matchesHistory(const Filter &f, const QStringList &fields, const TMsgFile *messages = nullptr);
// A row of the online log (text: source, event and details). The log knows
// no partitions or channels: those parts of the filter are not applied.
bool matchesOnline(const Filter &f, const QStringList &row);

// The colours of a class as the event texts give them (for rows that have
// no text of their own: the online log): background and text.
struct Colours
{
    QColor background;
    QColor text;
};
Colours classColours(Class c);

// "n из m".
QString countText(int shown, int total);

} // namespace EventFilter

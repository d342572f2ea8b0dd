/*
 * Sorts history rows and online-log rows into event classes, reads their times and the times a
 * user types, and tests rows against a Filter. Classification and time parsing feed matchesHistory
 * and matchesOnline. Both check each set part of the filter in turn and reject a row on the first
 * miss. An empty filter passes every row before anything is parsed. Row times are read at fixed
 * character positions and turned into local QDateTime values for the inclusive from/to range.
 * classColours gives per-class fallback colours for rows that have no entry of their own in the
 * event texts.
 */
#include "EventFilter.h"

#include "HistoryRecord.h"
#include "MsgFileU.h"

namespace EventFilter {

namespace {

struct Name
{
    Class cls;
    const char *latin;
    const char *shown;
};
// Each class has a Latin name for the command line and a shown name for the list. parseClass
// accepts either, and className returns the shown one.
const Name kNames[] = {
    {Class::Alarm, "alarm", "Тревога"},
    {Class::Restore, "restore", "Восстановление"},
    {Class::Trouble, "trouble", "Неисправность"},
    {Class::ArmDisarm, "arm", "Постановка/снятие"},
    {Class::Test, "test", "Тест"},
    {Class::Other, "other", "Прочее"},
};

// Decimal only, after trimming. "0A" or an empty field gives nothing, and nothing never equals a
// set filter number.
std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool inRange(const Filter &f, const std::optional<QDateTime> &t)
{
    // With no bounds set, any row passes, even one whose time cannot be read.
    if (!f.from && !f.to)
        return true;
    // With a bound set, a row whose time is unset or malformed is left out.
    if (!t)
        return false;
    return (!f.from || *t >= *f.from) && (!f.to || *t <= *f.to);
}

bool hasText(const Filter &f, const QString &haystack)
{
    return f.text.isEmpty() || haystack.contains(f.text, Qt::CaseInsensitive);
}

} // namespace

QString className(Class c)
{
    for (const Name &n : kNames)
        if (n.cls == c)
            return QString::fromUtf8(n.shown);
    return QString();
}

std::optional<Class> parseClass(const QString &text)
{
    const QString t = text.trimmed();
    for (const Name &n : kNames)
        if (t.compare(QLatin1String(n.latin), Qt::CaseInsensitive) == 0 ||
            t.compare(QString::fromUtf8(n.shown), Qt::CaseInsensitive) == 0)
            return n.cls;
    // "disarm" is an extra alias; both arming and disarming share one class.
    if (t.compare(QLatin1String("disarm"), Qt::CaseInsensitive) == 0)
        return Class::ArmDisarm;
    return std::nullopt;
}

Class classifyContactId(const QString &code, bool restore)
{
    if (code.size() != 3)
        return Class::Other;
    const auto v = number(code);
    if (!v || *v < 0)
        return Class::Other;
    // 4xx is tested before the restore flag, so code "401" with qualifier 3 is still ArmDisarm.
    // Code "130" with restore set is Restore rather than Alarm.
    if (*v >= 400 && *v < 500)
        return Class::ArmDisarm;
    if (restore)
        return Class::Restore;
    if (*v >= 100 && *v < 300)
        return Class::Alarm;
    // 57x lies between the 5xx codes that fall through to Other. For example, "570" is Trouble,
    // while "550" is Other.
    if ((*v >= 300 && *v < 400) || (*v >= 570 && *v < 580))
        return Class::Trouble;
    if (*v >= 600 && *v < 620)
        return Class::Test;
    return Class::Other;
}

Class classifyHistory(const QStringList &fields)
{
    // A row with no "Т\В" kind, such as a blank or unread slot, is Other whatever its code.
    const QString kind = fields.value(HistoryRecord::Kind);
    if (kind.isEmpty())
        return Class::Other;
    return classifyContactId(fields.value(HistoryRecord::Code), kind == u"Восстановление");
}

Class classifyOnline(const QStringList &row)
{
    // Columns as the online log has them: 4 is the event and 5 the details. A missing column reads
    // as empty.
    const QString event = row.value(4);
    const QString details = row.value(5);
    if (event == u"Восстановление")
        return Class::Restore;
    if (event == u"Тревога")
        return details == u"Тампер" ? Class::Trouble : Class::Alarm;
    if (event == u"Автотест")
        return details.isEmpty() ? Class::Test : Class::Trouble;
    if (event == u"Нажата кнопка") {
        if (details == u"Постановка под охрану" || details == u"Снятие с охраны")
            return Class::ArmDisarm;
        if (details.endsWith(u"тревога", Qt::CaseInsensitive))
            return Class::Alarm;
    }
    return Class::Other;
}

namespace {
// Two digits at pos, or -1.
int two(const QString &t, int pos)
{
    const QChar a = t.at(pos), b = t.at(pos + 1);
    if (!a.isDigit() || !b.isDigit())
        return -1;
    return a.digitValue() * 10 + b.digitValue();
}

std::optional<WallTime> makeTime(int year, int month, int day, int h, int m, int s)
{
    // two() returns -1 for a non-digit, and callers pass -1 for a bad year. Any negative part ends
    // the parse here, before QDate or QTime could accept it.
    if (year < 0 || month < 0 || day < 0 || h < 0 || m < 0 || s < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(h, m, s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return WallTime{date, time};
}

std::optional<QDateTime> local(const std::optional<WallTime> &t)
{
    return t ? std::optional<QDateTime>(t->local()) : std::nullopt;
}
} // namespace

// Fixed positions: thousands of rows are filtered at once.
std::optional<WallTime> historyWallTime(const QString &text)
{
    const QString t = text.trimmed();
    // Length 17 and the separator positions are checked before any digit is read. For example,
    // "05/03/24 12:30:45" passes. "5/03/24 12:30:45" (16 characters) does not.
    if (t.size() != 17 || t.at(8) != u' ' || t.at(11) != u':' || t.at(14) != u':')
        return std::nullopt;
    const QChar sep = t.at(2);
    // Both date separators must be the same character: "05.03/24" is refused.
    if ((sep != u'/' && sep != u'.') || t.at(5) != sep)
        return std::nullopt;
    const int yy = two(t, 6);
    // Year "24" becomes 2024. Day comes from positions 0-1, month from 3-4, then hours, minutes
    // and seconds.
    return makeTime(yy < 0 ? -1 : 2000 + yy, two(t, 3), two(t, 0), two(t, 9), two(t, 12),
                    two(t, 15));
}

std::optional<WallTime> onlineWallTime(const QString &text)
{
    const QString t = text.trimmed();
    // A 17-character text is the short form and is parsed exactly as a history time.
    if (t.size() == 17)
        return historyWallTime(t);
    if (t.size() != 19 || t.at(2) != u'.' || t.at(5) != u'.' || t.at(10) != u' ' ||
        t.at(13) != u':' || t.at(16) != u':')
        return std::nullopt;
    const int cc = two(t, 6), yy = two(t, 8);
    // "05.03.2024 12:30:45" gives century 20 and year 24, so 2024. A bad digit in either makes the
    // year -1.
    return makeTime(cc < 0 || yy < 0 ? -1 : cc * 100 + yy, two(t, 3), two(t, 0), two(t, 11),
                    two(t, 14), two(t, 17));
}

std::optional<QDateTime> historyTime(const QString &text)
{
    return local(historyWallTime(text));
}

std::optional<QDateTime> onlineTime(const QString &text)
{
    return local(onlineWallTime(text));
}

std::optional<QDateTime> parseTime(const QString &text, bool end)
{
    const QString t = text.trimmed();
    // Formats with a time are tried before date-only ones, so "2026-12-01 10:00" keeps its hour
    // rather than falling back to midnight.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-ddTHH:mm", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    for (const char *format : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return end ? QDateTime(d, QTime(23, 59, 59)) : QDateTime(d, QTime(0, 0));
    }
    // The window's two-digit years are this century's (Qt reads them as 19yy).
    for (const char *format : {"dd.MM.yy HH:mm:ss", "dd.MM.yy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        // The blank at position 8 confirms a two-digit-year date part. Qt's 1926 for "26" then
        // becomes 2026 after adding 100 years.
        if (dt.isValid() && t.indexOf(u' ') == 8)
            return dt.addYears(100);
    }
    if (const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yy"));
        d.isValid() && t.size() == 8) {
        const QDate c = d.addYears(100);
        return end ? QDateTime(c, QTime(23, 59, 59)) : QDateTime(c, QTime(0, 0));
    }
    return std::nullopt;
}

bool Filter::isEmpty() const
{
    // Any single set part makes the filter non-empty; classes counts only when at least one bit is
    // set.
    return !from && !to && !classes && !partition && !number && !channel && text.isEmpty();
}

bool matchesHistory(const Filter &f, const QStringList &fields, const TMsgFile *messages)
{
    // Checks go from cheapest to dearest: the text lookup comes last.
    if (f.isEmpty())
        return true;
    if (f.classes && !f.hasClass(classifyHistory(fields)))
        return false;
    // Group and zone are compared as decimal numbers. A field that is not decimal gives nothing
    // and fails any set partition or number.
    if (f.partition && number(fields.value(HistoryRecord::Group)) != f.partition)
        return false;
    if (f.number && number(fields.value(HistoryRecord::Zone)) != f.number)
        return false;
    if ((f.from || f.to) && !inRange(f, historyTime(fields.value(HistoryRecord::Time))))
        return false;
    if (f.channel) {
        const QString list = fields.value(HistoryRecord::Channels);
        // Channel 9 is matched by the "GPRS online" prefix. Any other n must start the list as
        // "n:" or follow a "; " separator. For example, channel 3 matches "1:GSM; 3:SMS; " through
        // "; 3:".
        const bool used = *f.channel == GprsOnline
                              ? list.startsWith(QLatin1String("GPRS online"))
                              : (list.startsWith(QString::number(*f.channel) + u':') ||
                                 list.contains(QStringLiteral("; %1:").arg(*f.channel)));
        if (!used)
            return false;
    }
    if (!f.text.isEmpty()) {
        QString event = fields.value(HistoryRecord::Event);
        // The lookup runs only when the row has both a code and a kind, because the event key is
        // built from them.
        if (event.isEmpty() && messages && !fields.value(HistoryRecord::Code).isEmpty() &&
            !fields.value(HistoryRecord::Kind).isEmpty())
            event = messages->text(
                TMsgFile::eventKey(fields.value(HistoryRecord::Code),
                                   fields.value(HistoryRecord::Kind) == u"Восстановление"));
        if (!hasText(f, event))
            return false;
    }
    return true;
}

bool matchesOnline(const Filter &f, const QStringList &row)
{
    if (f.isEmpty())
        return true;
    if (f.classes && !f.hasClass(classifyOnline(row)))
        return false;
    // In the online log, column 3 is the device number that f.number is compared with.
    if (f.number && number(row.value(3)) != f.number)
        return false;
    if ((f.from || f.to) && !inRange(f, onlineTime(row.value(1))))
        return false;
    if (!f.text.isEmpty() &&
        !hasText(f, row.value(2) + u'\n' + row.value(4) + u'\n' + row.value(5)))
        return false;
    return true;
}

Colours classColours(Class c)
{
    // Colour numbers of the event texts: blue in the high byte, red in the low one.
    switch (c) {
    case Class::Alarm:
        return {TMsgFile::toColor(13158655), TMsgFile::toColor(128)};
    case Class::Restore:
        return {TMsgFile::toColor(13172680), TMsgFile::toColor(25600)};
    case Class::Trouble:
        return {TMsgFile::toColor(12517375), TMsgFile::toColor(0)};
    case Class::ArmDisarm:
        return {TMsgFile::toColor(16770770), TMsgFile::toColor(0)};
    case Class::Test:
    case Class::Other:
        break;
    }
    // Test and Other share this default pair.
    return {TMsgFile::toColor(15461355), TMsgFile::toColor(0)};
}

QString countText(int shown, int total)
{
    // For example, 12 of 340 rows shown gives "12 из 340".
    return QStringLiteral("%1 из %2").arg(shown).arg(total);
}

} // namespace EventFilter

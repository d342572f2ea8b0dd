/*
 * Converts text for the system events page. Each parser turns a panel answer into a value, or into
 * nothing when the answer is malformed. Each builder formats a value into its command. The two
 * normalize functions are edit rules that the page applies again on every text change.
 */
#include "SystemEventsCodec.h"

#include <QRegularExpression>

#include <climits>

namespace SystemEventsCodec {

namespace {
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

std::optional<int> decimal(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}
} // namespace

std::optional<int> autoTestCount(const QString &payload)
{
    const QString p = payload.trimmed();
    // Exactly one digit after trimming, so "4" and "12" both fail.
    if (p.size() != 1 || !p.at(0).isDigit())
        return std::nullopt;
    const int n = p.at(0).digitValue();
    if (n > MaxAutoTests)
        return std::nullopt;
    return n;
}

QString autoTestCountCommand(int count)
{
    return QStringLiteral("+AN=") + QString::number(count);
}

std::optional<QList<int>> autoTestTimes(const QString &payload, int count, int maxValue)
{
    const QStringList fields = payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A missing field fails the whole read, and extra fields are ignored. Example: "07 15 22" with
    // count 2 and maxValue 23 gives 7 and 15.
    if (count > fields.size())
        return std::nullopt;
    QList<int> values;
    for (int i = 0; i < count; ++i) {
        const auto v = decimal(fields.at(i).left(2).trimmed());
        if (!v || *v < 0 || *v > maxValue)
            return std::nullopt;
        values.append(*v);
    }
    return values;
}

QString autoTestHourCommand(int test, int hour)
{
    return QStringLiteral("+AH%1=").arg(test) + twoDigits(hour);
}

QString autoTestMinuteCommand(int test, int minute)
{
    return QStringLiteral("+AM%1=").arg(test) + twoDigits(minute);
}

std::optional<int> hexNumber(const QString &payload)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}\\z"));
    if (!hex.match(payload).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = payload.toLongLong(&ok, 16);
    // Eight hex digits can exceed int, so "80000000" is rejected here.
    if (!ok || n > INT_MAX)
        return std::nullopt;
    return int(n);
}

std::optional<DeltaPeriod> deltaPeriod(const QString &payload)
{
    const auto minutes = hexNumber(payload);
    if (!minutes)
        return std::nullopt;
    DeltaPeriod p;
    // Example: 97 minutes give hours index 1 and minutes index 7, which stands for 35 because the
    // remainder is truncated to the step. 1500 minutes give 25 hours, held at 24.
    p.hoursIndex = qMin(*minutes / 60, MaxDeltaHours);
    p.minutesIndex = (*minutes % 60) / DeltaMinuteStep;
    return p;
}

QString deltaPeriodCommand(int hours, int minutes)
{
    // Example: 1 h 30 min gives 90, sent as "+aa=005A".
    return QStringLiteral("+aa=") +
           QStringLiteral("%1").arg(hours * 60 + minutes, 4, 16, QLatin1Char('0')).toUpper();
}

bool restartEvent(const QString &payload)
{
    return payload == QLatin1String("1");
}

QString restartEventCommand(bool on)
{
    return on ? QStringLiteral("+r=1") : QStringLiteral("+r=0");
}

bool mainsEvents(const QString &payload)
{
    return payload.size() >= 2 && payload.at(1) == QLatin1Char('1');
}

QString mainsHeld(const QString &payload)
{
    if (payload.size() != 3)
        return {};
    for (const QChar c : payload)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // Example: "215" gives "25"; the middle digit is the shown flag.
    return QString(payload.at(0)) + payload.at(2);
}

QString mainsEventsCommand(bool on, const QString &held)
{
    const QChar d = on ? QLatin1Char('1') : QLatin1Char('0');
    if (held.size() == 2)
        return QStringLiteral("+PO=") + held.at(0) + d + held.at(1);
    return QStringLiteral("+PO=") + d + d + QLatin1Char('0');
}

std::optional<QString> twoHexDigits(const QString &decimalText)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // Uses the first run of digits, so a masked "7_" gives "07" and "15" gives "0F"; text with no
    // digits fails.
    const auto n = decimal(digits.match(decimalText).captured(0));
    if (!n)
        return std::nullopt;
    return QString::number(*n, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString normalizeMainsDelay(const QString &shownText, int limit)
{
    QString text = shownText;
    text.replace(QLatin1Char(' '), QLatin1Char('0')).replace(QLatin1Char('_'), QLatin1Char('0'));
    // Example with limit 255: "4_" reads as 40 and becomes "30", and "__" reads as 0 and becomes
    // "01". With limit 10, "15" becomes "10".
    const int value = decimal(text).value_or(0);
    // Re-applied to its own result, the rule ends at the smaller of the two caps.
    return twoDigits(qBound(MinMainsDelay, value, qMin(qMax(limit, MinMainsDelay), MaxMainsDelay)));
}

QString normalizeTestPeriod(const QString &text)
{
    const auto value = decimal(text.trimmed());
    if (!value)
        return QStringLiteral("0");
    if (*value > MaxTestPeriodHours)
        return QString::number(MaxTestPeriodHours);
    // A value up to 254 comes back as typed, blanks included, so the edit is left alone.
    return text;
}

} // namespace SystemEventsCodec

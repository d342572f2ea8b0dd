/*
 * Converts GPRS page values between panel replies and commands. Pause replies are minutes times
 * 100, mapped to list items or kept as exact values between items. The wait time is converted
 * between seconds and hexadecimal half-seconds. The text checks go through SettingText::accepted
 * with the limits of each field.
 */
#include "GprsCodec.h"

#include "model/SettingSchema.h"

namespace GprsCodec {

std::optional<int> pauseIndex(const QString &payload)
{
    // "0700" gives head "07", so 7 - 5 = item 2; "1000" gives item 5. "0400" gives -1 and "1100"
    // gives 6, and both are rejected, as is a reply shorter than two characters.
    const QString head = payload.trimmed().left(2);
    if (head.size() < 2 || !head.at(0).isDigit() || !head.at(1).isDigit())
        return std::nullopt;
    const int index = head.toInt() - 5;
    if (index < 0 || index >= PauseItems)
        return std::nullopt;
    return index;
}

std::optional<QString> pauseCommand(int index)
{
    if (index < 0 || index >= PauseItems)
        return std::nullopt;
    // Item 2 becomes 700, padded to "+GT=0700"; item 5 becomes "+GT=1000".
    return QStringLiteral("+GT=%1").arg((index + 5) * 100, 4, 10, QLatin1Char('0'));
}

std::optional<int> pauseBetweenItems(const QString &payload)
{
    const QString t = payload.trimmed();
    // Exactly four digits after trimming, minutes 5..10 by pauseIndex, and a nonzero remainder:
    // "0750" gives 750, while "0700" is left to pauseIndex.
    if (t.size() != 4)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int value = t.toInt();
    if (!pauseIndex(t) || value % 100 == 0)
        return std::nullopt;
    return value;
}

QString pauseValueText(int value)
{
    // Minutes with their hundredths, as the panel counts them: "7,5 минуты".
    QString minutes = QString::number(value / 100) + QLatin1Char(',') +
                      QString::number(value % 100).rightJustified(2, QLatin1Char('0'));
    while (minutes.endsWith(QLatin1Char('0')))
        minutes.chop(1);
    return minutes + QStringLiteral(" минуты (как в панели)");
}

QString pauseValueCommand(int value)
{
    // The value is written back exactly as it was read: 750 gives "+GT=0750".
    return QStringLiteral("+GT=%1").arg(value, 4, 10, QLatin1Char('0'));
}

int pauseNearestIndex(int value)
{
    // Rounds up only above half a minute: 750 gives 7 (item 2), 751 gives 8 (item 3). The bound
    // keeps the item in 0..5, so 1075 (11 minutes) gives item 5.
    const int minutes = value / 100 + (value % 100 > 50 ? 1 : 0);
    return qBound(0, minutes - 5, PauseItems - 1);
}

bool compression(const QString &payload)
{
    // " 1" and "01" count as off.
    return payload == QLatin1String("1");
}

QString compressionCommand(bool on)
{
    return on ? QStringLiteral("+P=1") : QStringLiteral("+P=0");
}

std::optional<int> waitSeconds(const QString &payload)
{
    bool ok = false;
    // Hexadecimal half-seconds: "28" is 40, giving 20 s; an odd count drops its half, so "29" is
    // also 20 s.
    const int halves = payload.trimmed().toInt(&ok, 16);
    if (!ok || halves < 0)
        return std::nullopt;
    return halves / 2;
}

std::pair<int, QString> waitCommand(const QString &editText)
{
    bool ok = false;
    // "abc" becomes 20 s and "5" is raised to 10 s. 45 s goes out as 90 half-seconds, "+dg=5A";
    // the 120 s ceiling gives "F0", so two digits always suffice.
    int seconds = editText.trimmed().toInt(&ok);
    if (!ok)
        seconds = UnreadableWaitSeconds;
    seconds = qBound(MinWaitSeconds, seconds, MaxWaitSeconds);
    return {seconds, QStringLiteral("+dg=") +
                         QString::number(seconds * 2, 16).toUpper().rightJustified(2, u'0')};
}

bool identPasswordOk(const QString &text)
{
    // Exactly eight characters from the Latin key set.
    return SettingText::accepted(text, {.maxLength = IdentPasswordLength,
                                        .minLength = IdentPasswordLength,
                                        .keys = SettingKeys::Latin});
}

bool sendableText(const QString &text, int maxLength)
{
    return SettingText::accepted(text, {.maxLength = maxLength});
}

bool portText(const QString &text, int maxLength)
{
    return SettingText::accepted(text, {.maxLength = maxLength, .keys = SettingKeys::Digits});
}

} // namespace GprsCodec

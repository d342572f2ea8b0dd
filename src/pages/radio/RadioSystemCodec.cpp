/*
 * Converts the panel's radio-system reply payloads into the text the page shows, and builds the
 * "+…" command strings sent back. Numeric payloads are parsed as hex through hexNumber, and shown
 * values get a three-space prefix from shown(). The command builders parse that shown text again,
 * so periodText and periodCommand, and indicationText and indicationCommand, work as pairs. Random
 * keys, Ra values and channels come from an injected Draw; systemDraw wraps
 * QRandomGenerator::system().
 */
#include "RadioSystemCodec.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace RadioSystemCodec {

namespace {

std::optional<int> hexNumber(const QString &text)
{
    // Requires one to eight hex digits with nothing after them.
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{1,8}\\z"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    // The mask keeps the result non-negative as an int: "FFFFFFFF" gives 0x7FFFFFFF.
    return int(text.toUInt(nullptr, 16) & 0x7FFFFFFF);
}

QString hex(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// A two-digit field of "+du"; what is no number counts as 0.
int field(const QString &payload, int from)
{
    // Reads two characters from the given offset; short or non-hex input yields 0.
    return hexNumber(payload.mid(from, 2)).value_or(0);
}

std::optional<int> firstNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("\\d+"));
    const auto m = re.match(text);
    // Takes the first run of digits ("   15 мин" gives 15) and rejects runs longer than six
    // digits.
    if (!m.hasMatch() || m.capturedLength() > 6)
        return std::nullopt;
    return m.captured().toInt();
}

} // namespace

QString shown(const QString &text)
{
    return QStringLiteral("   ") + text;
}

bool indication(const QString &payload)
{
    return payload != QLatin1String("0");
}

QString indicationText(bool on)
{
    return shown(on ? QStringLiteral("включена") : QStringLiteral("выключена"));
}

std::optional<int> periodMinutes(const QString &payload)
{
    const auto v = hexNumber(payload);
    if (!v)
        return std::nullopt;
    // Integer division, so a remainder below one minute is dropped.
    return *v / HalfSecondsPerMinute;
}

QString periodText(int minutes)
{
    return shown(QString::number(minutes) + QStringLiteral(" мин"));
}

std::optional<int> channel(const QString &payload)
{
    return hexNumber(payload);
}

QString channelText(int channel)
{
    return shown(QString::number(channel));
}

std::optional<QString> systemKey(const QString &payload)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{8}\\z"));
    QString key = payload;
    // Spaces are removed before the check, so "1a2b 3c4d" gives "1A2B3C4D".
    key.remove(QLatin1Char(' '));
    if (!re.match(key).hasMatch())
        return std::nullopt;
    return key.toUpper();
}

std::optional<int> repeatIndex(const QString &payload)
{
    const auto v = hexNumber(payload);
    if (!v)
        return std::nullopt;
    // Values 1–6 map to indices 0–5 and any other number to -1; a payload that is not hex gives
    // nullopt. repeatCommand reverses this, so index 0 gives "+q=1".
    return *v >= 1 && *v <= 6 ? *v - 1 : -1;
}

std::optional<QString> repeatCommand(int index)
{
    if (index < 0 || index > 5)
        return std::nullopt;
    return QStringLiteral("+q=") + hex(index + 1, 1);
}

BatteryReport batteryReport(const QString &payload)
{
    BatteryReport r;
    // Minute comes from characters 0–1, hour from 2–3 and days from 5–6; character 4 is not read.
    // "1E0AX07" gives minute 30, hour 10 and 7 days. A minute above 59 becomes 0, an hour above 23
    // becomes 12, and 0 or more than 14 days becomes 1.
    r.minute = field(payload, 0);
    if (r.minute > 59)
        r.minute = 0;
    r.hour = field(payload, 2);
    if (r.hour > 23)
        r.hour = 12;
    r.days = field(payload, 5);
    if (r.days == 0 || r.days > 14)
        r.days = 1;
    return r;
}

QString batteryReportCommand(const BatteryReport &r)
{
    return QStringLiteral("+du=") + hex(r.minute, 2) + hex(r.hour, 2) + hex(r.days, 2);
}

int sensorTypeIndex(const QString &payload)
{
    // Any '1' anywhere in the payload selects index 1.
    return payload.contains(QLatin1Char('1')) ? 1 : 0;
}

std::optional<QString> sensorTypeCommand(int index)
{
    if (index != 0 && index != 1)
        return std::nullopt;
    return QStringLiteral("+di=") + hex(index, 2);
}

bool tamperOn(const QString &payload)
{
    return payload.contains(QLatin1Char('1'));
}

QString tamperCommand(bool on)
{
    return on ? QStringLiteral("+dy=01") : QStringLiteral("+dy=00");
}

QString indicationCommand(const QString &shownText)
{
    // Only text equal to the shown "on" text sends 1; anything else sends 0.
    return QStringLiteral("+Ri=") + (shownText == indicationText(true) ? u'1' : u'0');
}

std::optional<QString> periodCommand(const QString &prefix, const QString &shownText)
{
    const auto minutes = firstNumber(shownText);
    // The product must fit in four hex digits, the width written below.
    if (!minutes || *minutes * HalfSecondsPerMinute > 0xFFFF)
        return std::nullopt;
    return prefix + hex(*minutes * HalfSecondsPerMinute, 4);
}

std::optional<QString> channelCommand(const QString &shownText)
{
    // After trimming, only a single digit 1–7 passes: "   3" gives "+Rc=03".
    static const QRegularExpression re(QStringLiteral("^[1-7]\\z"));
    const QString c = shownText.trimmed();
    if (!re.match(c).hasMatch())
        return std::nullopt;
    return QStringLiteral("+Rc=0") + c;
}

QString keyCommand(const QString &key)
{
    return QStringLiteral("+Rk=") + key;
}

QString rpCommand()
{
    return QStringLiteral("+Rp=") + QString::number(RpValue);
}

QString raCommand(int value)
{
    return QStringLiteral("+Ra=") + hex(value, 2);
}

QString randomKey(const Draw &draw)
{
    QString key;
    // Eight hex digits, each from draw(15).
    for (int i = 0; i < 8; ++i)
        key += hex(draw(15), 1);
    return key;
}

int randomRa(const Draw &draw)
{
    return draw(255);
}

int randomChannel(const Draw &draw)
{
    // Draw returns 0 to bound - 1, so the channel runs from 1 to Channels.
    return draw(Channels) + 1;
}

Draw systemDraw()
{
    return [](int bound) { return int(QRandomGenerator::system()->bounded(bound)); };
}

QString sensorDeletion(int slot)
{
    // Slot 5 gives "+z05=05FFFFF". The slot is hex here, while keypadDeletion and relayDeletion
    // write their numbers in decimal.
    return QStringLiteral("+z") + hex(slot, 2) + QLatin1Char('=') + hex(slot, 2) +
           QStringLiteral("FFFFF");
}

QString fobDeletion(int slot)
{
    return QStringLiteral("+b") + hex(slot, 2) + QLatin1Char('=') + hex(slot, 2) +
           QStringLiteral("FF");
}

QString keypadDeletion(int number)
{
    return QStringLiteral("+L") + QString::number(number) + QStringLiteral("=6");
}

QString relayDeletion(int number)
{
    return QStringLiteral("+dl") + QString::number(number);
}

} // namespace RadioSystemCodec

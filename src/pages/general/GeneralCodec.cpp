/*
 * Decodes the payloads of the panel's general-settings answers into values and builds the command
 * text that writes each value back. Each decode function returns nothing for a payload it cannot
 * parse. Each command function turns checked values into a fixed prefix plus the encoded value.
 * The functions share no state. isHexText is the common check behind the object number, the master
 * key, the GSM pairs and the keypad lock. hexPair reads one two-digit hex field at a fixed offset.
 */
#include "GeneralCodec.h"

#include <QLocale>
#include <QRegularExpression>

namespace GeneralCodec {

namespace {
// Returns -1 both when the payload is too short (mid gives fewer than 2 characters) and when the
// pair is not hex, so callers test a single sign. For example, with payload "1F,03", offset 0
// gives 31 and offset 3 gives 3.
int hexPair(const QString &payload, qsizetype at)
{
    bool ok = false;
    const QString digits = payload.mid(at, 2);
    // The explicit hex test means toInt is not relied on alone to reject a pair that is not two
    // plain hex digits.
    const int v = digits.size() == 2 && isHexText(digits) ? digits.toInt(&ok, 16) : -1;
    return ok ? v : -1;
}
} // namespace

bool isHexText(const QString &text)
{
    // Empty text counts as not hex.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (!hex)
            return false;
    }
    return true;
}

std::optional<QString> objectNumberToWrite(const QString &text)
{
    QString value = text.toUpper();
    // Any other length is padded on the left with zeros and cut to the last 4 characters: "5A"
    // becomes "005A", "12345" becomes "2345", and empty text becomes "0000".
    if (value.size() != 4)
        value = (QStringLiteral("0000") + value).right(4);
    if (!isHexText(value))
        return std::nullopt;
    // An all-zero number, typed or produced by padding, is replaced by DefaultObjectNumber.
    if (value == QLatin1String("0000"))
        value = QLatin1String(DefaultObjectNumber);
    return value;
}

std::optional<QString> masterKeyToWrite(const QString &text, const QString &defaultKey)
{
    QString value = text;
    // Completed from the left with the default key, then cut to 4 characters. For example, default
    // "ABCD" and text "12" give "ABCD12", whose last four are "CD12". Unlike the object number,
    // case is kept as typed.
    if (value.size() != 4)
        value = (defaultKey + value).right(4);
    // The length is checked again because a short default key can still leave fewer than 4
    // characters.
    if (value.size() != 4 || !isHexText(value))
        return std::nullopt;
    return value;
}

std::optional<GsmQuality> decodeGsmQuality(const QString &payload)
{
    // The signal level is at offset 0 and the error rate at offset 3; character 2 is a separator
    // that is skipped.
    const int signal = hexPair(payload, 0);
    const int error = hexPair(payload, 3);
    if (signal < 0 || error < 0)
        return std::nullopt;
    GsmQuality q;
    q.signal = signal;
    // 99 means unknown and leaves the bar empty. Other values are capped at 31, the top of the
    // bar.
    q.signalBar = signal == 99 ? 0 : qMin(signal, 31);
    // An unknown error rate (99) is shown as 7, the worst. The bar caps any other rate at 7, so
    // error 12 gives errorRate 12 and errorBar 7.
    q.errorRate = error == 99 ? 7 : error;
    q.errorBar = qMin(q.errorRate, 7);
    return q;
}

std::optional<Outputs> decodeOutputs(const QString &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    Outputs o;
    // '0' means automatic mode; any other first character reads as AT-command mode.
    o.automatic = payload.at(0) == u'0';
    // A missing second character, or one outside '0'..'3', leaves state at -1, meaning no output
    // selected.
    if (payload.size() >= 2 && payload.at(1) >= u'0' && payload.at(1) <= u'3')
        o.state = payload.at(1).unicode() - u'0';
    return o;
}

std::optional<QString> outputsCommand(bool automatic, int state)
{
    // Only the four states 0..3 are encoded. For example, AT mode with state 2 gives "+e=12".
    if (state < 0 || state > 3)
        return std::nullopt;
    return QStringLiteral("+e=") + (automatic ? u'0' : u'1') + QChar(u'0' + state);
}

std::optional<AlarmButtons> decodeAlarmButtons(const QString &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    // Only the first character is read. Any value other than '0', '1' or '2' is treated as
    // unparsable.
    switch (payload.at(0).unicode()) {
    case u'0':
        return AlarmButtons::Instant;
    case u'1':
        return AlarmButtons::Off;
    case u'2':
        return AlarmButtons::Hold4s;
    default:
        return std::nullopt;
    }
}

QString alarmButtonsCommand(AlarmButtons mode)
{
    switch (mode) {
    case AlarmButtons::Instant:
        return QStringLiteral("+C=0");
    case AlarmButtons::Off:
        return QStringLiteral("+C=1");
    case AlarmButtons::Hold4s:
        // Hold4s breaks out to the return below the switch, so every path yields a command.
        break;
    }
    return QStringLiteral("+C=2");
}

std::optional<Sirens> decodeSirens(const QString &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    // keyFob reads as off when the second character is missing.
    return Sirens{payload.at(0) == u'1', payload.size() >= 2 && payload.at(1) == u'1'};
}

QString sirensCommand(Sirens sirens)
{
    // For example, keypad on and key fob off give "+yt=10".
    return QStringLiteral("+yt=") + (sirens.keypad ? u'1' : u'0') + (sirens.keyFob ? u'1' : u'0');
}

QStringList keypadLockEntries()
{
    QStringList entries;
    // One entry per minute from 5 to 15, so an entry's index is minutes minus LockMinutesMin.
    // decodeKeypadLock relies on the same rule.
    for (int m = LockMinutesMin; m <= LockMinutesMax; ++m)
        entries << QStringLiteral("%1 мин").arg(m);
    return entries;
}

std::optional<KeypadLock> decodeKeypadLock(const QString &payload)
{
    // Anything that is not a small hex number is a broken answer.
    if (payload.size() > 8 || !isHexText(payload))
        return std::nullopt;
    bool ok = false;
    // At most 8 hex digits, so the value fits in a uint.
    const uint value = payload.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    KeypadLock lock;
    // Bit 7 (0x80) is the lock flag. Masking with ~0xC0 clears bits 7 and 6 and leaves the
    // minutes. For example, "CA" = 0xCA gives enabled, minutes 10, entry 5. Higher bits stay in
    // minutes, which puts them out of range and leaves entry at -1.
    lock.enabled = value & 0x80;
    lock.minutes = int(value & ~0xC0u);
    if (lock.minutes >= LockMinutesMin && lock.minutes <= LockMinutesMax)
        lock.entry = lock.minutes - LockMinutesMin;
    return lock;
}

std::optional<QString> keypadLockCommand(const QString &entryText, bool enabled)
{
    // Takes the first run of digits in the entry text, so "12 мин" yields 12. Text with no digits
    // fails toInt and gives nothing.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    bool ok = false;
    const int minutes = digits.match(entryText).captured(0).toInt(&ok);
    if (!ok || minutes < LockMinutesMin || minutes > LockMinutesMax)
        return std::nullopt;
    // Bit 6 is always set on write. For example, 12 minutes enabled gives 0x0C | 0x40 | 0x80 =
    // 0xCC, sent as "+n=CC". 5 minutes disabled is sent as "+n=45".
    const int byte = minutes | 0x40 | (enabled ? 0x80 : 0);
    return QStringLiteral("+n=") +
           QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

bool decodeArmingDelay(const QString &payload)
{
    // Only the exact text "1" is on; anything else, including empty, reads as off.
    return payload == QLatin1String("1");
}

QString armingDelayCommand(bool on)
{
    return on ? QStringLiteral("+dw=1") : QStringLiteral("+dw=0");
}

std::optional<bool> decodeBuzzer(const QString &payload)
{
    bool ok = false;
    // Read as decimal, so "1" and "01" are both on. Text that is not a number gives nothing.
    const int value = payload.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value == 1;
}

QString buzzerCommand(bool on)
{
    return on ? QStringLiteral("+db=01") : QStringLiteral("+db=00");
}

bool decodeImeiIdent(const QString &payload)
{
    // On whenever a '1' appears anywhere in the payload.
    return payload.contains(u'1');
}

QString imeiIdentCommand(bool on)
{
    return on ? QStringLiteral("+P2=1") : QStringLiteral("+P2=0");
}

QString clockText(const QDateTime &time)
{
    // The C locale keeps the digits and separators the same whatever the user's locale.
    return QLocale::c().toString(time, QStringLiteral("HH:mm:ss dd/MM/yy"));
}

QString clockCommand(const QDateTime &time)
{
    return QStringLiteral("+AS=") + clockText(time);
}

bool isSmsNumber(const QString &number)
{
    // The text goes into a command line: nothing but a phone number may pass.
    static const QRegularExpression re(QStringLiteral("^\\+?[0-9]{3,20}\\z"));
    // The match must cover the whole text: an optional '+' and then 3 to 20 digits.
    return re.match(number).hasMatch();
}

QString ownNumberCommand(const QString &number, const QDateTime &time)
{
    // The time is appended with no separators, unlike clockText.
    return QStringLiteral("+GETPH=") + number + QLatin1Char(',') +
           QLocale::c().toString(time, QStringLiteral("HHmmss"));
}

} // namespace GeneralCodec

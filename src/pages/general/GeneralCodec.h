#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Payloads of the general settings and the commands that write them. Pure
// functions: payload text in, values out, values in, command text out.
namespace GeneralCodec {

inline constexpr const char *DefaultObjectNumber = "0050";

// "+o=": padded with zeros on the left to 4 characters; "0000" becomes the
// default. Nothing when the text is not hex digits (a pasted or loaded value).
std::optional<QString> objectNumberToWrite(const QString &text);
// "+FMW=": a key of another length is completed from the left with the
// default key. Nothing when the text is not hex digits.
std::optional<QString> masterKeyToWrite(const QString &text, const QString &defaultKey);
bool isHexText(const QString &text);

// "+AQ": characters 1-2 signal level, 4-5 error rate, both hex.
struct GsmQuality
{
    int signal = 0;    // shown as received
    int signalBar = 0; // 0..31; 99 (unknown) shows an empty bar
    int errorRate = 0; // 99 (unknown) becomes 7
    int errorBar = 0;  // 0..7
};
std::optional<GsmQuality> decodeGsmQuality(const QString &payload);

// "+e": control mode and output state.
struct Outputs
{
    bool automatic = true;
    int state = -1; // 0 both off, 1 first on, 2 second on, 3 both on; -1 none
};
std::optional<Outputs> decodeOutputs(const QString &payload);
// Nothing when no output state is chosen.
std::optional<QString> outputsCommand(bool automatic, int state);

// "+C": the alarm-button modes in page order.
enum class AlarmButtons { Instant, Off, Hold4s };
std::optional<AlarmButtons> decodeAlarmButtons(const QString &payload);
QString alarmButtonsCommand(AlarmButtons mode);

// "+yt": siren on the emergency button of the keypad and of the key fob.
struct Sirens
{
    bool keypad = false;
    bool keyFob = false;
};
std::optional<Sirens> decodeSirens(const QString &payload);
QString sirensCommand(Sirens sirens);

// "+n": bit 7 lock on, bit 6 always set when written, the rest the lock
// time in minutes (5..15), listed as "5 мин" .. "15 мин".
inline constexpr int LockMinutesMin = 5;
inline constexpr int LockMinutesMax = 15;
QStringList keypadLockEntries();
struct KeypadLock
{
    bool enabled = false;
    int minutes = 0;
    int entry = -1; // index in keypadLockEntries(), -1 when out of range
};
std::optional<KeypadLock> decodeKeypadLock(const QString &payload);
// Minutes from the list entry's text; nothing when it holds none in range.
std::optional<QString> keypadLockCommand(const QString &entryText, bool enabled);

// "+dw": arming delay after a restart.
bool decodeArmingDelay(const QString &payload);
QString armingDelayCommand(bool on);

// "+db": the buzzer, read as a decimal number (1 = on), written "01"/"00".
std::optional<bool> decodeBuzzer(const QString &payload);
QString buzzerCommand(bool on);

// "+P2": IMEI ident.
bool decodeImeiIdent(const QString &payload);
QString imeiIdentCommand(bool on);

// "+AS=": "hh:mm:ss dd/mm/yy", 24-hour clock.
QString clockText(const QDateTime &time);
QString clockCommand(const QDateTime &time);

// "+GETPH=": the number the panel sends its own number to, then "hhmmss".
bool isSmsNumber(const QString &number);
QString ownNumberCommand(const QString &number, const QDateTime &time);

} // namespace GeneralCodec

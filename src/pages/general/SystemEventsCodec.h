#pragma once

#include <QList>
#include <QString>

#include <optional>

// Payloads and commands of the system events page ("+AN", "+AH", "+AM",
// "+AA", "+aa", "+r", "+PO", "+WI") and the rules of its two edits. No
// widgets: the page's read and write sequences call these.
namespace SystemEventsCodec {

inline constexpr int MaxAutoTests = 3;
inline constexpr int MaxTestPeriodHours = 254; // "+AA", builds below 44
inline constexpr int MaxDeltaHours = 24;       // "+aa" hours list "0".."24"
inline constexpr int DeltaMinuteStep = 5;      // "+aa" minutes list "0", "5" .. "55"
inline constexpr int MinMainsDelay = 1;
inline constexpr int MaxMainsDelay = 30;
inline constexpr int DefaultMinDelay = 255; // "minDelay" of "current.ini"

// "+AN": the number of daily auto-tests, one digit 0..3.
std::optional<int> autoTestCount(const QString &payload);
QString autoTestCountCommand(int count);

// "+AH" / "+AM": three blank-separated fields, each giving a number in its
// first two characters. Returns the first `count` values, each within
// 0..maxValue, or nothing when one of them is missing or out of range.
std::optional<QList<int>> autoTestTimes(const QString &payload, int count, int maxValue);
// "+AH"k"=" / "+AM"k"=" with k = 0..2 and the value as two digits.
QString autoTestHourCommand(int test, int hour);
QString autoTestMinuteCommand(int test, int minute);

// A payload read as a hexadecimal number ("+AA", "+WI"): digits 0-9, A-F in
// either case, nothing else.
std::optional<int> hexNumber(const QString &payload);

// "+aa": the additional auto-test period in minutes as list indices.
struct DeltaPeriod
{
    int hoursIndex = 0;   // 0..24 (whole days and more show as 24)
    int minutesIndex = 0; // 0..11, minutes / 5
};
std::optional<DeltaPeriod> deltaPeriod(const QString &payload);
// "+aa=" + hours * 60 + minutes as four upper-case hexadecimal digits.
QString deltaPeriodCommand(int hours, int minutes);

// "+r": restarts are reported when the payload is exactly "1".
bool restartEvent(const QString &payload);
QString restartEventCommand(bool on);

// "+PO": mains fault and restore are reported when the second character is "1".
bool mainsEvents(const QString &payload);
// The first and third characters of a "+PO" answer of three digits, which
// the page does not show and sends back as read; empty for any other answer.
QString mainsHeld(const QString &payload);
// d d "0" while the page holds nothing of the panel's, else held[0] d held[1].
QString mainsEventsCommand(bool on, const QString &held = {});

// "+WI=" / "+AA=": a decimal edit value as two upper-case hexadecimal digits.
std::optional<QString> twoHexDigits(const QString &decimalText);

// The mains delay edit on every change: blanks count as "0"; above the
// "minDelay" limit gives the limit; otherwise 0 or less gives "01", up to 30
// two digits, above 30 "30". Gives the value the rule settles on when applied
// to its own result, always two digits; a limit below 1 counts as 1.
QString normalizeMainsDelay(const QString &shownText, int limit);

// The additional auto-test period edit (builds below 44) on every change:
// above 254 gives "254", a text that is not a number "0".
QString normalizeTestPeriod(const QString &text);

} // namespace SystemEventsCodec

#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Commands and rules of the communication channels page: eight channels
// (number and transmission type), their grouping into directions ("+AND"),
// the GPRS online flag ("+GA") and the transition mode ("+DO").
namespace ChannelsCodec {

inline constexpr int Channels = 8;
inline constexpr int Links = Channels - 1;
inline constexpr int MaxNumberLength = 31;

// Panel type codes; NoType is a channel not in use.
enum TypeCode : int {
    NoType = -1,
    GsmDigital = 0,
    GprsIp1 = 1,
    GprsIp2 = 2,
    SmsSim = 3,
    SmsInet = 4,
};

// The type list of a row, in list order: with GPRS online on, the two
// GPRS-offline types are not offered.
QList<int> listCodes(bool gprsOnline);
// List position of a type code, -1 when the list does not offer it.
int indexOfCode(int code, bool gprsOnline);
// Type code of a list position, NoType for position 0 or out of range.
int codeAt(int index, bool gprsOnline);
// A type the panel holds that the list does not offer (a GPRS-offline type
// while GPRS online is on): kept in an item of its own "как в панели".
bool heldType(int code, bool gprsOnline);
QString caption(int code);
// A control of the page: prefix and number ("cb3"), shared by the page and its steps.
QString name(const char *prefix, int n);
// The short name the event history shows for a channel of that type;
// empty for a code that is no type.
QString shortName(int code);

// "+GA": one hexadecimal value, non-zero is on; nothing for a garbled reply.
std::optional<bool> gprsOnline(const QString &payload);
QString gprsOnlineCommand(bool on);

QString numberReadCommand(int channel); // channel 0..7
QString numberWriteCommand(int channel, const QString &number);
// What the number edits let in: digits, "+", "W" (dialling pause), at most 31.
bool validNumber(const QString &number);

// "+D": blank-separated records, channel index digit and type digit. Codes
// per channel in record order (at most eight); a type digit 5..9 is no type;
// nothing when a record is too short or its type is not a decimal digit.
std::optional<QList<int>> decodeTypes(const QString &payload);
// "+D" n "=" record: "00" for a channel not in use.
QString typeCommand(int channel, int code);

// Reading the directions: the replies of "+AND0".."+AND7" in turn. Adds one
// reply; false when no further direction is to be asked (an empty reply, or
// eight channel characters collected; extra characters are dropped).
bool addDirection(QStringList &directions, const QString &reply);

// What the directions read say about the rows.
struct DirectionsRead
{
    enum Link : int { Unchanged = -1, Or = 0, And = 1 };
    std::array<int, Links> links{Unchanged, Unchanged, Unchanged, Unchanged,
                                 Unchanged, Unchanged, Unchanged};
    int used = 0;        // rows 0..used-1 are in use; the rest have no type
    bool inOrder = true; // false: a channel out of order was met at row "used"
    bool operator==(const DirectionsRead &) const = default;
};
DirectionsRead applyDirections(const QStringList &directions);

// The "+AND" writes of the rows: a direction closes at every "И" link, the
// member list stops at the first row not in use, and the unused direction
// numbers up to 7 are written empty.
QStringList directionCommands(const std::array<bool, Channels> &inUse,
                              const std::array<bool, Links> &andLinks);

// The rows as the page holds them.
struct Rows
{
    std::array<QString, Channels> numbers;
    std::array<int, Channels> codes{NoType, NoType, NoType, NoType, NoType, NoType, NoType, NoType};
    std::array<bool, Links> andLinks{};
    bool operator==(const Rows &) const = default;
};
// Moves used rows up over unused ones, keeping their order, numbers and links.
Rows compact(Rows rows);

// Background of each number edit: one colour per direction.
std::array<QColor, Channels> directionColours(const std::array<bool, Links> &andLinks);

// "+DO": true = stay in the direction until all events are delivered
// ("0" = go on to the next one); nothing for an empty reply.
std::optional<bool> stayMode(const QString &payload);
QString modeCommand(bool stay);

} // namespace ChannelsCodec

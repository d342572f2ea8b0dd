#pragma once

#include "DeliveryFlags.h"

#include <QString>
#include <QStringList>

class TMsgFile;

// One record of the panel's event history: "hh:mm:ss dd/mm/yy FFFF " and a
// 16-character Contact ID message, 39 characters in all.
namespace HistoryRecord {

inline constexpr int Length = 39;
inline constexpr int ColumnCount = 12;
// Time and date never set.
inline const QString EmptyMarker = QStringLiteral("31:63:63 31/15/63 FFFF");
// Flags and message of a slot that gave nothing.
inline const QString UnreadMarker = QStringLiteral("FFFF FFFFFFFFFFFFFFFF");

enum Column {
    Number,
    Time,
    Account,
    Code,
    Kind,
    Event,
    Group,
    Zone,
    Message,
    Checksum,
    Delivered,
    Channels
};

// "№", "Время", ... "Каналы".
QStringList headers();

// Exactly 39 characters from space, "/", digits, ":" and "A"-"F"; the check
// digit at the end may also be "a"-"f".
bool hasAllowedChars(const QString &record);
// Worth keeping: allowed characters and not the unread marker, unless it is
// an empty entry.
bool isValid(const QString &record);
// The record in a "+fer" payload: the first 39 characters after trimming,
// empty when the payload is shorter.
QString fromPayload(const QString &payload);

bool isEmptyEntry(const QString &record);
bool isUnread(const QString &record);

// Where the decoded fields go: the history grid, or the workbook of the
// records read this session (group as received, Событие filled from the
// table, "GPRS online SIM1; ").
enum class Style { Grid, SessionExport };

// The twelve display fields of a record. read: false for a record that could
// not be fetched ("Ошибка" in "№ объекта").
QStringList decode(int index, const QString &record, bool read, const ChannelTypeNames &types,
                   Style style = Style::Grid, const TMsgFile *messages = nullptr);

// The decoded line of the history text file (without the line end); each
// item is followed by one blank.
QString fileLine(int index, const QString &record, bool read, const ChannelTypeNames &types);

} // namespace HistoryRecord

/*
 * Decodes the panel's 39-character history records into the twelve display fields (grid or session
 * workbook) and into lines of the history text file. split gives both decoders the same parts: the
 * time text with the date put first, the delivery flags and the Contact ID message. decode and
 * fileLine test a record in the same order: a failed fetch, then an empty or unread slot, then a
 * malformed message, then a blank one; only a record that passes all four is decoded field by
 * field. isValid joins the character check to the two markers, so the fetch can tell an unwritten
 * slot from a failed read.
 */
#include "HistoryRecord.h"

#include "ContactID.h"
#include "HexText.h"
#include "MsgFileU.h"

namespace HistoryRecord {

namespace {

// The parts every use of a record shares.
struct Parts
{
    QString timeText;
    TContactID message;
    DeliveryFlags flags;
};

Parts split(const QString &record)
{
    Parts p;
    // The record begins "hh:mm:ss dd/mm/yy": mid(9, 8) is the date and mid(0, 8) the time, so
    // "12:30:05 01/02/24 ..." gives "01/02/24 12:30:05".
    p.timeText = record.mid(9, 8) + u' ' + record.mid(0, 8);
    // Characters 18 to 21 are the four flag characters after the date and its blank.
    p.flags = DeliveryFlags::parse(record.mid(18, 4));
    // Items are time, date, flags and message; value(3) gives an empty message when a record has
    // fewer than four items.
    const QStringList items = record.split(u' ', Qt::SkipEmptyParts);
    p.message.text = items.value(3);
    return p;
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("Да") : QStringLiteral("Нет");
}

} // namespace

QStringList headers()
{
    return {QStringLiteral("№"),      QStringLiteral("Время"),    QStringLiteral("№ объекта"),
            QStringLiteral("Код"),    QStringLiteral("Т\\В"),     QStringLiteral("Событие"),
            QStringLiteral("Раздел"), QStringLiteral("Шлейф"),    QStringLiteral("Посылка"),
            QStringLiteral("КС"),     QStringLiteral("Передано"), QStringLiteral("Каналы")};
}

bool hasAllowedChars(const QString &record)
{
    // With the length fixed, index Length - 1 in the loop is always the check digit.
    if (record.size() != Length)
        return false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const char16_t u = record.at(i).unicode();
        // The check digit is compared lower-cased: panels send it either way.
        const bool checkDigit = i == Length - 1 && u >= u'a' && u <= u'f';
        if (!(u == u' ' || u == u'/' || u == u':' || (u >= u'0' && u <= u'9') ||
              (u >= u'A' && u <= u'F') || checkDigit))
            return false;
    }
    return true;
}

bool isUnread(const QString &record)
{
    return record.endsWith(UnreadMarker);
}

bool isValid(const QString &record)
{
    // A slot never written holds all "F" after its unset time: that is the
    // panel's answer, not a failed read.
    return hasAllowedChars(record) && (!isUnread(record) || isEmptyEntry(record));
}

QString fromPayload(const QString &payload)
{
    const QString t = payload.trimmed();
    // The panel's answer may carry blanks and a line end around the record; an answer shorter than
    // 39 gives an empty string, which hasAllowedChars then rejects.
    return t.size() < Length ? QString() : t.left(Length);
}

bool isEmptyEntry(const QString &record)
{
    return record.contains(EmptyMarker);
}

QStringList decode(int index, const QString &record, bool read, const ChannelTypeNames &types,
                   Style style, const TMsgFile *messages)
{
    // Twelve empty strings, so every early return still gives a full row with only some fields
    // set.
    QStringList f(ColumnCount);
    f[Number] = QString::number(index);
    if (!read) {
        f[Account] = QStringLiteral("Ошибка");
        return f;
    }
    // An empty slot shows only its number; in the session export an unread slot does too, while
    // the grid goes on and decodes it.
    if (isEmptyEntry(record) || (style == Style::SessionExport && record.contains(UnreadMarker)))
        return f;

    const Parts p = split(record);
    const TContactID &m = p.message;
    if (!m.isWellFormed()) {
        f[Account] = QStringLiteral("Ошибка");
        return f;
    }
    if (m.isBlank())
        return f;

    // The program's one date form; the history file keeps the panel's.
    f[Time] = QString(p.timeText).replace(u'/', u'.');
    f[Message] = m.text;
    f[Account] = m.account();
    f[Code] = m.eventCode();
    f[Kind] = m.qualifierText();
    const std::optional<int> group = hexValue(m.group());
    const QString removed = QStringLiteral("Датчик удален");
    if (style == Style::SessionExport) {
        // The workbook keeps the group as received; the grid shows it in decimal, and only when it
        // parses as hex. Group 7 shows "Датчик удален" in both.
        f[Group] = group == 7 ? removed : m.group();
        if (messages)
            f[Event] = messages->text(TMsgFile::eventKey(m.eventCode(), m.isRestore()));
    } else if (group) {
        f[Group] = group == 7 ? removed : QString::number(*group);
    }
    f[Zone] = m.zone();
    f[Checksum] = yesNo(m.checksumOk());
    if (p.flags.valid) {
        f[Delivered] = yesNo(p.flags.delivered());
        f[Channels] = p.flags.channelList(types, style == Style::SessionExport
                                                     ? QStringLiteral("GPRS online SIM1; ")
                                                     : QStringLiteral("GPRS online SIM; "));
    }
    return f;
}

QString fileLine(int index, const QString &record, bool read, const ChannelTypeNames &types)
{
    QStringList items{QString::number(index)};
    const auto line = [&items] { return items.join(u' ') + u' '; };
    if (!read) {
        items << QStringLiteral("Ошибка");
        return line();
    }
    // An empty or unread slot writes its index twice, e.g. "5 5 ".
    if (isEmptyEntry(record) || isUnread(record)) {
        items << QString::number(index);
        return line();
    }
    const Parts p = split(record);
    const TContactID &m = p.message;
    if (!m.isWellFormed()) {
        // The empty item still adds its blank: index 5 gives "5 Ошибка  ".
        items << QStringLiteral("Ошибка") << QString();
        return line();
    }
    if (m.isBlank()) {
        items << QString() << QString();
        return line();
    }
    items << p.timeText << m.text << m.account() << m.eventCode() << m.qualifierText();
    // A group that is not hex is left out, so the items after it move one place left.
    if (const auto group = hexValue(m.group()))
        items << QString::number(*group);
    items << m.zone() << yesNo(m.checksumOk());
    if (p.flags.valid)
        items << yesNo(p.flags.delivered())
              << p.flags.channelList(types, QStringLiteral("GPRS online SIM; "));
    return line();
}

} // namespace HistoryRecord

/*
 * Turns one live radio reception, a body line and a signal-level line, into one or more six-column
 * rows for the online log. A 13-character body is a relay state report with one row per relay. A
 * body of 7 or 8 characters has the device kind at index 2, the device number in hex at 3–4 and
 * the data byte at 5–6; each kind has its own decoder. Every row starts from Row's defaults, which
 * stay in any column that cannot be decoded. TRadioDecoder remembers the last text so that repeats
 * can be dropped.
 */
#include "RadioMessage.h"

#include "HexText.h"

#include <QRegularExpression>

namespace RadioMessage {

namespace {

// What each column shows until the message says otherwise.
struct Row
{
    QString time;
    QString source = QStringLiteral("!");
    QString number = QStringLiteral("НЕ");
    QString event = QStringLiteral("ПОДДАЮТСЯ");
    QString details = QStringLiteral("РАСШИФРОВКЕ");
    QString level = QStringLiteral("СТОПИЦОТ");

    QStringList columns() const { return {time, source, number, event, details, level}; }
};

// Two hex digits, or -1.
int hexByte(const QString &two)
{
    // hexValue's result is not used for other lengths; a pair that is not hex also gives -1.
    return two.size() == 2 ? hexValue(two).value_or(-1) : -1;
}

QString levelText(const QString &line)
{
    // Only the part before the first ":" counts; a level that is not a number shows as 0.
    const QString number = line.section(u':', 0, 0).trimmed();
    bool ok = false;
    int level = number.toInt(&ok);
    if (!ok)
        level = 0;
    // Readings below -110 carry an extra hundred.
    if (level < -110)
        level += 100;
    return QString::number(level);
}

QString chopSeparator(QString s)
{
    if (s.endsWith(QStringLiteral("; ")))
        s.chop(2);
    return s;
}

QString keyFobDetails(int data, const QString &fallback)
{
    // Only the lowest set bit counts: data 3 gives "Постановка под охрану".
    if (data & 1)
        return QStringLiteral("Постановка под охрану");
    if (data & 2)
        return QStringLiteral("Снятие с охраны");
    if (data & 4)
        return QStringLiteral("Тревога");
    return fallback;
}

void keypad(Row &row, const QString &data)
{
    row.source = QStringLiteral("Клавиатура");
    row.event = QStringLiteral("Нажата кнопка");
    // Empty data gives a null character, which matches no branch, so the details keep their
    // default.
    const QChar k = data.isEmpty() ? QChar() : data.at(0);
    const char16_t u = k.unicode();
    if ((u >= u'0' && u <= u'9') || u == u'#' || u == u'*') {
        row.details = QString(k);
    } else if (u == u'A' || u == u'W') {
        row.event = QStringLiteral("Автотест");
        // "A2" or "W2" is a tamper self-test; any other second character leaves the details empty.
        row.details = data.mid(1, 1) == u"2" ? QStringLiteral("Тампер") : QString();
    } else if (u == u'F') {
        if (data == u"FF") {
            row.event = QStringLiteral("Автотест");
            row.details = QStringLiteral("Автотест не прошел");
        } else {
            row.details = QStringLiteral("Пожарная тревога");
        }
    } else if (u == u'M') {
        row.details = QStringLiteral("Медицинская тревога");
    } else if (u == u'P') {
        row.details = QStringLiteral("Тревога");
    } else if (u == u'T') {
        row.event = QStringLiteral("Тревога");
        row.details = QStringLiteral("Тампер");
    } else if (u == u't') {
        row.event = QStringLiteral("Восстановление");
        row.details = QStringLiteral("Тампер");
    } else if (u == u'b') {
        row.details = QStringLiteral("Обход");
    } else if (u == u'c') {
        row.details = QStringLiteral("Отмена");
    } else if (u == u'e') {
        row.details = QStringLiteral("Выход");
    } else if (u == u's') {
        row.details = QStringLiteral("Периметр");
    } else if (u == u'z') {
        row.details = QStringLiteral("Зоны");
    }
}

// Sensor ("Z") and relay ("R") reports: a self-test, or alarms and restores.
QList<QStringList> sensorOrRelay(Row row, bool relay, int data)
{
    row.source = relay ? QStringLiteral("Радиореле") : QStringLiteral("Датчик");
    const QString first = relay ? QStringLiteral("CPW; ") : QStringLiteral("Основной; ");
    const QString tamper = QStringLiteral("Тампер; ");
    const QString loop = QStringLiteral("Шлейф; ");
    // Data that is not hex (-1) counts as zero: no bits, so no rows.
    if (data < 0)
        data = 0;
    // Bit 7 marks a self-test and 0xFF a failed one. E.g. sensor data 0x86 gives "Тампер; Шлейф";
    // a relay ignores bit 0 and shows bit 3 as "CPW".
    if (data & 0x80) {
        row.event = QStringLiteral("Автотест");
        if (data == 0xFF) {
            row.details = QStringLiteral("Автотест не прошел");
        } else {
            QString d;
            if ((data & 1) && !relay)
                d += first;
            if (data & 2)
                d += tamper;
            if (data & 4)
                d += loop;
            if (data & 8)
                d += relay ? QStringLiteral("CPW; ") : QStringLiteral("Батарея; ");
            row.details = chopSeparator(d);
        }
        return {row.columns()};
    }
    QList<QStringList> rows;
    const auto add = [&](const QString &event, int bits) {
        QString d;
        if (bits & 1)
            d += first;
        if (bits & 2)
            d += tamper;
        if (bits & 4)
            d += loop;
        if (d.isEmpty())
            return;
        Row r = row;
        r.event = event;
        r.details = chopSeparator(d);
        rows << r.columns();
    };
    // The low three bits are alarms and bits 4 to 6 restores: sensor data 0x12 gives an alarm row
    // "Тампер" and a restore row "Основной". A kind with no bits set adds no row.
    add(QStringLiteral("Тревога"), data & 7);
    add(QStringLiteral("Восстановление"), (data >> 4) & 7);
    return rows;
}

QString outputState(QChar c, const QString &fallback)
{
    switch (c.unicode()) {
    case u'0':
        return QStringLiteral("Выключено");
    case u'1':
        return QStringLiteral("Включено");
    case u'2':
        return QStringLiteral("Переключается с частотой в 1Гц");
    case u'3':
        return QStringLiteral("Переключается с частотой в 2Гц");
    case u'5':
        return QStringLiteral("Переключается с частотой в 0,5Гц");
    case u'C':
        return QStringLiteral("Включить на 10 секунд");
    case u'D':
        return QStringLiteral("Включено на 5 секунд");
    case u'E':
        return QStringLiteral("Включено на 1 секунду");
    case u'F':
        return QStringLiteral("Включено на миг");
    default:
        return fallback;
    }
}

QList<QStringList> relayReport(Row row, const QString &body)
{
    row.source = QStringLiteral("Радиореле");
    // The report carries the relay number at 3–4, the report kind at 5–6 and six state characters
    // at 7 to 12.
    row.number = QString::number(hexByte(body.mid(3, 2)));
    const int kind = hexByte(body.mid(5, 2));
    QString kindText = QStringLiteral("Неизвестное событие");
    if (kind == 1)
        kindText = QStringLiteral("Состояние после сброса питания");
    else if (kind == 2)
        kindText = QStringLiteral("Состояние при потере связи");
    else if (kind == 64)
        kindText = QStringLiteral("Текущее состояние");
    QList<QStringList> rows;
    for (int i = 1; i <= 6; ++i) {
        Row r = row;
        r.event = QStringLiteral("Реле %1: %2").arg(i).arg(kindText);
        // body.at(6 + i) runs over indexes 7 to 12, all inside the 13 characters; an unknown state
        // keeps the default details.
        r.details = outputState(body.at(6 + i), row.details);
        rows << r.columns();
    }
    return rows;
}

} // namespace

QString timeText(const QDateTime &now)
{
    return now.toString(QStringLiteral("dd.MM.yy HH:mm:ss"));
}

QList<QStringList> decode(const QString &text, const QDateTime &now)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    // A text without the level line gives no row.
    if (lines.size() < 2)
        return {};
    Row row;
    row.time = timeText(now);
    row.level = levelText(lines.at(1));
    const QString &body = lines.at(0);

    // Checked before the length test, so a 13-character body never reaches the kind letter.
    if (body.size() == 13)
        return relayReport(row, body);
    if (body.size() != 7 && body.size() != 8)
        return {};

    // The kind letter is case-insensitive.
    const QChar kind = body.at(2).toUpper();
    const int number = hexByte(body.mid(3, 2));
    row.number = QString::number(number);
    const QString data = body.mid(5, 2);
    switch (kind.unicode()) {
    case u'B':
        row.source = QStringLiteral("Брелок");
        row.event = QStringLiteral("Нажата кнопка");
        // Data that is not hex gives no bits, so the details keep their default.
        row.details = keyFobDetails(qMax(0, hexByte(data)), row.details);
        break;
    case u'K':
        keypad(row, data);
        break;
    case u'Z':
    case u'R':
        // Sensors and relays return here, before the number check, so an unknown device number
        // shows as "-1".
        return sensorOrRelay(row, kind == u'R', hexByte(data));
    default:
        return {};
    }
    // A button press from an unknown device number is noise.
    if (number < 0)
        return {};
    return {row.columns()};
}

} // namespace RadioMessage

QList<QStringList> TRadioDecoder::decode(const QString &text, const QDateTime &now,
                                         bool filterDuplicates)
{
    // The whole text is compared, level line included: the same body at another level passes.
    // m_last is updated even with the filter off.
    if (filterDuplicates && text == m_last)
        return {};
    m_last = text;
    return RadioMessage::decode(text, now);
}

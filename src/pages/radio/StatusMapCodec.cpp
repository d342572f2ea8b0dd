/*
 * Turns the panel's status-map answer into colours and texts for each sensor's cells. Sensors are
 * shown in two halves side by side, and refreshRange alternates which half is refreshed. The
 * answer is split into items on spaces. A state item gives a flag byte for the main, tamper and
 * loop cells, and an attenuation item gives a level that can override all of them.
 */
#include "StatusMapCodec.h"

namespace StatusMapCodec {

namespace {

bool allDigits(const QString &t, int base)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        if (!digit && !(base == 16 && hex))
            return false;
    }
    return true;
}

} // namespace

int column(int sensor, Column c)
{
    // Sensors past Half use the right-hand block, whose columns are shifted by 6.
    return (sensor > Half ? 6 : 0) + int(c);
}

int row(int sensor)
{
    // Sensor Half + 1 wraps back to row 1.
    return (sensor - 1) % Half + 1;
}

Range refreshRange(int counter)
{
    // Counter 0 refreshes all sensors, an even counter the first half and an odd one the second.
    if (counter == 0)
        return {1, Sensors};
    if (counter % 2 == 0)
        return {1, Half};
    return {Half + 1, Sensors};
}

QStringList items(const QString &payload)
{
    return payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool startsWithDigit(const QString &payload)
{
    return !payload.isEmpty() && payload.front() >= QLatin1Char('0') &&
           payload.front() <= QLatin1Char('9');
}

std::optional<quint8> stateByte(const QString &item, QString *error)
{
    // The first two characters are skipped and only the low byte is kept: "1F5" gives 0xF5.
    const QString digits = item.mid(2);
    // More than eight digits would not fit the number the byte is cut from.
    if (allDigits(digits, 16) && digits.size() <= 8)
        return quint8(digits.toUInt(nullptr, 16) & 0xFF);
    if (error)
        *error = QStringLiteral("'%1' не является шестнадцатеричным числом").arg(digits);
    return std::nullopt;
}

std::optional<int> attenuation(const QString &item)
{
    const QString digits = item.mid(2);
    if (!allDigits(digits, 10) || digits.size() > 6)
        return std::nullopt;
    const int n = digits.toInt();
    // Values above 110 lose 100: 115 becomes 15, while 110 stays 110.
    return n > 110 ? n - 100 : n;
}

SensorCells sensorCells(int sensor, const std::optional<QString> &stateItem,
                        const std::optional<QString> &attenuationItem, QString *error)
{
    SensorCells c;
    c.number = QString::number(sensor);
    quint8 flags = 0;
    if (stateItem) {
        if (const auto b = stateByte(*stateItem, error))
            flags = *b;
    }
    // Bits 0, 1 and 2 colour the main, tamper and loop cells red when set.
    c.main = (flags & 1) ? Red : Green;
    c.tamper = (flags & 2) ? Red : Green;
    c.loop = (flags & 4) ? Red : Green;

    // An item that is missing or not a number says no more than "no sensor".
    const int n = attenuationItem ? attenuation(*attenuationItem).value_or(0) : 0;
    if (n == 0) {
        c.main = c.tamper = c.loop = Normal;
        c.attenuation = White;
        c.attenuationText = QStringLiteral(" ");
        return c;
    }
    c.attenuationText = QStringLiteral("-") + QString::number(n);
    // Attenuation 80 shows green, 85 shows "-85" in orange and 91 shows red. A value of 1 turns
    // every cell grey and reads "Нет сигнала".
    c.attenuation = n <= 80 ? Green : n <= 90 ? Orange : Red;
    if (n == 1) {
        c.main = c.tamper = c.loop = c.attenuation = Grey;
        c.attenuationText = QStringLiteral("Нет сигнала");
    }
    return c;
}

QRgb chargeColour(QChar flag, QRgb attenuationColour)
{
    // The charge cell follows a grey or white attenuation cell. Otherwise the flag '1' shows red.
    if (attenuationColour == Grey || attenuationColour == White)
        return attenuationColour;
    return flag == QLatin1Char('1') ? Red : Green;
}

} // namespace StatusMapCodec

/*
 * Builds the panel's registration, mode and period command strings and reads the panel's collected
 * answer text into a Verdict. hex() gives upper-case, zero-padded digits for every command.
 * Sensors and fobs share slotVerdict(), which checks for OK, then RESETADD, then ERR, then VER;
 * keypads and relays have their own checks. Each call reads the whole text collected since the
 * command, so an earlier match still counts in later calls.
 */
#include "RadioSearch.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace RadioSearch {

namespace {

// Width is a minimum: hex(10, 2) is "0A", and larger values get more digits.
QString hex(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// The panel refuses a registration command with "ERR"; no marker will follow.
bool refused(const QString &collected)
{
    return collected.contains(QLatin1String("ERR"));
}

Verdict failed(RadioDevice kind)
{
    return {Verdict::Failed, 0, {}, addFailure(kind)};
}

// Sensors and fobs: "NNRESETADD", NN the slot (hexadecimal) that holds the device.
std::optional<int> presentSlot(const QString &collected, int slotCount)
{
    // Reads the two characters before the first RESETADD as hexadecimal. at < 2 leaves no room for
    // them, and "1FRESETADD" gives slot 31. Slot 0 or a slot above slotCount is rejected.
    const qsizetype at = collected.indexOf(QLatin1String("RESETADD"));
    if (at < 2)
        return std::nullopt;
    bool ok = false;
    const int slot = collected.mid(at - 2, 2).toInt(&ok, 16);
    if (!ok || slot < 1 || slot > slotCount)
        return std::nullopt;
    return slot;
}

Verdict slotVerdict(RadioDevice kind, int slot, int slotCount, const QString &collected,
                    const QString &what, const QString &presentText)
{
    // OK, in any case, is tested first, so it wins over a RESETADD or ERR elsewhere in the text.
    // When nothing matches, the default Verdict is Searching.
    if (collected.contains(QLatin1String("OK"), Qt::CaseInsensitive))
        return {Verdict::Found,
                slot,
                {},
                what + QString::number(slot) + QStringLiteral(" успешно найден")};
    if (collected.contains(QLatin1String("RESETADD"))) {
        const auto m = presentSlot(collected, slotCount);
        if (!m)
            return failed(kind);
        return {Verdict::Present, *m, {}, presentText + QString::number(*m)};
    }
    if (refused(collected))
        return failed(kind);
    if (collected.contains(QLatin1String("VER")))
        return {Verdict::NotFound,
                slot,
                {},
                what + QString::number(slot) + QStringLiteral(" не найден")};
    return {};
}

} // namespace

int deviceCount(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::KeyFob:
        return 16;
    case RadioDevice::Keypad:
        return 6;
    case RadioDevice::Relay:
        return 5;
    case RadioDevice::Sensor:
        break;
    }
    return 32;
}

int addingMode(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::Sensor:
        return 1;
    case RadioDevice::KeyFob:
        return 3;
    case RadioDevice::Relay:
        return 5;
    case RadioDevice::Keypad:
        return 6;
    }
    return WorkingMode;
}

QString modeCommand(int mode)
{
    return QStringLiteral("+l=") + hex(mode, 1);
}

QString sensorCommand(int slot, int partitionIndex, int delayIndex)
{
    // Example: slot 3, partition index 2 and delay index 4 give partition 3 and delay 20 = 0x14,
    // so the command is "+L03=03F3140". Delay index 51 gives 255 = FF.
    const int partition = std::clamp(partitionIndex, 0, 5) + 1;
    // Two digits hold at most FF: the longest delays are sent as that.
    const int delay = std::clamp(delayIndex, 0, 51) * 5;
    const QString s = hex(slot, 2);
    return QStringLiteral("+L") + s + QLatin1Char('=') + s + QLatin1Char('F') +
           QString::number(partition) + hex(delay, 2) + QLatin1Char('0');
}

QString fobCommand(int slot, quint8 partitionMask)
{
    const QString s = hex(slot, 2);
    // Only the low six mask bits are sent: slot 5 with mask 0x41 gives "+L05=0501".
    return QStringLiteral("+L") + s + QLatin1Char('=') + s + hex(partitionMask & 0x3F, 2);
}

QString keypadCommand(int number)
{
    // Sent 0-based in one hex digit: keypad 1 gives "+L0=0".
    const QString k = hex(number - 1, 1);
    return QStringLiteral("+L") + k + QLatin1Char('=') + k;
}

QString relayCommand(int number)
{
    // Relay 2 gives "+L1=" followed by 36 characters, the number written 0-based in decimal.
    return QStringLiteral("+L") + QString::number(number - 1) + QLatin1Char('=') +
           QStringLiteral("80").repeated(18);
}

int periodSeconds(const QString &text)
{
    bool ok = false;
    const int s = text.trimmed().toInt(&ok);
    // Text that is not a number gives 5; "3" gives 5 and "70" gives 60.
    return ok ? std::clamp(s, 5, 60) : 5;
}

QString periodCommand(int seconds)
{
    // In half seconds: 30 gives 60 = 0x3C, so "+Rn=3C"; 60 gives "+Rn=78".
    return QStringLiteral("+Rn=") + hex(std::clamp(seconds, 5, 60) * 2, 2);
}

// A keypad waits for "k" plus its 0-based number in two hex digits, so keypad 3 waits for "k02". A
// relay has no marker, and sensors and fobs wait for "OK".
QString marker(RadioDevice kind, int number)
{
    switch (kind) {
    case RadioDevice::Keypad:
        return QStringLiteral("k") + hex(number - 1, 2);
    case RadioDevice::Relay:
        return {};
    case RadioDevice::Sensor:
    case RadioDevice::KeyFob:
        break;
    }
    return QStringLiteral("OK");
}

Verdict sensor(int slot, const QString &collected)
{
    Verdict v =
        slotVerdict(RadioDevice::Sensor, slot, 32, collected, QStringLiteral("Радиодатчик №"),
                    QStringLiteral("Этот датчик уже есть в памяти панели под номером "));
    if (v.kind == Verdict::Found) {
        // The panel's record of the new sensor; the newest one if it came twice.
        static const QRegularExpression record(QStringLiteral("z[A-Fa-f0-9]{7}"));
        QString last;
        for (auto it = record.globalMatch(collected); it.hasNext();)
            last = it.next().captured();
        if (!last.isEmpty())
            v.typeCode = last.at(3).toUpper();
    }
    return v;
}

Verdict fob(int slot, const QString &collected)
{
    return slotVerdict(RadioDevice::KeyFob, slot, 16, collected, QStringLiteral("Брелок №"),
                       QStringLiteral("Этот брелок уже есть в памяти панели под номером "));
}

Verdict keypad(int number, const QString &collected)
{
    const QString own = marker(RadioDevice::Keypad, number);
    // The keypad's own marker anywhere means Found, and it is checked before RESETADD.
    if (collected.contains(own))
        return {Verdict::Found,
                number,
                {},
                QStringLiteral("Клавиатура №") + QString::number(number) +
                    QStringLiteral(" успешно найдена")};
    if (collected.contains(QLatin1String("RESETADD"))) {
        static const QRegularExpression present(QStringLiteral("(\\d+)RESETADD"));
        const auto match = present.match(collected);
        bool ok = false;
        // The digits before RESETADD are read as hexadecimal and must give 0..5, shown as 1..6;
        // anything else fails.
        const int index = match.hasMatch() ? match.captured(1).toInt(&ok, 16) : -1;
        if (!ok || index < 0 || index > 5)
            return failed(RadioDevice::Keypad);
        return {Verdict::Present,
                index + 1,
                {},
                QStringLiteral("Эта клавиатура уже есть в памяти панели под номером ") +
                    QString::number(index + 1)};
    }
    if (refused(collected))
        return failed(RadioDevice::Keypad);
    if (collected.contains(QLatin1String("k6")))
        return {Verdict::NotFound,
                number,
                {},
                QStringLiteral("Клавиатура №") + QString::number(number) +
                    QStringLiteral(" не найдена")};
    return {};
}

// The number goes 0-based in two decimal digits: relay 1 gives "r00".
QString relayAck(int number)
{
    return QStringLiteral("r") + QStringLiteral("%1").arg(number - 1, 2, 10, QLatin1Char('0'));
}

Verdict relay(int number, const QString &collected)
{
    // data is everything after '=' in the relay command, the 36 characters. Found needs the
    // acknowledgement followed at once by them. Unlike the other kinds, RESETADD is matched
    // without regard to case here, and a relay already present is reported as Failed.
    const QString data = relayCommand(number).mid(relayCommand(number).indexOf(u'=') + 1);
    if (collected.contains(relayAck(number) + data))
        return {Verdict::Found, number, {}, QStringLiteral("Радиореле успешно добавлено")};
    if (collected.toUpper().contains(QLatin1String("RESETADD")))
        return {
            Verdict::Failed, number, {}, QStringLiteral("Радиореле уже присутствует в системе")};
    if (refused(collected))
        return {Verdict::Failed, number, {}, QStringLiteral("Ошибка при добавлении!")};
    return {};
}

// Sensors and keypads share the general text.
QString addFailure(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::KeyFob:
        return QStringLiteral("Ошибка при добавлении брелка!");
    case RadioDevice::Relay:
        return QStringLiteral("Не удалось перейти в режим добавления радиореле");
    case RadioDevice::Sensor:
    case RadioDevice::Keypad:
        break;
    }
    return QStringLiteral("Ошибка при добавлении!");
}

QString deleteFailure(RadioDevice kind)
{
    return kind == RadioDevice::KeyFob ? QStringLiteral("Ошибка при удалении брелка!")
                                       : QStringLiteral("Ошибка при удалении!");
}

QString searchingText(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::KeyFob:
        return QStringLiteral("Идет поиск брелка...");
    case RadioDevice::Keypad:
        return QStringLiteral("Идет поиск клавиатуры...");
    case RadioDevice::Relay:
        return QStringLiteral("Поиск радиореле");
    case RadioDevice::Sensor:
        break;
    }
    return QStringLiteral("Идет поиск радиодатчика...");
}

} // namespace RadioSearch

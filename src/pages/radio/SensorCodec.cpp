/*
 * Builds and parses the "+z" sensor slot commands and holds the type table and the zone and delay
 * rules of the sensor page. A record is seven characters: two hex digits of slot, one hex digit of
 * type, one of partition, two hex digits of delay index and one of zone. For example slot 3, type
 * 2, partition 1, delay 5, zone 1 encodes as "0321051", and its write command is "+z03=0321051".
 * The texts shown for type codes depend on the firmware build for code 2.
 */
#include "SensorCodec.h"

#include "link/FirmwareBuilds.h"

namespace SensorCodec {

namespace {

const QString kFire = QStringLiteral("Пожарный");
const QString kSmoke = QStringLiteral("Дымовой");
const QString kCallPoint = QStringLiteral("ИПР");

// Returns nothing when the field runs past the end of the payload.
std::optional<int> hexAt(const QString &p, int at, int width)
{
    const QString field = p.mid(at, width);
    if (field.size() != width)
        return std::nullopt;
    // Digits only: toInt would also take a sign or blanks.
    for (QChar c : field)
        if (!QStringLiteral("0123456789ABCDEFabcdef").contains(c))
            return std::nullopt;
    return field.toInt(nullptr, 16);
}

} // namespace

QString slotText(int slot)
{
    // Slot 10 gives "0A".
    return QStringLiteral("%1").arg(slot, 2, 16, QLatin1Char('0')).toUpper();
}

QString readCommand(int slot)
{
    return QStringLiteral("+z") + slotText(slot);
}

QString encode(const Record &r)
{
    // Partition and zone are written as decimal digits. Within 1..6 and 0..2 these are the same
    // characters decode reads as hex.
    return slotText(r.slot) + QString::number(r.type, 16).toUpper() + QString::number(r.partition) +
           QStringLiteral("%1").arg(r.delay, 2, 16, QLatin1Char('0')).toUpper() +
           QString::number(r.zone);
}

QString emptyRecord(int slot)
{
    // Slot followed by five F characters, seven in all with type F.
    return slotText(slot) + QStringLiteral("FFFFF");
}

QString writeCommand(const Record &r)
{
    return readCommand(r.slot) + QLatin1Char('=') + encode(r);
}

bool present(int type)
{
    return type != 0 && type != Empty;
}

std::optional<Record> decode(const QString &payload, int slot)
{
    const auto number = hexAt(payload, 0, 2);
    const auto type = hexAt(payload, 2, 1);
    // The length, the slot echo and the type are checked first. An empty type returns at once with
    // the remaining fields left at their defaults, unchecked.
    if (payload.size() != 7 || !number || *number != slot || !type)
        return std::nullopt;
    Record r;
    r.slot = slot;
    r.type = *type;
    if (!present(r.type))
        return r;
    const auto partition = hexAt(payload, 3, 1);
    const auto delay = hexAt(payload, 4, 2);
    const auto zone = hexAt(payload, 6, 1);
    // The delay index must be below Delays: "3C" (60) passes and "3D" (61) is rejected.
    if (!partition || *partition < 1 || *partition > Partitions || !delay || *delay >= Delays ||
        !zone || *zone > Pass)
        return std::nullopt;
    r.partition = *partition;
    r.delay = *delay;
    r.zone = *zone;
    return r;
}

std::optional<QString> typeText(int type, int build)
{
    switch (type) {
    case 0x1:
        return QStringLiteral("СМК \"Геркон\"");
    case 0x2:
        // Code 2 reads as smoke from FirstSmokeSensorBuild on and as fire before it.
        return build >= FirstSmokeSensorBuild ? kSmoke : kFire;
    case 0x3:
        return QStringLiteral("Разбития");
    case 0x4:
        return QStringLiteral("ИК \"Объемник\"");
    case 0x8:
        return kCallPoint;
    case 0x9:
        return QStringLiteral("Затопления");
    case 0xA:
        return QStringLiteral("Геркон CR2032");
    case 0xD:
        return QStringLiteral("Ретранслятор");
    case 0x0:
    case Empty:
        return QString();
    default:
        return std::nullopt;
    }
}

bool textless(int type)
{
    // Of the codes 0..15, those with no text are 5, 6, 7, B, C and E. The build does not matter
    // here because code 2 has a text either way.
    return type >= 0 && type <= Empty && !typeText(type, FirstSmokeSensorBuild).has_value();
}

int typeOfText(const QString &text, int build)
{
    if (text.isEmpty())
        return Empty;
    // With a build before FirstSmokeSensorBuild, "Дымовой" matches no code and gives F, because
    // code 2 then reads "Пожарный".
    for (int t = 1; t < Empty; ++t)
        if (const auto known = typeText(t, build); known && *known == text)
            return t;
    return Empty;
}

// A panel code of 6 is written back as 6 whatever the text says, while code 1 showing "Разбития"
// writes 3.
int typeToWrite(const QString &text, int panelType, int build)
{
    // The text of such a slot is whatever the page showed before: it cannot
    // tell the code, the panel's answer can.
    return textless(panelType) ? panelType : typeOfText(text, build);
}

QStringList delayTexts()
{
    QStringList out;
    // Index i reads i × 4 seconds: index 60 gives "240 сек".
    for (int i = 0; i < Delays; ++i)
        out << QStringLiteral("%1 сек").arg(i * DelayStep);
    return out;
}

QStringList zoneTexts()
{
    return {QStringLiteral("мгновенная"), QStringLiteral("входная"), QStringLiteral("проходная")};
}

QString hint(const QString &typeText)
{
    if (typeText == QStringLiteral("КТС \"Брелок\""))
        return QStringLiteral("КТС (кнопка тревожных сообщений) \"Брелок\"");
    if (typeText == QStringLiteral("ИК \"Объемник\""))
        return QStringLiteral("ИК (инфракрасный) датчик движения \"Объемник\"");
    if (typeText == QStringLiteral("СМК \"Геркон\""))
        return QStringLiteral("СМК (система магнито-контактная) \"Геркон\"");
    return QString();
}

bool fixedZone(const QString &typeText)
{
    return typeText == kFire || typeText == kCallPoint;
}

Enables enables(const QString &typeText, bool present, int zone)
{
    Enables e;
    // An empty slot has nothing to set.
    const bool occupied = present || !typeText.isEmpty();
    // The zone list is locked for smoke and for the fixed types. The delay list is open only in
    // the entry zone.
    e.partition = occupied;
    e.zone = occupied && typeText != kSmoke && !fixedZone(typeText);
    e.delay = occupied && zone == Entry && !fixedZone(typeText);
    return e;
}

Lists zoneRules(const QString &typeText, Lists l)
{
    // The order matters. A fire sensor in the entry zone with no delay first gets index 1, and the
    // fixed-type rule then sets it back to 0 and the zone to instant.
    if (l.zone == Entry && l.delay == 0)
        l.delay = 1;
    if (l.zone != Entry)
        l.delay = 0;
    if (fixedZone(typeText)) {
        l.delay = 0;
        l.zone = Instant;
    }
    return l;
}

Lists delayRule(Lists l)
{
    if (l.delay == 0 && l.zone == Entry)
        l.zone = Instant;
    return l;
}

} // namespace SensorCodec

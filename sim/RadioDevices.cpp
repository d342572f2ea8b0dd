/*
 * Keeps the radio device records in the model's settings store, one setting per slot or number, so
 * the handlers below and the helper functions read and write the same values. A slot counts as
 * empty when its setting is unset or holds the empty record, and reads of an unset slot answer
 * that empty record. install registers four prefix handlers; each returns nullopt for a command
 * its pattern does not match, leaving it to another handler.
 */
#include "RadioDevices.h"

#include "PanelModel.h"

#include <QRegularExpression>

namespace sim::RadioDevices {

namespace {

QString hex2(int n)
{
    // Two uppercase hex digits, so slot 10 becomes "0A" and setting names run "z01".."z20" for
    // slots 1..32.
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

// "+z" slot and "+b" slot: read the record, or write one that names its own
// slot. Slots outside the panel's range are refused.
void slotCommands(PanelModel &m, const QString &prefix, int slots, int recordLength,
                  QString (*name)(int), QString (*empty)(int))
{
    // Built once per prefix and copied into the handler; the prefix is escaped because "+" is a
    // regex metacharacter. The slot is two hex digits, optionally followed by "=" and a hex
    // record.
    const QRegularExpression re(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                QStringLiteral("([0-9A-F]{2})(?:=([0-9A-F]+))?$"));
    m.registerHandler(
        prefix, [=](PanelModel &model, const QString &command) -> std::optional<Answer> {
            const auto match = re.match(command);
            if (!match.hasMatch())
                return std::nullopt;
            const int slot = match.captured(1).toInt(nullptr, 16);
            // Slot 0 and slots past the range are refused: for sensors "+z21" is slot 33 and gets
            // an error.
            if (slot < 1 || slot > slots)
                return Answer::err();
            // Without an "=" part the command is a read.
            if (!match.hasCaptured(2)) {
                const QString v = model.setting(name(slot));
                return Answer::payload(v.isEmpty() ? empty(slot) : v);
            }
            const QString record = match.captured(2);
            // The record must be exactly recordLength characters and start with its own slot
            // digits: "+z05=05ABCDE" is stored, "+z05=06ABCDE" and "+z05=05ABC" get an error.
            // Writing "05FFFFF" empties the slot again.
            if (record.size() != recordLength || !record.startsWith(match.captured(1)))
                return Answer::err();
            model.setSetting(name(slot), record);
            return Answer::ok();
        });
}

} // namespace

QString sensorName(int slot)
{
    return QStringLiteral("z") + hex2(slot);
}
QString fobName(int slot)
{
    return QStringLiteral("b") + hex2(slot);
}
QString keypadName(int number)
{
    return QStringLiteral("L") + QString::number(number);
}
QString relayName(int number)
{
    return QStringLiteral("dl") + QString::number(number);
}

QString emptySensor(int slot)
{
    return hex2(slot) + QStringLiteral("FFFFF");
}
QString emptyFob(int slot)
{
    return hex2(slot) + QStringLiteral("FF");
}

QString sensor(const PanelModel &m, int slot)
{
    const QString v = m.setting(sensorName(slot));
    return v.isEmpty() ? emptySensor(slot) : v;
}
QString fob(const PanelModel &m, int slot)
{
    const QString v = m.setting(fobName(slot));
    return v.isEmpty() ? emptyFob(slot) : v;
}
bool sensorPresent(const PanelModel &m, int slot)
{
    return sensor(m, slot) != emptySensor(slot);
}
bool fobPresent(const PanelModel &m, int slot)
{
    return fob(m, slot) != emptyFob(slot);
}
bool keypadPresent(const PanelModel &m, int number)
{
    const QString v = m.setting(keypadName(number));
    // An unset keypad and one holding "6" both count as absent; any other digit counts as present.
    return !v.isEmpty() && v != QLatin1String("6");
}
bool relayPresent(const PanelModel &m, int number)
{
    return m.setting(relayName(number)) == QLatin1String("1");
}

int presentDevices(const PanelModel &m)
{
    // Sensors and fobs are numbered from 1, keypads and relays from 0; each present device adds
    // one.
    int n = 0;
    for (int s = 1; s <= Sensors; ++s)
        n += sensorPresent(m, s);
    for (int f = 1; f <= KeyFobs; ++f)
        n += fobPresent(m, f);
    for (int k = 0; k < Keypads; ++k)
        n += keypadPresent(m, k);
    for (int r = 0; r < Relays; ++r)
        n += relayPresent(m, r);
    return n;
}

void setSensor(PanelModel &m, int slot, const QString &record)
{
    m.setSetting(sensorName(slot), record);
}
void setFob(PanelModel &m, int slot, const QString &record)
{
    m.setSetting(fobName(slot), record);
}
void setKeypad(PanelModel &m, int number, bool present)
{
    // "0" is a state digit that makes the keypad present, "6" marks it absent.
    m.setSetting(keypadName(number), present ? QStringLiteral("0") : QStringLiteral("6"));
}
void setRelay(PanelModel &m, int number, bool present)
{
    m.setSetting(relayName(number), present ? QStringLiteral("1") : QStringLiteral("0"));
}

void install(PanelModel &m)
{
    slotCommands(m, QStringLiteral("+z"), Sensors, 7, sensorName, emptySensor);
    slotCommands(m, QStringLiteral("+b"), KeyFobs, 4, fobName, emptyFob);

    // "+L" n "=?" reads the state digit, "+L" n "=" digit sets it (6 deletes).
    m.registerHandler(QStringLiteral("+L"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          // One digit for the keypad number, then "?" for a read or a digit to
                          // store.
                          static const QRegularExpression re(
                              QStringLiteral("^\\+L([0-9])=([0-9?])$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return std::nullopt;
                          const int n = match.captured(1).toInt();
                          // "+L7" to "+L9" match the pattern but are past the seven keypads, so
                          // they get an error.
                          if (n >= Keypads)
                              return Answer::err();
                          if (match.captured(2) == u"?") {
                              const QString v = model.setting(keypadName(n));
                              // An unset keypad reads as "6", matching keypadPresent.
                              return Answer::payload(v.isEmpty() ? QStringLiteral("6") : v);
                          }
                          // The digit is stored as given, so writing "6" removes the keypad.
                          model.setSetting(keypadName(n), match.captured(2));
                          return Answer::ok();
                      });
    // "+dl" n: the relay is forgotten (also when there was none).
    m.registerHandler(QStringLiteral("+dl"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(QStringLiteral("^\\+dl([0-9])$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return std::nullopt;
                          const int n = match.captured(1).toInt();
                          // The pattern accepts 0..9, but only relays 0..5 exist.
                          if (n >= Relays)
                              return Answer::err();
                          setRelay(model, n, false);
                          return Answer::ok();
                      });
}

} // namespace sim::RadioDevices

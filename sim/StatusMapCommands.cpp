// The live sensor states behind the status map: "+sz1".."+sz4" (state flags
// and attenuation of sensors 1..16 and 17..32) and "+dr" (charge flags).
// Per sensor ss (two hex digits) the store holds "zsss" the state byte (hex),
// "zass" the attenuation as the panel sends it (decimal; 0 no sensor) and
// "zcss" the charge flag ("1" low). A registered sensor without them gets a
// fair signal. "szLive" = "1" makes the states move with every poll.
// "sz1".."sz4" and "dr" in the store are sent as they are (malformed answers).
#include "CheckedSetting.h"
#include "PanelModel.h"
#include "RadioDevices.h"

namespace sim {

namespace {

constexpr int kFirstChargeBuild = 42;

QString hex2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

int attenuationOf(const PanelModel &m, int slot)
{
    const QString given = m.setting(QStringLiteral("za") + hex2(slot));
    if (!given.isEmpty())
        return given.toInt();
    return RadioDevices::sensorPresent(m, slot) ? 40 + (slot * 7) % 40 : 0;
}

// One poll of a live panel: the signals wander a little and now and then a
// sensor trips or settles.
void move(PanelModel &m)
{
    quint32 tick = m.setting(QStringLiteral("szTick")).toUInt() + 1;
    m.setSetting(QStringLiteral("szTick"), QString::number(tick));
    for (int slot = 1; slot <= RadioDevices::Sensors; ++slot) {
        const int n = attenuationOf(m, slot);
        // No sensor and no signal stay what they are.
        if (n <= 1)
            continue;
        const quint32 h = (tick * 2654435761u) ^ (quint32(slot) * 40503u);
        const int step = int(h % 7) - 3;
        // A value sent with 100 added keeps that form.
        const int plus = n > 110 ? 100 : 0;
        m.setSetting(QStringLiteral("za") + hex2(slot),
                     QString::number(qBound(plus ? 11 : 2, n - plus + step, 99) + plus));
        if (h % 53 == 0) {
            const QString key = QStringLiteral("zs") + hex2(slot);
            const int flags = m.setting(key).toInt(nullptr, 16);
            m.setSetting(key, hex2(flags ^ 1));
        }
    }
}

QString stateList(const PanelModel &m, int firstSlot)
{
    QStringList items;
    for (int i = 0; i < 16; ++i) {
        const QString flags = m.setting(QStringLiteral("zs") + hex2(firstSlot + i));
        items << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) +
                     (flags.isEmpty() ? QStringLiteral("00") : flags);
    }
    return items.join(QLatin1Char(' '));
}

QString attenuationList(const PanelModel &m, int firstSlot)
{
    QStringList items;
    for (int i = 0; i < 16; ++i)
        items << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) +
                     QString::number(attenuationOf(m, firstSlot + i));
    return items.join(QLatin1Char(' '));
}

} // namespace

void installStatusMapCommands(PanelModel &m)
{
    m.registerHandler(QStringLiteral("+sz"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          const QString name = command.mid(1);
                          if (name.size() != 3 || name.at(2) < u'1' || name.at(2) > u'4')
                              return std::nullopt;
                          if (model.hasSetting(name))
                              return Answer::payload(model.setting(name));
                          const int which = name.at(2).digitValue();
                          const int first = (which % 2 == 1) ? 1 : 17;
                          if (which >= 3) {
                              if (model.setting(QStringLiteral("szLive")) == u"1" && which == 3)
                                  move(model);
                              return Answer::payload(attenuationList(model, first));
                          }
                          return Answer::payload(stateList(model, first));
                      });
    // Only the bare "+dr": longer commands of that name belong to others.
    m.registerHandler(QStringLiteral("+d"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+dr")
                              return std::nullopt;
                          if (buildOf(model) < kFirstChargeBuild)
                              return Answer::err();
                          if (model.hasSetting(QStringLiteral("dr")))
                              return Answer::payload(model.setting(QStringLiteral("dr")));
                          QString flags;
                          for (int slot = 1; slot <= RadioDevices::Sensors; ++slot)
                              flags += model.setting(QStringLiteral("zc") + hex2(slot)) == u"1"
                                           ? QLatin1Char('1')
                                           : QLatin1Char('0');
                          return Answer::payload(flags);
                      });
}

} // namespace sim

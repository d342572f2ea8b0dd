// The radio system: characteristics "+Ri", "+Rt", "+Rn", "+Rk", "+Rc", "+Rp",
// "+Ra", the settings "+q", "+du", "+di", "+dy", and the device memory the
// reset empties (RadioDevices).
#include "CheckedSetting.h"
#include "PanelModel.h"
#include "RadioDevices.h"

#include <QRegularExpression>

namespace sim {

namespace {

// Panels older than minBuild know neither the read nor the write.
void fromBuild(PanelModel &m, const QString &name, int minBuild)
{
    const QString read = QLatin1Char('+') + name;
    m.registerHandler(
        read, [read, minBuild](PanelModel &model, const QString &command) -> std::optional<Answer> {
            const bool ours = command == read || command.startsWith(read + QLatin1Char('='));
            if (ours && buildOf(model) < minBuild)
                return Answer::err();
            return std::nullopt; // the store (or a longer handler) answers
        });
}

} // namespace

void installRadioSystemCommands(PanelModel &m)
{
    m.registerSetting(QStringLiteral("Ri"), QStringLiteral("1"), Validation::decimal(1, 0, 1));
    // Autotests every 4 minutes, alarm messages every minute, in half seconds.
    m.registerSetting(QStringLiteral("Rt"), QStringLiteral("01E0"), Validation::hex(4));
    m.registerSetting(QStringLiteral("Rn"), QStringLiteral("0078"), Validation::hex(4));
    m.registerSetting(QStringLiteral("Rk"), QStringLiteral("5A3C0E71"), Validation::hex(8));
    m.registerSetting(QStringLiteral("Rc"), QStringLiteral("03"), Validation::hex(2, 1, 7));
    m.registerSetting(QStringLiteral("Rp"), QStringLiteral("8"), Validation::decimal(0, 0, 255));
    m.registerSetting(QStringLiteral("Ra"), QStringLiteral("5F"), Validation::hex(2, 0, 254));
    m.registerSetting(QStringLiteral("q"), QStringLiteral("1"), Validation::hex(1, 1, 6));

    // The low-battery report at 12:00 every day. Read back as minute, hour,
    // one character of the panel's own and days; written without that one.
    m.registerSetting(QStringLiteral("du"), QStringLiteral("000C001"), Validation::readOnlyValue());
    m.registerHandler(QStringLiteral("+du="),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(QStringLiteral("^[0-9A-F]{6}$"));
                          if (buildOf(model) < 42)
                              return Answer::err();
                          const QString v = command.mid(4);
                          if (!re.match(v).hasMatch())
                              return Answer::err();
                          const int minute = v.mid(0, 2).toInt(nullptr, 16);
                          const int hour = v.mid(2, 2).toInt(nullptr, 16);
                          const int days = v.mid(4, 2).toInt(nullptr, 16);
                          if (minute > 59 || hour > 23 || days < 1 || days > 14)
                              return Answer::err();
                          model.setSetting(QStringLiteral("du"),
                                           v.left(4) + QLatin1Char('0') + v.mid(4));
                          return Answer::ok();
                      });
    fromBuild(m, QStringLiteral("du"), 42); // the read; the write checks for itself
    m.registerSetting(QStringLiteral("di"), QStringLiteral("00"), Validation::hex(2, 0, 1));
    fromBuild(m, QStringLiteral("di"), 47);
    m.registerSetting(QStringLiteral("dy"), QStringLiteral("00"), Validation::hex(2, 0, 1));
    fromBuild(m, QStringLiteral("dy"), 50);

    RadioDevices::install(m);
}

} // namespace sim

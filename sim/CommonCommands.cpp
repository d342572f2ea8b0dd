// The panel-wide settings of the general page: object number, master key,
// clock, GSM quality, outputs, alarm buttons, sirens, keypad lock, arming
// delay, buzzer, IMEI ident, and the own-number SMS request.
#include "CheckedSetting.h"
#include "PanelModel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <memory>

namespace sim {

namespace {

// "hh:mm:ss dd/mm/yy" as the panel keeps it; the year is 2000 + yy.
std::optional<QDateTime> parseClock(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d) (\\d\\d)/(\\d\\d)/(\\d\\d)$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QDate date(2000 + m.captured(6).toInt(), m.captured(5).toInt(), m.captured(4).toInt());
    if (!time.isValid() || !date.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString clockText(const QDateTime &t)
{
    return QLocale::c().toString(t, QStringLiteral("HH:mm:ss dd/MM/yy"));
}

// The clock runs from the moment its setting was last set (by "+AS=", a
// test or a state file).
struct Clock
{
    QString setText;
    QElapsedTimer since;
};

} // namespace

void installCommonCommands(PanelModel &m)
{
    m.registerSetting(QStringLiteral("o"), QStringLiteral("0050"), Validation::hex(4));

    m.registerHandler(QStringLiteral("+FMR"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+FMR")
                              return std::nullopt;
                          return Answer::payload(model.masterKey);
                      });
    m.registerHandler(QStringLiteral("+FMW="),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{4}$"));
                          const QString key = command.mid(5);
                          if (!re.match(key).hasMatch())
                              return Answer::err();
                          model.masterKey = key;
                          return Answer::ok();
                      });

    // The clock: "+AC" reads it running, "+AS=" sets it; "+AC=" is refused.
    m.registerSetting(QStringLiteral("AC"), QStringLiteral("00:00:00 01/01/00"),
                      Validation::readOnlyValue());
    auto clock = std::make_shared<Clock>();
    m.registerHandler(QStringLiteral("+AC"),
                      [clock](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+AC")
                              return std::nullopt;
                          const QString text = model.setting(QStringLiteral("AC"));
                          if (text != clock->setText || !clock->since.isValid()) {
                              clock->setText = text;
                              clock->since.start();
                          }
                          const auto set = parseClock(text);
                          if (!set)
                              return Answer::payload(text);
                          return Answer::payload(
                              clockText(set->addSecs(clock->since.elapsed() / 1000)));
                      });
    m.registerHandler(QStringLiteral("+AS="),
                      [clock](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          const QString text = command.mid(4);
                          if (!parseClock(text))
                              return Answer::err();
                          model.setSetting(QStringLiteral("AC"), text);
                          clock->setText = text;
                          clock->since.start();
                          return Answer::ok();
                      });

    // Signal level 0x14 (20 of 31), error rate 0.
    m.registerSetting(QStringLiteral("AQ"), QStringLiteral("14,00"), Validation::readOnlyValue());

    // Automatic output control, both outputs off.
    registerChecked(m, QStringLiteral("e"), QStringLiteral("00"), QStringLiteral("[01][0-3]"));
    // Alarm buttons held for 4 seconds.
    registerChecked(m, QStringLiteral("C"), QStringLiteral("2"), QStringLiteral("[012]"));
    registerChecked(m, QStringLiteral("yt"), QStringLiteral("00"), QStringLiteral("[01][01]"));
    // Keypad lock on for 5 minutes; bit 6 is always written, the time is 5..15.
    registerChecked(m, QStringLiteral("n"), QStringLiteral("C5"), QStringLiteral("[4C][5-9A-F]"));
    registerChecked(m, QStringLiteral("dw"), QStringLiteral("0"), QStringLiteral("[01]"), 28);
    registerChecked(m, QStringLiteral("db"), QStringLiteral("01"), QStringLiteral("0[01]"), 30);
    registerChecked(m, QStringLiteral("P2"), QStringLiteral("0"), QStringLiteral("[01]"), 49);

    // The panel texts its own number to the given one; the time is the PC's.
    m.registerHandler(QStringLiteral("+GETPH="),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(
                              QStringLiteral("^\\+GETPH=\\+?[0-9]{3,20},\\d{6}$"));
                          if (buildOf(model) < 49 || !re.match(command).hasMatch())
                              return Answer::err();
                          return Answer::ok();
                      });
}

} // namespace sim

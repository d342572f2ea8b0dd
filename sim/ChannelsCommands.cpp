// The communication channels page: the GPRS online flag "+GA", the channel
// numbers ("+h" n / "+H" n "="), the channel types ("+D" / "+D" n "="), the
// directions ("+AND" n) and the transition mode "+DO".
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

namespace {

bool hexDigits(const QString &value, int maxLength)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]*$"));
    return value.size() <= maxLength && re.match(value).hasMatch();
}

} // namespace

void installChannelsCommands(PanelModel &m)
{
    m.registerSetting(QStringLiteral("GA"), QStringLiteral("0"), Validation::hex(1));
    m.registerSetting(QStringLiteral("DO"), QStringLiteral("0"), Validation::decimal(1, 0, 1));
    for (int n = 0; n < 8; ++n) {
        m.registerSetting(QStringLiteral("h%1").arg(n), QString(), Validation::text(31));
        m.registerSetting(QStringLiteral("D%1").arg(n), QStringLiteral("00"),
                          Validation::readOnlyValue());
        m.registerSetting(QStringLiteral("AND%1").arg(n), QString(), Validation::readOnlyValue());
    }
    // Numbers are read with "+h" n and written with "+H" n "=".
    m.registerHandler(QStringLiteral("+H"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(QStringLiteral("^\\+H([0-7])=(.*)$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return std::nullopt;
                          if (!Validation::text(31).accepts(match.captured(2)))
                              return Answer::err();
                          model.setSetting(QStringLiteral("h") + match.captured(1),
                                           match.captured(2));
                          return Answer::ok();
                      });
    // "+D" answers all eight records at once; "+D" n "=" sets one: the
    // channel index as a hex digit and the type as a decimal digit.
    m.registerHandler(QStringLiteral("+D"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command == u"+D") {
                              QStringList records;
                              for (int n = 0; n < 8; ++n)
                                  records << model.setting(QStringLiteral("D%1").arg(n));
                              return Answer::payload(records.join(QLatin1Char(' ')));
                          }
                          static const QRegularExpression re(
                              QStringLiteral("^\\+D([0-7])=([0-9A-F][0-9])$"));
                          const auto match = re.match(command);
                          if (match.hasMatch()) {
                              model.setSetting(QStringLiteral("D") + match.captured(1),
                                               match.captured(2));
                              return Answer::ok();
                          }
                          if (command.startsWith(u"+D") && command.size() > 2 &&
                              command.at(2).isDigit())
                              return Answer::err();
                          return std::nullopt; // "+DO" and others
                      });
    // A direction lists up to eight channel digits; empty ends the list.
    m.registerHandler(QStringLiteral("+AND"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(
                              QStringLiteral("^\\+AND([0-7])(=(.*))?$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return Answer::err();
                          const QString name = QStringLiteral("AND") + match.captured(1);
                          if (match.captured(2).isEmpty())
                              return Answer::payload(model.setting(name));
                          if (!hexDigits(match.captured(3), 8))
                              return Answer::err();
                          model.setSetting(name, match.captured(3));
                          return Answer::ok();
                      });
}

} // namespace sim

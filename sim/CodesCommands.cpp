// The codes page: the code count "+k", the code records "+k0".."+k9" and the
// programming code "+fmr"/"+fmw=". State: "k" (count, hexadecimal), "k0".."k9"
// (records as read: code, one character, mask, duress) and "fm".
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

void installCodesCommands(PanelModel &m)
{
    m.registerSetting(QStringLiteral("k"), QStringLiteral("0"));
    for (int i = 0; i < 10; ++i)
        m.registerSetting(QStringLiteral("k%1").arg(i), QStringLiteral("30620000"));
    m.registerSetting(QStringLiteral("fm"), QStringLiteral("5829"));

    m.registerHandler(QStringLiteral("+k"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          // The count is one character, 0 to 9 or A for ten codes, matching the
                          // ten records.
                          static const QRegularExpression count(QStringLiteral("^\\+k=([0-9A])$"));
                          static const QRegularExpression read(QStringLiteral("^\\+k([0-9])$"));
                          static const QRegularExpression write(
                              QStringLiteral("^\\+k([0-9])=([0-9]{4})([0-3][0-9A-F])([01])$"));
                          // The order of tests matters. The bare "+k" and the "+k=" count write
                          // must be ruled out before "+kN" is read as a record index.
                          if (command == u"+k")
                              return Answer::payload(model.setting(QStringLiteral("k")));
                          if (command.startsWith(u"+k=")) {
                              const auto match = count.match(command);
                              if (!match.hasMatch())
                                  return Answer::err();
                              model.setSetting(QStringLiteral("k"), match.captured(1));
                              return Answer::ok();
                          }
                          if (const auto match = read.match(command); match.hasMatch())
                              return Answer::payload(
                                  model.setting(QStringLiteral("k") + match.captured(1)));
                          // Only a digit after "+k" marks a record write. Any other longer "+k…"
                          // command is passed on to other handlers, while a malformed "+kN=" gets
                          // "ERR".
                          if (command.size() < 3 || !command.at(2).isDigit())
                              return std::nullopt; // someone else's command
                          const auto match = write.match(command);
                          if (!match.hasMatch())
                              return Answer::err();
                          // The write carries code, mask and duress but no middle character; a '0'
                          // is stored there so the record keeps its read layout. "+k3=12340A1"
                          // stores "123400A1" in "k3".
                          model.setSetting(QStringLiteral("k") + match.captured(1),
                                           match.captured(2) + QLatin1Char('0') +
                                               match.captured(3) + match.captured(4));
                          return Answer::ok();
                      });
    m.registerHandler(QStringLiteral("+fmr"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          // Only the exact command is answered; anything longer is left to other
                          // handlers.
                          if (command != u"+fmr")
                              return std::nullopt;
                          return Answer::payload(model.setting(QStringLiteral("fm")));
                      });
    m.registerHandler(QStringLiteral("+fmw="),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(QStringLiteral("^\\+fmw=([0-9]{4})$"));
                          const auto match = re.match(command);
                          // Every command starting with "+fmw=" belongs here, so anything but four
                          // decimal digits is refused rather than passed on.
                          if (!match.hasMatch())
                              return Answer::err();
                          model.setSetting(QStringLiteral("fm"), match.captured(1));
                          return Answer::ok();
                      });
}

} // namespace sim

// The SMS texts: "+SM" nn reads text number nn (two hex digits), "+SM" nn "="
// writes it. The panel keeps any number; an unwritten text is empty.
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

void installSmsCommands(PanelModel &m)
{
    m.registerHandler(QStringLiteral("+SM"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(
                              QStringLiteral("^\\+SM([0-9A-F]{2})(=(.*))?$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return Answer::err();
                          const QString name = QStringLiteral("SM") + match.captured(1);
                          if (match.captured(2).isEmpty())
                              return Answer::payload(model.setting(name));
                          if (match.captured(3).size() > 160)
                              return Answer::err();
                          model.setSetting(name, match.captured(3));
                          return Answer::ok();
                      });
}

} // namespace sim

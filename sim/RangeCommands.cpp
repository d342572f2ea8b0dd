// The number ranges ("+Order"): seven first numbers, read at once as four
// hex digits each separated by commas, written one by one ("+Order2=0065").
// Panels before build 54 know none of it.
#include "CheckedSetting.h"
#include "PanelModel.h"

namespace sim {

namespace {
constexpr int kFirstBuild = 54;
const char *const kFactory[] = {"0065", "0001", "0065", "0046", "0041", "0001", "0000"};
} // namespace

void installRangeCommands(PanelModel &m)
{
    for (int i = 0; i < 7; ++i)
        registerChecked(m, QStringLiteral("Order%1").arg(i), QString::fromLatin1(kFactory[i]),
                        QStringLiteral("[0-9A-F]{4}"), kFirstBuild);
    m.registerHandler(QStringLiteral("+Order"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+Order")
                              return std::nullopt;
                          if (buildOf(model) < kFirstBuild)
                              return Answer::err();
                          QStringList values;
                          for (int i = 0; i < 7; ++i)
                              values << model.setting(QStringLiteral("Order%1").arg(i));
                          return Answer::payload(values.join(QLatin1Char(',')));
                      });
}

} // namespace sim

/*
 * Serves a panel setting through the model's store while gating its command. registerChecked
 * stores the setting with free-text validation and adds a handler on "+name". That handler answers
 * "ERR" when the panel's build is below minBuild or a written value breaks the pattern; otherwise
 * it returns nothing so the store does the read or write. buildOf takes the build from the model's
 * version text.
 */
#include "CheckedSetting.h"

#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

int buildOf(const PanelModel &m)
{
    static const QRegularExpression re(QStringLiteral("\\d+\\.\\d+\\.(\\d+)"));
    // The last dotted number is the build, so "14.010.028" gives 28. Text without that shape gives
    // an empty capture and build 0, which only passes a minBuild of 0.
    return re.match(m.versionText).captured(1).toInt();
}

void registerChecked(PanelModel &m, const QString &name, const QString &factory,
                     const QString &pattern, int minBuild)
{
    m.registerSetting(name, factory, Validation::text());
    const QString read = QLatin1Char('+') + name;
    const QString write = read + QLatin1Char('=');
    // The pattern is anchored, so the whole value must match. "[01]" accepts "1" but refuses "10".
    const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
    m.registerHandler(read,
                      [read, write, re, minBuild](PanelModel &model,
                                                  const QString &command) -> std::optional<Answer> {
                          const bool isWrite = command.startsWith(write);
                          // The handler is reached for any command beginning with "+name". Only
                          // the exact read or a "+name=" write is taken here.
                          if (command != read && !isWrite)
                              return std::nullopt; // a longer command of someone else
                          // This check comes before the value check, so an old panel answers "ERR"
                          // to reads as well as writes.
                          if (buildOf(model) < minBuild)
                              return Answer::err();
                          if (isWrite && !re.match(command.mid(write.size())).hasMatch())
                              return Answer::err();
                          return std::nullopt; // the store answers
                      });
}

} // namespace sim

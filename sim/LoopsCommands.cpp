// The wired loops page: thresholds "+wt", nominal resistors "+M", loop
// parameters "+wz", events on loops "+dp". The live level "+c1" and the
// shared flags byte "+dt" are served elsewhere.
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

// A setting the store serves whose writes must match pattern; panels older
// than minBuild do not know it at all. Shared with the partitions commands.
void registerPatternSetting(PanelModel &m, const QString &name, const QString &factory,
                            const QString &pattern, int minBuild)
{
    m.registerSetting(name, factory, Validation::text());
    const QString read = QLatin1Char('+') + name;
    const QString write = read + QLatin1Char('=');
    const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
    m.registerHandler(read,
                      [read, write, re, minBuild](PanelModel &model,
                                                  const QString &command) -> std::optional<Answer> {
                          const bool isWrite = command.startsWith(write);
                          if (command != read && !isWrite)
                              return std::nullopt;
                          static const QRegularExpression version(
                              QStringLiteral("\\d+\\.\\d+\\.(\\d+)"));
                          if (version.match(model.versionText).captured(1).toInt() < minBuild)
                              return Answer::err();
                          if (isWrite && !re.match(command.mid(write.size())).hasMatch())
                              return Answer::err();
                          return std::nullopt; // the store answers
                      });
}

void installLoopsCommands(PanelModel &m)
{
    // Levels 74, 227, 329, 532, 1000.
    registerPatternSetting(m, QStringLiteral("wt"), QStringLiteral("04A0E31492143E8"),
                           QStringLiteral("[0-9A-F]{15}"), 0);
    registerPatternSetting(m, QStringLiteral("M"), QStringLiteral("08050A"),
                           QStringLiteral("[0-9A-F]{6}"), 0);
    registerPatternSetting(m, QStringLiteral("dp"), QStringLiteral("02"), QStringLiteral("0[02]"),
                           0);

    // Read with the two loop states (13 characters), written without them
    // (11): the states stay what the panel measures.
    m.registerSetting(QStringLiteral("wz"), QStringLiteral("0110000111000"));
    m.registerHandler(
        QStringLiteral("+wz="),
        [](PanelModel &model, const QString &command) -> std::optional<Answer> {
            static const QRegularExpression re(QStringLiteral(
                "^\\+wz=([0-9])([01][0-5][0-2][0-9A-F]{2})([01][0-5][0-2][0-9A-F]{2})$"));
            const auto match = re.match(command);
            if (!match.hasMatch() || match.captured(2).mid(3, 2) == u"FF" ||
                match.captured(3).mid(3, 2) == u"FF")
                return Answer::err();
            QString old = model.setting(QStringLiteral("wz"));
            if (old.size() != 13)
                old = QStringLiteral("0110000111000");
            model.setSetting(QStringLiteral("wz"), match.captured(1) + old.at(1) +
                                                       match.captured(2) + old.at(7) +
                                                       match.captured(3));
            return Answer::ok();
        });
}

} // namespace sim

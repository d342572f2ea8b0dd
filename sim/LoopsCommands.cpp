// The wired loops page: thresholds "+wt", nominal resistors "+M", loop
// parameters "+wz", events on loops "+dp". The live level "+c1" and the
// shared flags byte "+dt" are served elsewhere.
#include "CheckedSetting.h"
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

void installLoopsCommands(PanelModel &m)
{
    // Levels 74, 227, 329, 532, 1000.
    registerChecked(m, QStringLiteral("wt"), QStringLiteral("04A0E31492143E8"),
                    QStringLiteral("[0-9A-F]{15}"), 0);
    registerChecked(m, QStringLiteral("M"), QStringLiteral("08050A"), QStringLiteral("[0-9A-F]{6}"),
                    0);
    registerChecked(m, QStringLiteral("dp"), QStringLiteral("02"), QStringLiteral("0[02]"), 0);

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

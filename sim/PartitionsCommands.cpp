// The partitions page: partition records "+p", the EXIT button "+x", events
// per partition "+CA", siren duration and modes "+y", "+yc", "+ym", the
// "OK2" flags "+da", fire possibility "+dn" and "+ds", showcase "+dx".
#include "CheckedSetting.h"
#include "PanelModel.h"

#include <QRegularExpression>
#include <QStringList>

namespace sim {

void installPartitionsCommands(PanelModel &m)
{
    // Six records "p0".."p5": disarmed, no flags, no exit delay, reported as themselves.
    for (int k = 0; k < 6; ++k)
        m.registerSetting(QStringLiteral("p%1").arg(k), QStringLiteral("000000000%1").arg(k));
    m.registerHandler(
        QStringLiteral("+p"),
        [](PanelModel &model, const QString &command) -> std::optional<Answer> {
            static const QRegularExpression write(
                QStringLiteral("^\\+p([0-5])=([0-2][01]{6}[0-9A-F]{2}[0-5])$"));
            if (command == u"+p") {
                QStringList records;
                for (int k = 0; k < 6; ++k)
                    records << model.setting(QStringLiteral("p%1").arg(k));
                return Answer::payload(records.join(QLatin1Char(' ')));
            }
            if (!command.startsWith(u"+p") || command.size() < 3 || !command.at(2).isDigit())
                return std::nullopt; // someone else's command
            const auto match = write.match(command);
            if (!match.hasMatch() || match.captured(2).mid(7, 2) == u"FF")
                return Answer::err();
            model.setSetting(QStringLiteral("p") + match.captured(1), match.captured(2));
            return Answer::ok();
        });
    registerChecked(m, QStringLiteral("x"), QStringLiteral("00"), QStringLiteral("[0-3][0-9A-F]"),
                    0);
    registerChecked(m, QStringLiteral("CA"), QStringLiteral("0A"), QStringLiteral("[0-9A-F]{2}"),
                    0);
    registerChecked(m, QStringLiteral("y"), QStringLiteral("1E"),
                    QStringLiteral("(0[5-9A-F]|[1-9A-F][0-9A-F])"), 0);
    registerChecked(m, QStringLiteral("yc"), QStringLiteral("1"), QStringLiteral("[01]"), 0);
    registerChecked(m, QStringLiteral("ym"), QStringLiteral("333"), QStringLiteral("[0-3]{3}"), 0);
    registerChecked(m, QStringLiteral("da"), QStringLiteral("000000"), QStringLiteral("[01]{6}"),
                    0);
    registerChecked(m, QStringLiteral("dn"), QStringLiteral("00"), QStringLiteral("[0-3][0-9A-F]"),
                    30);
    registerChecked(m, QStringLiteral("ds"), QStringLiteral("01"),
                    QStringLiteral("(0[1-9A-F]|1[0-9A-F])"), 30);
    // At most one showcase.
    registerChecked(m, QStringLiteral("dx"), QStringLiteral("00"),
                    QStringLiteral("(00|01|02|04|08|10|20)"), 50);
}

} // namespace sim

// The key fob page: "+b" fob reads one fob record, "+b" fob "=" record
// writes one; the mask is 00..3F, or FF for an empty slot.
#include "PanelModel.h"
#include "RadioDevices.h"

#include <QRegularExpression>

namespace sim {

void installKeyFobCommands(PanelModel &m)
{
    m.registerHandler(
        QStringLiteral("+b"),
        [](PanelModel &model, const QString &command) -> std::optional<Answer> {
            static const QRegularExpression re(
                QStringLiteral("^\\+b([0-9A-F]{2})(?:=([0-9A-F]{2})([0-3][0-9A-F]|FF))?$"));
            static const QRegularExpression shape(QStringLiteral("^\\+b[0-9A-F]{2}(=.*)?$"));
            const auto match = re.match(command);
            if (!match.hasMatch()) // a fob command with a bad record, or someone else's
                return shape.match(command).hasMatch() ? std::optional(Answer::err())
                                                       : std::nullopt;
            const int fob = match.captured(1).toInt(nullptr, 16);
            if (fob < 1 || fob > RadioDevices::KeyFobs)
                return Answer::err();
            if (!match.hasCaptured(2))
                return Answer::payload(RadioDevices::fob(model, fob));
            if (match.captured(2) != match.captured(1))
                return Answer::err();
            RadioDevices::setFob(model, fob, match.captured(2) + match.captured(3));
            return Answer::ok();
        });
}

} // namespace sim

// The radio sensor page: "+z" slot reads one sensor record, "+z" slot "="
// record writes one. A record of type F empties the slot, whatever follows.
#include "PanelModel.h"
#include "RadioDevices.h"

#include <QRegularExpression>

namespace sim {

void installSensorCommands(PanelModel &m)
{
    m.registerHandler(
        QStringLiteral("+z"),
        [](PanelModel &model, const QString &command) -> std::optional<Answer> {
            static const QRegularExpression re(
                QStringLiteral("^\\+z([0-9A-F]{2})(?:=([0-9A-F]{2})(?:(F[0-9A-F]{4})|"
                               "([1-9A-E][1-6](?:[0-2][0-9A-F]|3[0-9A-C])[0-2])))?$"));
            static const QRegularExpression shape(QStringLiteral("^\\+z[0-9A-F]{2}(=.*)?$"));
            const auto match = re.match(command);
            if (!match.hasMatch()) // a slot command with a bad record, or someone else's
                return shape.match(command).hasMatch() ? std::optional(Answer::err())
                                                       : std::nullopt;
            const int slot = match.captured(1).toInt(nullptr, 16);
            if (slot < 1 || slot > RadioDevices::Sensors)
                return Answer::err();
            if (!match.hasCaptured(2))
                return Answer::payload(RadioDevices::sensor(model, slot));
            if (match.captured(2) != match.captured(1) ||
                (!match.hasCaptured(3) && !match.hasCaptured(4)))
                return Answer::err();
            RadioDevices::setSensor(model, slot,
                                    match.hasCaptured(3) ? RadioDevices::emptySensor(slot)
                                                         : match.captured(2) + match.captured(4));
            return Answer::ok();
        });
}

} // namespace sim

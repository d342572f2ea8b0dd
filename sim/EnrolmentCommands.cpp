// Registration of radio devices: the "+L" commands of the adding modes
// ("+l=1" sensors, "+l=3" key fobs, "+l=5" radio relays, "+l=6" keypads) and
// the custom alarm period "+Rn=" of the next sensor.
//
// The panel echoes the command, then listens for the device. What it answers
// and after how long is part of the state ("settings" of a state file):
//   "enrol.waitMs"    milliseconds until the answer (default 2000)
//   "enrol.outcome"   "found" (default), "notfound", "present" or "silent"
//                     (nothing more: the panel listens until told otherwise)
//   "enrol.presentAt" for "present": the slot (two hex digits) or keypad
//                     index (one digit) that already holds the device
//   "enrol.type"      type digit of a found sensor (default "1")
// A found device is stored in RadioDevices. A registration outside its
// adding mode gets "ERR".
#include "PanelModel.h"
#include "RadioDevices.h"

#include <QRegularExpression>

namespace sim {

namespace {

QString hex2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

QString option(const PanelModel &m, const char *name, const QString &fallback)
{
    const QString v = m.setting(QLatin1String(name));
    return v.isEmpty() ? fallback : v;
}

struct Reaction
{
    QString outcome;
    int waitMs;
    QString presentAt;
};

Reaction reaction(const PanelModel &m)
{
    return {option(m, "enrol.outcome", QStringLiteral("found")),
            option(m, "enrol.waitMs", QStringLiteral("2000")).toInt(),
            option(m, "enrol.presentAt", QStringLiteral("01"))};
}

// Echo at once, the rest after the wait; "silent" sends only the echo.
Answer later(const Reaction &r, const QString &text)
{
    Answer a = Answer::raw(r.outcome == u"silent" ? QString() : text);
    a.thinkMs = r.waitMs;
    return a;
}

std::optional<Answer> sensor(PanelModel &m, const QRegularExpressionMatch &match)
{
    if (m.mode != 1)
        return Answer::err();
    const Reaction r = reaction(m);
    const int slot = match.captured(1).toInt(nullptr, 16);
    if (slot < 1 || slot > RadioDevices::Sensors)
        return Answer::err();
    if (r.outcome == u"notfound")
        return later(r, QStringLiteral("VER\r\n"));
    if (r.outcome == u"present")
        return later(r, r.presentAt + QStringLiteral("RESETADD\r\n"));
    // Sent in steps of 5; the panel keeps the delay list's index.
    const int delay = match.captured(3).toInt(nullptr, 16) / 5;
    const QString record = match.captured(1) +
                           option(m, "enrol.type", QStringLiteral("1")).left(1) +
                           match.captured(2) + hex2(delay) + QLatin1Char('0');
    if (r.outcome == u"found")
        RadioDevices::setSensor(m, slot, record);
    return later(r, QStringLiteral("z") + record + QStringLiteral("\r\nOK\r\n"));
}

std::optional<Answer> fob(PanelModel &m, const QRegularExpressionMatch &match)
{
    if (m.mode != 3)
        return Answer::err();
    const Reaction r = reaction(m);
    const int slot = match.captured(1).toInt(nullptr, 16);
    if (slot < 1 || slot > RadioDevices::KeyFobs)
        return Answer::err();
    if (r.outcome == u"notfound")
        return later(r, QStringLiteral("VER\r\n"));
    if (r.outcome == u"present")
        return later(r, r.presentAt + QStringLiteral("RESETADD\r\n"));
    if (r.outcome == u"found")
        RadioDevices::setFob(m, slot, match.captured(1) + match.captured(2));
    return later(r, QStringLiteral("OK\r\n"));
}

std::optional<Answer> keypad(PanelModel &m, int index)
{
    const Reaction r = reaction(m);
    if (r.outcome == u"notfound")
        return later(r, QStringLiteral("k6\r\n"));
    if (r.outcome == u"present")
        return later(r, r.presentAt + QStringLiteral("RESETADD\r\n"));
    if (r.outcome == u"found")
        RadioDevices::setKeypad(m, index, true);
    return later(r, QStringLiteral("k") + hex2(index) + QStringLiteral("\r\n"));
}

// The relay's registration is not echoed: the panel names the relay it
// listens for at once, and again with the relay's data once it heard it.
std::optional<Answer> relay(PanelModel &m, int index, const QString &data)
{
    if (m.mode != 5)
        return Answer::err();
    const Reaction r = reaction(m);
    const QString name =
        QStringLiteral("r") + QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
    QString text;
    if (r.outcome == u"found") {
        RadioDevices::setRelay(m, index, true);
        text = name + data + QStringLiteral("\r\n");
    } else if (r.outcome == u"present") {
        text = QStringLiteral("RESETADD\r\n");
    }
    Answer a = Answer::raw(text, false);
    a.lead = name + QStringLiteral("\r\n");
    a.thinkMs = r.waitMs;
    return a;
}

std::optional<Answer> registration(PanelModel &m, const QString &command)
{
    static const QRegularExpression sensorRe(
        QStringLiteral("^\\+L([0-9A-F]{2})=\\1F([1-6])([0-9A-F]{2})0$"));
    static const QRegularExpression fobRe(QStringLiteral("^\\+L([0-9A-F]{2})=\\1([0-9A-F]{2})$"));
    static const QRegularExpression keypadRe(QStringLiteral("^\\+L([0-5])=\\1$"));
    static const QRegularExpression relayRe(QStringLiteral("^\\+L([0-4])=((?:80){18})$"));
    if (const auto match = sensorRe.match(command); match.hasMatch())
        return sensor(m, match);
    if (const auto match = fobRe.match(command); match.hasMatch())
        return fob(m, match);
    if (const auto match = relayRe.match(command); match.hasMatch())
        return relay(m, match.captured(1).toInt(), match.captured(2));
    // "+Ln=n" outside the keypads' adding mode is a state write (RadioDevices).
    if (const auto match = keypadRe.match(command); match.hasMatch() && m.mode == 6)
        return keypad(m, match.captured(1).toInt());
    return std::nullopt;
}

} // namespace

void installEnrolmentCommands(PanelModel &m)
{
    // Longer than "+L", so these are asked before the keypad state handler.
    for (int d = 0; d <= 6; ++d)
        m.registerHandler(QStringLiteral("+L") + QString::number(d), registration);
    // Two hex digits of half seconds, 5..60 s; the four-digit form is the
    // radio system's own period.
    m.registerHandler(QStringLiteral("+Rn="),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(
                              QStringLiteral("^\\+Rn=([0-9A-F]{2})$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return std::nullopt;
                          const int halves = match.captured(1).toInt(nullptr, 16);
                          if (halves < 10 || halves > 120)
                              return Answer::err();
                          model.setSetting(QStringLiteral("enrol.period"), match.captured(1));
                          return Answer::ok();
                      });
}

} // namespace sim

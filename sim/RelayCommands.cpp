// The radio relays: event reaction records "+dr" code, relay answers and
// state records "+df" n, the relay partition list "+dz" and the clear-all
// "+de". Presence is RadioDevices' "dl" n. In the settings store:
//   "dr" + code (four hex digits)  30 reaction bytes as 60 hex digits
//   "df0".."df4"                   state record, 36 hex digits
//   "dz"                           partition list, 10 hex digits
#include "PanelModel.h"
#include "RadioDevices.h"

#include <QRegularExpression>

namespace sim {

namespace {

// Relay numbers 0..4 are valid for "+df" and "+dz"; 5..9 pass the regex but are rejected.
constexpr int Relays = 5;
// These are the answers for a name whose stored value is empty.
const QString kNoReaction = QString(60, QLatin1Char('F'));
const QString kStatesOff = QString(36, QLatin1Char('0'));
// The partition list holds two digits for each of the five relays.
const QString kPartitions = QStringLiteral("0000000000");

// Codes outside this list give an error for both read and write.
bool knownCode(int code)
{
    static const QList<int> codes = {0x02E6, 0x02E9, 0x02EC, 0x02EF, 0x02F2, 0x02F5, 0x02E4, 0x02E7,
                                     0x02EA, 0x02ED, 0x02F0, 0x02F3, 0x02F8, 0x02F9, 0x02FA, 0x02FB,
                                     0x02FC, 0x02FD, 0x0316, 0x0317, 0x0318, 0x0319, 0x031A, 0x031B,
                                     0x030C, 0x030D, 0x030E, 0x030F, 0x0310, 0x0311};
    return codes.contains(code);
}

// An empty stored value counts as unset. Because "+de" clears names to an empty string, later
// reads fall back to the defaults.
QString orDefault(const PanelModel &m, const QString &name, const QString &fallback)
{
    const QString v = m.setting(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

void installRelayCommands(PanelModel &m)
{
    m.registerHandler(QStringLiteral("+dr"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          // The bare "+dr" is the sensors' charge flags.
                          if (command == u"+dr")
                              return std::nullopt;
                          // Only uppercase hex is accepted. Any other "+dr…" form is answered with
                          // an error here rather than passed on.
                          static const QRegularExpression re(
                              QStringLiteral("^\\+dr([0-9A-F]{4})(?:=([0-9A-F]*))?$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return Answer::err();
                          const QString code = match.captured(1);
                          if (!knownCode(code.toInt(nullptr, 16)))
                              return Answer::err();
                          const QString name = QStringLiteral("dr") + code;
                          // The answer echoes the code, so "+dr02E6" on an unset code gives "02E6"
                          // followed by sixty F.
                          if (!match.hasCaptured(2))
                              return Answer::payload(code + orDefault(model, name, kNoReaction));
                          // The value must be exactly 60 digits. "+dr02E6=" with nothing after the
                          // sign fails here.
                          if (match.captured(2).size() != 60)
                              return Answer::err();
                          model.setSetting(name, match.captured(2));
                          return Answer::ok();
                      });
    m.registerHandler(
        QStringLiteral("+df"),
        [](PanelModel &model, const QString &command) -> std::optional<Answer> {
            static const QRegularExpression re(QStringLiteral("^\\+df([0-9])(?:=(.*))?$"));
            const auto match = re.match(command);
            if (!match.hasMatch())
                return Answer::err();
            const int n = match.captured(1).toInt();
            if (n >= Relays)
                return Answer::err();
            const QString name = QStringLiteral("df%1").arg(n);
            if (!match.hasCaptured(2)) {
                // For relay 2 when present and unset, the answer is "21" followed by 36 zeros.
                const bool present = RadioDevices::relayPresent(model, n);
                return Answer::payload(QString::number(n) + (present ? u'1' : u'0') +
                                       orDefault(model, name, kStatesOff));
            }
            // The picker's states and the timed ones a panel may hold (0C..0F).
            static const QRegularExpression record(QStringLiteral("^(0[01235C-F]){18}$"));
            // The value must be 18 pairs, each 00, 01, 02, 03, 05 or 0C..0F, which makes 36
            // characters.
            if (!record.match(match.captured(2)).hasMatch())
                return Answer::err();
            model.setSetting(name, match.captured(2));
            return Answer::ok();
        });
    m.registerHandler(
        QStringLiteral("+dz"),
        [](PanelModel &model, const QString &command) -> std::optional<Answer> {
            if (command == u"+dz")
                return Answer::payload(orDefault(model, QStringLiteral("dz"), kPartitions));
            static const QRegularExpression re(QStringLiteral("^\\+dz([0-9])=(0[0-5])$"));
            const auto match = re.match(command);
            // When nothing matches, n is 0 from the empty capture, but the hasMatch test below
            // rejects the command first.
            const int n = match.captured(1).toInt();
            if (!match.hasMatch() || n >= Relays)
                return Answer::err();
            QString list = orDefault(model, QStringLiteral("dz"), kPartitions);
            // Relay n owns digits 2n and 2n+1, so "+dz3=02" turns "0000000000" into "0000000200".
            list.replace(2 * n, 2, match.captured(2));
            model.setSetting(QStringLiteral("dz"), list);
            return Answer::ok();
        });
    m.registerHandler(QStringLiteral("+de"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+de")
                              return std::nullopt;
                          // Names are collected first and written after the loop, so the store is
                          // not changed while it is being iterated.
                          QStringList names;
                          // The prefix test also catches the plain "dr" and "df" names, not only
                          // the coded ones.
                          for (auto it = model.settings().cbegin(); it != model.settings().cend();
                               ++it)
                              if (it.key().startsWith(u"dr") || it.key().startsWith(u"df"))
                                  names << it.key();
                          for (const QString &n : names)
                              model.setSetting(n, QString());
                          // The partition list is reset to all zeros rather than emptied.
                          model.setSetting(QStringLiteral("dz"), kPartitions);
                          return Answer::ok();
                      });
}

} // namespace sim

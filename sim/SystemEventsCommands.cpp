// The system events page ("+AN", "+AH", "+AM", "+AA", "+aa", "+r", "+PO",
// "+WI"), the shared flags byte "+dt" and the engineering numbers ("+E",
// "+j"/"+J").
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

namespace {

// "+AH" / "+AM" read the three auto-test times at once; each is written alone
// ("+AH0=08") and kept as the setting "AH0".
void timesReader(PanelModel &m, const QString &kind)
{
    m.registerHandler(QStringLiteral("+") + kind,
                      [kind](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != QStringLiteral("+") + kind)
                              return std::nullopt;
                          QStringList fields;
                          for (int k = 0; k < 3; ++k)
                              fields << model.setting(kind + QString::number(k));
                          return Answer::payload(fields.join(QLatin1Char(' ')));
                      });
}

} // namespace

void installSystemEventsCommands(PanelModel &m)
{
    m.registerSetting(QStringLiteral("AN"), QStringLiteral("0"), Validation::decimal(1, 0, 3));
    for (int k = 0; k < 3; ++k) {
        m.registerSetting(QStringLiteral("AH%1").arg(k), QStringLiteral("00"),
                          Validation::decimal(2, 0, 23));
        m.registerSetting(QStringLiteral("AM%1").arg(k), QStringLiteral("00"),
                          Validation::decimal(2, 0, 59));
    }
    timesReader(m, QStringLiteral("AH"));
    timesReader(m, QStringLiteral("AM"));
    m.registerSetting(QStringLiteral("AA"), QStringLiteral("00"), Validation::hex(2, 0, 254));
    m.registerSetting(QStringLiteral("aa"), QStringLiteral("0000"), Validation::hex(4, 0, 0x5D7));
    m.registerSetting(QStringLiteral("r"), QStringLiteral("1"), Validation::decimal(1, 0, 1));
    m.registerSetting(QStringLiteral("PO"), QStringLiteral("000"), Validation::decimal(3));
    m.registerSetting(QStringLiteral("WI"), QStringLiteral("0F"), Validation::hex(2, 1, 30));
    // Tamper event on, no arming without a link, the loop not a panic button.
    m.registerSetting(QStringLiteral("dt"), QStringLiteral("05"), Validation::hex(2, 0, 0xFF));

    m.registerSetting(QStringLiteral("E"), QStringLiteral("0"), Validation::decimal(1, 0, 1));
    for (int n = 0; n < 5; ++n)
        m.registerSetting(QStringLiteral("j%1").arg(n), QString(), Validation::text(30));
    // Numbers are read with "+j" n and written with "+J" n "=".
    m.registerHandler(QStringLiteral("+J"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(QStringLiteral("^\\+J([0-4])=(.*)$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return std::nullopt;
                          const QString number = match.captured(2);
                          if (!Validation::text(30).accepts(number))
                              return Answer::err();
                          model.setSetting(QStringLiteral("j") + match.captured(1), number);
                          return Answer::ok();
                      });
}

} // namespace sim

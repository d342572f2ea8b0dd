// The event history: "+FP" (the record pointer), "+fer" with an index (one
// record), "+FH" (erase).
#include "PanelModel.h"

#include <QRegularExpression>

namespace sim {

void installHistoryCommands(PanelModel &m)
{
    // The pointer follows the first "C"; what stands before it is the number
    // of records held, in decimal so it holds no "C" of its own.
    m.registerHandler(QStringLiteral("+FP"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+FP")
                              return std::nullopt;
                          const HistoryRing &h = model.history;
                          return Answer::payload(QStringLiteral("N%1 C%2")
                                                     .arg(h.records.size(), 5, 10, QLatin1Char('0'))
                                                     .arg(h.pointer, 4, 16, QLatin1Char('0'))
                                                     .toUpper());
                      });
    m.registerHandler(QStringLiteral("+fer"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          static const QRegularExpression re(
                              QStringLiteral("^\\+fer([0-9A-F]{4})$"));
                          const auto match = re.match(command);
                          if (!match.hasMatch())
                              return Answer::err();
                          const auto index = quint16(match.captured(1).toUInt(nullptr, 16));
                          return Answer::payload(model.history.record(index));
                      });
    m.registerHandler(QStringLiteral("+FH"),
                      [](PanelModel &model, const QString &command) -> std::optional<Answer> {
                          if (command != u"+FH")
                              return std::nullopt;
                          model.history.erase();
                          return Answer::ok();
                      });
}

} // namespace sim

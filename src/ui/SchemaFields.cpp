/*
 * Turns a schema row into a PageKit field: the control id and any status label, then, when the row
 * has a command, a read of "+" plus that command through the row's decoder and, when it has an
 * encoder, a write of the first value; both carry the row's gate.
 */
#include "SchemaFields.h"

namespace PageKit {

Gate gateOf(const SettingGate &g)
{
    return {
        .minBuild = g.minBuild, .belowBuild = g.belowBuild, .board = g.board, .shownBy = g.shownBy};
}

Field fieldOf(const SettingRow &row)
{
    // An empty status gives no status label rather than an empty one.
    Field f{{row.id}, row.status.isEmpty() ? QStringList() : QStringList{row.status}};
    if (row.command.isEmpty())
        return f;
    const SettingDecode decode = decoderOf(row);
    // A plain text (no codec of its own) takes an empty answer as its value.
    const unsigned readFlags = row.decode ? 0u : unsigned(DecodeEmpty);
    f.read = {QLatin1Char('+') + row.command,
              [decode](const QString &p) -> std::optional<Values> {
                  const std::optional<QString> v = decode(p);
                  // A failed decode yields nullopt, so the read gives no value.
                  return v ? std::optional(Values{*v}) : std::nullopt;
              },
              readFlags, gateOf(row.gate)};
    if (const SettingEncode encode = encoderOf(row))
        f.write = {[encode](const Values &v, const Run &) { return encode(v.value(0)); }, 0,
                   gateOf(row.gate)};
    return f;
}

} // namespace PageKit

/*
 * Implements schema behaviour: text validation against limits, default codecs for rows that
 * declare none, per-page read orders and default maps, a self-check, and a process-wide set of
 * command names. Pages add their names through registerSchemaCommands, and isSchemaCommand answers
 * from the same mutex-guarded set, so the line can ask from any thread.
 */
#include "SettingSchema.h"

#include <QMutex>
#include <QSet>

const char *valueKindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::None:
        return "none";
    case ValueKind::Label:
        return "label";
    case ValueKind::ExtLabel:
        return "extLabel";
    case ValueKind::Panel:
        return "panel";
    case ValueKind::Edit:
        return "edit";
    case ValueKind::MaskEdit:
        return "maskEdit";
    case ValueKind::SpinEdit:
        return "spinEdit";
    case ValueKind::CheckBox:
        return "checkBox";
    case ValueKind::RadioButton:
        return "radioButton";
    case ValueKind::List:
        return "list";
    case ValueKind::ExtList:
        return "extList";
    case ValueKind::CheckedList:
        return "checkedList";
    case ValueKind::RadioGroup:
        return "radioGroup";
    case ValueKind::Button:
        return "button";
    case ValueKind::Legend:
        return "legend";
    case ValueKind::Progress:
        return "progress";
    }
    return "none";
}

namespace SettingText {

bool accepted(const QString &text, const SettingLimits &limits)
{
    // With minLength 0, an empty text passes. Length is counted in UTF-16 units.
    if ((limits.maxLength > 0 && text.size() > limits.maxLength) || text.size() < limits.minLength)
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        const bool digit = c >= u'0' && c <= u'9';
        switch (limits.keys) {
        case SettingKeys::Any:
            break;
        case SettingKeys::Digits:
            if (!digit)
                return false;
            break;
        case SettingKeys::Dial:
            if (!digit && c != u'*' && c != u'#' && c != u'+')
                return false;
            break;
        case SettingKeys::Latin:
            // Latin means ASCII letters and digits only: "ab12" passes, while "ab-1" and Cyrillic
            // letters fail.
            if (!digit && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z'))
                return false;
            break;
        }
    }
    return true;
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

bool isOn(const QString &value)
{
    // Only the exact lowercase "true" counts as on. "True", "1" and an empty string are all off.
    return value == QLatin1String("true");
}

} // namespace SettingText

SettingDecode decoderOf(const SettingRow &row)
{
    if (row.decode)
        return row.decode;
    const int max = row.limits.maxLength;
    // The default decoder takes the payload as the value and refuses it only when it is too long.
    // For example, with max 4, "1234" decodes and "12345" yields nothing.
    return [max](const QString &p) -> std::optional<QString> {
        if (max > 0 && p.size() > max)
            return std::nullopt;
        return p;
    };
}

SettingEncode encoderOf(const SettingRow &row)
{
    if (row.encode)
        return row.encode;
    // A row with no command and no encoder of its own cannot be written, so it gets an empty
    // function.
    if (row.command.isEmpty())
        return {};
    // The keys an edit lets through are its own business; the panel is only
    // spared what would break the command line or overflow the setting.
    SettingLimits limits{.maxLength = row.limits.maxLength};
    if (row.limits.keys == SettingKeys::Digits)
        limits.keys = SettingKeys::Digits;
    const QString head = QLatin1Char('+') + row.command + QLatin1Char('=');
    // With command "GN" and value "12", the result is "+GN=12". A value containing a control
    // character yields nothing.
    return [limits, head](const QString &v) -> std::optional<QString> {
        if (!SettingText::accepted(v, limits))
            return std::nullopt;
        return head + v;
    };
}

const SettingRow *PageSchema::row(const QString &id) const
{
    for (const SettingRow &r : rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

QStringList PageSchema::ids() const
{
    QStringList out;
    for (const SettingRow &r : rows)
        out << r.id;
    return out;
}

QStringList PageSchema::readOrder() const
{
    QStringList out;
    // The first pass keeps rows without readBefore in file order. The second pass inserts each
    // remaining row in front of the row it names, or at the end when that id is not in the list
    // yet. For example, rows A, B, C with C.readBefore = A give C, A, B.
    for (const SettingRow &r : rows)
        if (r.readBefore.isEmpty())
            out << r.id;
    for (const SettingRow &r : rows) {
        if (r.readBefore.isEmpty())
            continue;
        const qsizetype at = out.indexOf(r.readBefore);
        out.insert(at < 0 ? out.size() : at, r.id);
    }
    return out;
}

QStringList PageSchema::secrets() const
{
    QStringList out;
    for (const SettingRow &r : rows)
        if (r.secret)
            out << r.id;
    return out;
}

QHash<QString, QString> PageSchema::defaults() const
{
    return defaultsWith({});
}

QHash<QString, QString> PageSchema::defaultsWith(const QHash<QString, QString> &options) const
{
    QHash<QString, QString> out;
    for (const SettingRow &r : rows) {
        out.insert(r.id, r.defaultValue);
        // An option replaces the default only when the row has an optionKey found in options and
        // the option differs from the default. The limits are checked only for rows that set a
        // minimum length.
        const auto it = r.optionKey.isEmpty() ? options.cend() : options.constFind(r.optionKey);
        // A value the panel could never take (an identification password
        // too short) is no default.
        if (it != options.cend() && *it != r.defaultValue &&
            (r.limits.minLength == 0 || SettingText::accepted(*it, r.limits)))
            out[r.id] = *it;
    }
    return out;
}

QHash<QString, QString> PageSchema::filledBeforeWrite(QHash<QString, QString> values,
                                                      const QHash<QString, QString> &defaults) const
{
    // Lookups use this untouched copy, so a fallback naming a row that was itself just filled
    // still sees that row's original empty value and falls through to the default.
    const QHash<QString, QString> given = values;
    for (const SettingRow &r : rows) {
        if (!r.emptyTakesDefault || !given.contains(r.id) || !given.value(r.id).isEmpty())
            continue;
        const QString other = r.fallback.isEmpty() ? QString() : given.value(r.fallback);
        // For example, an empty value whose fallback holds "5" becomes "5". When the fallback is
        // empty, the value comes from defaults, or is an empty string when defaults lacks the id.
        values[r.id] = other.isEmpty() ? defaults.value(r.id) : other;
    }
    return values;
}

QStringList PageSchema::problems() const
{
    QStringList out;
    QSet<QString> seen;
    for (const SettingRow &r : rows) {
        if (r.id.isEmpty())
            out << QStringLiteral("a row without an id");
        else if (seen.contains(r.id))
            out << QStringLiteral("%1: declared twice").arg(r.id);
        // Every id, duplicates included, is recorded before any references are checked, so a
        // reference to a later row is still found.
        seen.insert(r.id);
    }
    for (const SettingRow &r : rows) {
        for (const QString &ref : {r.fallback, r.readBefore, r.gate.shownBy})
            if (!ref.isEmpty() && !seen.contains(ref))
                out << QStringLiteral("%1: names %2, which is no setting").arg(r.id, ref);
        if (r.kind == ValueKind::Edit && !r.defaultValue.isEmpty() &&
            !SettingText::accepted(r.defaultValue, r.limits))
            out << QStringLiteral("%1: its default is no value it takes").arg(r.id);
        // A row needs either a command or a noControl reason.
        if (r.command.isEmpty() && r.noControl.isEmpty())
            out << QStringLiteral("%1: no command").arg(r.id);
    }
    for (const RecordRow &rec : records)
        for (const QString &f : rec.fields)
            if (!seen.contains(f))
                out << QStringLiteral("%1: field %2 is no setting").arg(rec.command, f);
    return out;
}

namespace {

// Guards the name set shared by every thread that registers or queries names.
QMutex commandsLock;
QSet<QString> &schemaCommands()
{
    static QSet<QString> names;
    return names;
}

} // namespace

void registerSchemaCommands(const PageSchema &schema)
{
    const QMutexLocker lock(&commandsLock);
    for (const SettingRow &r : schema.rows)
        if (!r.command.isEmpty())
            schemaCommands().insert(r.command);
    for (const RecordRow &rec : schema.records)
        schemaCommands().insert(rec.command);
}

bool isSchemaCommand(QStringView name)
{
    const QMutexLocker lock(&commandsLock);
    return schemaCommands().contains(name.toString());
}

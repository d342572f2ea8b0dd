/*
 * Serialises page schemas into one indented JSON document with two flat arrays. "settings" holds
 * one object per row of every schema, and "records" holds one object per record command, both in
 * the order of the given list. Enums become fixed lowercase names. Optional limits and gate fields
 * are written only when set.
 */
#include "SchemaJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *keysName(SettingKeys keys)
{
    switch (keys) {
    case SettingKeys::Any:
        return "any";
    case SettingKeys::Dial:
        return "dial";
    case SettingKeys::Digits:
        return "digits";
    case SettingKeys::Latin:
        return "latin";
    }
    // Reached only for a value outside the enumerators, which is reported as unrestricted.
    return "any";
}

QJsonObject limitsOf(const SettingLimits &l)
{
    QJsonObject o;
    if (l.maxLength > 0)
        o.insert(QStringLiteral("maxLength"), l.maxLength);
    if (l.minLength > 0)
        o.insert(QStringLiteral("minLength"), l.minLength);
    o.insert(QStringLiteral("keys"), QString::fromLatin1(keysName(l.keys)));
    // The numeric range is written only when a bound is non-zero, because both zero means no
    // range. For example, min 0 with max 9 writes both bounds.
    if (l.min != 0 || l.max != 0) {
        o.insert(QStringLiteral("min"), l.min);
        o.insert(QStringLiteral("max"), l.max);
    }
    return o;
}

QJsonObject gateOf(const SettingGate &g)
{
    QJsonObject o;
    // A gate field appears only when it restricts something, so an ungated row gets an empty
    // object.
    if (g.minBuild > 0)
        o.insert(QStringLiteral("minBuild"), g.minBuild);
    if (g.belowBuild > 0)
        o.insert(QStringLiteral("belowBuild"), g.belowBuild);
    if (g.board > 0)
        o.insert(QStringLiteral("board"), g.board);
    if (!g.shownBy.isEmpty())
        o.insert(QStringLiteral("shownBy"), g.shownBy);
    return o;
}

} // namespace

QByteArray schemaJson(const QList<const PageSchema *> &schemas,
                      const std::function<QString(int pageCode)> &pageTitle)
{
    QJsonArray settings;
    QJsonArray records;
    for (const PageSchema *s : schemas) {
        // The title callback is optional. Without one, every row of the page gets an empty title.
        const QString title = pageTitle ? pageTitle(s->pageCode) : QString();
        for (const SettingRow &r : s->rows) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), r.id);
            o.insert(QStringLiteral("page"), s->pageCode);
            o.insert(QStringLiteral("pageTitle"), title);
            o.insert(QStringLiteral("kind"), QString::fromLatin1(valueKindName(r.kind)));
            QJsonArray commands;
            // Each command carries the leading '+' of the panel's command line. A row with no
            // command gets an empty array rather than a missing key.
            if (!r.command.isEmpty())
                commands << QLatin1Char('+') + r.command;
            o.insert(QStringLiteral("commands"), commands);
            o.insert(QStringLiteral("default"), r.defaultValue);
            o.insert(QStringLiteral("caption"), r.caption);
            o.insert(QStringLiteral("limits"), limitsOf(r.limits));
            o.insert(QStringLiteral("buildGate"), gateOf(r.gate));
            o.insert(QStringLiteral("secret"), r.secret);
            // Unsaved rows get JSON null as their file key, so consumers can tell them from saved
            // rows, whose key is their id.
            o.insert(QStringLiteral("fileKey"), r.saved ? QJsonValue(r.id) : QJsonValue());
            if (!r.noControl.isEmpty())
                o.insert(QStringLiteral("noControl"), r.noControl);
            settings << o;
        }
        for (const RecordRow &rec : s->records) {
            QJsonObject o;
            o.insert(QStringLiteral("command"), QLatin1Char('+') + rec.command);
            o.insert(QStringLiteral("page"), s->pageCode);
            o.insert(QStringLiteral("caption"), rec.caption);
            o.insert(QStringLiteral("fields"), QJsonArray::fromStringList(rec.fields));
            records << o;
        }
    }
    QJsonObject root;
    root.insert(QStringLiteral("settings"), settings);
    root.insert(QStringLiteral("records"), records);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

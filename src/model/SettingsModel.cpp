/*
 * Keeps one page's setting entries keyed by schema id and reports changes through two signals. The
 * constructor makes an empty entry for each schema row, and set, confirm and refuse ignore any
 * other id. Only set changes a value; a Panel origin also moves the confirmed value and clears a
 * refusal. ChangesFrom is a scope guard that saves m_changesFrom, replaces it and puts the saved
 * origin back on destruction, so scopes nest.
 */
#include "SettingsModel.h"

SettingsModel::SettingsModel(PageSchema schema, QObject *parent)
    : QObject(parent)
    , m_schema(std::move(schema))
{
    for (const SettingRow &r : m_schema.rows)
        m_entries.insert(r.id, Entry{});
}

QString SettingsModel::value(const QString &id) const
{
    // QHash::value returns a default Entry for an unknown id, so the answer is an empty string, as
    // the origin, confirmed and refused getters give None, nullopt and false.
    return m_entries.value(id).value;
}

SettingsModel::Origin SettingsModel::origin(const QString &id) const
{
    return m_entries.value(id).origin;
}

std::optional<QString> SettingsModel::confirmed(const QString &id) const
{
    return m_entries.value(id).confirmed;
}

bool SettingsModel::refused(const QString &id) const
{
    return m_entries.value(id).refused;
}

QHash<QString, QString> SettingsModel::values(const QStringList &ids) const
{
    QHash<QString, QString> out;
    // An empty list means every schema id; ids the model lacks are left out rather than given an
    // empty value.
    for (const QString &id : ids.isEmpty() ? m_schema.ids() : ids)
        if (const auto it = m_entries.constFind(id); it != m_entries.constEnd())
            out.insert(id, it->value);
    return out;
}

QStringList SettingsModel::unconfirmed() const
{
    QStringList out;
    for (const SettingRow &r : m_schema.rows) {
        const Entry &e = m_entries[r.id];
        // A never-confirmed setting has an empty optional, which differs from any value, so it is
        // listed too.
        if (e.refused || e.confirmed != e.value)
            out << r.id;
    }
    return out;
}

void SettingsModel::set(const QString &id, const QString &value, Origin origin)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    const bool changed = it->value != value;
    const bool fromPanel = origin == Origin::Panel;
    // stateChanged is due when the origin changes, or when a panel value alters the confirmed
    // value or lifts a refusal; e.g. panel "5" over confirmed "5", unrefused, origin already
    // Panel: no signal.
    const bool state =
        it->origin != origin || (fromPanel && (it->confirmed != value || it->refused));
    it->value = value;
    it->origin = origin;
    if (fromPanel) {
        it->confirmed = value;
        it->refused = false;
    }
    // Both signals go out only after every field is updated, so slots read the new state.
    if (changed)
        Q_EMIT valueChanged(id, value);
    if (state)
        Q_EMIT stateChanged(id);
}

void SettingsModel::setAll(const QHash<QString, QString> &values, Origin origin)
{
    // In the schema's order, so views and their side effects follow it.
    for (const SettingRow &r : m_schema.rows)
        if (const auto it = values.constFind(r.id); it != values.constEnd())
            set(r.id, *it, origin);
}

void SettingsModel::confirm(const QString &id)
{
    const auto it = m_entries.find(id);
    // Confirming a value already confirmed and not refused emits nothing.
    if (it == m_entries.end() || (it->confirmed == it->value && !it->refused))
        return;
    it->confirmed = it->value;
    it->refused = false;
    Q_EMIT stateChanged(id);
}

void SettingsModel::refuse(const QString &id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || it->refused)
        return;
    it->refused = true;
    Q_EMIT stateChanged(id);
}

SettingsModel::ChangesFrom::ChangesFrom(SettingsModel &model, Origin origin)
    : m_model(model)
    , m_previous(model.m_changesFrom)
{
    model.m_changesFrom = origin;
}

SettingsModel::ChangesFrom::~ChangesFrom()
{
    m_model.m_changesFrom = m_previous;
}

const char *SettingsModel::originName(Origin origin)
{
    switch (origin) {
    case Origin::None:
        return "none";
    case Origin::Panel:
        return "panel";
    case Origin::File:
        return "file";
    case Origin::Typed:
        return "typed";
    case Origin::Default:
        return "default";
    }
    return "none";
}

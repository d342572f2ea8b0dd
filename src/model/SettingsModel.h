#pragma once

#include "model/SettingSchema.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The values of one page's settings (main thread). Per setting: its value as
// text, where it came from, the value the panel last confirmed (read from it
// or taken by it) and whether the panel refused the last write. Views bind
// to it by id; the page kit's steps read a snapshot of it and post decoded
// values back as updates.
class SettingsModel : public QObject
{
    Q_OBJECT
public:
    enum class Origin { None, Panel, File, Typed, Default };

    explicit SettingsModel(PageSchema schema, QObject *parent = nullptr);

    const PageSchema &schema() const { return m_schema; }
    bool has(const QString &id) const { return m_entries.contains(id); }
    QString value(const QString &id) const;
    Origin origin(const QString &id) const;
    std::optional<QString> confirmed(const QString &id) const;
    bool refused(const QString &id) const;
    // The given ids' values (all when empty).
    QHash<QString, QString> values(const QStringList &ids = {}) const;
    // Settings whose value is not the one the panel last confirmed.
    QStringList unconfirmed() const;

    // A value from the panel is also its confirmed value and clears a refusal.
    void set(const QString &id, const QString &value, Origin origin);
    void setAll(const QHash<QString, QString> &values, Origin origin);
    // The panel took the value it holds now / refused it.
    void confirm(const QString &id);
    void refuse(const QString &id);

    // Where a change that comes without one (a control edited) is said to
    // come from, while the scope lives: a file load, the defaults, a clear.
    Origin changesFrom() const { return m_changesFrom; }
    class ChangesFrom
    {
    public:
        ChangesFrom(SettingsModel &model, Origin origin);
        ~ChangesFrom();
        ChangesFrom(const ChangesFrom &) = delete;
        ChangesFrom &operator=(const ChangesFrom &) = delete;

    private:
        SettingsModel &m_model;
        Origin m_previous;
    };

    static const char *originName(Origin origin);

Q_SIGNALS:
    void valueChanged(const QString &id, const QString &value);
    // Origin, confirmed value or refusal changed.
    void stateChanged(const QString &id);

private:
    struct Entry
    {
        QString value;
        Origin origin = Origin::None;
        std::optional<QString> confirmed;
        bool refused = false;
    };

    PageSchema m_schema;
    QHash<QString, Entry> m_entries;
    Origin m_changesFrom = Origin::Typed;
};

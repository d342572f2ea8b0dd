#pragma once

#include "sites/RegisterUrl.h"
#include "sites/SecretSeal.h"
#include "sites/SettingsText.h"
#include "sites/SiteRecords.h"

#include <QString>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

// The register of sites on one database connection, used by one thread.
// Versions, events and operations are only ever added; a site's editable
// fields carry a revision. Every store is one transaction.
class SiteRegister
{
public:
    // Opens, creating an absent SQLite file, and migrates an older schema
    // forward. A file or database that is not a register, or one of a newer
    // schema, is refused and left as it was. Nothing with *error otherwise.
    static std::unique_ptr<SiteRegister> open(const RegisterUrl &url, QString *error);
    ~SiteRegister();
    SiteRegister(const SiteRegister &) = delete;
    SiteRegister &operator=(const SiteRegister &) = delete;

    const RegisterUrl &url() const { return m_url; }
    int schemaVersion() const { return m_schema; }

    // Which settings are secrets: sealed in stored versions, masked in changes.
    void setSecretKeys(const SettingsText::SecretKeys &keys) { m_secrets = keys; }

    // The register's key pair exists (a passphrase was once set).
    bool hasKey();
    // Takes the passphrase for this session: the first one sets the
    // register's key pair, later ones must match it.
    bool unlock(const QString &passphrase, QString *error);
    bool unlocked() const { return !m_secretKey.isEmpty(); }

    // Sites by name; search: any part of the name, address, object number or IMEI.
    QList<Site> sites(const QString &search = {}, QString *error = nullptr);
    std::optional<Site> site(const QString &name, QString *error = nullptr);
    std::optional<Site> siteById(qint64 id, QString *error = nullptr);
    // Identity first (IMEI, then the object number).
    std::optional<Site> recognise(const QString &imei, const QString &objectNumber,
                                  QString *error = nullptr);
    // Adds site (its id and revision filled in); a taken name is refused.
    bool createSite(Site &site, QString *error);
    // Saves the editable fields (name, address, contact, notes, port, phone,
    // mode) over site.revision; a newer revision stored meanwhile is refused
    // with both texts of what differs. site's revision follows on success.
    bool updateSite(Site &site, QString *error);
    // What the panel said of itself; no revision: the installer does not edit it.
    bool updateIdentity(qint64 siteId, const QString &imei, const QString &objectNumber,
                        const QString &firmware, const QString &board, QString *error);

    // Stores a version and, when given, its operation, in one transaction.
    // The id, or 0 with *error.
    qint64 storeVersion(qint64 siteId, const VersionInput &version,
                        const std::optional<OperationInput> &operation, QString *error);
    QList<VersionInfo> versions(qint64 siteId, QString *error = nullptr);
    std::optional<VersionInfo> version(qint64 id, QString *error = nullptr);
    // The settings file as stored: whole (secrets unsealed, needs unlock()),
    // or without its secrets' lines.
    std::optional<QByteArray> versionFile(qint64 id, bool withSecrets, QString *error);

    // Adds the records not stored yet; how many were new, or -1 with *error.
    int storeEvents(qint64 siteId, const QList<SiteEvent> &events, QString *error);
    // Newest first; limit <= 0: all of them.
    QList<SiteEvent> events(qint64 siteId, int limit = 0, QString *error = nullptr);

    bool logOperation(qint64 siteId, const OperationInput &operation, QString *error);
    QList<OperationRecord> operations(qint64 siteId, QString *error = nullptr);

    // The operating-system user stored with versions and operations.
    static QString osUser();

private:
    explicit SiteRegister(const RegisterUrl &url);
    bool connect(bool readOnly, QString *error);
    bool initialise(QString *error);
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();
    bool exec(QSqlQuery &q, QString *error);
    bool run(const QString &sql, QString *error);
    std::optional<SecretSeal::PublicPart> storedKey(QString *error);
    bool fillSearch(QString *error);
    std::optional<Site> oneSite(const QString &where, const QVariant &value, QString *error);
    QSqlDatabase db() const;
    bool pg() const { return m_url.engine == RegisterUrl::Engine::PostgreSQL; }

    RegisterUrl m_url;
    QString m_connection;
    int m_schema = 0;
    SettingsText::SecretKeys m_secrets;
    SecretSeal::PublicPart m_key;
    QByteArray m_secretKey;
};

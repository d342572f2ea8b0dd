#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private PostgreSQL cluster for one test program: initdb into a temporary
// folder as an unprivileged user (tests run as root), a Unix socket only, no
// TCP port. Stopped when the fixture goes.
class PgCluster
{
public:
    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // False with *error when the server binaries are missing or it did not start.
    bool start(QString *error);
    // A new empty database; its register address ("postgresql://...?host=").
    QString createDatabase(const QString &name, QString *error);
    // pg_dump of a database, as text.
    QString dump(const QString &name, QString *error);
    // Runs SQL through psql on a database; its output.
    QString psql(const QString &name, const QString &sql, QString *error);
    QString socketDir() const { return m_dir.filePath(QStringLiteral("sock")); }
    static constexpr const char *User = "velmar";

private:
    QString bin(const QString &tool) const;
    bool runTool(const QStringList &command, bool asOwner, QString *output, QString *error);

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_started = false;
};

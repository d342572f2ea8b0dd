/*
 * Runs a throwaway PostgreSQL server for a test program. start finds server binaries under
 * /usr/lib/postgresql, initialises a cluster in the temporary folder and starts it on a Unix
 * socket in the sock subfolder. createDatabase, dump and psql then run client tools against that
 * socket as the current user. Every tool goes through runTool, which under root wraps the server
 * tools in runuser so they run as kOwner, and fills the optional error text on failure. The
 * destructor stops the server only if start completed.
 */
#include "pg_fixture.h"

#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The server refuses to run as root; this user owns its folders then.
const char *kOwner = "nobody";
} // namespace

PgCluster::~PgCluster()
{
    // Immediate mode skips a clean shutdown and -w waits for it. A failure is ignored because
    // nothing can report it here.
    if (m_started)
        runTool({bin(QStringLiteral("pg_ctl")), QStringLiteral("-D"),
                 m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                true, nullptr, nullptr);
}

QString PgCluster::bin(const QString &tool) const
{
    return QDir(m_bin).filePath(tool);
}

bool PgCluster::runTool(const QStringList &command, bool asOwner, QString *output, QString *error)
{
    QStringList cmd = command;
    // Wrapping happens only for owner tools with an effective uid of root; otherwise the command
    // runs as given.
    if (asOwner && geteuid() == 0)
        cmd = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                          QString::fromLatin1(kOwner), QStringLiteral("--")} +
              cmd;
    QProcess p;
    // The working copy loses its first item, so command stays whole for error messages.
    p.setProgram(cmd.takeFirst());
    p.setArguments(cmd);
    p.setWorkingDirectory(m_dir.path());
    p.start();
    // After 120 s the tool is killed and reaped. The error names the command without any runuser
    // prefix.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        if (error)
            *error = QStringLiteral("timed out: ") + command.join(QLatin1Char(' '));
        return false;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (output)
        *output = out;
    // A crash or non-zero exit fails, and the error carries standard error, then standard output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = command.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                     QString::fromUtf8(p.readAllStandardError()) + out;
        return false;
    }
    return true;
}

bool PgCluster::start(QString *error)
{
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The last matching folder in name order wins: with 15 and 16 both installed, 16 is used.
    for (const QString &v : versions)
        if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(v)))
            m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
    // From here on error must not be null, since it is written without a check.
    if (m_bin.isEmpty()) {
        *error = QStringLiteral("no PostgreSQL server binaries (scripts/install-deps.sh)");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("sock"));
    // Under root, the folder is opened to others (0755) and sock and data are handed to kOwner, so
    // the server, running as that user, can create its data and socket.
    if (geteuid() == 0) {
        const passwd *pw = getpwnam(kOwner);
        if (!pw) {
            *error = QStringLiteral("no user %1").arg(QLatin1String(kOwner));
            return false;
        }
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        if (::chown(QFile::encodeName(socketDir()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("chown failed");
            return false;
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        if (::chown(QFile::encodeName(m_dir.filePath(QStringLiteral("data"))).constData(),
                    pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("chown failed");
            return false;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // Trust authentication lets client tools connect as User without a password. --no-sync skips
    // flushing to disk.
    if (!runTool({bin(QStringLiteral("initdb")), QStringLiteral("-D"), data, QStringLiteral("-U"),
                  QString::fromLatin1(User), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")},
                 true, nullptr, error))
        return false;
    // An empty listen_addresses turns TCP off, so the socket in socketDir is the only way in.
    // fsync is off for speed.
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off "
                                           "-c max_connections=40")
                                .arg(socketDir());
    // -w with -t 120 makes pg_ctl wait up to 120 s for the server to accept connections. The
    // server log goes to sock/server.log.
    if (!runTool({bin(QStringLiteral("pg_ctl")), QStringLiteral("-D"), data, QStringLiteral("-l"),
                  m_dir.filePath(QStringLiteral("sock/server.log")), QStringLiteral("-o"), options,
                  QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-w"),
                  QStringLiteral("start")},
                 true, nullptr, error))
        return false;
    // Set only after a successful start, so the destructor never runs pg_ctl stop for a cluster
    // that failed.
    m_started = true;
    return true;
}

QString PgCluster::createDatabase(const QString &name, QString *error)
{
    // Client tools run as the current user and connect as User over the socket, which trust
    // authentication permits.
    if (!runTool({bin(QStringLiteral("createdb")), QStringLiteral("-h"), socketDir(),
                  QStringLiteral("-U"), QString::fromLatin1(User), name},
                 false, nullptr, error))
        return {};
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(QString::fromLatin1(User), name, socketDir());
}

QString PgCluster::dump(const QString &name, QString *error)
{
    QString out;
    // The result of runTool is not checked. On failure error is set and the text returned is
    // whatever standard output held, which is empty after a timeout.
    runTool({bin(QStringLiteral("pg_dump")), QStringLiteral("-h"), socketDir(),
             QStringLiteral("-U"), QString::fromLatin1(User), name},
            false, &out, error);
    return out;
}

QString PgCluster::psql(const QString &name, const QString &sql, QString *error)
{
    QString out;
    // ON_ERROR_STOP makes psql exit non-zero on the first SQL error. -qAt gives bare rows with
    // fields joined by |, without headers or alignment.
    runTool({bin(QStringLiteral("psql")), QStringLiteral("-h"), socketDir(), QStringLiteral("-U"),
             QString::fromLatin1(User), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-qAt"), QStringLiteral("-d"), name, QStringLiteral("-c"), sql},
            false, &out, error);
    return out;
}

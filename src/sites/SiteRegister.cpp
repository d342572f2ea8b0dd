/*
 * Keeps a register of sites, their settings versions, panel events and an operation log in SQLite
 * or PostgreSQL, through one named Qt SQL connection per SiteRegister. open() builds the object,
 * checks a SQLite file's header, connects and calls initialise(), which creates or migrates the
 * schema in a transaction and refuses databases without Schema::AppMark. Writes that span several
 * rows run between begin() and commit() and roll back on failure. Secret settings are cut from the
 * clear copy and, when the register has a public key, sealed whole; unlock() derives the secret
 * half so sealed copies can be opened. Errors come back as text through an optional pointer.
 */
#include "SiteRegister.h"

#include "Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <pwd.h>
#include <unistd.h>

namespace {

// QSqlDatabase connections are process-wide by name. The counter gives each register its own name,
// and is atomic so registers built on different threads never share one.
QAtomicInt g_connections;

QString nowText()
{
    // UTC ISO text with milliseconds, which timeOf() reads back.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QDateTime timeOf(const QVariant &v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

QString searchText(const Site &s)
{
    // Name, address, object number and IMEI are joined and case-folded. sites() folds the query
    // the same way, so a search ignores case beyond ASCII. Contact and notes are not searched.
    return QStringList{s.name, s.address, s.objectNumber, s.imei}
        .join(QLatin1Char('\n'))
        .toCaseFolded();
}

// A LIKE pattern that finds text anywhere, its own wildcards taken literally.
QString likeAnywhere(const QString &text)
{
    // Each '\\', '%' and '_' gets a backslash, matching ESCAPE '\\' in sites(): "5%_a" becomes
    // "%5\\%\\_a%".
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The order must match the indices siteFrom() reads, 0 to 12.
const char *kSiteColumns = "id, name, address, contact, notes, imei, object_number, firmware, "
                           "board, port, phone, mode, revision";

Site siteFrom(const QSqlQuery &q)
{
    Site s;
    s.id = q.value(0).toLongLong();
    s.name = q.value(1).toString();
    s.address = q.value(2).toString();
    s.contact = q.value(3).toString();
    s.notes = q.value(4).toString();
    s.imei = q.value(5).toString();
    s.objectNumber = q.value(6).toString();
    s.firmware = q.value(7).toString();
    s.board = q.value(8).toString();
    s.port = q.value(9).toString();
    s.phone = q.value(10).toString();
    s.mode = q.value(11).toString();
    s.revision = q.value(12).toLongLong();
    return s;
}

// Text columns are NOT NULL: an absent text is stored empty.
QVariant text(const QString &s)
{
    // A null QString is swapped for an empty one so that binding never leaves a NOT NULL text
    // column without a value.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

void say(QString *error, const QString &text)
{
    // Every error goes through here, so callers may pass a null error pointer.
    if (error)
        *error = text;
}

enum class Found { Empty, Ours, Foreign };

} // namespace

// The name is the fixed prefix plus the counter's previous value: the first register ends in 0,
// the next in 1.
SiteRegister::SiteRegister(const RegisterUrl &url)
    : m_url(url)
    , m_connection(QStringLiteral("velmar-sites-%1").arg(g_connections.fetchAndAddOrdered(1)))
{}

SiteRegister::~SiteRegister()
{
    // The secret half is wiped before anything else.
    SecretSeal::wipe(m_secretKey);
    if (QSqlDatabase::contains(m_connection)) {
        {
            // The handle lives in its own block so it is gone before removeDatabase(), which Qt
            // wants with no handle to the connection still alive.
            QSqlDatabase d = QSqlDatabase::database(m_connection, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QSqlDatabase SiteRegister::db() const
{
    // false: the connection is not opened here, so callers rely on connect() having succeeded.
    return QSqlDatabase::database(m_connection, false);
}

QString SiteRegister::osUser()
{
    // Uses the effective user's login name from the password database, or $USER when that lookup
    // gives nothing. Versions and operations record it.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

bool SiteRegister::connect(bool readOnly, QString *error)
{
    // A connection of this name is dropped first, because open() can connect read-only and then
    // again writable.
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase d = QSqlDatabase::database(m_connection, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    const QString driver = pg() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        // The message names the package that provides the missing driver.
        say(error, QStringLiteral("Нет драйвера базы данных %1 (пакет %2)")
                       .arg(driver, pg() ? QStringLiteral("libqt6sql6-psql")
                                         : QStringLiteral("libqt6sql6-sqlite")));
        return false;
    }
    QSqlDatabase d = QSqlDatabase::addDatabase(driver, m_connection);
    if (pg()) {
        d.setDatabaseName(m_url.database);
        d.setUserName(m_url.user);
        d.setPassword(m_url.password);
        d.setHostName(m_url.host);
        // Port 0 leaves the driver's default.
        if (m_url.port > 0)
            d.setPort(m_url.port);
        // connect_timeout limits how long an unreachable server can block opening.
        d.setConnectOptions(QStringLiteral("connect_timeout=15"));
    } else {
        // SQLite needs only the file path; read-only mode is used just for open()'s first look at
        // an existing file.
        d.setDatabaseName(m_url.path);
        // Another program storing at the same moment is waited for, not failed.
        d.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                     : QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    }
    if (!d.open()) {
        // display() is used so the password never reaches the message.
        say(error, QStringLiteral("Не удалось открыть реестр объектов %1: %2")
                       .arg(m_url.display(), d.lastError().text()));
        return false;
    }
    return true;
}

namespace {
QString failureText(const RegisterUrl &url, const QSqlError &e)
{
    // The server's refusal of a right, as the installer can act on it.
    if (e.nativeErrorCode() == QLatin1String("42501"))
        return QStringLiteral("Сервер реестра объектов %1 отказал: у пользователя «%2» нет "
                              "права на это действие (%3)")
            .arg(url.display(), url.user, e.databaseText().trimmed());
    // Any other failure gives the address and the driver's own text.
    return QStringLiteral("Реестр объектов %1: %2").arg(url.display(), e.text().trimmed());
}
} // namespace

bool SiteRegister::exec(QSqlQuery &q, QString *error)
{
    // exec() runs an already prepared query; run() below runs plain SQL text. Both report through
    // failureText().
    if (q.exec())
        return true;
    say(error, failureText(m_url, q.lastError()));
    return false;
}

bool SiteRegister::run(const QString &sql, QString *error)
{
    QSqlQuery q(db());
    if (q.exec(sql))
        return true;
    say(error, failureText(m_url, q.lastError()));
    return false;
}

bool SiteRegister::begin(QString *error)
{
    // IMMEDIATE: a store takes the write lock before it reads, so two
    // programs never both read and then fail to upgrade.
    return run(pg() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool SiteRegister::commit(QString *error)
{
    // A failed COMMIT is rolled back, so the next begin() starts outside a transaction.
    if (run(QStringLiteral("COMMIT"), error))
        return true;
    rollback();
    return false;
}

void SiteRegister::rollback()
{
    QSqlQuery q(db());
    // The result is ignored: rollback is only called where an error is already being reported.
    q.exec(QStringLiteral("ROLLBACK"));
}

std::unique_ptr<SiteRegister> SiteRegister::open(const RegisterUrl &url, QString *error)
{
    std::unique_ptr<SiteRegister> reg(new SiteRegister(url));
    if (url.engine == RegisterUrl::Engine::SQLite) {
        const QFileInfo file(url.path);
        if (file.exists()) {
            if (!file.isFile()) {
                say(error, QStringLiteral("%1 - не файл реестра объектов").arg(url.path));
                return nullptr;
            }
            QFile f(url.path);
            if (!f.open(QIODevice::ReadOnly)) {
                say(error, QStringLiteral("Не удалось прочитать файл %1: %2")
                               .arg(url.path, f.errorString()));
                return nullptr;
            }
            const QByteArray head = f.read(16);
            // An empty file passes as a new database. A non-empty file without the 16-byte SQLite
            // header is refused and never opened.
            if (!head.isEmpty() && head != QByteArray("SQLite format 3", 16)) {
                say(error, QStringLiteral("Файл %1 не является реестром объектов; он не изменён")
                               .arg(url.path));
                return nullptr;
            }
            f.close();
            // Looked at read-only first: a file that is not ours stays untouched.
            if (!head.isEmpty() && !reg->connect(true, error))
                return nullptr;
            // On the read-only connection, initialise() only checks the mark and schema, so a
            // foreign or newer database fails before anything can write to it.
            if (!head.isEmpty() && !reg->initialise(error))
                return nullptr;
        } else if (!QDir().mkpath(file.absolutePath())) {
            // The folder is created first so that opening the database can create the file in it.
            say(error, QStringLiteral("Не удалось создать папку %1").arg(file.absolutePath()));
            return nullptr;
        }
        if (!reg->connect(false, error))
            return nullptr;
        // WAL lets readers go on while one program writes. SQLite turns foreign keys off for each
        // new connection, so they are switched on after every open.
        if (!reg->run(QStringLiteral("PRAGMA journal_mode=WAL"), error) ||
            !reg->run(QStringLiteral("PRAGMA foreign_keys=ON"), error))
            return nullptr;
    } else if (!reg->connect(false, error)) {
        return nullptr;
    }
    // On the writable connection this creates an empty database's schema or migrates an older one.
    if (!reg->initialise(error))
        return nullptr;
    // A register without a key is not an error; m_key just stays empty until unlock() sets one.
    if (const auto key = reg->storedKey(nullptr))
        reg->m_key = *key;
    return reg;
}

// On a read-only connection only looks; on a writable one also creates or migrates.
bool SiteRegister::initialise(QString *error)
{
    // Only connect(true) sets an option containing "READONLY", so that option marks the look-only
    // pass.
    const bool readOnly = db().connectOptions().contains(QLatin1String("READONLY"));
    if (!readOnly && !begin(error))
        return false;
    if (!readOnly && pg()) {
        // Two programs opening a new server database create it once.
        if (!run(QStringLiteral("SELECT pg_advisory_xact_lock(4315001)"), error)) {
            // The advisory lock belongs to the transaction, so commit or rollback releases it.
            rollback();
            return false;
        }
    }
    // Rolls back only when a transaction was begun, and leaves an error already set by run() alone
    // when given empty text.
    const auto fail = [&](const QString &text) {
        if (!readOnly)
            rollback();
        if (!text.isEmpty())
            say(error, text);
        return false;
    };
    QSqlQuery tables(db());
    tables.setForwardOnly(true);
    // Lists user tables: PostgreSQL's current schema, or SQLite's tables other than its internal
    // sqlite_ ones.
    if (!tables.exec(pg() ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                                           "WHERE table_schema = current_schema()")
                          : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%'")))
        return fail(QStringLiteral("Реестр объектов %1: %2")
                        .arg(m_url.display(), tables.lastError().text()));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // The result is released before the next statements run on this connection.
    tables.finish();

    const QString foreign =
        pg() ? QStringLiteral("База %1 не является реестром объектов; она не изменена")
             : QStringLiteral("Файл %1 не является реестром объектов; он не изменён");
    // With no tables, the look-only pass accepts the database; the writable pass creates the whole
    // current schema.
    if (names.isEmpty()) {
        if (readOnly)
            return true;
        for (const QString &sql : Schema::create(m_url.engine))
            if (!run(sql, error))
                return fail({});
        m_schema = Schema::Current;
        return commit(error);
    }
    // Tables without register_meta mean some other program's database, which is left untouched.
    if (!names.contains(QLatin1String("register_meta")))
        return fail(foreign.arg(m_url.display()));
    QSqlQuery meta(db());
    if (!meta.exec(QStringLiteral("SELECT name, value FROM register_meta")))
        return fail(foreign.arg(m_url.display()));
    QString app;
    int schema = 0;
    // Only the "app" and "schema" rows are read; a missing schema stays 0 and is refused below.
    while (meta.next()) {
        if (meta.value(0).toString() == QLatin1String("app"))
            app = meta.value(1).toString();
        else if (meta.value(0).toString() == QLatin1String("schema"))
            schema = meta.value(1).toString().toInt();
    }
    meta.finish();
    if (app != QLatin1String(Schema::AppMark) || schema < 1)
        return fail(foreign.arg(m_url.display()));
    // A schema newer than this program knows is refused instead of used.
    if (schema > Schema::Current)
        return fail(QStringLiteral("Реестр объектов %1 создан более новой версией программы "
                                   "(схема %2, эта программа знает схемы до %3); он не изменён")
                        .arg(m_url.display())
                        .arg(schema)
                        .arg(Schema::Current));
    m_schema = schema;
    if (readOnly)
        return true;
    // One step at a time: a schema 1 database runs migrate(engine, 1) and reaches 2. Every step is
    // in the same transaction, so a failure leaves the old schema whole.
    for (; m_schema < Schema::Current; ++m_schema) {
        for (const QString &sql : Schema::migrate(m_url.engine, m_schema))
            if (!run(sql, error))
                return fail({});
    }
    // A database that started below schema 2 has its search column filled here, since searchText()
    // is computed in the program rather than in SQL.
    if (schema < 2 && !fillSearch(error))
        return fail({});
    return commit(error);
}

bool SiteRegister::fillSearch(QString *error)
{
    QSqlQuery q(db());
    // This error carries the driver's raw text rather than failureText().
    if (!q.exec(QStringLiteral("SELECT %1 FROM sites").arg(QLatin1String(kSiteColumns)))) {
        say(error, q.lastError().text());
        return false;
    }
    // All rows are read and the query finished before any update touches the same table.
    QList<Site> all;
    while (q.next())
        all << siteFrom(q);
    q.finish();
    QSqlQuery u(db());
    // Prepared once, then bound and run again for each site.
    u.prepare(QStringLiteral("UPDATE sites SET search = ? WHERE id = ?"));
    for (const Site &s : all) {
        u.addBindValue(text(searchText(s)));
        u.addBindValue(s.id);
        if (!exec(u, error))
            return false;
    }
    return true;
}

std::optional<SecretSeal::PublicPart> SiteRegister::storedKey(QString *error)
{
    QSqlQuery q(db());
    // The key pair is the single row with id 1.
    q.prepare(QStringLiteral("SELECT public_key, salt, ops, mem FROM register_key WHERE id = 1"));
    if (!exec(q, error) || !q.next())
        return std::nullopt;
    return SecretSeal::PublicPart{q.value(0).toByteArray(), q.value(1).toByteArray(),
                                  q.value(2).toLongLong(), q.value(3).toLongLong()};
}

bool SiteRegister::hasKey()
{
    // Read again only while no key is cached, as another program may have stored one since open().
    if (m_key.publicKey.isEmpty())
        if (const auto key = storedKey(nullptr))
            m_key = *key;
    return !m_key.publicKey.isEmpty();
}

bool SiteRegister::unlock(const QString &passphrase, QString *error)
{
    if (passphrase.isEmpty()) {
        say(error, QStringLiteral("Пароль реестра объектов пуст"));
        return false;
    }
    if (!hasKey()) {
        // The first passphrase ever given creates the register's key pair.
        const SecretSeal::PublicPart fresh = SecretSeal::create(passphrase);
        if (fresh.publicKey.isEmpty()) {
            say(error, QStringLiteral("Не удалось получить ключ из пароля (мало памяти?)"));
            return false;
        }
        QSqlQuery q(db());
        // Another program may have set the pair meanwhile: then that one counts.
        q.prepare(QStringLiteral("INSERT INTO register_key (id, public_key, salt, ops, mem) "
                                 "VALUES (1, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING"));
        q.addBindValue(fresh.publicKey);
        q.addBindValue(fresh.salt);
        q.addBindValue(fresh.opsLimit);
        q.addBindValue(fresh.memLimit);
        if (!exec(q, error))
            return false;
        // Read back: if another program's pair won, m_key now holds that pair, and the check below
        // then reports a different passphrase as wrong.
        if (!hasKey()) {
            say(error, QStringLiteral("Ключ реестра объектов не сохранён"));
            return false;
        }
    }
    std::optional<QByteArray> secret = SecretSeal::secretKey(passphrase, m_key);
    if (!secret) {
        say(error, QStringLiteral("Неверный пароль реестра объектов"));
        return false;
    }
    // Any earlier secret half is wiped before it is replaced.
    SecretSeal::wipe(m_secretKey);
    m_secretKey = *secret;
    return true;
}

std::optional<Site> SiteRegister::oneSite(const QString &where, const QVariant &value,
                                          QString *error)
{
    QSqlQuery q(db());
    // where is pasted into the SQL, while the value is bound. The lowest id wins when several rows
    // match.
    q.prepare(QStringLiteral("SELECT %1 FROM sites WHERE %2 ORDER BY id LIMIT 1")
                  .arg(QLatin1String(kSiteColumns), where));
    q.addBindValue(value);
    if (!exec(q, error) || !q.next())
        return std::nullopt;
    return siteFrom(q);
}

QList<Site> SiteRegister::sites(const QString &search, QString *error)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // Trimmed and case-folded like searchText(); an empty search lists every site by name.
    const QString folded = search.trimmed().toCaseFolded();
    if (folded.isEmpty()) {
        q.prepare(
            QStringLiteral("SELECT %1 FROM sites ORDER BY name").arg(QLatin1String(kSiteColumns)));
    } else {
        q.prepare(QStringLiteral("SELECT %1 FROM sites WHERE search LIKE ? ESCAPE '\\' "
                                 "ORDER BY name")
                      .arg(QLatin1String(kSiteColumns)));
        q.addBindValue(likeAnywhere(folded));
    }
    QList<Site> out;
    if (!exec(q, error))
        return out;
    while (q.next())
        out << siteFrom(q);
    return out;
}

std::optional<Site> SiteRegister::site(const QString &name, QString *error)
{
    return oneSite(QStringLiteral("name = ?"), name, error);
}

std::optional<Site> SiteRegister::siteById(qint64 id, QString *error)
{
    return oneSite(QStringLiteral("id = ?"), id, error);
}

std::optional<Site> SiteRegister::recognise(const QString &imei, const QString &objectNumber,
                                            QString *error)
{
    // IMEI is tried first, then the object number; blank values are not looked up.
    if (!imei.trimmed().isEmpty())
        if (auto s = oneSite(QStringLiteral("imei = ?"), imei.trimmed(), error))
            return s;
    if (!objectNumber.trimmed().isEmpty())
        return oneSite(QStringLiteral("object_number = ?"), objectNumber.trimmed(), error);
    return std::nullopt;
}

bool SiteRegister::createSite(Site &site, QString *error)
{
    if (site.name.trimmed().isEmpty()) {
        say(error, QStringLiteral("У объекта нет названия"));
        return false;
    }
    // this->site is the lookup, as the parameter hides the method. The name must match exactly to
    // count as taken.
    if (this->site(site.name)) {
        say(error, QStringLiteral("Объект «%1» уже есть в реестре").arg(site.name));
        return false;
    }
    QSqlQuery q(db());
    q.prepare(
        QStringLiteral("INSERT INTO sites (name, address, contact, notes, imei, "
                       "object_number, firmware, board, port, phone, mode, revision, "
                       "search) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?) RETURNING id"));
    // Bound in the column order above; a new site starts at revision 1.
    for (const QString *v :
         {&site.name, &site.address, &site.contact, &site.notes, &site.imei, &site.objectNumber,
          &site.firmware, &site.board, &site.port, &site.phone, &site.mode})
        q.addBindValue(text(*v));
    q.addBindValue(text(searchText(site)));
    if (!exec(q, error) || !q.next())
        return false;
    site.id = q.value(0).toLongLong();
    site.revision = 1;
    return true;
}

bool SiteRegister::updateSite(Site &site, QString *error)
{
    QSqlQuery q(db());
    // Optimistic check: the row changes only if its revision is still the one the caller read.
    // IMEI, object number, firmware and board are not written here.
    q.prepare(QStringLiteral("UPDATE sites SET name = ?, address = ?, contact = ?, notes = ?, "
                             "port = ?, phone = ?, mode = ?, search = ?, revision = revision + 1 "
                             "WHERE id = ? AND revision = ?"));
    for (const QString *v : {&site.name, &site.address, &site.contact, &site.notes, &site.port,
                             &site.phone, &site.mode})
        q.addBindValue(text(*v));
    // The search text keeps the stored IMEI and object number, since this update does not change
    // them.
    std::optional<Site> now = siteById(site.id);
    Site searched = site;
    if (now) {
        searched.imei = now->imei;
        searched.objectNumber = now->objectNumber;
    }
    q.addBindValue(text(searchText(searched)));
    q.addBindValue(site.id);
    q.addBindValue(site.revision);
    if (!exec(q, error))
        return false;
    // One row means the caller's copy was current; its revision is raised to match the row.
    if (q.numRowsAffected() == 1) {
        ++site.revision;
        return true;
    }
    // No row changed: the site was deleted or someone else saved first. The message then lists
    // each field where the caller's text differs from the stored one.
    now = siteById(site.id, error);
    if (!now) {
        say(error, QStringLiteral("Объекта «%1» больше нет в реестре").arg(site.name));
        return false;
    }
    QStringList lines{QStringLiteral("Объект «%1» изменён другим пользователем после того, как "
                                     "вы его открыли; ваши изменения не сохранены.")
                          .arg(now->name)};
    const QList<std::tuple<QString, QString, QString>> fields = {
        {QStringLiteral("Название"), site.name, now->name},
        {QStringLiteral("Адрес"), site.address, now->address},
        {QStringLiteral("Контакт"), site.contact, now->contact},
        {QStringLiteral("Примечания"), site.notes, now->notes},
        {QStringLiteral("Порт"), site.port, now->port},
        {QStringLiteral("Телефон"), site.phone, now->phone},
        {QStringLiteral("Режим"), site.mode, now->mode},
    };
    for (const auto &[caption, mine, theirs] : fields)
        if (mine != theirs)
            lines
                << QStringLiteral("%1: ваш текст «%2», в реестре «%3»").arg(caption, mine, theirs);
    say(error, lines.join(QLatin1Char('\n')));
    return false;
}

bool SiteRegister::updateIdentity(qint64 siteId, const QString &imei, const QString &objectNumber,
                                  const QString &firmware, const QString &board, QString *error)
{
    // Unlike updateSite(), this neither checks nor raises the revision.
    std::optional<Site> s = siteById(siteId, error);
    if (!s)
        return false;
    s->imei = imei;
    s->objectNumber = objectNumber;
    QSqlQuery q(db());
    q.prepare(QStringLiteral("UPDATE sites SET imei = ?, object_number = ?, firmware = ?, "
                             "board = ?, search = ? WHERE id = ?"));
    q.addBindValue(text(imei));
    q.addBindValue(text(objectNumber));
    q.addBindValue(text(firmware));
    q.addBindValue(text(board));
    // The search text combines the stored name and address with the new IMEI and object number.
    q.addBindValue(text(searchText(*s)));
    q.addBindValue(siteId);
    return exec(q, error);
}

qint64 SiteRegister::storeVersion(qint64 siteId, const VersionInput &version,
                                  const std::optional<OperationInput> &operation, QString *error)
{
    // The version, its change list and the optional operation are stored in one transaction, so
    // all or none of them lands.
    if (!begin(error))
        return 0;
    const auto fail = [this] {
        rollback();
        return qint64(0);
    };
    QSqlQuery lock(db());
    // Stores for one site take turns, so each change list is against the one before.
    lock.prepare(pg() ? QStringLiteral("SELECT id FROM sites WHERE id = ? FOR UPDATE")
                      : QStringLiteral("SELECT id FROM sites WHERE id = ?"));
    // On SQLite, BEGIN IMMEDIATE already lets one writer at a time, so the plain SELECT only
    // checks that the site exists.
    lock.addBindValue(siteId);
    if (!exec(lock, error))
        return fail();
    if (!lock.next()) {
        say(error, QStringLiteral("Объекта с номером %1 нет в реестре").arg(siteId));
        return fail();
    }
    lock.finish();
    // Read again inside the transaction so a key stored by another program since open() is used
    // for sealing.
    if (const auto key = storedKey(nullptr))
        m_key = *key;

    // The previous version is the site's highest id.
    QSqlQuery prev(db());
    prev.prepare(QStringLiteral("SELECT settings, sealed FROM versions WHERE site_id = ? "
                                "ORDER BY id DESC LIMIT 1"));
    prev.addBindValue(siteId);
    if (!exec(prev, error))
        return fail();
    const bool hasPrevious = prev.next();
    QByteArray before = hasPrevious ? prev.value(0).toByteArray() : QByteArray();
    const QByteArray beforeSealed = hasPrevious ? prev.value(1).toByteArray() : QByteArray();
    prev.finish();

    const QByteArray clear = SettingsText::withoutSecrets(version.settings, m_secrets);
    // True when at least one secret line was removed from the clear copy.
    const bool secrets = clear.size() != version.settings.size();
    QByteArray sealed;
    if (secrets && !m_key.publicKey.isEmpty()) {
        // The whole file, secrets included, is compressed and then sealed. Without a key, sealed
        // stays empty and the version is marked as having dropped its secrets.
        sealed = SecretSeal::seal(qCompress(version.settings), m_key.publicKey);
        if (sealed.isEmpty()) {
            say(error, QStringLiteral("Не удалось запечатать секреты версии"));
            return fail();
        }
    }
    // With the passphrase at hand the secrets are compared too (masked).
    QByteArray after = clear;
    // Only when unlocked and the previous seal opens are whole files compared, so changed secrets
    // show as Mask. Otherwise the clear copies are compared and secret changes do not appear.
    if (unlocked() && !beforeSealed.isEmpty()) {
        if (auto whole = SecretSeal::open(beforeSealed, m_key.publicKey, m_secretKey)) {
            before = qUncompress(*whole);
            after = version.settings;
        }
    }
    // The first version of a site has no change list.
    const QString changes =
        hasPrevious ? SettingsText::changesText(SettingsText::changes(before, after, m_secrets))
                    : QString();

    const QString time = nowText();
    const QString user = osUser();
    QSqlQuery q(db());
    q.prepare(QStringLiteral("INSERT INTO versions (site_id, created, os_user, operation, "
                             "program_version, firmware_version, settings, sealed, "
                             "secrets_dropped, changes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "RETURNING id"));
    q.addBindValue(siteId);
    q.addBindValue(time);
    q.addBindValue(text(user));
    q.addBindValue(text(version.operation));
    q.addBindValue(QStringLiteral(VELMAR_VERSION));
    q.addBindValue(text(version.firmwareVersion));
    // A null clear copy is stored as empty bytes, never NULL.
    q.addBindValue(clear.isNull() ? QByteArray("", 0) : clear);
    // A typed null QVariant stores SQL NULL, which kVersionColumns reads as "not sealed".
    q.addBindValue(sealed.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : sealed);
    q.addBindValue(secrets && sealed.isEmpty() ? 1 : 0);
    q.addBindValue(text(changes));
    if (!exec(q, error) || !q.next())
        return fail();
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    // The operation uses the version's time and user and is stored in the same transaction.
    if (operation) {
        QSqlQuery o(db());
        o.prepare(QStringLiteral("INSERT INTO operations (site_id, time, os_user, operation, "
                                 "result, details) VALUES (?, ?, ?, ?, ?, ?)"));
        o.addBindValue(siteId);
        o.addBindValue(time);
        o.addBindValue(text(user));
        o.addBindValue(text(operation->operation));
        o.addBindValue(text(operation->result));
        o.addBindValue(text(operation->details));
        if (!exec(o, error))
            return fail();
    }
    // 0 is also the value of every failure above.
    return commit(error) ? id : 0;
}

namespace {
VersionInfo versionFrom(const QSqlQuery &q)
{
    VersionInfo v;
    v.id = q.value(0).toLongLong();
    v.siteId = q.value(1).toLongLong();
    v.time = timeOf(q.value(2));
    v.osUser = q.value(3).toString();
    v.operation = q.value(4).toString();
    v.programVersion = q.value(5).toString();
    v.firmwareVersion = q.value(6).toString();
    v.sealed = q.value(7).toInt() != 0;
    v.secretsDropped = q.value(8).toInt() != 0;
    v.changes = SettingsText::parseChanges(q.value(9).toString());
    return v;
}
// Only a 0/1 flag is read instead of the sealed bytes; the column order matches versionFrom().
const char *kVersionColumns =
    "id, site_id, created, os_user, operation, program_version, firmware_version, "
    "CASE WHEN sealed IS NULL THEN 0 ELSE 1 END, secrets_dropped, changes";
} // namespace

QList<VersionInfo> SiteRegister::versions(qint64 siteId, QString *error)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM versions WHERE site_id = ? ORDER BY id")
                  .arg(QLatin1String(kVersionColumns)));
    q.addBindValue(siteId);
    QList<VersionInfo> out;
    if (!exec(q, error))
        return out;
    while (q.next())
        out << versionFrom(q);
    return out;
}

std::optional<VersionInfo> SiteRegister::version(qint64 id, QString *error)
{
    QSqlQuery q(db());
    q.prepare(
        QStringLiteral("SELECT %1 FROM versions WHERE id = ?").arg(QLatin1String(kVersionColumns)));
    q.addBindValue(id);
    if (!exec(q, error))
        return std::nullopt;
    if (!q.next()) {
        say(error, QStringLiteral("Версии %1 нет в реестре").arg(id));
        return std::nullopt;
    }
    return versionFrom(q);
}

std::optional<QByteArray> SiteRegister::versionFile(qint64 id, bool withSecrets, QString *error)
{
    QSqlQuery q(db());
    q.prepare(
        QStringLiteral("SELECT settings, sealed, secrets_dropped FROM versions WHERE id = ?"));
    q.addBindValue(id);
    if (!exec(q, error))
        return std::nullopt;
    if (!q.next()) {
        say(error, QStringLiteral("Версии %1 нет в реестре").arg(id));
        return std::nullopt;
    }
    const QByteArray clear = q.value(0).toByteArray();
    const QByteArray sealed = q.value(1).toByteArray();
    // Clear text is enough when secrets are not wanted, or when the version has no sealed copy and
    // dropped nothing.
    if (!withSecrets || (sealed.isEmpty() && q.value(2).toInt() == 0))
        return clear;
    if (sealed.isEmpty()) {
        say(error,
            QStringLiteral("Версия %1 сохранена без секретов (у реестра не было пароля)").arg(id));
        return std::nullopt;
    }
    if (!unlocked()) {
        say(error,
            QStringLiteral("Секреты версии %1 запечатаны: нужен пароль реестра объектов").arg(id));
        return std::nullopt;
    }
    const std::optional<QByteArray> whole = SecretSeal::open(sealed, m_key.publicKey, m_secretKey);
    // qUncompress gives empty bytes on damaged data, so a failed open and a bad payload get the
    // same message.
    const QByteArray file = whole ? qUncompress(*whole) : QByteArray();
    if (file.isEmpty()) {
        say(error, QStringLiteral("Секреты версии %1 не открываются: запись повреждена").arg(id));
        return std::nullopt;
    }
    return file;
}

int SiteRegister::storeEvents(qint64 siteId, const QList<SiteEvent> &events, QString *error)
{
    if (!begin(error))
        return -1;
    QSqlQuery q(db());
    // An event with the same site, index, time and message is skipped, not doubled.
    q.prepare(QStringLiteral("INSERT INTO events (site_id, panel_index, time, message) "
                             "VALUES (?, ?, ?, ?) ON CONFLICT (site_id, panel_index, time, "
                             "message) DO NOTHING"));
    int added = 0;
    for (const SiteEvent &e : events) {
        q.addBindValue(siteId);
        q.addBindValue(e.panelIndex);
        q.addBindValue(text(e.time));
        q.addBindValue(text(e.message));
        if (!exec(q, error)) {
            rollback();
            return -1;
        }
        // A skipped duplicate affects no row: sending 5 events with 2 already stored adds 3.
        added += q.numRowsAffected() > 0 ? 1 : 0;
    }
    q.finish();
    return commit(error) ? added : -1;
}

QList<SiteEvent> SiteRegister::events(qint64 siteId, int limit, QString *error)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // Newest first by id; a limit of zero or less returns them all.
    q.prepare(QStringLiteral("SELECT panel_index, time, message FROM events WHERE site_id = ? "
                             "ORDER BY id DESC%1")
                  .arg(limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    q.addBindValue(siteId);
    QList<SiteEvent> out;
    if (!exec(q, error))
        return out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

bool SiteRegister::logOperation(qint64 siteId, const OperationInput &operation, QString *error)
{
    QSqlQuery o(db());
    o.prepare(QStringLiteral("INSERT INTO operations (site_id, time, os_user, operation, result, "
                             "details) VALUES (?, ?, ?, ?, ?, ?)"));
    // A siteId of zero or less stores a NULL site, for operations tied to no site.
    o.addBindValue(siteId > 0 ? QVariant(siteId) : QVariant(QMetaType(QMetaType::LongLong)));
    o.addBindValue(nowText());
    o.addBindValue(text(osUser()));
    o.addBindValue(text(operation.operation));
    o.addBindValue(text(operation.result));
    o.addBindValue(text(operation.details));
    return exec(o, error);
}

QList<OperationRecord> SiteRegister::operations(qint64 siteId, QString *error)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    // Oldest first, in the order they were logged.
    q.prepare(QStringLiteral("SELECT id, site_id, time, os_user, operation, result, details "
                             "FROM operations WHERE site_id = ? ORDER BY id"));
    q.addBindValue(siteId);
    QList<OperationRecord> out;
    if (!exec(q, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong(), timeOf(q.value(2)),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                    q.value(6).toString()});
    return out;
}

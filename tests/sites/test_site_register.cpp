// The register on both engines: SQLite files in a temporary folder and a
// private PostgreSQL cluster started here.
#include "pg_fixture.h"
#include "sites/SiteRegister.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
// The clear marker must appear in what is stored. The password and etKey value must not appear
// there in clear.
const QString kClearMark = QStringLiteral("internet.clear-Z9");
const QString kPassword = QStringLiteral("Pw-unsealed-Q7");

// The file holds two secret values (etKey and the SIM password) and one clear value (the APN) that
// carries the marker.
const QByteArray kFile = QByteArray("[Connect]\r\nComPort=/dev/ttyUSB0\r\n[formCommon]\r\n"
                                    "etO=0123\r\netKey=7486\r\n[formGprs]\r\netSIM1PSWD=") +
                         kPassword.toLatin1() + "\r\netAPN=" + kClearMark.toLatin1() + "\r\n";

// These are the same two section and key pairs every register opened by these tests is told to
// treat as secret.
SettingsText::SecretKeys secrets()
{
    return {SettingsText::secretKey(QStringLiteral("formCommon"), QStringLiteral("etKey")),
            SettingsText::secretKey(QStringLiteral("formGprs"), QStringLiteral("etSIM1PSWD"))};
}

// The statements of a register as the first program version made it.
const char *const kSchema1[] = {
    "CREATE TABLE register_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE register_key (id INTEGER PRIMARY KEY, public_key {BLOB} NOT NULL, salt {BLOB} "
    "NOT NULL, ops BIGINT NOT NULL, mem BIGINT NOT NULL)",
    "CREATE TABLE sites (id {ID}, name TEXT NOT NULL UNIQUE, address TEXT NOT NULL DEFAULT '', "
    "notes TEXT NOT NULL DEFAULT '', imei TEXT NOT NULL DEFAULT '', object_number TEXT NOT NULL "
    "DEFAULT '')",
    "CREATE TABLE versions (id {ID}, site_id BIGINT NOT NULL REFERENCES sites(id), created TEXT "
    "NOT NULL, os_user TEXT NOT NULL, operation TEXT NOT NULL, program_version TEXT NOT NULL, "
    "firmware_version TEXT NOT NULL, settings {BLOB} NOT NULL, sealed {BLOB}, secrets_dropped "
    "INTEGER NOT NULL DEFAULT 0, changes TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE events (id {ID}, site_id BIGINT NOT NULL REFERENCES sites(id), panel_index "
    "INTEGER NOT NULL, time TEXT NOT NULL, message TEXT NOT NULL)",
    "CREATE TABLE operations (id {ID}, site_id BIGINT REFERENCES sites(id), time TEXT NOT NULL, "
    "os_user TEXT NOT NULL, operation TEXT NOT NULL, result TEXT NOT NULL, details TEXT NOT NULL "
    "DEFAULT '')",
    "INSERT INTO register_meta VALUES ('app', 'velmar-sites')",
    "INSERT INTO register_meta VALUES ('schema', '1')",
    "INSERT INTO sites (name, address, object_number, imei) VALUES ('Склад Южный', 'ул. Мира, 1', "
    "'0042', '356938035643809')",
    "INSERT INTO events (site_id, panel_index, time, message) VALUES (1, 5, '01.02.26 10:00', "
    "'Тревога')",
    "INSERT INTO events (site_id, panel_index, time, message) VALUES (1, 5, '01.02.26 10:00', "
    "'Тревога')",
    "INSERT INTO events (site_id, panel_index, time, message) VALUES (1, 6, '01.02.26 10:01', "
    "'Взятие')",
};

Site named(const QString &name, const QString &address = {}, const QString &imei = {},
           const QString &objectNumber = {})
{
    Site s;
    s.name = name;
    s.address = address;
    s.imei = imei;
    s.objectNumber = objectNumber;
    return s;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSiteRegister : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // This is a private PostgreSQL server, started once in initTestCase. Each postgresql row gets
    // a new database of its own from it.
    PgCluster m_pg;
    // The counter makes each register name unique: regN.db for SQLite, or database regN for
    // PostgreSQL. m_lastDb names the database just created, and callers read it right after
    // freshUrl.
    int m_databases = 0;
    QString m_lastDb;

    // A fresh, empty place for a register on engine.
    QString freshUrl(const QString &engine)
    {
        // The count goes up on both branches, so a SQLite file and a server database never share a
        // number.
        ++m_databases;
        if (engine == QLatin1String("sqlite"))
            return m_dir.filePath(QStringLiteral("reg%1.db").arg(m_databases));
        QString error;
        m_lastDb = QStringLiteral("reg%1").arg(m_databases);
        const QString url = m_pg.createDatabase(m_lastDb, &error);
        // createDatabase gives an empty URL on failure, and opening the register later fails with
        // this warning already shown.
        if (url.isEmpty())
            qWarning("%s", qPrintable(error));
        return url;
    }
    // When error is given, the caller gets the reason and nothing is printed. Every register that
    // opens gets the same secret keys, so stores strip or seal the same two settings.
    std::unique_ptr<SiteRegister> openUrl(const QString &text, QString *error = nullptr)
    {
        RegisterUrl url;
        QString why;
        if (!RegisterUrls::parse(text, m_dir.path(), &url, &why)) {
            qWarning("%s", qPrintable(why));
            return nullptr;
        }
        auto reg = SiteRegister::open(url, &why);
        if (error)
            *error = why;
        else if (!reg)
            qWarning("%s", qPrintable(why));
        if (reg)
            reg->setSecretKeys(secrets());
        return reg;
    }
    // Each *_data slot calls this, so each test runs once on SQLite and once on PostgreSQL.
    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    // Runs the first-version statements on a fresh database.
    QString makeSchema1(const QString &engine)
    {
        const QString url = freshUrl(engine);
        const bool pg = engine == QLatin1String("postgresql");
        QStringList sql;
        // The {ID} and {BLOB} placeholders become each engine's identity and byte-column types.
        for (const char *s : kSchema1) {
            QString text = QString::fromUtf8(s);
            text.replace(QLatin1String("{ID}"),
                         pg ? QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                            : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
            text.replace(QLatin1String("{BLOB}"),
                         pg ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
            sql << text;
        }
        if (pg) {
            QString error;
            // The statements run as one script, separated by ";\n".
            m_pg.psql(m_lastDb, sql.join(QStringLiteral(";\n")), &error);
            if (!error.isEmpty())
                qWarning("%s", qPrintable(error));
        } else {
            // The connection is named after the URL so it cannot clash with the register's own.
            // The handle is closed and dropped before removeDatabase, because Qt will not cleanly
            // remove a connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), url);
            db.setDatabaseName(url);
            if (db.open()) {
                QSqlQuery q(db);
                for (const QString &s : sql)
                    if (!q.exec(s))
                        qWarning("%s", qPrintable(s));
            }
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(url);
        }
        return url;
    }
    // createSite fills in the site passed by pointer, so callers can use site->id afterwards. The
    // URL is given back so a second program can open the same register.
    std::unique_ptr<SiteRegister> freshWithSite(const QString &engine, Site *site,
                                                QString *url = nullptr)
    {
        const QString u = freshUrl(engine);
        if (url)
            *url = u;
        auto reg = openUrl(u);
        if (!reg)
            return nullptr;
        site->name = QStringLiteral("Аптека на Ленина");
        site->address = QStringLiteral("ул. Ленина, 5");
        QString error;
        if (!reg->createSite(*site, &error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        return reg;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    }

    void createsAndFinds_data() { engines(); }
    void createsAndFinds()
    {
        QFETCH(QString, engine);
        const QString url = freshUrl(engine);
        auto reg = openUrl(url);
        QVERIFY(reg);
        // A new register is created directly at schema 2.
        QCOMPARE(reg->schemaVersion(), 2);
        const QList<Site> sites = {
            named(QStringLiteral("Склад Южный"), QStringLiteral("ул. Мира, 1"),
                  QStringLiteral("356938035643809"), QStringLiteral("0042")),
            named(QStringLiteral("Магазин 100%_скидки"), QStringLiteral("пр. Победы")),
        };
        // Each site is copied because createSite writes into the Site it is given.
        for (Site s : sites) {
            QString error;
            QVERIFY2(reg->createSite(s, &error), qPrintable(error));
        }
        Site twin = named(QStringLiteral("Склад Южный"));
        QString error;
        // A second site with the same name is refused, and the error says so.
        QVERIFY(!reg->createSite(twin, &error));
        QVERIFY(error.contains(QStringLiteral("уже есть")));

        // Search ignores letter case, including Cyrillic: "МИРА" finds "ул. Мира". It matches part
        // of an IMEI or object number, and treats % and _ as plain characters: "%" finds only the
        // name with a percent sign. Empty text lists every site, sorted by name.
        const QList<std::pair<QString, QStringList>> searches = {
            {QStringLiteral("южн"), {QStringLiteral("Склад Южный")}},
            {QStringLiteral("МИРА"), {QStringLiteral("Склад Южный")}},
            {QStringLiteral("35643"), {QStringLiteral("Склад Южный")}},
            {QStringLiteral("0042"), {QStringLiteral("Склад Южный")}},
            {QStringLiteral("100%_"), {QStringLiteral("Магазин 100%_скидки")}},
            {QStringLiteral("%"), {QStringLiteral("Магазин 100%_скидки")}},
            {QStringLiteral("нет такого"), {}},
            {QString(), {QStringLiteral("Магазин 100%_скидки"), QStringLiteral("Склад Южный")}},
        };
        for (const auto &[text, names] : searches) {
            QStringList found;
            for (const Site &s : reg->sites(text))
                found << s.name;
            QCOMPARE(found, names);
        }
        // Recognition works by IMEI or by object number. When neither matches, it gives no site.
        QCOMPARE(reg->recognise(QStringLiteral("356938035643809"), {})->name,
                 QStringLiteral("Склад Южный"));
        QCOMPARE(reg->recognise({}, QStringLiteral("0042"))->name, QStringLiteral("Склад Южный"));
        QVERIFY(!reg->recognise(QStringLiteral("1"), QStringLiteral("9999")));
        // Opened again, it is the same register.
        reg.reset();
        reg = openUrl(url);
        QVERIFY(reg);
        QCOMPARE(reg->sites().size(), 2);
    }

    void revisionConflict_data() { engines(); }
    void revisionConflict()
    {
        QFETCH(QString, engine);
        Site site;
        QString url;
        auto mine = freshWithSite(engine, &site, &url);
        QVERIFY(mine);
        auto theirs = openUrl(url);
        QVERIFY(theirs);
        // A second connection takes its own copy of the stored site, at revision 1.
        Site their = *theirs->site(site.name);
        Site my = site;

        their.address = QStringLiteral("ул. Ленина, 7");
        QString error;
        QVERIFY2(theirs->updateSite(their, &error), qPrintable(error));
        // A successful save raises the revision in the caller's copy.
        QCOMPARE(their.revision, 2);

        my.address = QStringLiteral("ул. Ленина, 5а");
        my.notes = QStringLiteral("ключ у соседа");
        QVERIFY(!mine->updateSite(my, &error));
        QVERIFY2(error.contains(QStringLiteral("ваш текст «ул. Ленина, 5а», в реестре «ул. Ленина, "
                                               "7»")),
                 qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("ваш текст «ключ у соседа», в реестре «»")));
        QCOMPARE(my.revision, 1);
        QCOMPARE(mine->site(site.name)->address, QStringLiteral("ул. Ленина, 7"));

        // Taken up again from what is stored, the save goes through.
        Site fresh = *mine->site(site.name);
        fresh.notes = my.notes;
        QVERIFY2(mine->updateSite(fresh, &error), qPrintable(error));
        QCOMPARE(mine->site(site.name)->notes, my.notes);
        QCOMPARE(mine->site(site.name)->revision, 3);
        // The panel's own identity needs no revision and keeps the edits.
        QVERIFY(mine->updateIdentity(fresh.id, QStringLiteral("111"), QStringLiteral("0777"),
                                     QStringLiteral("5.3"), QStringLiteral("2"), &error));
        QCOMPARE(mine->site(site.name)->notes, my.notes);
        QCOMPARE(mine->sites(QStringLiteral("0777")).size(), 1);
    }

    void migratesFromSchema1_data() { engines(); }
    void migratesFromSchema1()
    {
        QFETCH(QString, engine);
        // The old register holds the same event row twice, at index 5, plus one other event.
        const QString url = makeSchema1(engine);
        auto reg = openUrl(url);
        QVERIFY(reg);
        QCOMPARE(reg->schemaVersion(), 2);
        const std::optional<Site> site = reg->site(QStringLiteral("Склад Южный"));
        QVERIFY(site);
        QCOMPARE(site->address, QStringLiteral("ул. Мира, 1"));
        QCOMPARE(site->revision, 1);
        QCOMPARE(site->contact, QString());
        // The copy the first version let in is gone; the record stays once.
        QCOMPARE(reg->events(site->id).size(), 2);
        QString error;
        // Storing the surviving record again adds none.
        QCOMPARE(reg->storeEvents(site->id, {{5, "01.02.26 10:00", "Тревога"}}, &error), 0);
        // The new search text was made for old sites, Cyrillic folded.
        QCOMPARE(reg->sites(QStringLiteral("ЮЖН")).size(), 1);
        Site edited = *site;
        edited.contact = QStringLiteral("Иван, +79031110001");
        // The contact field did not exist in schema 1; it must be saved and come back after
        // reopening.
        QVERIFY2(reg->updateSite(edited, &error), qPrintable(error));
        reg.reset();
        reg = openUrl(url);
        QVERIFY(reg);
        QCOMPARE(reg->site(QStringLiteral("Склад Южный"))->contact, edited.contact);
    }

    void refusesForeignAndNewer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // When sql is empty, bytes are written as the file instead.
        QTest::addColumn<QString>("sql"); // run on a fresh SQLite file instead
        QTest::addColumn<QString>("says");
        QTest::newRow("text file") << QByteArray("[Connect]\r\nComPort=COM1\r\n") << QString()
                                   << QStringLiteral("не является реестром");
        QTest::newRow("another program's database")
            << QByteArray() << QStringLiteral("CREATE TABLE accounts (id INTEGER, sum REAL)")
            << QStringLiteral("не является реестром");
        QTest::newRow("newer schema")
            << QByteArray()
            << QStringLiteral("CREATE TABLE register_meta (name TEXT PRIMARY KEY, value TEXT);"
                              "INSERT INTO register_meta VALUES ('app', 'velmar-sites');"
                              "INSERT INTO register_meta VALUES ('schema', '99')")
            << QStringLiteral("более новой версией программы (схема 99");
    }
    void refusesForeignAndNewer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sql);
        QFETCH(QString, says);
        const QString path = freshUrl(QStringLiteral("sqlite"));
        if (sql.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                // Statements are split on ';' and run one at a time, since the row holds several.
                for (const QString &s : sql.split(QLatin1Char(';')))
                    QVERIFY(q.exec(s));
                db.close();
            }
            QSqlDatabase::removeDatabase(path);
        }
        // The bytes and modification time are taken before opening, so any write by the refused
        // open would show.
        const QByteArray before = fileBytes(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        QString error;
        QVERIFY(!openUrl(path, &error));
        QVERIFY2(error.contains(says), qPrintable(error));
        // The error must say the file was left unchanged. Bytes, time and the absence of a -wal
        // file prove it: the open did not even switch the file's journal mode.
        QVERIFY(error.contains(QStringLiteral("не изменён")));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    void refusesForeignServerDatabase()
    {
        const QString url = freshUrl(QStringLiteral("postgresql"));
        QString error;
        // The database already holds another program's table and row.
        m_pg.psql(m_lastDb,
                  QStringLiteral("CREATE TABLE accounts (id INT); INSERT INTO accounts "
                                 "VALUES (7)"),
                  &error);
        QVERIFY(!openUrl(url, &error));
        QVERIFY2(error.contains(QStringLiteral("не является реестром")), qPrintable(error));
        // Exactly one public table remains afterwards, so the refused open created none of its
        // own.
        QCOMPARE(m_pg.psql(m_lastDb,
                           QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                          "table_schema = 'public'"),
                           &error)
                     .trimmed(),
                 QStringLiteral("1"));
    }

    // On a team's server a reading role lists and compares; storing needs the storing role.
    void serverRoles()
    {
        Site site;
        QString url;
        auto owner = freshWithSite(QStringLiteral("postgresql"), &site, &url);
        QVERIFY(owner);
        QString error;
        // The owner stores one version before the limited roles exist.
        QVERIFY(owner->storeVersion(site.id, {kFile, "чтение", ""}, std::nullopt, &error));
        const QString db = m_lastDb;
        // Two login roles are made, each a member of the register's reading group or storing
        // group, and named after the database so each row's database has its own.
        m_pg.psql(db,
                  QStringLiteral("CREATE ROLE %1_reader LOGIN IN ROLE velmar_sites_read; "
                                 "CREATE ROLE %1_storer LOGIN IN ROLE velmar_sites_store")
                      .arg(db),
                  &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The URL is rewritten to log in as the chosen role instead of the cluster user. The
        // database stays the same.
        const auto as = [&](const QString &user) {
            QString u = url;
            return openUrl(u.replace(QLatin1String(PgCluster::User) + QLatin1Char('@'),
                                     db + QLatin1Char('_') + user + QLatin1Char('@')));
        };
        auto reader = as(QStringLiteral("reader"));
        QVERIFY(reader);
        QCOMPARE(reader->sites().size(), 1);
        QCOMPARE(reader->versions(site.id).size(), 1);
        // The reading role can list sites and versions, but it cannot store a version or take out
        // a version's file.
        QVERIFY(!reader->storeVersion(site.id, {kFile, "чтение", ""}, std::nullopt, &error));
        QVERIFY2(error.contains(QStringLiteral("нет права на это действие")), qPrintable(error));
        QVERIFY(!reader->versionFile(1, false, &error));

        auto storer = as(QStringLiteral("storer"));
        QVERIFY(storer);
        QVERIFY2(storer->storeVersion(site.id, {kFile, "запись", ""},
                                      OperationInput{"запись", "успешно"}, &error),
                 qPrintable(error));
        // The storing role can add events as well as versions.
        QCOMPARE(storer->storeEvents(site.id, {{1, "t", "m"}}, &error), 1);
        // The owner sees the version stored by the storing role.
        QCOMPARE(owner->versions(site.id).size(), 2);
    }

    void eventsStoredOnce_data() { engines(); }
    void eventsStoredOnce()
    {
        QFETCH(QString, engine);
        Site site;
        auto reg = freshWithSite(engine, &site);
        QVERIFY(reg);
        const QList<SiteEvent> history = {
            {1, "01.02.26 10:00", "Тревога, шлейф 1"},
            {2, "01.02.26 10:05", "Снятие, код 3"},
            // The ring came round: the same index again is another record.
            {1, "03.02.26 08:00", "Взятие, код 3"},
        };
        QString error;
        // The first store adds all three records. The same list again adds none. The last list
        // repeats two records and adds one new, which leaves 4 in all.
        QCOMPARE(reg->storeEvents(site.id, history, &error), 3);
        QCOMPARE(reg->storeEvents(site.id, history, &error), 0);
        QCOMPARE(reg->storeEvents(
                     site.id, history.mid(1) + QList<SiteEvent>{{3, "03.02.26 09:00", "Взятие"}},
                     &error),
                 1);
        QCOMPARE(reg->events(site.id).size(), 4);
        // With 1 as the second argument, the first record returned is the one stored last.
        QCOMPARE(reg->events(site.id, 1).first().message, QStringLiteral("Взятие"));
        // Another site's same record is its own.
        Site other = named(QStringLiteral("Другой"));
        QVERIFY(reg->createSite(other, &error));
        // Duplicates are judged per site, so the same three records count as new for another site.
        QCOMPARE(reg->storeEvents(other.id, history, &error), 3);
    }

    void versionsAndOperations_data() { engines(); }
    void versionsAndOperations()
    {
        QFETCH(QString, engine);
        Site site;
        auto reg = freshWithSite(engine, &site);
        QVERIFY(reg);
        QString error;
        // On a register with no key yet, unlock sets one up. So versions stored from here on are
        // sealed, as versions[1].sealed shows below.
        QVERIFY2(reg->unlock(QStringLiteral("correct horse"), &error), qPrintable(error));
        const qint64 first = reg->storeVersion(site.id, {kFile, QStringLiteral("чтение"), "5.3.53"},
                                               OperationInput{"чтение", "успешно"}, &error);
        QVERIFY2(first > 0, qPrintable(error));
        QByteArray second = kFile;
        // One clear value and one secret value change between the two versions.
        second.replace("etO=0123", "etO=0124").replace("etKey=7486", "etKey=1111");
        const qint64 next =
            reg->storeVersion(site.id, {second, QStringLiteral("запись"), "5.3.53"},
                              OperationInput{"запись", "успешно", "проверено"}, &error);
        QVERIFY2(next > first, qPrintable(error));
        QVERIFY(reg->logOperation(site.id, {"соединение", "нет ответа"}, &error));

        const QList<VersionInfo> versions = reg->versions(site.id);
        QCOMPARE(versions.size(), 2);
        // The first version has nothing before it to compare with, so its change list is empty.
        QCOMPARE(versions[0].changes, QList<SettingsText::Change>{});
        QCOMPARE(versions[1].changes,
                 (QList<SettingsText::Change>{{"formCommon", "etO", "0123", "0124"},
                                              {"formCommon", "etKey", "****", "****"}}));
        QCOMPARE(versions[1].operation, QStringLiteral("запись"));
        QCOMPARE(versions[1].firmwareVersion, QStringLiteral("5.3.53"));
        QCOMPARE(versions[1].osUser, SiteRegister::osUser());
        QVERIFY(versions[1].sealed);
        // The time is stored in UTC and must lie within 600 seconds of now.
        QVERIFY(qAbs(versions[1].time.secsTo(QDateTime::currentDateTimeUtc())) < 600);

        const QList<OperationRecord> ops = reg->operations(site.id);
        // There are three operations: one from each store given an OperationInput, and one logged
        // on its own.
        QCOMPARE(ops.size(), 3);
        QCOMPARE(ops[1].details, QStringLiteral("проверено"));
        QCOMPARE(ops[2].result, QStringLiteral("нет ответа"));
        // A site id that is not in the register is refused, and no version is added.
        QVERIFY(!reg->storeVersion(site.id + 100, {kFile, "чтение", ""}, std::nullopt, &error));
        QVERIFY(error.contains(QStringLiteral("нет в реестре")));
        QCOMPARE(reg->versions(site.id).size(), 2);
    }

    void secretsSealed_data() { engines(); }
    void secretsSealed()
    {
        QFETCH(QString, engine);
        Site site;
        QString url;
        auto reg = freshWithSite(engine, &site, &url);
        QVERIFY(reg);
        QString error;
        // No passphrase ever set: the version is kept without its secrets.
        const qint64 bare = reg->storeVersion(site.id, {kFile, "чтение", ""}, std::nullopt, &error);
        QVERIFY(bare > 0);
        QVERIFY(reg->version(bare)->secretsDropped);
        QVERIFY(!reg->versionFile(bare, true, &error));
        QVERIFY(error.contains(QStringLiteral("без секретов")));

        QVERIFY2(reg->unlock(QStringLiteral("correct horse"), &error), qPrintable(error));
        // Storing needs only the public half: a program without the passphrase seals.
        auto other = openUrl(url);
        // This program sees the key but has no passphrase, so it is not unlocked.
        QVERIFY(other && other->hasKey() && !other->unlocked());
        const qint64 id = other->storeVersion(site.id, {kFile, "чтение", ""}, std::nullopt, &error);
        QVERIFY2(id > 0, qPrintable(error));
        QVERIFY(other->version(id)->sealed);
        QVERIFY(!other->versionFile(id, true, &error));
        QVERIFY(error.contains(QStringLiteral("нужен пароль")));
        // While locked, the file comes back as the stripped one. Only after unlock does it come
        // back byte for byte.
        QCOMPARE(*other->versionFile(id, false, &error),
                 SettingsText::withoutSecrets(kFile, secrets()));
        QVERIFY(!other->unlock(QStringLiteral("wrong horse"), &error));
        QVERIFY(error.contains(QStringLiteral("Неверный пароль")));
        QVERIFY(other->unlock(QStringLiteral("correct horse"), &error));
        QCOMPARE(*other->versionFile(id, true, &error), kFile);
        other.reset();
        reg.reset();

        // Nothing stored holds a secret in clear; the clear part is there.
        QByteArray stored;
        // The -wal file is read as well, since committed data may sit there and not yet be in the
        // main file.
        if (engine == QLatin1String("sqlite")) {
            for (const QString &suffix : {QString(), QStringLiteral("-wal")})
                stored += fileBytes(url + suffix);
        } else {
            stored = m_pg.dump(m_lastDb, &error).toUtf8();
            QVERIFY2(!stored.isEmpty(), qPrintable(error));
            // Byte columns come out as hex: read them back as bytes too.
            QByteArray decoded;
            // In the dump, each byte value reads as a backslash, x, hex digits, and then a tab or
            // the end of the line. For example, "x41420a\t…" gives mid(1, 6) = "41420a", which is
            // decoded and appended, so both searches cover raw bytes too.
            for (const QByteArray &part : stored.split('\\'))
                if (part.startsWith('x'))
                    decoded += QByteArray::fromHex(
                        part.mid(1, part.indexOf('\t') > 0 ? part.indexOf('\t') - 1 : part.size()));
            stored += decoded;
        }
        QVERIFY(stored.contains(kClearMark.toLatin1()));
        QVERIFY(!stored.contains(kPassword.toLatin1()));
        QVERIFY(!stored.contains("etKey=7486"));
    }

    void twoProgramsAtOnce_data() { engines(); }
    void twoProgramsAtOnce()
    {
        QFETCH(QString, engine);
        Site site;
        QString url;
        auto reg = freshWithSite(engine, &site, &url);
        QVERIFY(reg);
        // Each writer stores 25 versions, and two events with each one.
        constexpr int Count = 25;
        QProcess a;
        QProcess b;
        // Both writers start before either is waited on, so their stores overlap. Their stderr
        // shows in this test's output.
        for (auto [p, tag] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(WRITER_BINARY),
                     {url, site.name, QString::number(Count), QString::fromLatin1(tag)});
        }
        for (QProcess *p : {&a, &b}) {
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }
        const QList<VersionInfo> versions = reg->versions(site.id);
        // Nothing is lost under concurrency: 50 versions and 50 operations.
        QCOMPARE(versions.size(), 2 * Count);
        QCOMPARE(reg->operations(site.id).size(), 2 * Count);
        // Shared records once, each writer's own ones all.
        QCOMPARE(reg->events(site.id).size(), 3 * Count);
        // Each change list is against the version stored just before it.
        QString error;
        // The writers' versions interleave, so version i's previous "note" must be whatever
        // version i-1 held, whichever writer stored it. That shows each change list is made
        // against the newest stored version.
        for (int i = 1; i < versions.size(); ++i) {
            const QString before = SettingsText::value(
                *reg->versionFile(versions[i - 1].id, false, &error), "formCommon", "note");
            QString noted;
            for (const SettingsText::Change &c : versions[i].changes)
                if (c.key == QLatin1String("note"))
                    noted = c.before;
            QCOMPARE(noted, before);
        }
    }

    void killedDuringStore_data() { engines(); }
    void killedDuringStore()
    {
        QFETCH(QString, engine);
        Site site;
        QString url;
        auto reg = freshWithSite(engine, &site, &url);
        QVERIFY(reg);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Versions of 4 MB: most of a store's time is inside its transaction.
        writer.start(QStringLiteral(WRITER_BINARY),
                     {url, site.name, QStringLiteral("1000"), QStringLiteral("K"),
                      QString::number(4 << 20)});
        QVERIFY(writer.waitForStarted());
        int lines = 0;
        const QDeadlineTimer deadline(120000);
        // The test waits for three "stored" lines, at most 120 s in all, checking for output every
        // second.
        while (lines < 3 && !deadline.hasExpired()) {
            if (writer.canReadLine())
                lines += writer.readLine().startsWith("stored") ? 1 : 0;
            else
                writer.waitForReadyRead(1000);
        }
        QCOMPARE(lines, 3);
        ::kill(pid_t(writer.processId()), SIGKILL);
        // The writer was killed by signal, so it may have been inside a transaction.
        QVERIFY(writer.waitForFinished(30000));

        auto after = openUrl(url);
        QVERIFY(after);
        const QList<VersionInfo> versions = after->versions(site.id);
        // The three stores reported before the kill must have survived.
        QVERIFY(versions.size() >= 3);
        // Every version landed whole, with its operation; no half of one.
        QCOMPARE(after->operations(site.id).size(), versions.size());
        QString error;
        for (const VersionInfo &v : versions) {
            const auto file = after->versionFile(v.id, false, &error);
            QVERIFY2(file, qPrintable(error));
            // Each file must end with the whole 4 MB filler, so no version was stored cut short.
            QVERIFY(file->endsWith(QByteArray(4 << 20, 'x') + "\r\n"));
        }
        // And the register takes the next store.
        QVERIFY(after->storeVersion(site.id, {kFile, "чтение", ""}, std::nullopt, &error) > 0);
    }
};

QTEST_GUILESS_MAIN(TestSiteRegister)
#include "test_site_register.moc"

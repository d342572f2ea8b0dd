// The register's pure parts: a stored file without its secrets, the change
// list between two versions, and the register's address.
#include "sites/RegisterUrl.h"
#include "sites/SettingsText.h"

#include <QTest>

using SettingsText::Change;

namespace {
// Both tests in this file depend on these two section and key pairs. etKey counts as a secret only
// under formCommon, and etSIM1PSWD only under formGprs. The rows below check that the same key
// under any other section is left alone.
const SettingsText::SecretKeys kSecrets = {
    SettingsText::secretKey(QStringLiteral("formCommon"), QStringLiteral("etKey")),
    SettingsText::secretKey(QStringLiteral("formGprs"), QStringLiteral("etSIM1PSWD")),
};
} // namespace

// Three pure parts are covered: stripping secrets, listing changes between two versions, and
// parsing the register address. All tests except changesTextFlattensBreaks take their cases from a
// matching _data table.
class TestSettingsText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutSecrets_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("kept");
        // Only the secret line goes. The CRLF breaks, the clear setting and the comment line are
        // all kept exactly.
        QTest::newRow("secret line gone, the rest byte for byte")
            << QByteArray("[formCommon]\r\netO=0123\r\netKey=7486\r\n; note\r\n")
            << QByteArray("[formCommon]\r\netO=0123\r\n; note\r\n");
        // Section and key names match in any letter case. Spaces around the key are allowed, and a
        // value may itself hold '=': the whole " etSIM1PSWD = p=w" line is dropped.
        QTest::newRow("section and key in any case")
            << QByteArray("[FORMCOMMON]\netkey=1\n[formGprs]\n etSIM1PSWD = p=w\n")
            << QByteArray("[FORMCOMMON]\n[formGprs]\n");
        QTest::newRow("same key in another section stays")
            << QByteArray("[formOther]\r\netKey=7486\r\n")
            << QByteArray("[formOther]\r\netKey=7486\r\n");
        // When the secret is the final line and has no break, the result keeps only what came
        // before it.
        QTest::newRow("last line without a break")
            << QByteArray("[formCommon]\r\netKey=7486") << QByteArray("[formCommon]\r\n");
        QTest::newRow("a commented-out secret stays a comment")
            << QByteArray("[formCommon]\r\n;etKey=7486\r\n")
            << QByteArray("[formCommon]\r\n;etKey=7486\r\n");
        // Before any [section] header, a line is not a setting, so even a secret key name stays.
        QTest::newRow("key before any section is no setting")
            << QByteArray("etKey=1\r\n") << QByteArray("etKey=1\r\n");
        QTest::newRow("repeated secret: every copy goes")
            << QByteArray("[formCommon]\netKey=1\netKey=2\n") << QByteArray("[formCommon]\n");
        // Empty input must give empty output, not a stray break.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void withoutSecrets()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, kept);
        QCOMPARE(SettingsText::withoutSecrets(file, kSecrets), kept);
        // Both functions are checked at once: the file has secrets exactly when stripping changed
        // it.
        QCOMPARE(SettingsText::hasSecrets(file, kSecrets), kept != file);
    }

    void changes_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<QByteArray>("newer");
        QTest::addColumn<QList<Change>>("expected");
        // Each row below changes this base file in one way.
        const QByteArray base("[formCommon]\r\netO=0123\r\netKey=7486\r\nn=CB\r\n");
        QTest::newRow("same") << base << base << QList<Change>{};
        QTest::newRow("one value")
            << base << QByteArray("[formCommon]\r\netO=0124\r\netKey=7486\r\nn=CB\r\n")
            << QList<Change>{{"formCommon", "etO", "0123", "0124"}};
        // A changed secret is still reported, but both sides read "****", so no change list ever
        // carries a secret.
        QTest::newRow("a secret changes masked")
            << base << QByteArray("[formCommon]\r\netO=0123\r\netKey=1111\r\nn=CB\r\n")
            << QList<Change>{{"formCommon", "etKey", "****", "****"}};
        // The expected list puts the added key x before the removed key n, so the order of the
        // result is part of what is checked.
        QTest::newRow("added and removed")
            << base << QByteArray("[formCommon]\r\netO=0123\r\netKey=7486\r\nx=1\r\n")
            << QList<Change>{{"formCommon", "x", "", "1"}, {"formCommon", "n", "CB", ""}};
        // The raw bytes must be decoded as Windows-1251, and the change must carry the decoded
        // Cyrillic text on both sides.
        QTest::newRow("Windows-1251 text")
            << QByteArray("[formSms]\r\nt=\xcf\xf0\xe8\r\n")
            << QByteArray("[formSms]\r\nt=\xc4\xe0\r\n")
            << QList<Change>{{"formSms", "t", QStringLiteral("При"), QStringLiteral("Да")}};
        // Keys are matched by section and name, not by position, so reordering alone gives no
        // change.
        QTest::newRow("order of keys alone is no change")
            << QByteArray("[a]\r\nx=1\r\ny=2\r\n") << QByteArray("[a]\r\ny=2\r\nx=1\r\n")
            << QList<Change>{};
    }
    void changes()
    {
        QFETCH(QByteArray, older);
        QFETCH(QByteArray, newer);
        QFETCH(QList<Change>, expected);
        // Every row also checks that the text form kept in the register parses back to the same
        // list.
        const QList<Change> got = SettingsText::changes(older, newer, kSecrets);
        QCOMPARE(got, expected);
        // What the register keeps as text comes back the same.
        QCOMPARE(SettingsText::parseChanges(SettingsText::changesText(got)), got);
    }

    void changesTextFlattensBreaks()
    {
        // Tab and CR LF inside values cannot survive the line-and-tab text form. Each tab becomes
        // one space and CR LF becomes two, so "c\r\nd" comes back as "c  d".
        const QList<Change> odd = {{"s", "k", "a\tb", "c\r\nd"}};
        QCOMPARE(SettingsText::parseChanges(SettingsText::changesText(odd)),
                 (QList<Change>{{"s", "k", "a b", "c  d"}}));
        // Lines that do not parse to a change are skipped without error: a plain word, a line of
        // empty fields, and a two-field line.
        QCOMPARE(SettingsText::parseChanges(QStringLiteral("garbage\n\t\t\t\nx\ty\n")),
                 QList<Change>{});
    }

    void urls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("where"); // path, or user|host|port|database
        QTest::addColumn<QString>("shown");
        // An empty text means the default file inside the folder passed to parse, which is "/cfg"
        // in urls().
        QTest::newRow("empty: the default file") << "" << true << "sqlite"
                                                 << "/cfg/sites.db"
                                                 << "/cfg/sites.db";
        QTest::newRow("a path") << "/data/reg.db" << true << "sqlite"
                                << "/data/reg.db"
                                << "/data/reg.db";
        QTest::newRow("sqlite: prefix") << "sqlite:///data/reg.db" << true << "sqlite"
                                        << "/data/reg.db"
                                        << "/data/reg.db";
        // When no port is given, the port field reads 0.
        QTest::newRow("server") << "postgresql://ivan@db.local/alarm" << true << "pg"
                                << "ivan|db.local|0|alarm"
                                << "postgresql://ivan@db.local/alarm";
        QTest::newRow("port, password hidden")
            << "postgres://ivan:s3cret@db:5433/alarm" << true << "pg"
            << "ivan|db|5433|alarm"
            << "postgresql://ivan@db:5433/alarm";
        // A socket folder given as the host query parameter leaves the host part empty in the URL
        // itself.
        QTest::newRow("socket folder in the query")
            << "postgresql://ivan@/alarm?host=/run/pg" << true << "pg"
            << "ivan||0|alarm"
            << "postgresql://ivan@/alarm?host=/run/pg";
        // A percent-encoded socket folder in the host part is shown in the ?host= form instead.
        QTest::newRow("socket folder percent-encoded")
            << "postgresql://ivan@%2Frun%2Fpg/alarm" << true << "pg"
            << "ivan|/run/pg|0|alarm"
            << "postgresql://ivan@/alarm?host=/run/pg";
        QTest::newRow("no database") << "postgresql://ivan@db/" << false << ""
                                     << ""
                                     << "";
        QTest::newRow("bad port") << "postgresql://ivan@db:99999/a" << false << ""
                                  << ""
                                  << "";
        // Only known query parameters are accepted; sslmode is refused.
        QTest::newRow("unknown parameter") << "postgresql://ivan@db/a?sslmode=x" << false << ""
                                           << ""
                                           << "";
        QTest::newRow("other engine") << "mysql://x@y/z" << false << ""
                                      << ""
                                      << "";
    }
    void urls()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, engine);
        QFETCH(QString, where);
        QFETCH(QString, shown);
        RegisterUrl url;
        QString error;
        QCOMPARE(RegisterUrls::parse(text, QStringLiteral("/cfg"), &url, &error), ok);
        if (!ok) {
            // Every refused text must come with a reason.
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(url.engine == RegisterUrl::Engine::SQLite ? QStringLiteral("sqlite")
                                                           : QStringLiteral("pg"),
                 engine);
        if (url.engine == RegisterUrl::Engine::SQLite) {
            QCOMPARE(url.path, where);
        } else if (!text.contains(QLatin1String("?host="))) {
            QCOMPARE(QStringList({url.user, url.host, QString::number(url.port), url.database})
                         .join(QLatin1Char('|')),
                     where);
        } else {
            QCOMPARE(url.host, QStringLiteral("/run/pg"));
        }
        QCOMPARE(url.display(), shown);
        // This only matters for the row with a password: no shown form may contain it.
        QVERIFY(!url.display().contains(QLatin1String("s3cret")));
    }
};

QTEST_GUILESS_MAIN(TestSettingsText)
#include "test_settings_text.moc"

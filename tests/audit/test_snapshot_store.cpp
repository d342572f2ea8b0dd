// The snapshots folder: names, listing and keeping the newest fifty.
#include "audit/SnapshotStore.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Tests SnapshotStore's panel ids, file-name recognition, pruning to Keep files per panel,
// distinct names for equal times, and failure reporting.
class TestSnapshotStore : public QObject
{
    Q_OBJECT

    static IniFile object(const QString &number)
    {
        // The smallest settings file that carries an object number: etO in section formCommon.
        IniFile ini;
        ini.setValue(QStringLiteral("formCommon"), QStringLiteral("etO"), number);
        return ini;
    }

private Q_SLOTS:
    // An IMEI after "IMEI:" is used as the id. Otherwise the id is "obj" plus the object number,
    // upper-cased with non-alphanumeric characters dropped, so "00aF" gives "obj00AF" and "../x/1"
    // gives "objX1". With neither, the id is "panel".
    void panelNames_data()
    {
        QTest::addColumn<QString>("imei");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("id");
        QTest::newRow("imei") << "IMEI: 356938035643809" << "0050" << "356938035643809";
        QTest::newRow("no imei") << "IMEI:" << "00aF" << "obj00AF";
        // Nothing of a path survives into a file name.
        QTest::newRow("path in object") << "" << "../x/1" << "objX1";
        QTest::newRow("nothing") << "" << "" << "panel";
    }
    void panelNames()
    {
        QFETCH(QString, imei);
        QFETCH(QString, object);
        QFETCH(QString, id);
        QCOMPARE(SnapshotStore::panelId(imei, object), id);
    }

    // parseName accepts only id_yyyyMMdd-hhmmss-zzz.ini with a real date. Month 13, a suffix after
    // .ini or a trailing line break each make the file not a snapshot.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("snapshot") << "356938035643809_20261213-094555-339.ini" << true;
        QTest::newRow("object") << "obj0050_20261213-094555-339.ini" << true;
        QTest::newRow("other file") << "current.ini" << false;
        QTest::newRow("bad date") << "obj0050_20261399-094555-339.ini" << false;
        QTest::newRow("trailing") << "obj0050_20261213-094555-339.ini.bak" << false;
        QTest::newRow("line break") << "obj0050_20261213-094555-339.ini\n" << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(SnapshotStore::parseName(name, nullptr), ours);
    }

    // Fifty-one saves a minute apart for panel "111". Afterwards only Keep remain: the first save
    // is deleted, the second survives, and the list puts the newest first.
    void fiftyFirstRemovesTheOldest()
    {
        QTemporaryDir dir;
        const QDateTime start(QDate(2026, 12, 1), QTime(8, 0));
        QStringList paths;
        for (int i = 0; i < 51; ++i) {
            QString path, error;
            QVERIFY2(SnapshotStore::save(dir.path(), QStringLiteral("111"), object(QStringLiteral("0050")),
                                         start.addSecs(60 * i), &path, &error),
                     qPrintable(error));
            paths << path;
        }
        // Another panel's snapshot is not counted with these.
        QString other;
        QVERIFY(SnapshotStore::save(dir.path(), QStringLiteral("222"), object(QStringLiteral("0060")),
                                    start.addDays(-1), &other, nullptr));
        const auto kept = SnapshotStore::list(dir.path(), QStringLiteral("111"));
        QCOMPARE(kept.size(), SnapshotStore::Keep);
        QVERIFY(!QFile::exists(paths.first()));
        QVERIFY(QFile::exists(paths.at(1)));
        QCOMPARE(kept.first().path, paths.last());
        QVERIFY(QFile::exists(other));
        // Listing without an id counts every panel's snapshots: Keep for "111" plus the one for
        // "222".
        QCOMPARE(SnapshotStore::list(dir.path()).size(), SnapshotStore::Keep + 1);
    }

    // Two saves with the same timestamp must get different paths, each holding its own object
    // number, so neither overwrites the other.
    void sameMomentTwice()
    {
        QTemporaryDir dir;
        const QDateTime at(QDate(2026, 12, 1), QTime(8, 0));
        QString first, second;
        QVERIFY(SnapshotStore::save(dir.path(), QStringLiteral("1"), object(QStringLiteral("1")), at,
                                    &first, nullptr));
        QVERIFY(SnapshotStore::save(dir.path(), QStringLiteral("1"), object(QStringLiteral("2")), at,
                                    &second, nullptr));
        QVERIFY(first != second);
        IniFile a, b;
        QVERIFY(a.load(first) && b.load(second));
        QCOMPARE(a.value(QStringLiteral("formCommon"), QStringLiteral("etO")), QStringLiteral("1"));
        QCOMPARE(b.value(QStringLiteral("formCommon"), QStringLiteral("etO")), QStringLiteral("2"));
    }

    // A plain file stands where a folder must be created, so save fails, returns false and fills
    // the error text.
    void unwritableFolder()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString path, error;
        QVERIFY(!SnapshotStore::save(dir.filePath(QStringLiteral("file/snapshots")), QStringLiteral("1"),
                                     object(QStringLiteral("1")), QDateTime::currentDateTime(), &path,
                                     &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSnapshotStore)
#include "test_snapshot_store.moc"

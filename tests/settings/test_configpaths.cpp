// Where the configuration lives: beside a program run from its build or a
// copied folder, in the user's folder for an installed program (even when
// the program's folder is writable, as it is for root).
#include "settings/ConfigPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestConfigPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void installedOrNot_data()
    {
        QTest::addColumn<QString>("program"); // under the temporary root
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("installed");
        QTest::newRow("build tree") << "build/src/app" << QStringList{"build/src/app"} << false;
        QTest::newRow("copied to a folder") << "tools/bin" << QStringList{"tools/bin"} << false;
        QTest::newRow("installed package")
            << "usr/bin" << QStringList{"usr/bin", "usr/share/velmar-config/firmware"} << true;
        QTest::newRow("another program's share")
            << "opt/bin" << QStringList{"opt/bin", "opt/share/other"} << false;
    }
    void installedOrNot()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, folders);
        QFETCH(bool, installed);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &f : folders)
            QVERIFY(QDir(root.path()).mkpath(f));
        const QString dir = root.filePath(program);
        QCOMPARE(installedDataDir(dir).isEmpty(), !installed);
        if (installed)
            QCOMPARE(installedDataDir(dir),
                     root.filePath(QStringLiteral("usr/share/velmar-config")));
        const QString config = configDirFor(dir);
        if (installed)
            QCOMPARE(config, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        else
            QCOMPARE(config, dir);
    }
};

QTEST_MAIN(TestConfigPaths)
#include "test_configpaths.moc"

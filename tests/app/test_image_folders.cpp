// Where the installed firmware images are looked for when no folder is
// configured: beside the program, then the configuration folder, then the
// package's /usr/share/velmar-config/firmware.
#include "firmware/ImageStore.h"
#include "settings/ConfigPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestImageFolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void configurationFolderHoldsTheImages()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        setConfigDir(config.path());
        QVERIFY(!QFileInfo::exists(ImageStore::defaultFolder()));
        const QString user = QDir(config.path()).filePath(QStringLiteral("firmware"));
        QVERIFY(ImageStore::searchFolders().contains(user));
        // Nothing installed anywhere: the folder beside the program is named.
        QCOMPARE(ImageStore::findFolder(), ImageStore::defaultFolder());

        QVERIFY(QDir().mkpath(user));
        QFile image(QDir(user).filePath(ImageStore::fileName(2)));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.close();
        QCOMPARE(ImageStore::findFolder(), user);
        setConfigDir({});
    }
};

QTEST_MAIN(TestImageFolders)
#include "test_image_folders.moc"

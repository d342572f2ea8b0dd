/*
 * Exercises the settings-file layer. writeSettings and readSettings move values between an IniFile
 * and a connect dialog plus a list of pages. saveSettingsFile and loadSettingsFile wrap them
 * around files on disk, CurrentIni keeps current.ini, and the config-path helpers choose the
 * folder. PageSet builds fixture pages that each append "save X" or "load X" to one shared call
 * list, so a test can check the order in which sections are visited. Each test builds its own
 * fixtures and temporary folder; configDirOverride resets the config dir both before and after it
 * runs.
 */
#include "page_fixture.h"

#include "settings/ConfigPaths.h"
#include "settings/CurrentIni.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written; a short write counts as failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Collects the item texts in index order so a combo box can be compared with a QStringList.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out.append(c->itemText(i));
    return out;
}

// Every page section of the program, plus one that no order lists.
struct PageSet
{
    // The single log that every page in the set appends to; each page gets its address at
    // construction.
    QStringList calls;
    // Owns the pages; pages holds raw pointers to the same objects in the same order, valid only
    // while the PageSet lives.
    std::vector<std::unique_ptr<FixturePage>> owned;
    QList<ISettingsPage *> pages;

    PageSet()
    {
        // Sections named here are built as PageFamily::Form; every other section is built as
        // PageFamily::Incl.
        const QStringList form = {"FormEnNumber", "formGPRS", "formWays", "formATests", "formSMS"};
        // Deliberately in neither order.
        for (const char *s : {"formSMS", "Form7", "formATests", "formBibelot", "formWays", "Form6",
                              "formRazd", "formShleif", "formRadio", "formFSettings", "formHistory",
                              "formKeys", "formGPRS", "FormEnNumber", "formCommon"}) {
            const QString section = QString::fromLatin1(s);
            // Fifteen pages are built, all logging into calls, and appended to pages in the loop's
            // order.
            owned.push_back(std::make_unique<FixturePage>(
                section, form.contains(section) ? PageFamily::Form : PageFamily::Incl, false,
                &calls));
            pages.append(owned.back().get());
        }
    }
    // Linear search by settingsSection; the callers dereference the result directly, so they must
    // pass one of the fifteen names.
    FixturePage *page(const QString &section) const
    {
        for (const auto &p : owned) {
            if (p->settingsSection() == section)
                return p.get();
        }
        return nullptr;
    }
};

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writingOrder();
    void readingOrder();
    void connectWritten_data();
    void connectWritten();
    void phonesLoaded_data();
    void phonesLoaded();
    void phonesLoadedTwice();
    void connectRead_data();
    void connectRead();
    void withoutConnectDialog();
    void saveFileKeepsForeignSections();
    void saveFileFailureKeepsOldFile();
    void loadFileMissingOrBad();
    void foreignFileRefused_data();
    void foreignFileRefused();
    void currentIniRoundTrip();
    void currentIniUnreadableIsNotOverwritten();
    void configDirOverride();
};

// Connect and Debug come first whatever the page order, then the sections in settingsWriteOrder,
// then formSMS, which no order lists. The save log follows the same sequence, so each page is
// saved once. With a dialog, Debug holds exactly Memo and Log, both "0".
void TestSettingsFile::writingOrder()
{
    PageSet set;
    FixtureConnectDialog dlg;
    IniFile ini;
    writeSettings(ini, &dlg, set.pages);
    QStringList expected = {"Connect", "Debug"};
    expected += settingsWriteOrder();
    expected += QStringLiteral("formSMS");
    QCOMPARE(ini.sections(), expected);
    QStringList saves;
    for (const QString &s : settingsWriteOrder())
        saves.append(QStringLiteral("save ") + s);
    saves.append(QStringLiteral("save formSMS"));
    QCOMPARE(set.calls, saves);
    QCOMPARE(ini.keys(QStringLiteral("Debug")), (QStringList{"Memo", "Log"}));
    QCOMPARE(ini.value(QStringLiteral("Debug"), QStringLiteral("Memo")), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Debug"), QStringLiteral("Log")), QStringLiteral("0"));
}

void TestSettingsFile::readingOrder()
{
    PageSet set;
    // An empty IniFile and no dialog still make every page load, in settingsReadOrder, with
    // formSMS loaded last.
    readSettings(IniFile(), nullptr, set.pages);
    QStringList loads;
    for (const QString &s : settingsReadOrder())
        loads.append(QStringLiteral("load ") + s);
    loads.append(QStringLiteral("load formSMS"));
    QCOMPARE(set.calls, loads);
    // Both orders cover the same fourteen sections.
    QStringList w = settingsWriteOrder();
    QStringList r = settingsReadOrder();
    w.sort();
    r.sort();
    QCOMPARE(w, r);
    // Fourteen is the fifteen pages of PageSet minus formSMS.
    QCOMPARE(w.size(), 14);
}

void TestSettingsFile::connectWritten_data()
{
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QByteArray>("expected");

    // Phone1 to Phone5 are written even when empty. More saved numbers go on as Phone6 and Phone7.
    // Phone holds the combo's edit text and comes after the numbered keys, followed by MasterKey.
    QTest::newRow("no numbers") << QStringList{}
                                << QByteArray("[Connect]\r\n"
                                              "ConnectMode=1\r\n"
                                              "ComPort=COM3 (SIM900)\r\n"
                                              "Phone1=\r\nPhone2=\r\nPhone3=\r\nPhone4=\r\n"
                                              "Phone5=\r\n"
                                              "Phone=+79001234567\r\n"
                                              "MasterKey=1234\r\n");
    QTest::newRow("three numbers") << QStringList{"111", "222", "333"}
                                   << QByteArray("[Connect]\r\n"
                                                 "ConnectMode=1\r\n"
                                                 "ComPort=COM3 (SIM900)\r\n"
                                                 "Phone1=111\r\nPhone2=222\r\nPhone3=333\r\n"
                                                 "Phone4=\r\nPhone5=\r\n"
                                                 "Phone=+79001234567\r\n"
                                                 "MasterKey=1234\r\n");
    QTest::newRow("seven numbers, all written")
        << QStringList{"1", "2", "3", "4", "5", "6", "7"}
        << QByteArray("[Connect]\r\n"
                      "ConnectMode=1\r\n"
                      "ComPort=COM3 (SIM900)\r\n"
                      "Phone1=1\r\nPhone2=2\r\nPhone3=3\r\nPhone4=4\r\nPhone5=5\r\n"
                      "Phone6=6\r\nPhone7=7\r\n"
                      "Phone=+79001234567\r\n"
                      "MasterKey=1234\r\n");
}

void TestSettingsFile::connectWritten()
{
    QFETCH(QStringList, phones);
    QFETCH(QByteArray, expected);
    FixtureConnectDialog dlg;
    // Index 1 is what appears as ConnectMode=1 in every expected row.
    dlg.mode->setCurrentIndex(1);
    dlg.ports->setEditText(QStringLiteral("COM3 (SIM900)"));
    dlg.phones->addItems(phones);
    dlg.phones->setEditText(QStringLiteral("+79001234567"));
    dlg.masterKey->setText(QStringLiteral("1234"));
    IniFile ini;
    writeSettings(ini, &dlg, {});
    // The Connect section is followed by one blank line and then [Debug], so the whole Connect
    // section is checked byte for byte.
    QVERIFY(ini.toBytes().startsWith(expected + "\r\n[Debug]\r\n"));
}

void TestSettingsFile::phonesLoaded_data()
{
    QTest::addColumn<QByteArray>("connect");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QString>("shown");

    // Reading takes Phone1, Phone2 and so on until the first key that is empty or missing, and
    // stops after Phone5; Phone6=6 in the third row is ignored. The Phone value becomes the
    // current text even when it is not one of the items, as "9" shows.
    QTest::newRow("three saved: stops at Phone4")
        << QByteArray("Phone1=111\r\nPhone2=222\r\nPhone3=333\r\nPhone4=\r\nPhone5=555\r\n"
                      "Phone=222\r\n")
        << QStringList{"111", "222", "333"} << "222";
    QTest::newRow("gap: stops at the first missing")
        << QByteArray("Phone1=111\r\nPhone3=333\r\nPhone=\r\n") << QStringList{"111"} << "";
    QTest::newRow("never beyond five")
        << QByteArray("Phone1=1\r\nPhone2=2\r\nPhone3=3\r\nPhone4=4\r\nPhone5=5\r\nPhone6=6\r\n"
                      "Phone=9\r\n")
        << QStringList{"1", "2", "3", "4", "5"} << "9";
    QTest::newRow("none") << QByteArray() << QStringList{} << "";
}

void TestSettingsFile::phonesLoaded()
{
    QFETCH(QByteArray, connect);
    QFETCH(QStringList, phones);
    QFETCH(QString, shown);
    FixtureConnectDialog dlg;
    // The section header is added here, so each row holds only key lines; the "none" row yields a
    // Connect section with no keys.
    readSettings(IniFile::fromBytes("[Connect]\r\n" + connect), &dlg, {});
    QCOMPARE(items(dlg.phones), phones);
    QCOMPARE(dlg.phones->currentText(), shown);
}

// A second read appends to the phone list instead of replacing it, so three saved numbers show up
// six times.
void TestSettingsFile::phonesLoadedTwice()
{
    FixtureConnectDialog source;
    source.phones->addItems({"111", "222", "333"});
    IniFile ini;
    writeSettings(ini, &source, {});

    FixtureConnectDialog dlg;
    const IniFile file = IniFile::fromBytes(ini.toBytes());
    readSettings(file, &dlg, {});
    readSettings(file, &dlg, {});
    QCOMPARE(items(dlg.phones), (QStringList{"111", "222", "333", "111", "222", "333"}));
}

void TestSettingsFile::connectRead_data()
{
    QTest::addColumn<QByteArray>("connect");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");

    // The dialog starts at COM1 (index 0) of COM1, COM3.
    QTest::newRow("all present") << QByteArray(
                                        "ComPort=COM3\r\nMasterKey=1111\r\nConnectMode=2\r\n")
                                 << "COM3" << 1 << "1111" << 2;
    QTest::newRow("port not in the list")
        << QByteArray("ComPort=COM7 (SIM800)\r\nConnectMode=1\r\n") << "COM7 (SIM800)" << 0
        << "7486" << 1;
    QTest::newRow("empty port keeps the list")
        << QByteArray("ComPort=\r\nMasterKey=\r\n") << "COM1" << 0 << "" << 0;
    QTest::newRow("nothing") << QByteArray() << "COM1" << 0 << "7486" << 0;
    QTest::newRow("mode not a number")
        << QByteArray("ConnectMode=abc\r\n") << "COM1" << 0 << "7486" << 0;
    QTest::newRow("mode beyond the list")
        << QByteArray("ConnectMode=3\r\n") << "COM1" << 0 << "7486" << 0;
    QTest::newRow("mode negative")
        << QByteArray("ConnectMode=-1\r\n") << "COM1" << 0 << "7486" << 0;
}

void TestSettingsFile::connectRead()
{
    QFETCH(QByteArray, connect);
    QFETCH(QString, port);
    QFETCH(int, portIndex);
    QFETCH(QString, key);
    QFETCH(int, mode);
    FixtureConnectDialog dlg;
    // Starting at "0000" means a "7486" result proves readSettings wrote the field rather than
    // leaving it alone.
    dlg.masterKey->setText(QStringLiteral("0000"));
    // The dialog starts at a mode different from the expected one (index 1, or 0 when 1 is
    // expected), so the final index can only come from the file.
    dlg.mode->setCurrentIndex(1);
    if (mode == 1)
        dlg.mode->setCurrentIndex(0);
    readSettings(IniFile::fromBytes("[Connect]\r\n" + connect), &dlg, {});
    QCOMPARE(dlg.ports->currentText(), port);
    QCOMPARE(dlg.ports->currentIndex(), portIndex);
    QCOMPARE(dlg.masterKey->text(), key);
    QCOMPARE(dlg.mode->currentIndex(), mode);
    // The dialog's mode handling ran once, after the mode was set.
    QCOMPARE(dlg.modeApplied, 1);
    QCOMPARE(dlg.modeSeen, mode);
}

// With no dialog, writeSettings leaves the existing Connect keys as they were (only ComPort), yet
// still writes Debug and the page's section after it.
void TestSettingsFile::withoutConnectDialog()
{
    IniFile ini = IniFile::fromBytes("[Connect]\r\nComPort=COM5\r\n");
    FixturePage common(QStringLiteral("formCommon"), PageFamily::Incl);
    writeSettings(ini, nullptr, {&common});
    QCOMPARE(ini.keys(QStringLiteral("Connect")), QStringList{"ComPort"});
    QCOMPARE(ini.sections(), (QStringList{"Connect", "Debug", "formCommon"}));

    // A dialog without the slot still gets its fields.
    QDialog plain;
    // The field is found through its object name: the child of plain named meMasterKey receives
    // the key, and plain owns and deletes it.
    auto *key = new QLineEdit(&plain);
    key->setObjectName(QStringLiteral("meMasterKey"));
    readSettings(ini, &plain, {});
    QCOMPARE(key->text(), QStringLiteral("7486"));
}

// Saving over an existing file keeps its comment line and the unknown OldVersion section first.
// formCommon is updated in place, keeping legacyKey beside the new etO, and sections the file
// lacked, such as Connect, are added.
void TestSettingsFile::saveFileKeepsForeignSections()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("object 12.ini"));
    const QByteArray foreign = "; от старой версии\r\n[OldVersion]\r\nx=1\r\n\r\n"
                               "[formCommon]\r\nlegacyKey=5\r\netO=0001\r\n\r\n";
    QVERIFY(writeAll(path, foreign));

    PageSet set;
    // Changing etO from the file's 0001 makes the replaced value visible in the saved bytes.
    set.page(QStringLiteral("formCommon"))->etO->setText(QStringLiteral("0777"));
    FixtureConnectDialog dlg;
    QString error;
    QVERIFY2(saveSettingsFile(path, &dlg, set.pages, &error), qPrintable(error));

    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("; от старой версии\r\n[OldVersion]\r\nx=1\r\n\r\n"
                             "[formCommon]\r\nlegacyKey=5\r\netO=0777\r\n"));
    IniFile back;
    QVERIFY(back.load(path));
    QCOMPARE(back.sections().first(), QStringLiteral("OldVersion"));
    QVERIFY(back.sections().contains(QStringLiteral("Connect")));
    QCOMPARE(back.value(QStringLiteral("formCommon"), QStringLiteral("legacyKey")),
             QStringLiteral("5"));

    // And it loads back into fresh pages.
    PageSet fresh;
    // Loading with no dialog still fills every page from the merged file.
    QVERIFY(loadSettingsFile(path, nullptr, fresh.pages, &error));
    QCOMPARE(fresh.page(QStringLiteral("formCommon"))->etO->text(), QStringLiteral("0777"));
}

// Two failures are covered. In the first, the parent "folder" is a plain file. In the second, the
// target is a directory, so its old content cannot be read and the save is refused rather than
// writing a file without the unread sections; the directory is still there afterwards.
void TestSettingsFile::saveFileFailureKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PageSet set;
    QString error;
    // The folder of the chosen name is a plain file: the save cannot start.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("plain")), "x"));
    QVERIFY(
        !saveSettingsFile(dir.filePath(QStringLiteral("plain/a.ini")), nullptr, set.pages, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Не удалось")), qPrintable(error));

    // A file that cannot be read is not replaced by one without its sections.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    error.clear();
    QVERIFY(
        !saveSettingsFile(dir.filePath(QStringLiteral("folder.ini")), nullptr, set.pages, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Не удалось прочитать")), qPrintable(error));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder.ini"))).isDir());
}

// A missing file counts as success with an empty error and resets pages to their defaults.
// makeDirty puts "dirty" into the fields first (see the last check), so any default that appears
// was written by the load.
void TestSettingsFile::loadFileMissingOrBad()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PageSet set;
    for (const auto &p : set.owned)
        p->makeDirty();
    QString error;
    QVERIFY(
        loadSettingsFile(dir.filePath(QStringLiteral("missing.ini")), nullptr, set.pages, &error));
    QVERIFY(error.isEmpty());
    // General settings take the field's default mark; system events empty it.
    QCOMPARE(set.page(QStringLiteral("formCommon"))->etO->text(), QStringLiteral("0050"));
    QCOMPARE(set.page(QStringLiteral("formATests"))->etO->text(), QString());
    QCOMPARE(set.page(QStringLiteral("formRazd"))->cbType->currentIndex(), 0);

    // A blank file: rules as for missing keys, and the caller is told.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("blank.ini")), "\r\n  \r\n"));
    for (const auto &p : set.owned)
        p->makeDirty();
    bool blank = false;
    QVERIFY(loadSettingsFile(dir.filePath(QStringLiteral("blank.ini")), nullptr, set.pages, &error,
                             &blank));
    QVERIFY(blank);
    QCOMPARE(set.page(QStringLiteral("formCommon"))->etO->text(), QStringLiteral("0050"));

    // A file that cannot be read leaves every page as it was.
    for (const auto &p : set.owned)
        p->makeDirty();
    // A directory named dir.ini cannot be read, so the load fails with an error and every field
    // still reads "dirty".
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
    QVERIFY(!loadSettingsFile(dir.filePath(QStringLiteral("dir.ini")), nullptr, set.pages, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(set.page(QStringLiteral("formCommon"))->etO->text(), QStringLiteral("dirty"));
}

void TestSettingsFile::foreignFileRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray junk;
    // 2048 bytes from a fixed formula, so this row is the same on every run.
    for (int i = 0; i < 2048; ++i)
        junk.append(char((i * 31 + 7) & 0xFF));
    QTest::newRow("random bytes") << junk;
    QTest::newRow("text without sections") << QByteArray("Список дел:\r\nкупить кабель\r\n");
    QTest::newRow("another program's INI")
        << QByteArray("[Window]\r\nLeft=10\r\n[Recent]\r\nFile1=a.txt\r\n");
    // A file holding only a Connect section is refused as well; only a page section makes it a
    // settings file.
    QTest::newRow("only the connection")
        << QByteArray("[Connect]\r\nComPort=/dev/ttyS0\r\nMasterKey=1234\r\n");
}

void TestSettingsFile::foreignFileRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("other.ini"));
    QVERIFY(writeAll(path, bytes));
    PageSet set;
    for (const auto &p : set.owned)
        p->makeDirty();
    QString error;
    // Starting at true lets the check below prove that a refused load clears the flag.
    bool blank = true;
    // Loaded as missing keys it would turn every page into factory values.
    QVERIFY(!loadSettingsFile(path, nullptr, set.pages, &error, &blank));
    QVERIFY2(error.contains(QStringLiteral("не является файлом настроек")), qPrintable(error));
    QVERIFY(!blank);
    QCOMPARE(set.page(QStringLiteral("formCommon"))->etO->text(), QStringLiteral("dirty"));
    // A real section, even alone, is a settings file.
    QVERIFY(writeAll(path, bytes + "\r\n[formCommon]\r\netO=1234\r\n"));
    QVERIFY(loadSettingsFile(path, nullptr, set.pages, &error));
    QCOMPARE(set.page(QStringLiteral("formCommon"))->etO->text(), QStringLiteral("1234"));
}

// open reads RTS and PROTO. Sections the pages do not own, formMain and Buttons, survive writeBack
// in place, and new Connect keys such as ConnectMode=0 are appended after the existing ones.
void TestSettingsFile::currentIniRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("current.ini"));
    QVERIFY(writeAll(path, "[formMain]\r\nPROTO=1\r\n[Buttons]\r\nCButtons=1\r\n"
                           "[Connect]\r\nRTS=0\r\nComPort=COM3\r\n"));
    {
        CurrentIni cfg;
        QVERIFY(cfg.open(path));
        QVERIFY(!cfg.rts());
        QCOMPARE(cfg.proto(), 1);
        QCOMPARE(cfg.ini().value(QStringLiteral("Buttons"), QStringLiteral("CButtons")),
                 QStringLiteral("1"));
        PageSet set;
        FixtureConnectDialog dlg;
        cfg.loadPages(&dlg, set.pages);
        QCOMPARE(dlg.ports->currentText(), QStringLiteral("COM3"));
        set.page(QStringLiteral("formKeys"))->etO->setText(QStringLiteral("4321"));
        QString error;
        QVERIFY2(cfg.writeBack(&dlg, set.pages, &error), qPrintable(error));
    }
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("[formMain]\r\nPROTO=1\r\n[Buttons]\r\nCButtons=1\r\n"
                             "[Connect]\r\nRTS=0\r\nComPort=COM3\r\nConnectMode=0\r\n"));

    // A new CurrentIni on the same path shows that the formKeys edit was written to disk.
    CurrentIni next;
    QVERIFY(next.open(path));
    PageSet set;
    next.loadPages(nullptr, set.pages);
    QCOMPARE(set.page(QStringLiteral("formKeys"))->etO->text(), QStringLiteral("4321"));

    // A first run: no file, RTS on by default and written back.
    CurrentIni first;
    // The folder is created first; open on the missing file succeeds, with RTS defaulting to on
    // and PROTO to 0, and writeBack then writes RTS=1.
    const QString fresh = dir.filePath(QStringLiteral("new/current.ini"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("new")));
    QVERIFY(first.open(fresh));
    QVERIFY(first.rts());
    QCOMPARE(first.proto(), 0);
    QVERIFY(first.writeBack(nullptr, {}));
    QVERIFY(readAll(fresh).startsWith("[Connect]\r\nRTS=1\r\n\r\n[Debug]\r\n"));
}

// A file larger than IniFile::MaxFileSize makes open fail with an error while RTS keeps its
// default. writeBack then refuses, and the file keeps its size.
void TestSettingsFile::currentIniUnreadableIsNotOverwritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("current.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize extends the file without writing content, giving a file just past the limit.
        QVERIFY(f.resize(IniFile::MaxFileSize + 10));
    }
    CurrentIni cfg;
    QString error;
    QVERIFY(!cfg.open(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(cfg.rts());
    error.clear();
    QVERIFY(!cfg.writeBack(nullptr, {}, &error));
    QVERIFY2(error.contains(QStringLiteral("не перезаписан")), qPrintable(error));
    QCOMPARE(QFileInfo(path).size(), IniFile::MaxFileSize + 10);
}

void TestSettingsFile::configDirOverride()
{
    // An empty path restores the default folder.
    setConfigDir(QString());
    QCOMPARE(configDir(), QCoreApplication::applicationDirPath()); // the build folder is writable
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString wanted = dir.filePath(QStringLiteral("cfg/sub"));
    // setConfigDir creates the missing nested folders cfg/sub.
    setConfigDir(wanted);
    QVERIFY(QFileInfo(wanted).isDir());
    QCOMPARE(configDir(), wanted);
    QCOMPARE(currentIniPath(), wanted + QStringLiteral("/current.ini"));
    QCOMPARE(windowsIniPath(), wanted + QStringLiteral("/windows.ini"));
    // Restores the default folder for the tests that run after this one.
    setConfigDir(QString());
}

QTEST_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"

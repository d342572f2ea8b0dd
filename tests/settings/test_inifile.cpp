/*
 * Tests for IniFile, an INI reader and writer, run with Qt Test. Each slot ending in _data adds
 * columns and rows, and the slot of the same name without that suffix fetches one row per run. The
 * tests cover byte-exact round trips, case-insensitive lookups, in-place edits, windows-1251 text
 * and number parsing. They also cover load and save against real files in temporary folders:
 * missing files, folders, pipes, oversized files, read-only targets, and a disk filled through a
 * file size limit. A final test loads the largest accepted file in a forked child under an address
 * space cap. The Foreign sample, the cp1251 helper and TestFiles readAll/writeAll are shared by
 * all of them.
 */
#include "common/Files.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds expected file bytes in windows-1251, the encoding the tests expect IniFile to read and
// write, so expected output can be written as ordinary text.
QByteArray cp1251(const QString &text)
{
    return QStringEncoder("windows-1251")(text);
}

using TestFiles::readAll;
using TestFiles::writeAll;

// A file that foreign programs and older versions have written into.
const QByteArray Foreign = "; written by hand\r\n"
                           "[Connect]\r\n"
                           "ComPort=COM3\r\n"
                           "  MasterKey = 1234\r\n"
                           "\r\n"
                           "[OtherProgram]\r\n"
                           "Window=1,2,3\r\n"
                           "; a comment line = with an equals sign\r\n"
                           "garbage line without equals\r\n"
                           "\r\n"
                           "[formCommon]\r\n"
                           "etO=0050\r\n";

} // namespace

// Every private slot is a test case that QTest runs in declaration order, and each _data slot
// feeds the slot it is named after.
class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void lookups_data();
    void lookups();
    void setValueKeepsTheRest();
    void setValuePlacesNewKeys();
    void cyrillicBytes();
    void valuesStayOneLine();
    void numbers_data();
    void numbers();
    void badInput_data();
    void badInput();
    void listings();
    void loadMissingAndUnreadable();
    void saveAndReload();
    void saveFailures_data();
    void saveFailures();
    void saveToFullDiskKeepsOldFile();
    void largestFileStaysSmallInMemory_data();
    void largestFileStaysSmallInMemory();
};

// Most rows expect the input back byte for byte, including comments, garbage lines, broken section
// lines and lines before the first section. Only line ends change: LF alone or CR alone becomes CR
// LF, and a missing final line end is added.
void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("foreign file") << Foreign << Foreign;
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("cyrillic") << cp1251(QStringLiteral("[formWays]\r\nName=Пульт №1 ёЁ\r\n"))
                              << cp1251(QStringLiteral("[formWays]\r\nName=Пульт №1 ёЁ\r\n"));
    QTest::newRow("lines before any section")
        << QByteArray("x=1\r\n\r\n[A]\r\nk=v\r\n") << QByteArray("x=1\r\n\r\n[A]\r\nk=v\r\n");
    QTest::newRow("broken section line")
        << QByteArray("[A]\r\nk=1\r\n[B\r\nk=2\r\n") << QByteArray("[A]\r\nk=1\r\n[B\r\nk=2\r\n");
    QTest::newRow("LF only gets CR LF") << QByteArray("[A]\nk=1\n") << QByteArray("[A]\r\nk=1\r\n");
    QTest::newRow("lone CR") << QByteArray("[A]\rk=1\r") << QByteArray("[A]\r\nk=1\r\n");
    QTest::newRow("no final line end") << QByteArray("[A]\r\nk=1") << QByteArray("[A]\r\nk=1\r\n");

    // The value holds every byte from 0 to 255 except CR and LF, NUL included, so any byte dropped
    // or altered on the way through fails the comparison.
    QByteArray everyByte = "[Bin]\r\nv=";
    for (int c = 0; c < 256; ++c) {
        if (c != '\r' && c != '\n')
            everyByte.append(char(c));
    }
    everyByte += "\r\n";
    QTest::newRow("every byte but line ends") << everyByte << everyByte;
}

// The second comparison catches a setValue that rewrites untouched formatting, such as the blanks
// in "  MasterKey = 1234", or a value that does not survive decoding and re-encoding.
void TestIniFile::roundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    IniFile ini = IniFile::fromBytes(input);
    QCOMPARE(ini.toBytes(), expected);
    // Setting a value to what it already is changes nothing.
    for (const QString &s : ini.sections()) {
        for (const QString &k : ini.keys(s))
            ini.setValue(s, k, ini.value(s, k));
    }
    QCOMPARE(ini.toBytes(), expected);
}

// Rows show the lookup rules. Section and key names match regardless of case, and the value is
// everything after the first "=", blanks kept. The first of two duplicate keys wins, and a section
// header that repeats later continues the same section. Keys that follow a broken header, or come
// before any header, belong to no reachable section.
void TestIniFile::lookups_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    QTest::newRow("exact") << Foreign << "Connect"
                           << "ComPort" << true << "COM3";
    QTest::newRow("other case") << Foreign << "CONNECT"
                                << "comport" << true << "COM3";
    // The key is matched with its surrounding blanks trimmed, but the value keeps the blank after
    // "=", giving " 1234".
    QTest::newRow("blanks around key kept in value") << Foreign << "connect"
                                                     << "MASTERKEY" << true << " 1234";
    // Only the first "=" splits key from value, so "k= a=b =" yields " a=b =".
    QTest::newRow("value with equals signs") << QByteArray("[A]\r\nk= a=b =\r\n") << "A"
                                             << "k" << true << " a=b =";
    QTest::newRow("empty value") << QByteArray("[A]\r\nk=\r\n") << "A"
                                 << "k" << true << "";
    QTest::newRow("first of duplicate keys") << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "a"
                                             << "k" << true << "1";
    QTest::newRow("key in a repeated section")
        << QByteArray("[A]\r\nk=1\r\n[B]\r\n[a]\r\nj=2\r\n") << "A"
        << "j" << true << "2";
    QTest::newRow("section line with trailing comment")
        << QByteArray("[A] ; note\r\nk=1\r\n") << "A"
        << "k" << true << "1";
    QTest::newRow("comment is no key") << Foreign << "OtherProgram"
                                       << "; a comment line" << false << "";
    QTest::newRow("line without equals is no key") << Foreign << "OtherProgram"
                                                   << "garbage line without equals" << false << "";
    // A key above the first header is not found even under the empty section name, while a "[]"
    // header does create a reachable empty-named section.
    QTest::newRow("key before any section") << QByteArray("k=1\r\n[A]\r\n") << ""
                                            << "k" << false << "";
    QTest::newRow("keys after a broken section line")
        << QByteArray("[A]\r\nk=1\r\n[B\r\nj=2\r\n") << "A"
        << "j" << false << "";
    QTest::newRow("missing section") << Foreign << "formRazd"
                                     << "etO" << false << "";
}

// The "<def>" default tells an absent key apart from a present key with an empty value, which must
// return "" rather than the default.
void TestIniFile::lookups()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, value);
    const IniFile ini = IniFile::fromBytes(file);
    QCOMPARE(ini.contains(section, key), present);
    QCOMPARE(ini.value(section, key, QStringLiteral("<def>")),
             present ? value : QStringLiteral("<def>"));
}

// Replacing a value keeps the line's key spelling and the blanks before "=", and swaps only the
// text after it: "  MasterKey = 1234" becomes "  MasterKey =7486". Lookup by other case edits the
// existing line instead of adding one.
void TestIniFile::setValueKeepsTheRest()
{
    IniFile ini = IniFile::fromBytes(Foreign);
    ini.setValue(QStringLiteral("connect"), QStringLiteral("masterkey"), QStringLiteral("7486"));
    ini.setValue(QStringLiteral("FORMCOMMON"), QStringLiteral("ETO"), QStringLiteral("0042"));
    QByteArray expected = Foreign;
    expected.replace("  MasterKey = 1234", "  MasterKey =7486");
    expected.replace("etO=0050", "etO=0042");
    QCOMPARE(ini.toBytes(), expected);
}

// New keys go directly after the last key line of their section, ahead of its trailing blank line.
// A new section is appended at the end after a blank line, spelled as first given. An empty value
// is written as "Phone2=".
void TestIniFile::setValuePlacesNewKeys()
{
    IniFile ini = IniFile::fromBytes(Foreign);
    ini.setValue(QStringLiteral("Connect"), QStringLiteral("Phone1"), QStringLiteral("+7900"));
    ini.setValue(QStringLiteral("CONNECT"), QStringLiteral("Phone2"), QString());
    ini.setValue(QStringLiteral("formRazd"), QStringLiteral("showQuick1Empty"),
                 QStringLiteral("1"));
    ini.setValue(QStringLiteral("formRazd"), QStringLiteral("cb1"), QStringLiteral("0"));
    ini.setValue(QStringLiteral("Form7"), QStringLiteral("x"), QStringLiteral("y"));
    const QByteArray expected = "; written by hand\r\n"
                                "[Connect]\r\n"
                                "ComPort=COM3\r\n"
                                "  MasterKey = 1234\r\n"
                                "Phone1=+7900\r\n"
                                "Phone2=\r\n"
                                "\r\n"
                                "[OtherProgram]\r\n"
                                "Window=1,2,3\r\n"
                                "; a comment line = with an equals sign\r\n"
                                "garbage line without equals\r\n"
                                "\r\n"
                                "[formCommon]\r\n"
                                "etO=0050\r\n"
                                "\r\n"
                                "[formRazd]\r\n"
                                "showQuick1Empty=1\r\n"
                                "cb1=0\r\n"
                                "\r\n"
                                "[Form7]\r\n"
                                "x=y\r\n";
    QCOMPARE(ini.toBytes(), expected);
    QCOMPARE(ini.value(QStringLiteral("formrazd"), QStringLiteral("SHOWQUICK1EMPTY")),
             QStringLiteral("1"));

    // In an empty IniFile the first section gets no blank line in front of it.
    IniFile empty;
    empty.setValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(empty.toBytes(), QByteArray("[A]\r\nk=v\r\n"));
}

// Values are written in windows-1251 and read back to the same text, with names looked up in a
// different case.
void TestIniFile::cyrillicBytes()
{
    const QString text = QStringLiteral("Тревога в разделе №2, ёЁ");
    IniFile ini;
    ini.setValue(QStringLiteral("formWays"), QStringLiteral("Name"), text);
    const QByteArray bytes = ini.toBytes();
    QCOMPARE(bytes, "[formWays]\r\nName=" + cp1251(text) + "\r\n");
    QVERIFY(bytes.contains("\xD2\xF0\xE5\xE2\xEE\xE3\xE0")); // "Тревога" in cp1251
    QCOMPARE(IniFile::fromBytes(bytes).value(QStringLiteral("formways"), QStringLiteral("name")),
             text);

    // What the code page lacks becomes "?", in memory as in the file.
    ini.setValue(QStringLiteral("formWays"), QStringLiteral("Name"), QStringLiteral("a€😀ж"));
    QCOMPARE(ini.toBytes(), QByteArray("[formWays]\r\nName=a\x88?\xE6\r\n"));
    QCOMPARE(ini.value(QStringLiteral("formWays"), QStringLiteral("Name")), QStringLiteral("a€?ж"));
}

// CR and LF inside a value cannot start a new line, so injected text cannot forge a header or key.
// The file still has one section with no ComPort, and "a\nb\rc" reads back as "a b c".
void TestIniFile::valuesStayOneLine()
{
    IniFile ini = IniFile::fromBytes("[Connect]\r\nMasterKey=1\r\n");
    ini.setValue(QStringLiteral("Connect"), QStringLiteral("MasterKey"),
                 QStringLiteral("1\r\n[Connect]\r\nComPort=X"));
    ini.setValue(QStringLiteral("Connect"), QStringLiteral("Phone"), QStringLiteral("a\nb\rc"));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    QCOMPARE(back.sections(), QStringList{QStringLiteral("Connect")});
    QVERIFY(!back.contains(QStringLiteral("Connect"), QStringLiteral("ComPort")));
    QCOMPARE(back.value(QStringLiteral("Connect"), QStringLiteral("Phone")),
             QStringLiteral("a b c"));
}

// Each row gives a raw value with the expected intValue and boolValue, each under its own default.
// "beyond int" returns the int default 7, yet boolValue reads it as true. Hex, "true" and 100000
// nines count as no number and fall back to the defaults.
void TestIniFile::numbers_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("intDef");
    QTest::addColumn<int>("intResult");
    QTest::addColumn<bool>("boolDef");
    QTest::addColumn<bool>("boolResult");

    QTest::newRow("one") << QByteArray("1") << 7 << 1 << false << true;
    QTest::newRow("zero") << QByteArray("0") << 7 << 0 << true << false;
    QTest::newRow("minus one") << QByteArray("-1") << 7 << -1 << false << true;
    QTest::newRow("blanks around") << QByteArray(" 12 ") << 7 << 12 << false << true;
    QTest::newRow("not a number") << QByteArray("abc") << 7 << 7 << false << false;
    QTest::newRow("not a number, default true") << QByteArray("abc") << 7 << 7 << true << true;
    QTest::newRow("true is no number") << QByteArray("true") << 7 << 7 << false << false;
    QTest::newRow("empty") << QByteArray("") << 3 << 3 << true << true;
    QTest::newRow("hex") << QByteArray("0x10") << 7 << 7 << false << false;
    QTest::newRow("beyond int") << QByteArray("99999999999") << 7 << 7 << false << true;
    QTest::newRow("huge digits") << QByteArray(100000, '9') << 7 << 7 << false << false;
}

// Section and key are given in mixed case on purpose, and the last two checks confirm that a
// missing key yields exactly the given defaults.
void TestIniFile::numbers()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, intDef);
    QFETCH(int, intResult);
    QFETCH(bool, boolDef);
    QFETCH(bool, boolResult);
    const IniFile ini = IniFile::fromBytes("[S]\r\nk=" + raw + "\r\n");
    QCOMPARE(ini.intValue(QStringLiteral("S"), QStringLiteral("K"), intDef), intResult);
    QCOMPARE(ini.boolValue(QStringLiteral("s"), QStringLiteral("k"), boolDef), boolResult);
    QCOMPARE(ini.intValue(QStringLiteral("S"), QStringLiteral("missing"), intDef), intDef);
    QCOMPARE(ini.boolValue(QStringLiteral("S"), QStringLiteral("missing"), boolDef), boolDef);
}

// The etO column holds the expected formCommon/etO value, or "<missing>" where the section must
// not be found.
void TestIniFile::badInput_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("etO"); // value of formCommon/etO, or "<missing>"

    // A fixed formula fills 4096 bytes deterministically, so any failure in this row can be
    // reproduced with the same input.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    QTest::newRow("empty file") << QByteArray() << "<missing>";
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r\r\n") << "<missing>";
    QTest::newRow("binary") << binary << "<missing>";
    // The explicit length 9 keeps the embedded NUL bytes, so the parser must step over them and
    // still find the good section that follows.
    QTest::newRow("binary with NULs then a good section")
        << QByteArray("\0\0[\0]=\xFF\r\n", 9) + "[formCommon]\r\netO=0042\r\n"
        << "0042";
    QTest::newRow("broken section line")
        << QByteArray("[formCommon\r\netO=0042\r\n") << "<missing>";
    // A 4 MiB value must come back whole, with no truncation.
    QTest::newRow("huge value") << "[formCommon]\r\netO=" + QByteArray(4 * 1024 * 1024, 'x') +
                                       "\r\n"
                                << QString(4 * 1024 * 1024, QLatin1Char('x'));
}

// intValue reads "0042" as decimal 42. The size check requires output at least as long as the
// input, so parsing never drops bytes; it can only add CR or a final line end.
void TestIniFile::badInput()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, etO);
    const IniFile ini = IniFile::fromBytes(file);
    QCOMPARE(
        ini.value(QStringLiteral("formCommon"), QStringLiteral("etO"), QStringLiteral("<missing>")),
        etO);
    QCOMPARE(ini.intValue(QStringLiteral("formCommon"), QStringLiteral("etO"), -5),
             etO == QLatin1String("0042") ? 42 : -5);
    QCOMPARE(ini.toBytes().size() >= file.size(), true);
}

// sections() lists each section once, in its first spelling, so "[connect]" merges into "Connect".
// keys() merges both parts, skipping the duplicate "phone1". A header with no keys gives an empty
// list, and the broken "[Broken" is not listed at all.
void TestIniFile::listings()
{
    const IniFile ini =
        IniFile::fromBytes("[Connect]\r\nPhone1=1\r\nphone1=2\r\n[Debug]\r\n[connect]\r\nMemo=0\r\n"
                           "Phone2=3\r\n[Broken\r\nk=1\r\n");
    QCOMPARE(ini.sections(), (QStringList{QStringLiteral("Connect"), QStringLiteral("Debug")}));
    QCOMPARE(
        ini.keys(QStringLiteral("CONNECT")),
        (QStringList{QStringLiteral("Phone1"), QStringLiteral("Memo"), QStringLiteral("Phone2")}));
    QVERIFY(ini.keys(QStringLiteral("Debug")).isEmpty());
    QVERIFY(ini.keys(QStringLiteral("Broken")).isEmpty());
}

// Loading a file that does not exist succeeds without an error, clears earlier content and still
// records the file name. The folder, pipe and oversized file are refused with Russian messages,
// matched here by substring.
void TestIniFile::loadMissingAndUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniFile ini = IniFile::fromBytes(Foreign);
    QString error;
    QVERIFY(ini.load(dir.filePath(QStringLiteral("nothing.ini")), &error));
    QVERIFY(error.isEmpty());
    QVERIFY(ini.isEmpty());
    QVERIFY(!ini.contains(QStringLiteral("Connect"), QStringLiteral("ComPort")));
    QCOMPARE(ini.fileName(), dir.filePath(QStringLiteral("nothing.ini")));

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    QVERIFY(!ini.load(dir.filePath(QStringLiteral("folder.ini")), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Не удалось прочитать файл")), qPrintable(error));
    // A failed load also leaves the object empty, not holding the earlier content.
    QVERIFY(ini.isEmpty());

    // A pipe would block the read until someone writes into it.
    const QString fifo = dir.filePath(QStringLiteral("pipe.ini"));
    // The pipe must be refused as not a regular file before any read is tried.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    error.clear();
    QVERIFY(!ini.load(fifo, &error));
    QVERIFY2(error.contains(QStringLiteral("не обычный файл")), qPrintable(error));

    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(IniFile::MaxFileSize + 1)); // sparse, costs no disk
    }
    error.clear();
    QVERIFY(!ini.load(big, &error));
    QVERIFY2(error.contains(QStringLiteral("слишком велик")), qPrintable(error));
}

// After one key is added, the saved file must be the original bytes plus the one new line. Foreign
// ends with the formCommon section, so the new key lands at the very end.
void TestIniFile::saveAndReload()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("user.ini"));
    QVERIFY(writeAll(path, Foreign));

    IniFile ini;
    QVERIFY(ini.load(path));
    ini.setValue(QStringLiteral("formCommon"), QStringLiteral("etName"), QStringLiteral("Объект"));
    QString error;
    QVERIFY2(ini.save(path, &error), qPrintable(error));
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith(Foreign));
    QCOMPARE(bytes.mid(Foreign.size()), "etName=" + cp1251(QStringLiteral("Объект")) + "\r\n");
    // Every LF must belong to a CR LF pair, with no doubled CR from adding line ends twice.
    QVERIFY(!bytes.contains("\r\r") && bytes.count('\n') == bytes.count("\r\n"));
    // Only user.ini may remain in the folder, so a save leaves no extra file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("user.ini")});
}

// Each row gives a target relative to the temporary folder and a substring expected in the error.
// The empty reason for "folder is a file" means only the common message prefix is checked.
void TestIniFile::saveFailures_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << "ro/settings.ini"
                                      << "нет прав на запись в папку";
    QTest::newRow("read-only file") << "rofile.ini"
                                    << "защищён от записи";
    QTest::newRow("missing folder") << "nowhere/settings.ini"
                                    << "не существует";
    QTest::newRow("folder is a file") << "plain.txt/settings.ini"
                                      << "";
    QTest::newRow("target is a folder") << "ro"
                                        << "папка";
    QTest::newRow("target is a pipe") << "pipe"
                                      << "не обычный файл";
}

void TestIniFile::saveFailures()
{
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir d(dir.path());
    QVERIFY(d.mkdir(QStringLiteral("ro")));
    const QByteArray old = "[Connect]\r\nComPort=COM1\r\n";
    QVERIFY(writeAll(dir.filePath(QStringLiteral("ro/settings.ini")), old));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("rofile.ini")), old));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("plain.txt")), "x"));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    // The ro folder keeps read and execute but loses write, so files can be listed and read there
    // but not created or replaced.
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.filePath(QStringLiteral("rofile.ini")), QFile::ReadOwner);
    // Write permission is given back on every exit path, because QTemporaryDir cannot remove
    // ro/settings.ini while the folder is read-only.
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // The superuser ignores these permission bits, so for those rows the save would succeed and
    // the test would fail for no real reason.
    if (geteuid() == 0 && (where.startsWith(QLatin1String("ro/")) || where == "rofile.ini"))
        QSKIP("permissions do not bind the superuser");

    IniFile ini = IniFile::fromBytes(old);
    ini.setValue(QStringLiteral("Connect"), QStringLiteral("ComPort"), QStringLiteral("COM9"));
    const QString path = dir.filePath(where);
    QString error;
    QVERIFY(!ini.save(path, &error));
    // The message starts with a fixed prefix, the path in native separators and ": ", followed by
    // the reason.
    QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать файл ") +
                              QDir::toNativeSeparators(path) + QStringLiteral(": ")),
             qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Whichever row ran, the existing files must be unchanged and ro must hold no leftover files.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("ro/settings.ini"))), old);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("rofile.ini"))), old);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("ro"))).entryList(QDir::Files),
             QStringList{QStringLiteral("settings.ini")});
}

// A disk that fills up while writing: the file size limit makes the write
// fail part-way the same way, even for the superuser.
void TestIniFile::saveToFullDiskKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("current.ini"));
    const QByteArray old = "[Connect]\r\nComPort=COM1\r\n";
    QVERIFY(writeAll(path, old));

    IniFile ini = IniFile::fromBytes(old);
    // 64 Ki characters is far beyond the 4096-byte limit set below, so the write must fail
    // part-way.
    ini.setValue(QStringLiteral("formCommon"), QStringLiteral("etName"),
                 QString(64 * 1024, QLatin1Char('z')));

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, passing the file size limit makes the write fail with an error instead
    // of killing the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can later be raised back to the saved value without
    // privilege.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = ini.save(path, &error);
    // The limit and handler are restored before any QVERIFY, because a failing check returns early
    // and would leave them in place for the later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!ok);
    QVERIFY2(error.startsWith(QStringLiteral("Не удалось записать файл")), qPrintable(error));
    // The failed save must leave the old content intact and no partial file beside it.
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("current.ini")});
}

namespace {
// Address space of this process now, in bytes.
qint64 addressSpace()
{
    // VmSize is given in kB, so a line "VmSize:    20480 kB" yields 20480 * 1024 = 20971520 bytes.
    // The function returns -1 when the file or line is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Loads the file in a child whose address space may grow by at most `extra`
// bytes. The exit status says how it went: 0 loaded, 3 refused with a
// message; a crash (an escaped std::bad_alloc) shows as a signal.
int loadCapped(const QString &path, qint64 extra, const QString &section, const QString &value,
               QString *problem)
{
    // The cap and any crash stay inside a forked child, so the test process keeps its own address
    // space and survives.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit cap{rlim_t(addressSpace() + extra), rlim_t(addressSpace() + extra)};
        setrlimit(RLIMIT_AS, &cap);
        IniFile ini;
        QString error;
        if (!ini.load(path, &error))
            _exit(error.isEmpty() ? 4 : 3);
        // Exit code 5 marks a load that worked but returned the wrong value for key "k".
        _exit(ini.value(section, QStringLiteral("k"), QStringLiteral("-")) == value ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Death by a signal is reported as -1, with the signal number in problem.
    if (WIFSIGNALED(status)) {
        *problem = QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}
} // namespace

// Each unit is as short as possible, so the file packs in as many sections or keys as the size
// limit allows. This is the worst case for per-entry memory overhead.
void TestIniFile::largestFileStaysSmallInMemory_data()
{
    QTest::addColumn<QByteArray>("unit"); // repeated to the largest size accepted
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("value"); // of the key "k" there, "-" when missing
    QTest::newRow("tiny sections") << QByteArray("[a]\nk=\n") << "a"
                                   << "";
    QTest::newRow("bare headers") << QByteArray("[]\n") << ""
                                  << "-";
    QTest::newRow("one section of tiny keys") << QByteArray("k=\n") << ""
                                              << "";
}

void TestIniFile::largestFileStaysSmallInMemory()
{
    QFETCH(QByteArray, unit);
    QFETCH(QString, section);
    QFETCH(QString, value);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than any cap allows");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    {
        QByteArray bytes;
        bytes.reserve(IniFile::MaxFileSize);
        // Units that do not begin with a header get a leading "[]", because keys before any header
        // are not reachable.
        if (!unit.startsWith('['))
            bytes += "[]\n";
        // A unit is added only while it still fits, so the file never exceeds MaxFileSize and must
        // still be accepted.
        while (bytes.size() + unit.size() <= IniFile::MaxFileSize)
            bytes += unit;
        QVERIFY(writeAll(path, bytes));
    }
    const qint64 size = QFileInfo(path).size();
    QString problem;
    // Loads within ten times its size.
    const int loaded = loadCapped(path, 10 * size, section, value, &problem);
    QVERIFY2(loaded == 0, qPrintable(problem + QString::number(loaded)));
    // Where memory is short, a clear refusal rather than a crash.
    const int refused = loadCapped(path, size / 2, section, value, &problem);
    QVERIFY2(refused == 3, qPrintable(problem + QString::number(refused)));
}

// A main without a GUI runs all slots. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"

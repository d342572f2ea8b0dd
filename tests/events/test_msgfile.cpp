// The "|" table files and the event texts "Messages.txt".
#include "events/MsgFileU.h"

#include "link/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each case builds its own TMsgFile, so no parsed state carries over between slots or rows. parse
// is fed bytes, so the text table is first encoded with Cp1251.
class TestMsgFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookups_data();
    void lookups();
    void rowsAndColumns();
    void colour();
    void messagesFromFolder_data();
    void messagesFromFolder();
    void builtInTable_data();
    void builtInTable();
    void relayEventsHaveTexts_data();
    void relayEventsHaveTexts();
};

namespace {
// Duplicates, holes and bad numbers: the lookups must take the first row
// whose asked column is filled and fall back to their defaults.
const QString Table = u"Comment line without a separator\r\n"
                      u"1301|Проникновение|13158655|128\r\n"
                      u"1303||65280\r\n"
                      u"1303|Норма|x|y\r\n"
                      u"1101|Пожар\n"
                      u"1111|Дым| 255 |\r"
                      u"|пустой ключ|1|2\r\n"
                      u"1401|\r\n"_s;
} // namespace

void TestMsgFile::lookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("font");

    // Every column comes straight from the single 1301 row, with 13158655 and 128 read as plain
    // decimal numbers.
    QTest::newRow("full row") << "1301" << u"Проникновение"_s << 13158655 << 128;
    // The text comes from the second 1303 row, the first one with text. The background 65280 comes
    // from the first 1303 row, whose third column is filled. Neither row gives a usable font
    // number, so the font falls back to 0.
    QTest::newRow("first row with the column filled") << "1303" << u"Норма"_s << 65280 << 0;
    // The two-column 1101 row has no colour cells, so it gets the defaults: 16777215 for the
    // background and 0 for the font.
    QTest::newRow("colours missing") << "1101" << u"Пожар"_s << 16777215 << 0;
    // " 255 " must be trimmed before it is read. The empty font cell after it counts as missing.
    QTest::newRow("blanks around a number") << "1111" << u"Дым"_s << 255 << 0;
    // An empty text cell yields a single space, the same value an unknown key gets.
    QTest::newRow("empty text gives the default") << "1401" << u" "_s << 16777215 << 0;
    QTest::newRow("unknown key") << "9991" << u" "_s << 16777215 << 0;
    // There is no prefix matching, so 130 hits neither 1301 nor 1303.
    QTest::newRow("keys are exact") << "130" << u" "_s << 16777215 << 0;
    // 1113 has no row of its own. Its text is built from the 1111 row's text, with the first
    // letter lowered, after a restore caption.
    QTest::newRow("restore without a row is named after its event")
        << "1113" << u"Восстановление: дым"_s << 16777215 << 0;
    // 1401's text is empty, so no restore text can be built for 1403 and the single-space default
    // comes back.
    QTest::newRow("no restore text without the event's") << "1403" << u" "_s << 16777215 << 0;
    // The row that starts with a separator is kept under the empty key, and its 1 and 2 come
    // through as colours.
    QTest::newRow("empty key") << "" << u"пустой ключ"_s << 1 << 2;
}

void TestMsgFile::lookups()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, background);
    QFETCH(int, font);
    TMsgFile t;
    t.parse(Cp1251::encode(Table));
    QCOMPARE(t.text(key), text);
    QCOMPARE(t.background(key), background);
    QCOMPARE(t.fontColor(key), font);
}

void TestMsgFile::rowsAndColumns()
{
    TMsgFile t;
    t.parse(Cp1251::encode(Table));
    // The table has eight lines but seven rows. The leading line without a separator is not a row,
    // and the lone CR after the 1111 row still ends a line.
    QCOMPARE(t.rowCount(), 7);
    QCOMPARE(t.columnCount(0), 4);
    // Row 3 is the 1101 row, counted by its own cells and not padded to four.
    QCOMPARE(t.columnCount(3), 2);
    QCOMPARE(t.cell(0, 1), u"Проникновение"_s);
    // Cells past a row's end, or outside the rows, come back as a null string instead of failing.
    QCOMPARE(t.cell(0, 9), QString());
    QCOMPARE(t.cell(-1, 0), QString());
    QCOMPARE(t.cell(7, 0), QString());
    // eventKey appends 1 for an event, or 3 for its restore, to the three-character code.
    QCOMPARE(TMsgFile::eventKey(u"130"_s, false), u"1301"_s);
    QCOMPARE(TMsgFile::eventKey(u"130"_s, true), u"1303"_s);
}

void TestMsgFile::colour()
{
    // Blue in the high byte, red in the low one.
    QCOMPARE(TMsgFile::toColor(0x0000FF), QColor(255, 0, 0));
    // 0xFF0000 puts 255 in the high byte, which becomes blue.
    QCOMPARE(TMsgFile::toColor(0xFF0000), QColor(0, 0, 255));
    // 13158655 is 0xC8C8FF: the low byte gives red 255, the middle byte green 200 and the high
    // byte blue 200.
    QCOMPARE(TMsgFile::toColor(13158655), QColor(255, 200, 200));
}

void TestMsgFile::messagesFromFolder_data()
{
    QTest::addColumn<QByteArray>("content"); // "-": no file, "dir": a folder in its place
    QTest::addColumn<bool>("fromFile");

    // This is a one-row table in Cp1251 bytes. A file that parses must win over the built-in table
    // and leave the message empty.
    QTest::newRow("own file") << QByteArray("1301|\xd1\xe2\xee\xe9 \xf2\xe5\xea\xf1\xf2|1|2\r\n")
                              << true;
    QTest::newRow("missing") << QByteArray("-") << false;
    // Content that yields no rows counts as a failure, the same as a missing file.
    QTest::newRow("not a table") << QByteArray("\x00\x01\x02 binary\r\nno separator") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // A folder named Messages.txt exists but cannot be opened as a file.
    QTest::newRow("unreadable") << QByteArray("dir") << false;
}

void TestMsgFile::messagesFromFolder()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, fromFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Messages.txt"_s);
    // The dir marker makes a folder in the file's place, while the dash marker writes nothing at
    // all.
    if (content == "dir") {
        QVERIFY(QDir(dir.path()).mkdir(u"Messages.txt"_s));
    } else if (content != "-") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The message starts non-empty so the success case proves loadMessages clears it rather than
    // leaving it as it was.
    QString message = u"old"_s;
    const TMsgFile t = TMsgFile::loadMessages(dir.path(), &message);
    if (fromFile) {
        QVERIFY(message.isEmpty());
        QCOMPARE(t.text(u"1301"_s), u"Свой текст"_s);
        return;
    }
    // The user is told, and the history still gets texts.
    QVERIFY2(message.contains(u"Messages.txt"_s), qPrintable(message));
    QVERIFY(message.contains(u"встроенные"_s));
    // On any failure the result is the built-in table, checked on one key and by its size.
    QCOMPARE(t.text(u"1301"_s), TMsgFile::builtInMessages().text(u"1301"_s));
    QVERIFY(t.rowCount() > 100);
}

void TestMsgFile::builtInTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("background");

    QTest::newRow("burglary") << "1301" << u"Тревога проникновения"_s << QColor(255, 200, 200);
    QTest::newRow("burglary restore")
        << "1303" << u"Восстановление: тревога проникновения"_s << QColor(200, 255, 200);
    QTest::newRow("fire") << "1101" << u"Пожарная тревога"_s << QColor(255, 200, 200);
    QTest::newRow("mains lost") << "3011" << u"Пропадание сети 220 В"_s << QColor(255, 255, 190);
    QTest::newRow("mains back") << "3013" << u"Восстановление сети 220 В"_s
                                << QColor(200, 255, 200);
    QTest::newRow("disarm by user")
        << "4011" << u"Снятие с охраны пользователем"_s << QColor(210, 230, 255);
    QTest::newRow("arm by user") << "4013" << u"Постановка на охрану пользователем"_s
                                 << QColor(210, 230, 255);
    QTest::newRow("periodic test") << "6021" << u"Периодический тест"_s << QColor(235, 235, 235);
    QTest::newRow("periodic test restore")
        << "6023" << u"Восстановление: периодический тест"_s << QColor(255, 255, 255);
}

void TestMsgFile::builtInTable()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QColor, background);
    const TMsgFile t = TMsgFile::builtInMessages();
    QCOMPARE(t.text(key), text);
    // Backgrounds are stored as numbers and compared through toColor, so the expected QColors
    // follow its blue-high byte order.
    QCOMPARE(TMsgFile::toColor(t.background(key)), background);
    // Every row is a key of a code and 1 or 3, a text and two colour numbers.
    for (int r = 0; r < t.rowCount(); ++r) {
        QCOMPARE(t.columnCount(r), 4);
        // QVERIFY2 prints the offending key when the shape check fails.
        QVERIFY2(t.cell(r, 0).size() == 4 &&
                     (t.cell(r, 0).endsWith(u'1') || t.cell(r, 0).endsWith(u'3')),
                 qPrintable(t.cell(r, 0)));
    }
}

// The relay pages name their 30 partition events from the table, as the
// history does when the panel reports them: the caption of the event's row on
// the relay page and the partition.
void TestMsgFile::relayEventsHaveTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    struct Event
    {
        const char16_t *caption;
        int codes[6];
    };
    // Each caption has six codes in partition order, and the index plus one is the partition
    // number that ends the expected text.
    const Event events[] = {
        {u"Постановка раздела под охрану:", {0x2E6, 0x2E9, 0x2EC, 0x2EF, 0x2F2, 0x2F5}},
        {u"Снятие раздела с охраны:", {0x2E4, 0x2E7, 0x2EA, 0x2ED, 0x2F0, 0x2F3}},
        {u"Тревога раздела:", {0x2F8, 0x2F9, 0x2FA, 0x2FB, 0x2FC, 0x2FD}},
        {u"Задержка на вход раздела:", {0x316, 0x317, 0x318, 0x319, 0x31A, 0x31B}},
        {u"Задержка на выход раздела:", {0x30C, 0x30D, 0x30E, 0x30F, 0x310, 0x311}},
    };
    for (const Event &e : events)
        for (int p = 0; p < 6; ++p) {
            // Codes are written in decimal and padded to three digits before eventKey. For
            // example, 0x2E6 becomes 742 and the key 7421. Every listed code already has three
            // digits.
            const QString code = QString::number(e.codes[p]).rightJustified(3, u'0');
            // Each row is named after the decimal code, so a failing partition is easy to find.
            QTest::addRow("%s", qPrintable(code))
                << TMsgFile::eventKey(code, false)
                << QString::fromUtf16(e.caption) + u' ' + QString::number(p + 1);
        }
}

void TestMsgFile::relayEventsHaveTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // Only the event key ending in 1 is checked, not its restore.
    QCOMPARE(TMsgFile::builtInMessages().text(key), text);
}

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestMsgFile)
#include "test_msgfile.moc"

// The number ranges page offscreen against the simulated panel: the read of
// "+Order", the seven writes with their defaults and cap, the end edits.
#include "common/PageSession.h"
#include "pages/radio/RangesPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Session around one RangesPage on the simulated panel. Before any test connects, the constructor
// sets the page's request timeout from kRequestTimeoutMs and the panel build to 54.
struct PageRig : PageSession<RangesPage>
{
    PageRig()
    {
        page.requestTimeoutMs = kRequestTimeoutMs;
        rig.panel.setBuild(54);
    }
    // Gathers the seven start texts in field order, so a whole row can be compared against one
    // QStringList.
    QStringList starts() const
    {
        QStringList out;
        for (const QLineEdit *e : page.start)
            out << e->text();
        return out;
    }
};

} // namespace

class TestRangesPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultsAndEnds();
    void read();
    void garbledReadKeepsValues_data();
    void garbledReadKeepsValues();
    void write_data();
    void write();
};

// Runs on a bare page with no panel. It checks the built-in starts, that end 2 shows 116 and can't
// be edited, and that an end follows its start.
void TestRangesPage::defaultsAndEnds()
{
    RangesPage page;
    QCOMPARE(
        [&] {
            QStringList out;
            for (const QLineEdit *e : page.start)
                out << e->text();
            return out;
        }(),
        QStringList({"101", "1", "101", "70", "65", "1", "0"}));
    QCOMPARE(page.end[2]->text(), "116");
    QVERIFY(!page.end[2]->isEnabled());
    // The seventh range has no end field: its slot holds a null pointer.
    QVERIFY(!page.end[6]);
    // An edited start moves its end: 200 gives 205, so this range spans six numbers.
    page.start[3]->setText("200");
    QCOMPARE(page.end[3]->text(), "205");
    page.start[3]->setText("");
    QCOMPARE(page.end[3]->text(), "205"); // no number: the end stays
}

void TestRangesPage::read()
{
    PageRig r;
    QVERIFY(r.connect());
    // These are hex values as the panel holds them; the page must show them in decimal: 00C8 is
    // 200, 0190 is 400, 000B is 11.
    const QStringList values{"00C8", "0002", "0190", "0050", "0064", "000B", "0001"};
    for (int i = 0; i < 7; ++i)
        r.rig.panel.setSetting(QStringLiteral("Order%1").arg(i), values[i]);
    QVERIFY(r.read());
    // One "+Order" request brings all seven values.
    QCOMPARE(r.sent(), QStringList({"+Order"}));
    QCOMPARE(r.starts(), QStringList({"200", "2", "400", "80", "100", "11", "1"}));
    // The ends follow the read starts: 200 gives 201, and 11 gives 20.
    QCOMPARE(r.page.end[0]->text(), "201");
    QCOMPARE(r.page.end[5]->text(), "20");
    for (const QLabel *l : r.page.lbRow)
        QCOMPARE(TestColours::text(l), TestColours::Ok);
}

void TestRangesPage::garbledReadKeepsValues_data()
{
    // Each reply must be refused: six items where seven are needed, an item that is not hex, or
    // ERR.
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("six items") << QByteArray("+Order\r\n0065,0001,0065,0046,0041,0001\r\nOK\r\n");
    QTest::newRow("an item not hex")
        << QByteArray("+Order\r\n0065,0001,0065,0046,0041,0001,00X0\r\nOK\r\n");
    QTest::newRow("refused") << QByteArray("+Order\r\nERR\r\nOK\r\n");
}

void TestRangesPage::garbledReadKeepsValues()
{
    QFETCH(QByteArray, reply);
    PageRig r;
    QVERIFY(r.connect());
    // A start typed before the read shows whether anything from a refused answer lands.
    r.page.start[1]->setText("7");
    for (int i = 0; i < 3; ++i) // a garbled answer is asked again
        r.rig.panel.expect("+Order", {sim::Chunk{reply, 0}});
    QVERIFY(r.run(3));
    QCOMPARE(r.starts(), QStringList({"101", "7", "101", "70", "65", "1", "0"}));
    for (const QLabel *l : r.page.lbRow)
        QCOMPARE(TestColours::text(l), TestColours::Fail);
    // The failed read clears the device's success flag and logs the read-error line.
    QVERIFY(!r.rig.dev.lastOperationOk);
    QVERIFY(r.rig.log().contains(QStringLiteral("Ошибка при чтении диапазонов!")));
}

void TestRangesPage::write_data()
{
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("sent");
    // Index 2 is no number, so it falls back to its default 101, sent as 0065.
    QTest::newRow("fobs not a number: their default")
        << QStringList{"101", "1", "abc", "70", "65", "1", "0"}
        << QStringList{"+Order0=0065", "+Order1=0001", "+Order2=0065", "+Order3=0046",
                       "+Order4=0041", "+Order5=0001", "+Order6=0000"};
    // Values above 999 go as 03E7. The empty index 3 takes its default 70 (0046).
    QTest::newRow("loops 1500: capped at 999")
        << QStringList{"1500", "33", "200", "", "999", "1000", "5"}
        << QStringList{"+Order0=03E7", "+Order1=0021", "+Order2=00C8", "+Order3=0046",
                       "+Order4=03E7", "+Order5=03E7", "+Order6=0005"};
}

void TestRangesPage::write()
{
    QFETCH(QStringList, starts);
    QFETCH(QStringList, sent);
    PageRig r;
    QVERIFY(r.connect());
    for (int i = 0; i < 7; ++i)
        r.page.start[i]->setText(starts[i]);
    QVERIFY(r.write());
    QCOMPARE(r.sent(), sent);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(r.rig.panel.setting(QStringLiteral("Order%1").arg(i)), sent[i].mid(8));
}

QTEST_MAIN(TestRangesPage)
#include "test_ranges_page.moc"

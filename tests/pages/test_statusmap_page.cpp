// The sensor status map offscreen against the simulated panel: what one
// refresh asks and shows, the halves in turn, the early exits, the charge
// column by build, and the timer with its button and check box.
#include "common/PageSession.h"
#include "pages/radio/StatusMapPage.h"
#include "sim/RadioDevices.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace StatusMapCodec;

namespace {

// Captions of the auto-refresh button, compared exactly, including the double blank in kOff.
const QString kOn = QStringLiteral("Выключить автоматическое обновление");
const QString kOff = QStringLiteral("Включить  автоматическое обновление");

// Sixteen items "nn" + value, the first ones given.
QString list(const QStringList &first, const QString &rest)
{
    QStringList items = first;
    for (int i = int(first.size()); i < 16; ++i)
        items << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) + rest;
    return items.join(' ');
}

struct PageRig : PageSession<StatusMapPage>
{
    // Panels default to build 53, which is above the build 42 at which "+dr" is asked.
    explicit PageRig(int build = 53)
    {
        page.requestTimeoutMs = kRequestTimeoutMs;
        rig.panel.setBuild(build);
    }
    // The four lists and the charge flags as the panel will send them.
    void answers(const QString &sz1, const QString &sz3, const QString &sz2, const QString &sz4,
                 const QString &dr = QString(32, '0'))
    {
        rig.panel.setSetting("sz1", sz1);
        rig.panel.setSetting("sz3", sz3);
        rig.panel.setSetting("sz2", sz2);
        rig.panel.setSetting("sz4", sz4);
        rig.panel.setSetting("dr", dr);
    }
    // Clears the recorded commands so that sent() lists only this refresh.
    bool refresh()
    {
        rig.panel.clearCommands();
        return run(WorkerCommand::RefreshStatusMap);
    }
    // Rows are 1-based here and 0-based in the grid. An empty cell gives an empty string.
    QString text(int column, int row) const
    {
        const QTableWidgetItem *item = page.RzStringGrid1->item(row - 1, column);
        return item ? item->text() : QString();
    }
    // main, tamper, loop, charge, attenuation of one sensor
    QList<QRgb> colours(int sensor) const
    {
        QList<QRgb> out;
        for (Column c : {Main, Tamper, Loop, Charge, Attenuation})
            out << page.cellColour(column(sensor, c), row(sensor));
        return out;
    }
};

// All 16 states "00" and all 16 attenuations "50", which show as "-50" and green.
const QString kPlain1 = list({}, "00");
const QString kSignal = list({}, "50");

} // namespace

class TestStatusMapPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRefreshCoversAll();
    void halvesInTurn();
    void readCommandStartsTheCycleOver();
    void sensorCells_data();
    void sensorCells();
    void chargeByBuild_data();
    void chargeByBuild();
    void earlyExits_data();
    void earlyExits();
    void shortListsMeanNoData();
    void undecodableState();
    void cancelledDoesNothing();
    void buttonAndCheckBox();
    void timerRefreshesWithoutKeepAlive();
};

// The first refresh asks both halves and "+dr". Sensors 1 and 16 come from "+sz1"/"+sz3", and 17
// and 32 from "+sz2"/"+sz4".
void TestStatusMapPage::firstRefreshCoversAll()
{
    PageRig r;
    QVERIFY(r.connect());
    r.answers(kPlain1, kSignal, kPlain1, kSignal);
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz1", "+sz3", "+sz2", "+sz4", "+dr"}));
    QCOMPARE(r.page.counter(), 1);
    for (int s : {1, 16, 17, 32}) {
        QCOMPARE(r.text(column(s, Number), row(s)), QString::number(s));
        QCOMPARE(r.text(column(s, Attenuation), row(s)), "-50");
        QCOMPARE(r.colours(s), (QList<QRgb>{Green, Green, Green, Green, Green}));
    }
    QCOMPARE(r.page.RzStringGrid1->horizontalHeaderItem(11)->text(),
             QStringLiteral("Ослабление, дБм"));
}

// After the first refresh, each one asks only one half plus "+dr", alternating second, first,
// second. The counter counts every refresh.
void TestStatusMapPage::halvesInTurn()
{
    PageRig r;
    QVERIFY(r.connect());
    r.answers(kPlain1, kSignal, kPlain1, kSignal);
    QVERIFY(r.refresh());
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz2", "+sz4", "+dr"}));
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz1", "+sz3", "+dr"}));
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz2", "+sz4", "+dr"}));
    QCOMPARE(r.page.counter(), 4);
}

void TestStatusMapPage::readCommandStartsTheCycleOver()
{
    PageRig r;
    QVERIFY(r.connect());
    r.answers(kPlain1, kSignal, kPlain1, kSignal);
    QVERIFY(r.refresh());
    QVERIFY(r.refresh());
    // A read request resets the cycle, so the next refresh asks both halves again.
    r.page.pageReadRequested();
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz1", "+sz3", "+sz2", "+sz4", "+dr"}));
}

// Sensor 18 is the second item of "+sz2" and "+sz4". Each row gives its state item, attenuation
// item and charge character, and the colours and text these produce. An attenuation of "021" gives
// grey and "Нет сигнала", and "020" gives an empty sensor.
void TestStatusMapPage::sensorCells_data()
{
    QTest::addColumn<QString>("state");       // sensor 18's "+sz2" item
    QTest::addColumn<QString>("attenuation"); // its "+sz4" item
    QTest::addColumn<QChar>("charge");        // its "+dr" character
    QTest::addColumn<QList<QRgb>>("colours"); // main, tamper, loop, charge, attenuation
    QTest::addColumn<QString>("text");
    QTest::newRow("01185: -85 orange")
        << "0200"
        << "02185" << QChar('0') << QList<QRgb>{Green, Green, Green, Green, Orange} << "-85";
    QTest::newRow("0105: main and loop red")
        << "0205"
        << "0240" << QChar('0') << QList<QRgb>{Red, Green, Red, Green, Green} << "-40";
    QTest::newRow("low battery") << "0200"
                                 << "0240" << QChar('1')
                                 << QList<QRgb>{Green, Green, Green, Red, Green} << "-40";
    QTest::newRow("n = 1: grey whatever the charge says")
        << "0207"
        << "021" << QChar('1') << QList<QRgb>{Grey, Grey, Grey, Grey, Grey} << "Нет сигнала";
    QTest::newRow("n = 0: no sensor")
        << "0207"
        << "020" << QChar('1') << QList<QRgb>{Normal, Normal, Normal, White, White} << " ";
}

void TestStatusMapPage::sensorCells()
{
    QFETCH(QString, state);
    QFETCH(QString, attenuation);
    QFETCH(QChar, charge);
    QFETCH(QList<QRgb>, colours);
    QFETCH(QString, text);
    PageRig r;
    QVERIFY(r.connect());
    QString dr(32, '0');
    dr[17] = charge;
    // Sensor 17, the first item, is set to plain values so the last check shows that sensor 18's
    // values leave its neighbour green.
    r.answers(kPlain1, kSignal, list({"0100", state}, "00"), list({"0150", attenuation}, "50"), dr);
    QVERIFY(r.refresh());
    QCOMPARE(r.colours(18), colours);
    QCOMPARE(r.text(column(18, Attenuation), row(18)), text);
    QCOMPARE(r.colours(17), (QList<QRgb>{Green, Green, Green, Green, Green}));
}

// Build 41 does not ask "+dr" and leaves the charge column white. Build 42 asks it. In "0010"
// followed by 28 ones, sensor 3 and sensors 5–32 report low charge, so sensor 1 is green and 32 is
// red.
void TestStatusMapPage::chargeByBuild_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QRgb>("charge"); // of sensor 3, low battery
    QTest::newRow("build 41: no +dr, all white") << 41 << false << White;
    QTest::newRow("build 42: +dr") << 42 << true << Red;
}

void TestStatusMapPage::chargeByBuild()
{
    QFETCH(int, build);
    QFETCH(bool, asked);
    QFETCH(QRgb, charge);
    PageRig r(build);
    QVERIFY(r.connect());
    r.answers(kPlain1, kSignal, kPlain1, kSignal, "0010" + QString(28, '1'));
    QVERIFY(r.refresh());
    QCOMPARE(r.sent().contains("+dr"), asked);
    QCOMPARE(r.colours(3)[3], charge);
    QCOMPARE(r.colours(1)[3], asked ? Green : White);
    QCOMPARE(r.colours(32)[3], asked ? Red : White);
}

// "+sz1" and "+sz3" are both asked before either is checked, so a fault in either logs condition
// 1. A bad "+sz2" logs 2 before "+sz4" is asked. A bad "+sz4" logs 3 or 4, and "+dr" is never
// asked.
void TestStatusMapPage::earlyExits_data()
{
    QTest::addColumn<QStringList>("lists"); // sz1, sz3, sz2, sz4
    QTest::addColumn<int>("condition");
    QTest::addColumn<QStringList>("sent");
    const QString shortList = "0100 0200 0300";
    QTest::newRow("+sz1 too short")
        << QStringList{shortList, kSignal, kPlain1, kSignal} << 1 << QStringList{"+sz1", "+sz3"};
    QTest::newRow("+sz3 refused") << QStringList{kPlain1, "ERR", kPlain1, kSignal} << 1
                                  << QStringList{"+sz1", "+sz3"};
    QTest::newRow("+sz2 not beginning with a digit")
        << QStringList{kPlain1, kSignal, "x" + kPlain1, kSignal} << 2
        << QStringList{"+sz1", "+sz3", "+sz2"};
    QTest::newRow("+sz4 too short") << QStringList{kPlain1, kSignal, kPlain1, shortList} << 3
                                    << QStringList{"+sz1", "+sz3", "+sz2", "+sz4"};
    QTest::newRow("+sz4 not beginning with a digit")
        << QStringList{kPlain1, kSignal, kPlain1, "?" + kSignal} << 4
        << QStringList{"+sz1", "+sz3", "+sz2", "+sz4"};
}

void TestStatusMapPage::earlyExits()
{
    QFETCH(QStringList, lists);
    QFETCH(int, condition);
    QFETCH(QStringList, sent);
    PageRig r;
    QVERIFY(r.connect());
    r.answers(lists[0], lists[1], lists[2], lists[3]);
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), sent);
    QVERIFY(r.rig.log().contains(QStringLiteral("Выход по условию %1").arg(condition)));
    // The cycle moves on all the same: the next refresh is the second half.
    QCOMPARE(r.page.counter(), 1);
    r.answers(kPlain1, kSignal, kPlain1, kSignal);
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz2", "+sz4", "+dr"}));
}

// Lists of 10 items leave sensors 11–16 without data. They show only their number, in Normal and
// White, and no decoding error is logged. With dr all ones, sensor 10's charge is red.
void TestStatusMapPage::shortListsMeanNoData()
{
    PageRig r;
    QVERIFY(r.connect());
    QStringList states, attenuations;
    for (int i = 1; i <= 10; ++i) {
        states << QStringLiteral("%1").arg(i, 2, 10, QChar('0')) + "00";
        attenuations << QStringLiteral("%1").arg(i, 2, 10, QChar('0')) + "60";
    }
    r.answers(states.join(' '), attenuations.join(' '), kPlain1, kSignal, QString(32, '1'));
    QVERIFY(r.refresh());
    QCOMPARE(r.sent(), QStringList({"+sz1", "+sz3", "+sz2", "+sz4", "+dr"}));
    QCOMPARE(r.colours(10), (QList<QRgb>{Green, Green, Green, Red, Green}));
    for (int s = 11; s <= 16; ++s) {
        QCOMPARE(r.colours(s), (QList<QRgb>{Normal, Normal, Normal, White, White}));
        QCOMPARE(r.text(column(s, Number), row(s)), QString::number(s));
    }
    QVERIFY(!r.rig.log().contains(QStringLiteral("Ошибка в расшифровке")));
}

// An undecodable state item is logged, and sensor 1's cells still end green.
void TestStatusMapPage::undecodableState()
{
    PageRig r;
    QVERIFY(r.connect());
    r.answers(list({"01G7"}, "00"), kSignal, kPlain1, kSignal);
    QVERIFY(r.refresh());
    QVERIFY(r.rig.log().contains(QStringLiteral("Ошибка в расшифровке: ")));
    QCOMPARE(r.colours(1), (QList<QRgb>{Green, Green, Green, Green, Green}));
}

// With the cancel flag set, refresh sends nothing and does not advance the cycle. The next run
// therefore starts with "+sz1" and brings the counter to 1.
void TestStatusMapPage::cancelledDoesNothing()
{
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.clearCommands();
    r.rig.dev.CancelRequested = true;
    r.page.refresh(r.rig.dev); // as the worker would, with the flag set
    // A marker shows that nothing went before it.
    QVERIFY(r.run(WorkerCommand::RefreshStatusMap));
    QCOMPARE(r.sent().first(), "+sz1");
    QCOMPARE(r.page.counter(), 1);
}

// The button is disabled until a session exists, and the check box starts checked. The timer, at
// 2000 ms, runs only while the button is on, the box is checked and the page is active. A lost
// session stops the timer, turns auto-refresh off, disables the button and restores its caption.
void TestStatusMapPage::buttonAndCheckBox()
{
    PageRig r;
    QVERIFY(!r.page.Button1->isEnabled());
    QVERIFY(r.page.CheckBox1->isChecked());
    QVERIFY(r.connect());
    QVERIFY(r.page.Button1->isEnabled());
    r.page.activated();
    QVERIFY(!r.page.Timer1->isActive());
    QCOMPARE(r.page.Timer1->interval(), 2000);

    r.page.Button1->click();
    QCOMPARE(r.page.Button1->text(), kOn);
    QVERIFY(r.page.Timer1->isActive());
    r.page.CheckBox1->setChecked(false);
    QVERIFY(!r.page.Timer1->isActive());
    r.page.CheckBox1->setChecked(true);
    QVERIFY(r.page.Timer1->isActive());
    // Another page shown: stopped; back again: running.
    r.page.deactivated();
    QVERIFY(!r.page.Timer1->isActive());
    r.page.activated();
    QVERIFY(r.page.Timer1->isActive());
    r.page.Button1->click();
    QCOMPARE(r.page.Button1->text(), kOff);
    QVERIFY(!r.page.Timer1->isActive());

    r.page.Button1->click();
    r.page.sessionChanged(false);
    QVERIFY(!r.page.Timer1->isActive());
    QVERIFY(!r.page.autoRefresh());
    QVERIFY(!r.page.Button1->isEnabled());
    QCOMPARE(r.page.Button1->text(), kOff);
}

void TestStatusMapPage::timerRefreshesWithoutKeepAlive()
{
    PageRig r;
    QVERIFY(r.connect());
    r.answers(kPlain1, kSignal, kPlain1, kSignal);
    // A poll would be due within two seconds and after a second of silence,
    // which every pause between refreshes gives, unless they count as one.
    r.rig.dev.keepAliveSilenceMs = 0;
    r.rig.dev.KeepAliveInterval = 1;
    r.page.Timer1->setInterval(1500);
    r.page.activated();
    r.page.Button1->click();
    r.rig.panel.clearCommands();
    QTRY_VERIFY_WITH_TIMEOUT(r.rig.panel.commands().count("+dr") >= 4, 60000);
    r.page.Button1->click();
    QVERIFY(!r.page.Timer1->isActive());
    const QStringList got = r.rig.panel.commands();
    QVERIFY(!got.contains("+l"));
    // Whole refreshes only, the halves in turn after the first.
    QStringList expected{"+sz1", "+sz3", "+sz2", "+sz4", "+dr"};
    // Builds the expected sequence, a full first refresh and then alternating halves, and compares
    // only as many commands as were sent.
    for (int i = 1; expected.size() < got.size(); ++i)
        expected += i % 2 ? QStringList{"+sz2", "+sz4", "+dr"} : QStringList{"+sz1", "+sz3", "+dr"};
    QCOMPARE(got, expected.mid(0, got.size()));
}

QTEST_MAIN(TestStatusMapPage)
#include "test_statusmap_page.moc"

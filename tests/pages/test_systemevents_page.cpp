// The system events page offscreen against the simulated panel.
#include "common/PageSession.h"
#include "link/PanelPage.h"
#include "pages/general/SharedFlags.h"
#include "pages/general/SystemEventsPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using IntList = QList<int>;

namespace {

// The text the page logs when a read fails in a way it reports. The tests look for it in the rig
// log to tell reported failures from those that only colour a label.
const QString kReadError = QStringLiteral("Ошибка при чтении системных событий!");

// The page on a connected simulated panel of the given build.
struct PageRig : PageSession<SystemEventsPage>
{
    // The simulated panel's build is set before connecting, because the page chooses its commands
    // and visible groups from the build. 53 is the newer layout, which most tests use. The page's
    // request timeout comes from the session's constant.
    explicit PageRig(int build = 53)
    {
        rig.panel.setBuild(build);
        page.requestTimeoutMs = kRequestTimeoutMs;
    }

    // Stores each pair in the simulated panel. Keys are command names without the leading plus, so
    // "AN" answers "+AN".
    void setPanel(const QMap<QString, QString> &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            rig.panel.setSetting(it.key(), it.value());
    }
};

// Current indices of the three hour or minute lists, so they can be compared with an IntList in
// one step.
IntList indices(const std::array<QComboBox *, 3> &lists)
{
    return {lists[0]->currentIndex(), lists[1]->currentIndex(), lists[2]->currentIndex()};
}

// A partitions page stand-in: only what the flags byte touches.
class PartitionsStandIn : public QWidget, public TPanelPage
{
public:
    // The box and label carry the object names under which the flags byte reaches the partitions
    // page. tamperFlag checks that a read sets this box from the arm bit and marks the label Ok.
    PartitionsStandIn()
    {
        box->setObjectName(QStringLiteral("CheckBox7"));
        label->setObjectName(QStringLiteral("Label11"));
    }
    // tamperFlag registers this object with the device under the partitions page code.
    int pageCode() const override { return PageCode::Partitions; }
    QCheckBox *box = new QCheckBox(this);
    QLabel *label = new QLabel(this);
};

} // namespace

class TestSystemEventsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createdAndDefaults();
    void buildAdaptation_data();
    void buildAdaptation();
    void mainsDelayLimit_data();
    void mainsDelayLimit();
    void readAutoTests_data();
    void readAutoTests();
    void writeAutoTests_data();
    void writeAutoTests();
    void additionalPeriod_data();
    void additionalPeriod();
    void mainsEvents_data();
    void mainsEvents();
    void tamperFlag_data();
    void tamperFlag();
    void brokenPayloads_data();
    void brokenPayloads();
    void readThenWriteSendsBackWhatWasRead_data();
    void readThenWriteSendsBackWhatWasRead();
    void unusedTimeGoesBackAsRead_data();
    void unusedTimeGoesBackAsRead();
    void settingsFile();
};

// The lists are filled at construction: 60 minutes, 24 hours, 25 delta hours (0 to 24) and delta
// minutes in steps of five, so item 11 is 55.
void TestSystemEventsPage::createdAndDefaults()
{
    SystemEventsPage page;
    for (QComboBox *c : page.cbM)
        QCOMPARE(c->count(), 60);
    QCOMPARE(page.cbH[2]->count(), 24);
    QCOMPARE(page.DeltaHours->count(), 25);
    QCOMPARE(page.DeltaMinuts->itemText(11), "55");
    QCOMPARE(page.ewi->text(), "15");

    page.ComboBox1->setCurrentIndex(3);
    page.cbH[1]->setCurrentIndex(7);
    page.cbM[2]->setCurrentIndex(45);
    page.caa->setText("12");
    page.DeltaHours->setCurrentIndex(5);
    page.cbVosst->setChecked(true);
    page.cbRstEvent->setChecked(false);
    page.CheckBox1->setChecked(true);
    page.ewi->setText("20");
    // defaults() resets the auto-test count and times, caa, ewi and the two event boxes, turning
    // restart on and mains off. DeltaHours and CheckBox1 keep what was set.
    page.defaults();
    QCOMPARE(page.ComboBox1->currentIndex(), 0);
    QCOMPARE(indices(page.cbH), IntList({0, 0, 0}));
    QCOMPARE(indices(page.cbM), IntList({0, 0, 0}));
    QCOMPARE(page.caa->text(), "0");
    QCOMPARE(page.ewi->text(), "15");
    QVERIFY(page.cbRstEvent->isChecked());
    QVERIFY(!page.cbVosst->isChecked());
    // No default marks of their own.
    QCOMPARE(page.DeltaHours->currentIndex(), 5);
    QVERIFY(page.CheckBox1->isChecked());

    page.ewi->setText("20");
    // prepareRead puts ewi back to 15 before each read, so a failed "+WI" read shows 15 rather
    // than the old text, as brokenPayloads expects.
    page.prepareRead();
    QCOMPARE(page.ewi->text(), "15");

    // The long captions click their boxes.
    page.show();
    QTest::mouseClick(page.lRstEv, Qt::LeftButton);
    QVERIFY(!page.cbRstEvent->isChecked());
    QTest::mouseClick(page.lbEvents, Qt::LeftButton);
    QVERIFY(page.cbVosst->isChecked());
    QTest::mouseClick(page.Label4, Qt::LeftButton);
    QVERIFY(!page.CheckBox1->isChecked());
}

// Builds up to 43 read and write the hour period "+AA" shown in GroupBox2. From build 44 the page
// uses "+aa" in DeltaATest and the flags byte "+dt" in GroupTamper. The battery note appears from
// build 35.
void TestSystemEventsPage::buildAdaptation_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("hoursPeriod"); // "+AA", GroupBox2
    QTest::addColumn<bool>("batteryNote");
    QTest::newRow("build 34") << 34 << true << false;
    QTest::newRow("build 35") << 35 << true << true;
    QTest::newRow("build 43") << 43 << true << true;
    QTest::newRow("build 44") << 44 << false << true;
}

void TestSystemEventsPage::buildAdaptation()
{
    QFETCH(int, build);
    QFETCH(bool, hoursPeriod);
    QFETCH(bool, batteryNote);
    PageRig r(build);
    // Another panel first, so every group has to move.
    PanelIdentity other;
    // other has the layout opposite to the build under test: 53 when the rig is old and 20 when it
    // is new. Connecting must therefore switch every group.
    other.FirmwareBuild = hoursPeriod ? 53 : 20;
    r.page.adaptToPanel(other);
    QVERIFY(r.connect());
    QVERIFY(r.page.GroupBox2->isVisibleTo(&r.page) == hoursPeriod);
    QVERIFY(r.page.DeltaATest->isVisibleTo(&r.page) != hoursPeriod);
    QVERIFY(r.page.GroupTamper->isVisibleTo(&r.page) != hoursPeriod);
    QCOMPARE(r.page.ExInfo36->isVisibleTo(&r.page), batteryNote);
    QVERIFY(r.page.GroupAutoTests->isVisibleTo(&r.page));

    // "0C" is hex for 12 and shows in caa as decimal. The write turns 12 back into "0C".
    r.rig.panel.setSetting("AA", "0C");
    QVERIFY(r.read());
    const QStringList read = r.sent();
    QCOMPARE(read.contains("+AA"), hoursPeriod);
    QCOMPARE(read.contains("+aa"), !hoursPeriod);
    QCOMPARE(read.contains("+dt"), !hoursPeriod);
    if (hoursPeriod)
        QCOMPARE(r.page.caa->text(), "12");

    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList written = r.written();
    QCOMPARE(written.contains("+AA=0C"), hoursPeriod);
    // Each new-layout command is written exactly once on new builds and never on old ones.
    QCOMPARE(written.filter("+aa=").size(), hoursPeriod ? 0 : 1);
    QCOMPARE(written.filter("+dt=").size(), hoursPeriod ? 0 : 1);
}

// minDelay in the formATests section sets the limit of the mains delay edit. A missing key leaves
// only the cap of 30, and a value that is not a number acts as a limit of 255.
void TestSystemEventsPage::mainsDelayLimit_data()
{
    QTest::addColumn<QString>("minDelay"); // empty: no key
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("minDelay 10 turns 25 into 10") << "10"
                                                  << "25"
                                                  << "10";
    QTest::newRow("no key: 25 stays") << ""
                                      << "25"
                                      << "25";
    QTest::newRow("no key: above 30") << ""
                                      << "45"
                                      << "30";
    QTest::newRow("not a number counts as 255") << "abc"
                                                << "25"
                                                << "25";
    QTest::newRow("0 becomes 01") << ""
                                  << "00"
                                  << "01";
    QTest::newRow("one digit gets its blank as 0") << ""
                                                   << "3"
                                                   << "30";
}

void TestSystemEventsPage::mainsDelayLimit()
{
    QFETCH(QString, minDelay);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    IniFile current;
    current.setValue("formMain", "PROTO", "0");
    if (!minDelay.isEmpty())
        current.setValue("formATests", "minDelay", minDelay);
    SystemEventsPage page;
    // applyProgramOptions takes the limit from the file, and the rule then runs as keys are typed
    // into the selected edit. "45" ends as 30, and "3" alone keeps its second mask position blank,
    // which reads as 0 and gives 30.
    page.applyProgramOptions(&current);
    page.show();
    page.ewi->setFocus();
    page.ewi->selectAll();
    QTest::keyClicks(page.ewi, typed);
    QCOMPARE(page.ewi->text(), shown);
}

// Only the first count times are taken from the panel, and the rest show 0 whatever the panel
// holds there. The lists are set to 5 first to show they are reset.
void TestSystemEventsPage::readAutoTests_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<IntList>("hours");
    QTest::addColumn<IntList>("minutes");
    QTest::newRow("+AN 2 with +AH 08 20 23") << "2" << IntList{8, 20, 0} << IntList{15, 30, 0};
    QTest::newRow("one") << "1" << IntList{8, 0, 0} << IntList{15, 0, 0};
    QTest::newRow("three") << "3" << IntList{8, 20, 23} << IntList{15, 30, 45};
    QTest::newRow("none") << "0" << IntList{0, 0, 0} << IntList{0, 0, 0};
}

void TestSystemEventsPage::readAutoTests()
{
    QFETCH(QString, count);
    QFETCH(IntList, hours);
    QFETCH(IntList, minutes);
    PageRig r;
    QVERIFY(r.connect());
    r.setPanel({{"AN", count},
                {"AH0", "08"},
                {"AH1", "20"},
                {"AH2", "23"},
                {"AM0", "15"},
                {"AM1", "30"},
                {"AM2", "45"}});
    // Old times on the page are reset before the read.
    for (int k = 0; k < 3; ++k) {
        r.page.cbH[k]->setCurrentIndex(5);
        r.page.cbM[k]->setCurrentIndex(5);
    }
    QVERIFY(r.read());
    QCOMPARE(r.page.ComboBox1->currentIndex(), count.toInt());
    QCOMPARE(indices(r.page.cbH), hours);
    QCOMPARE(indices(r.page.cbM), minutes);
    QCOMPARE(TestColours::text(r.page.Label1), TestColours::Ok);
    QCOMPARE(TestColours::text(r.page.Label3), TestColours::Ok);
    QVERIFY(!r.rig.log().contains(kReadError));
}

// A write sends the count, then the hour and minute of each of the three slots in order. Slots
// beyond the count go out as 00, and their hour lists on the page are reset to 0.
void TestSystemEventsPage::writeAutoTests_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<IntList>("hoursAfter");
    QTest::newRow("Один") << 1 << QStringList{"+AN=1",   "+AH0=08", "+AM0=30", "+AH1=00",
                                              "+AM1=00", "+AH2=00", "+AM2=00"}
                          << IntList{8, 0, 0};
    QTest::newRow("Два") << 2 << QStringList{"+AN=2",   "+AH0=08", "+AM0=30", "+AH1=20",
                                             "+AM1=40", "+AH2=00", "+AM2=00"}
                         << IntList{8, 20, 0};
    QTest::newRow("Три") << 3 << QStringList{"+AN=3",   "+AH0=08", "+AM0=30", "+AH1=20",
                                             "+AM1=40", "+AH2=23", "+AM2=50"}
                         << IntList{8, 20, 23};
    QTest::newRow("Нет") << 0 << QStringList{"+AN=0",   "+AH0=00", "+AM0=00", "+AH1=00",
                                             "+AM1=00", "+AH2=00", "+AM2=00"}
                         << IntList{0, 0, 0};
}

void TestSystemEventsPage::writeAutoTests()
{
    QFETCH(int, count);
    QFETCH(QStringList, commands);
    QFETCH(IntList, hoursAfter);
    PageRig r;
    QVERIFY(r.connect());
    r.page.ComboBox1->setCurrentIndex(count);
    const IntList hours{8, 20, 23}, minutes{30, 40, 50};
    for (int k = 0; k < 3; ++k) {
        r.page.cbH[k]->setCurrentIndex(hours[k]);
        r.page.cbM[k]->setCurrentIndex(minutes[k]);
    }
    QVERIFY(r.write());
    // Only the first seven written commands are compared, because the page writes its other
    // settings after them.
    QCOMPARE(r.written().mid(0, 7), commands);
    QCOMPARE(indices(r.page.cbH), hoursAfter);
    QCOMPARE(r.rig.panel.setting("AN"), QString::number(count));
    // mid(5) drops "+AH1=" and leaves the two digits the panel should now hold.
    QCOMPARE(r.rig.panel.setting("AH1"), commands[3].mid(5));
    for (QLabel *l : r.page.lbH)
        QCOMPARE(TestColours::text(l), TestColours::Ok);
    for (QLabel *l : r.page.lbM)
        QCOMPARE(TestColours::text(l), TestColours::Ok);
    QCOMPARE(TestColours::text(r.page.Label1), TestColours::Ok);
}

// The panel's period fills the hour and minute lists and is rebuilt from them on write. 0FFF is
// 4095 minutes: hours capped at 24 and 15 minutes left, so it goes back as 24*60+15 = 1455 = 05AF.
// 0009 keeps only 5 minutes and goes back as 0005.
void TestSystemEventsPage::additionalPeriod_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("writtenBack");
    QTest::newRow("009B is 2 h 35 min") << "009B"
                                        << "2"
                                        << "35"
                                        << "009B";
    QTest::newRow("05A0 selects 24 h") << "05A0"
                                       << "24"
                                       << "0"
                                       << "05A0";
    QTest::newRow("above 05A0 selects 24 h") << "0FFF"
                                             << "24"
                                             << "15"
                                             << "05AF";
    QTest::newRow("odd minutes round down") << "0009"
                                            << "0"
                                            << "5"
                                            << "0005";
}

void TestSystemEventsPage::additionalPeriod()
{
    QFETCH(QString, panel);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, writtenBack);
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.setSetting("aa", panel);
    QVERIFY(r.read());
    QCOMPARE(r.page.DeltaHours->currentText(), hours);
    QCOMPARE(r.page.DeltaMinuts->currentText(), minutes);
    QCOMPARE(TestColours::text(r.page.Label5), TestColours::Ok);
    QCOMPARE(TestColours::text(r.page.Label6), TestColours::Ok);

    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written().filter("+aa="), QStringList{"+aa=" + writtenBack});
    QCOMPARE(r.rig.panel.setting("aa"), writtenBack);
    QCOMPARE(TestColours::text(r.page.Label6), TestColours::Ok);
}

// The characters beside the mains flag go back as the panel has them; the
// fixed form only where the page holds none (a panel without "+PO", a file
// of an earlier version).
void TestSystemEventsPage::mainsEvents_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("toggled");
    QTest::newRow("010") << "010" << true << "+PO=010"
                         << "+PO=000";
    QTest::newRow("110") << "110" << true << "+PO=110"
                         << "+PO=100";
    QTest::newRow("100") << "100" << false << "+PO=100"
                         << "+PO=110";
    QTest::newRow("000") << "000" << false << "+PO=000"
                         << "+PO=010";
    QTest::newRow("213") << "213" << true << "+PO=213"
                         << "+PO=203";
    QTest::newRow("no answer: fixed form") << "" << false << "+PO=000"
                                           << "+PO=110";
}

void TestSystemEventsPage::mainsEvents()
{
    QFETCH(QString, panel);
    QFETCH(bool, checked);
    QFETCH(QString, written);
    QFETCH(QString, toggled);
    PageRig r;
    QVERIFY(r.connect());
    // An empty value gives the page no characters to hold, so it writes the fixed form.
    if (panel.isEmpty())
        r.rig.panel.setSetting("PO", "");
    else
        r.rig.panel.setSetting("PO", panel);
    QVERIFY(r.read());
    QCOMPARE(r.page.cbVosst->isChecked(), checked);
    QCOMPARE(TestColours::text(r.page.lbEvents), TestColours::Ok);

    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written().filter("+PO="), QStringList{written});
    // mid(4) strips "+PO=" and leaves the three digits the panel should now hold.
    QCOMPARE(r.rig.panel.setting("PO"), written.mid(4));

    // Through a settings file, into a program that never read the panel.
    IniFile ini;
    // The held characters also travel in the settings file, so a page that never read the panel
    // writes the same three digits.
    r.page.saveSettings(ini);
    PageRig other;
    QVERIFY(other.connect());
    other.page.loadSettings(ini);
    other.rig.panel.clearCommands();
    QVERIFY(other.write());
    QCOMPARE(other.written().filter("+PO="), QStringList{written});

    // The user's choice changes the flag alone.
    r.page.cbVosst->setChecked(!checked);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written().filter("+PO="), QStringList{toggled});
}

void TestSystemEventsPage::tamperFlag_data()
{
    QTest::addColumn<QString>("atRead");
    QTest::addColumn<bool>("tamperOff");
    QTest::addColumn<bool>("arm");
    QTest::addColumn<bool>("userTamperOff");
    QTest::addColumn<QString>("atWrite");
    QTest::addColumn<QString>("written");
    QTest::newRow("05: tamper event on") << "05" << false << false << false << "05"
                                         << "+dt=05";
    QTest::newRow("02: all checked") << "02" << true << true << true << "02"
                                     << "+dt=02";
    QTest::newRow("user switches the tamper event off") << "05" << false << false << true << "05"
                                                        << "+dt=04";
    // Bits 1 and 2 are the other pages': the panel's value at write time counts.
    QTest::newRow("other bits changed meanwhile") << "04" << true << false << false << "02"
                                                  << "+dt=03";
}

void TestSystemEventsPage::tamperFlag()
{
    QFETCH(QString, atRead);
    QFETCH(bool, tamperOff);
    QFETCH(bool, arm);
    QFETCH(bool, userTamperOff);
    QFETCH(QString, atWrite);
    QFETCH(QString, written);
    PageRig r;
    PartitionsStandIn partitions;
    r.rig.dev.registerPage(&partitions);
    QVERIFY(r.connect());
    r.rig.panel.setSetting("dt", atRead);
    QVERIFY(r.read());
    QCOMPARE(r.page.CheckBox1->isChecked(), tamperOff);
    QCOMPARE(partitions.box->isChecked(), arm);
    QCOMPARE(TestColours::text(r.page.Label4), TestColours::Ok);
    QCOMPARE(TestColours::text(partitions.label), TestColours::Ok);

    r.page.CheckBox1->setChecked(userTamperOff);
    r.rig.panel.setSetting("dt", atWrite);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList sent = r.sent();
    const qsizetype at = sent.indexOf(written);
    QVERIFY2(at > 0, qPrintable(sent.join(' ')));
    // The command just before the write must be the "+dt" refresh, so bits changed on other pages
    // since the read survive.
    QCOMPARE(sent.at(at - 1), "+dt"); // refreshed right before
    QCOMPARE(r.rig.panel.setting("dt"), written.mid(4));
    QCOMPARE(partitions.box->isChecked(),
             SharedFlags::boxesFromByte(atWrite.toInt(nullptr, 16)).armWithoutLink);
    QCOMPARE(TestColours::text(r.page.Label4), TestColours::Ok);
}

// Each row breaks one value. label names the label that must turn Fail, and message says whether
// the read error text is logged. An empty "+aa" and a bad "+WI" only colour their label.
void TestSystemEventsPage::brokenPayloads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("message");
    QTest::newRow("+AN beyond the list") << "AN"
                                         << "7"
                                         << "Label1" << true;
    QTest::newRow("+AH field not a number") << "AH1"
                                            << "x1"
                                            << "Label3" << true;
    QTest::newRow("+AM field out of range") << "AM0"
                                            << "75"
                                            << "Label3" << true;
    QTest::newRow("+aa not a number") << "aa"
                                      << "0X9B"
                                      << "Label5" << true;
    QTest::newRow("+aa empty") << "aa"
                               << ""
                               << "Label6" << false;
    QTest::newRow("+WI not a number") << "WI"
                                      << "Z1"
                                      << "lwi" << false;
}

void TestSystemEventsPage::brokenPayloads()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(bool, message);
    PageRig r;
    QVERIFY(r.connect());
    // These values are valid around the broken one. WI 0A is hex for 10, so a good read shows "10"
    // in ewi.
    r.setPanel({{"AN", "2"}, {"r", "0"}, {"WI", "0A"}});
    r.rig.panel.setSetting(name, value);
    // ewi is given "20" so a kept old text would show. A failed WI read leaves the 15 set by
    // prepareRead instead.
    r.page.ewi->setText("20");
    r.page.caa->setText("7");
    QVERIFY(r.read());
    auto *l = r.page.findChild<QLabel *>(label);
    QVERIFY(l);
    QCOMPARE(TestColours::text(l), TestColours::Fail);
    QCOMPARE(r.rig.log().contains(kReadError), message);
    // The rest of the page is still read.
    QVERIFY(!r.page.cbRstEvent->isChecked());
    QCOMPARE(TestColours::text(r.page.lRstEv), TestColours::Ok);
    // Only a broken WI leaves ewi at 15; otherwise 0A is shown as 10.
    QCOMPARE(r.page.ewi->text(), name == "WI" ? "15" : "10");
}

// Values read from the panel go back unchanged and in this order. Build 53 adds "+aa" and "+dt",
// and build 43 sends "+AA" instead. "E" is set on the panel but never written.
void TestSystemEventsPage::readThenWriteSendsBackWhatWasRead_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QStringList>("written");
    const QStringList times{"+AN=2",   "+AH0=08", "+AM0=15", "+AH1=20",
                            "+AM1=30", "+AH2=00", "+AM2=00"};
    QTest::newRow("build 53") << 53
                              << times +
                                     QStringList{"+aa=009B", "+dt=04", "+r=0", "+PO=110", "+WI=0A"};
    QTest::newRow("build 43") << 43 << times + QStringList{"+AA=0C", "+r=0", "+PO=110", "+WI=0A"};
}

void TestSystemEventsPage::readThenWriteSendsBackWhatWasRead()
{
    QFETCH(int, build);
    QFETCH(QStringList, written);
    PageRig r(build);
    QVERIFY(r.connect());
    const QMap<QString, QString> panel{{"AN", "2"},    {"AH0", "08"}, {"AH1", "20"}, {"AH2", "00"},
                                       {"AM0", "15"},  {"AM1", "30"}, {"AM2", "00"}, {"AA", "0C"},
                                       {"aa", "009B"}, {"dt", "04"},  {"r", "0"},    {"PO", "110"},
                                       {"WI", "0A"},   {"E", "1"}};
    r.setPanel(panel);
    QVERIFY(r.read());
    QVERIFY(!r.rig.log().contains(kReadError));
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written(), written);
    // Every panel setting still holds its original value after the write, including "E", which was
    // never written.
    for (auto it = panel.cbegin(); it != panel.cend(); ++it)
        QCOMPARE(r.rig.panel.setting(it.key()), it.value());
    for (QLabel *l : {r.page.Label1, r.page.lRstEv, r.page.lbEvents, r.page.lwi})
        QCOMPARE(TestColours::text(l), TestColours::Ok);
}

// The panel's third time lies beyond count 2. It is shown as 0 but written back as 20 and 45,
// unless the user picks the count again, picks the third hour or resets defaults; then 00 goes
// out.
void TestSystemEventsPage::unusedTimeGoesBackAsRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("third");
    const QStringList kept{"+AH2=20", "+AM2=45"}, cleared{"+AH2=00", "+AM2=00"};
    QTest::newRow("untouched") << "" << kept;
    QTest::newRow("through a file") << "file" << kept;
    QTest::newRow("count chosen again") << "count" << cleared;
    QTest::newRow("third hour chosen") << "hour" << cleared;
    QTest::newRow("defaults, count two") << "defaults" << cleared;
}

void TestSystemEventsPage::unusedTimeGoesBackAsRead()
{
    QFETCH(QString, change);
    QFETCH(QStringList, third);
    PageRig r;
    QVERIFY(r.connect());
    r.setPanel({{"AN", "2"},
                {"AH0", "08"},
                {"AH1", "12"},
                {"AH2", "20"},
                {"AM0", "15"},
                {"AM1", "30"},
                {"AM2", "45"}});
    QVERIFY(r.read());
    // The unused time is shown as none, whatever the panel keeps there.
    QCOMPARE(indices(r.page.cbH), (IntList{8, 12, 0}));
    if (change == "file") {
        IniFile ini;
        r.page.saveSettings(ini);
        // clearPage(0, 0) empties the page, so loadSettings alone must bring back both the shown
        // times and the hidden third time.
        r.page.clearPage(0, 0);
        r.page.loadSettings(ini);
        QCOMPARE(indices(r.page.cbH), (IntList{8, 12, 0}));
    } else if (change == "count") {
        r.page.ComboBox1->setFocus();
        // Down then up lands on the same count, 2, but still counts as a choice by the user, which
        // drops the kept third time.
        QTest::keyClick(r.page.ComboBox1, Qt::Key_Down);
        QTest::keyClick(r.page.ComboBox1, Qt::Key_Up);
        QCOMPARE(r.page.ComboBox1->currentIndex(), 2);
    } else if (change == "hour") {
        r.page.cbH[2]->setFocus();
        QTest::keyClick(r.page.cbH[2], Qt::Key_Down);
    } else if (change == "defaults") {
        r.page.defaults();
        r.page.ComboBox1->setCurrentIndex(2);
    }
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList w = r.written();
    // Only the third slot's hour and minute commands are picked out. mid(5) below drops "+AH2=" to
    // compare the hour with the panel.
    QCOMPARE(w.filter(QRegularExpression("^\\+A[HM]2=")), third);
    QCOMPARE(r.rig.panel.setting("AH2"), third[0].mid(5));
    if (change.isEmpty())
        QCOMPARE(w.mid(0, 7), (QStringList{"+AN=2", "+AH0=08", "+AM0=15", "+AH1=12", "+AM1=30",
                                           "+AH2=20", "+AM2=45"}));
}

// saveSettings writes each control under formATests by its name and leaves the minDelay key
// already in the file in place.
void TestSystemEventsPage::settingsFile()
{
    SystemEventsPage page;
    page.ComboBox1->setCurrentIndex(2);
    page.cbM[1]->setCurrentIndex(45);
    page.caa->setText("100");
    page.DeltaMinuts->setCurrentIndex(7);
    page.cbVosst->setChecked(true);
    page.CheckBox1->setChecked(true);
    page.ewi->setText("07");
    IniFile ini;
    ini.setValue("formATests", "minDelay", "20");
    page.saveSettings(ini);
    // The list names are one-based: cbM[1] is saved as cbM2, and its value is checked below to be
    // 45.
    for (const char *key : {"ComboBox1", "cbH1", "cbM2", "caa", "DeltaHours", "DeltaMinuts",
                            "cbRstEvent", "cbVosst", "cbAv121", "ewi", "CheckBox1"})
        QVERIFY2(ini.contains("formATests", key), key);
    QCOMPARE(ini.value("formATests", "cbM2"), "45");
    QCOMPARE(ini.value("formATests", "ewi"), "07");
    QCOMPARE(ini.value("formATests", "minDelay"), "20");

    SystemEventsPage loaded;
    loaded.loadSettings(ini);
    QCOMPARE(loaded.ComboBox1->currentIndex(), 2);
    QCOMPARE(loaded.cbM[1]->currentIndex(), 45);
    QCOMPARE(loaded.caa->text(), "100");
    QCOMPARE(loaded.DeltaMinuts->currentIndex(), 7);
    QVERIFY(loaded.cbVosst->isChecked());
    QVERIFY(loaded.CheckBox1->isChecked());
    QCOMPARE(loaded.ewi->text(), "07");

    // Missing keys: the masked edit takes its mark, the edit is emptied (and
    // its rule makes that "0"), lists their first item, check boxes stay.
    loaded.loadSettings(IniFile());
    QCOMPARE(loaded.ewi->text(), "15");
    QCOMPARE(loaded.caa->text(), "0");
    QCOMPARE(loaded.ComboBox1->currentIndex(), 0);
    QCOMPARE(loaded.cbM[1]->currentIndex(), 0);
    QVERIFY(loaded.cbVosst->isChecked());
}

QTEST_MAIN(TestSystemEventsPage)
#include "test_systemevents_page.moc"

// The GPRS page: its value encodings and the page offscreen against the
// simulated panel.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "link/ControlValue.h"
#include "link/OutArray.h"
#include "model/SettingsModel.h"
#include "pages/comms/ChannelsPage.h"
#include "pages/comms/GprsPage.h"
#include "pages/comms/GprsSchema.h"
#include "settings/ControlRules.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace GprsCodec;

namespace {

// Puts a distinct value into each text field, so a sent command shows which field it came from.
// Both passwords are eight characters, the length a write needs; shortPasswordSendsNothing makes
// seven characters fail. cb11, cbTime, cbP and Edit1 keep whatever the page gave them.
void fillPage(GprsPage &page)
{
    page.etSIM1Phone->setText("*99***1#");
    page.etSIM1ADDR->setText("apn.example");
    page.etSIM1LOGIN->setText("user1");
    page.etSIM1PSWD->setText("secret1");
    page.etSIM1IP->setText("10.1.2.3");
    page.etSIM1Port->setText("4000");
    page.etSIM1SPSWD->setText("Abcd1234");
    page.etServerAddr2->setText("10.9.9.9");
    page.etServerPort2->setText("5000");
    page.etServerPswd2->setText("Zyxw9876");
}

// Runs a GprsPage inside a PageSession, so each test gets the simulated panel (rig) plus connect,
// read, write and the list of commands sent.
struct PageRig : PageSession<GprsPage>
{
    // Caps each request's wait at 300 ms, so tests whose reads repeat a command still finish
    // quickly.
    PageRig() { page.requestTimeoutMs = 300; }
    void fill() { fillPage(page); }
};

// The commands a full read sends, in order. The last one, "+dg", is sent only to panel builds that
// show the wait field (waitTimeOnlyFromBuild52 drops it for build 51). read() inserts two more
// "+GT" when the pause has no item.
const QStringList kReadCommands{"+GA",  "+GC",  "+GN",  "+GU",  "+GP", "+GS0", "+GI0",
                                "+GG0", "+GS1", "+GG1", "+GI1", "+GT", "+P",   "+dg"};

} // namespace

class TestGprsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pause_data();
    void pause();
    void pauseBetweenItems_data();
    void pauseBetweenItems();
    void pauseNoItemShowsGoesBackAsRead_data();
    void pauseNoItemShowsGoesBackAsRead();
    void pauseNearestItem_data();
    void pauseNearestItem();
    void pauseInSettingsFile_data();
    void pauseInSettingsFile();
    void waitTime_data();
    void waitTime();
    void fillEmpty_data();
    void fillEmpty();
    void read_data();
    void read();
    void waitTimeOnlyFromBuild52();
    void write_data();
    void write();
    void shortPasswordSendsNothing_data();
    void shortPasswordSendsNothing();
    void operatorDefaultsFromCurrentIni();
    void flagFollowsChannelsPage();
    void modelKeepsWhereValuesCameFrom_data();
    void modelKeepsWhereValuesCameFrom();
    void channelsFlagReachesTheWrite();
    void fileAsTheControlWalkHasIt_data();
    void fileAsTheControlWalkHasIt();
    void gprsClearAndReadKeepTheChannels();
};

// Maps a four-digit pause payload to a list index. "0500" is item 0 and each whole minute adds
// one, so "0700" is 2 and "1000" is 5. Values outside 0500..1000, text that is not a number, and a
// single character give no index, written here as -1.
void TestGprsPage::pause_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("index"); // -1: none
    QTest::newRow("0500") << "0500" << 0;
    QTest::newRow("0700 is 7 minutes") << "0700" << 2;
    QTest::newRow("1000") << "1000" << 5;
    QTest::newRow("0300 has no item") << "0300" << -1;
    QTest::newRow("1100 has no item") << "1100" << -1;
    QTest::newRow("not a number") << "x7" << -1;
    QTest::newRow("one character") << "7" << -1;
}

void TestGprsPage::pause()
{
    QFETCH(QString, payload);
    QFETCH(int, index);
    // value_or(-1) turns "no item" into the -1 that the rows use.
    QCOMPARE(pauseIndex(payload).value_or(-1), index);
    if (index >= 0)
        QCOMPARE(*pauseCommand(index), "+GT=" + payload);
    // Every row also checks that a negative index gives no command and that item 5 encodes as
    // "+GT=1000".
    QVERIFY(!pauseCommand(-1));
    QCOMPARE(*pauseCommand(5), "+GT=1000");
}

// Payloads between whole minutes. The first two digits are minutes and the last two a fraction
// shown after a comma: "0750" shows as 7,5 and "0705" as 7,05. A whole minute, a value outside
// 0500..1000, or anything that is not exactly four digits gives nothing, written here as 0.
void TestGprsPage::pauseBetweenItems_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("value"); // 0: an item shows it, or no pause at all
    QTest::addColumn<QString>("text");
    QTest::newRow("0750") << "0750" << 750 << "7,5 минуты (как в панели)";
    QTest::newRow("0705") << "0705" << 705 << "7,05 минуты (как в панели)";
    QTest::newRow("1030") << "1030" << 1030 << "10,3 минуты (как в панели)";
    QTest::newRow("0700 is an item") << "0700" << 0 << "";
    QTest::newRow("0350 below the list") << "0350" << 0 << "";
    QTest::newRow("1150 above the list") << "1150" << 0 << "";
    QTest::newRow("three digits") << "750" << 0 << "";
    QTest::newRow("not digits") << "07x0" << 0 << "";
    QTest::newRow("sign") << "+750" << 0 << "";
}

void TestGprsPage::pauseBetweenItems()
{
    QFETCH(QString, payload);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(GprsCodec::pauseBetweenItems(payload).value_or(0), value);
    // Only a true between-item value gets text and a command, and the command writes the payload
    // back unchanged.
    if (value > 0) {
        QCOMPARE(pauseValueText(value), text);
        QCOMPARE(pauseValueCommand(value), "+GT=" + payload);
    }
}

// Each row reads a pause from the panel, may pass it through a file, a pick or a second read, and
// then writes. "written" is the single "+GT=" command the write must send.
void TestGprsPage::pauseNoItemShowsGoesBackAsRead_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("written");
    QTest::newRow("read, written") << "0750"
                                   << ""
                                   << "+GT=0750";
    QTest::newRow("through a file") << "0750"
                                    << "file"
                                    << "+GT=0750";
    QTest::newRow("installer picks 8 minutes") << "0750"
                                               << "pick"
                                               << "+GT=0800";
    QTest::newRow("an item's pause") << "0800"
                                     << ""
                                     << "+GT=0800";
    QTest::newRow("next read has an item's") << "0750"
                                             << "reread"
                                             << "+GT=0600";
}

void TestGprsPage::pauseNoItemShowsGoesBackAsRead()
{
    QFETCH(QString, panel);
    QFETCH(QString, how);
    QFETCH(QString, written);
    PageRig r;
    QVERIFY(r.connect());
    r.fill();
    // The read replaces the filled fields with the panel's values. These keep both passwords at
    // eight characters, so the later write is not refused.
    r.rig.panel.setSetting("GI1", "Zyxw9876");
    r.rig.panel.setSetting("GI0", "Abcd1234");
    r.rig.panel.setSetting("GT", panel);
    QVERIFY(r.read());
    // A between-item pause adds a seventh cbTime entry that shows the exact value. An item's
    // pause, such as 0800, leaves six entries and selects that item.
    const bool own = panel == "0750";
    QCOMPARE(r.page.cbTime->count(), own ? 7 : 6);
    QCOMPARE(r.page.cbTime->currentText(), own ? "7,5 минуты (как в панели)" : "8 минут");
    // A pause no item shows still counts as a good read, not a parse error.
    QCOMPARE(TestColours::text(r.page.lbGPRSTimeOut), TestColours::Ok);
    // Save, then load into a fresh page: the same text is shown. clearPage drops the extra entry,
    // and loading the same file brings it back at index 6.
    if (how == "file") {
        IniFile ini;
        r.page.saveSettings(ini);
        PageRig fresh;
        fresh.page.loadSettings(ini);
        QCOMPARE(fresh.page.cbTime->currentText(), r.page.cbTime->currentText());
        r.page.clearPage(0, 0);
        QCOMPARE(r.page.cbTime->count(), 6);
        r.page.loadSettings(ini);
        QCOMPARE(r.page.cbTime->currentIndex(), 6);
    } else if (how == "pick") {
        // Index 3 is the 8-minute item, so the write sends 0800 and not the exact value.
        r.page.cbTime->setCurrentIndex(3);
    } else if (how == "reread") {
        // A second read with an item's pause (0600) removes the extra entry and selects item 1.
        r.rig.panel.setSetting("GT", "0600");
        QVERIFY(r.read());
        QCOMPARE(r.page.cbTime->count(), 6);
        QCOMPARE(r.page.cbTime->currentIndex(), 1);
    }
    // Forgets the read's commands, so sent() holds only the write's.
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.sent().filter("+GT="), QStringList{written});
    // mid(4) strips "+GT=": the panel must store exactly the four digits that were written.
    QCOMPARE(r.rig.panel.setting("GT"), written.mid(4));
}

// Nearest item for an exact value in the same four-digit units. 750 is 50 from both 700 and 800,
// and the tie goes to the lower item, 2. 751 goes up to 3, 599 to 600 (item 1), 510 to item 0, and
// 1030 stays on the last item, 5.
void TestGprsPage::pauseNearestItem_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::newRow("0750: the panel's whole minutes") << 750 << 2;
    QTest::newRow("0705") << 705 << 2;
    QTest::newRow("0751") << 751 << 3;
    QTest::newRow("0599") << 599 << 1;
    QTest::newRow("1030: the last item") << 1030 << 5;
    QTest::newRow("0510") << 510 << 0;
}

void TestGprsPage::pauseNearestItem()
{
    QFETCH(int, value);
    QFETCH(int, index);
    QCOMPARE(pauseNearestIndex(value), index);
}

// A pause between the items in a settings file: the list's key names a
// standard item (an older program reads nothing else), the exact value
// rides beside it and counts only while that item is still the one named.
void TestGprsPage::pauseInSettingsFile_data()
{
    QTest::addColumn<QString>("cbTime");
    QTest::addColumn<QString>("cbTimePanel"); // "-": no key
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    // A read of 0750 saved cbTime "2", its nearest item, with the exact digits beside it, so the
    // exact value is shown and written back.
    QTest::newRow("as saved") << "2"
                              << "0750"
                              << "7,5 минуты (как в панели)"
                              << "+GT=0750";
    // Index 6, the position of the extra entry, is also accepted with the exact value.
    QTest::newRow("saved by an earlier version") << "6"
                                                 << "0750"
                                                 << "7,5 минуты (как в панели)"
                                                 << "+GT=0750";
    // cbTime 3 is not 0750's nearest item (2), so the exact value no longer counts. The plain
    // 8-minute item is shown and sent.
    QTest::newRow("another program picked 8 minutes") << "3"
                                                      << "0750"
                                                      << "8 минут"
                                                      << "+GT=0800";
    // 0780 is 20 from 800 and 80 from 700, so its nearest item is 3. cbTime "3" still names it and
    // the exact value stands.
    QTest::newRow("0780 rounds up") << "3"
                                    << "0780"
                                    << "7,8 минуты (как в панели)"
                                    << "+GT=0780";
    // With no cbTimePanel key the named item alone decides, here 7 minutes.
    QTest::newRow("no exact value") << "2"
                                    << "-"
                                    << "7 минут"
                                    << "+GT=0700";
    // An empty cbTimePanel counts as no exact value.
    QTest::newRow("exact value emptied") << "2"
                                         << ""
                                         << "7 минут"
                                         << "+GT=0700";
}

void TestGprsPage::pauseInSettingsFile()
{
    QFETCH(QString, cbTime);
    QFETCH(QString, cbTimePanel);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    const QString section = QStringLiteral("formGPRS");
    // Only the first row also checks how a read value is saved. cbTime gets the nearest item and
    // cbTimePanel the exact digits.
    if (QTest::currentDataTag() == QLatin1String("as saved")) {
        PageRig r;
        QVERIFY(r.connect());
        r.rig.panel.setSetting("GT", "0750");
        QVERIFY(r.read());
        IniFile saved;
        r.page.saveSettings(saved);
        QCOMPARE(saved.value(section, "cbTime"), cbTime);
        QCOMPARE(saved.value(section, "cbTimePanel"), cbTimePanel);
        // The installer picks an item: the exact value no longer counts.
        r.page.cbTime->setCurrentIndex(2);
        r.page.saveSettings(saved);
        QCOMPARE(saved.value(section, "cbTime"), "2");
        // Picking an item, even the nearest one, leaves cbTimePanel empty, so a later load shows
        // the plain item.
        QCOMPARE(saved.value(section, "cbTimePanel"), "");
    }
    IniFile ini;
    ini.setValue(section, "cbTime", cbTime);
    // Rows marked "-" leave the key out of the file altogether.
    if (cbTimePanel != "-")
        ini.setValue(section, "cbTimePanel", cbTimePanel);
    PageRig r;
    QVERIFY(r.connect());
    r.fill();
    r.page.loadSettings(ini);
    r.fill(); // the file holds the pause alone
    QCOMPARE(r.page.cbTime->currentText(), shown);
    QVERIFY(r.write());
    // The write sends the pause as loaded: the exact value when it still counts, otherwise the
    // item.
    QCOMPARE(r.sent().filter("+GT="), QStringList{written});
}

// The wait text is clamped to 10..120 seconds, and empty or non-numeric text becomes 20. The
// command carries twice the seconds in hex: 15 gives 30 = "1E", 10 gives "14", 120 gives 240 =
// "F0", 20 gives "28".
void TestGprsPage::waitTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("command");
    QTest::newRow("15") << "15" << 15 << "+dg=1E";
    QTest::newRow("5 becomes 10") << "5" << 10 << "+dg=14";
    QTest::newRow("500 becomes 120") << "500" << 120 << "+dg=F0";
    QTest::newRow("empty writes 20") << "" << 20 << "+dg=28";
    QTest::newRow("not a number writes 20") << "abc" << 20 << "+dg=28";
}

void TestGprsPage::waitTime()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(QString, command);
    // waitCommand returns the clamped seconds together with the command built from them.
    const auto [s, c] = waitCommand(text);
    QCOMPARE(s, seconds);
    QCOMPARE(c, command);
    // Decoding the command's hex payload must give the same seconds: 0x28 = 40, halved to 20.
    QCOMPARE(waitSeconds(command.mid(4)).value_or(-1), seconds);
    QCOMPARE(waitSeconds("1F").value_or(-1), 15); // halves, rounded down
    QVERIFY(!waitSeconds("zz"));
    // Compression is on only for the exact reply "1". "01" counts as off.
    QVERIFY(compression("1"));
    QVERIFY(!compression("01"));
}

// Rows for the fill before a write. An empty backup address or port takes the main one's value.
// When the main one is empty too, both get the schema defaults.
void TestGprsPage::fillEmpty_data()
{
    QTest::addColumn<QString>("mainAddress");
    QTest::addColumn<QString>("backupAddress");
    QTest::addColumn<QString>("mainPort");
    QTest::addColumn<QString>("backupPort");
    QTest::addColumn<QStringList>("filled"); // main address, backup address, main port, backup port
    QTest::newRow("backup from main") << "10.1.1.1"
                                      << ""
                                      << "4000"
                                      << "" << QStringList{"10.1.1.1", "10.1.1.1", "4000", "4000"};
    QTest::newRow("backup kept") << "10.1.1.1"
                                 << "10.2.2.2"
                                 << "4000"
                                 << "5000" << QStringList{"10.1.1.1", "10.2.2.2", "4000", "5000"};
    QTest::newRow("both empty: defaults")
        << ""
        << ""
        << ""
        << "" << QStringList{"0.0.0.0", "0.0.0.0", "3058", "3058"};
}

void TestGprsPage::fillEmpty()
{
    QFETCH(QString, mainAddress);
    QFETCH(QString, backupAddress);
    QFETCH(QString, mainPort);
    QFETCH(QString, backupPort);
    QFETCH(QStringList, filled);
    // filledBeforeWrite takes the given field values and the defaults and returns the filled map.
    // The empty access point gets "internet" from the defaults.
    const PageSchema &schema = gprsSchema();
    const auto out = schema.filledBeforeWrite({{"etSIM1IP", mainAddress},
                                               {"etServerAddr2", backupAddress},
                                               {"etSIM1Port", mainPort},
                                               {"etServerPort2", backupPort},
                                               {"etSIM1ADDR", ""}},
                                              schema.defaults());
    QCOMPARE(QStringList(
                 {out["etSIM1IP"], out["etServerAddr2"], out["etSIM1Port"], out["etServerPort2"]}),
             filled);
    QCOMPARE(out["etSIM1ADDR"], "internet");
    QVERIFY(!out.contains("etSIM1LOGIN")); // only fields given are touched
}

// Read rows. The pause picks the list index and compression "01" is off. "0300" is neither an item
// nor a between-item value, so nothing is selected, the label turns to the fail colour and the
// parse error is logged.
void TestGprsPage::read_data()
{
    QTest::addColumn<QString>("pause");
    QTest::addColumn<QString>("compression");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QString>("logged");
    QTest::newRow("0700 selects 7 minutes") << "0700"
                                            << "1" << 2 << true << "";
    QTest::newRow("01 is not on") << "1000"
                                  << "01" << 5 << false << "";
    QTest::newRow("pause without an item")
        << "0300"
        << "0" << -1 << false << "Ошибка при разборе ответа на запрос таймаута GPRS!";
}

void TestGprsPage::read()
{
    QFETCH(QString, pause);
    QFETCH(QString, compression);
    QFETCH(int, index);
    QFETCH(bool, compressed);
    QFETCH(QString, logged);
    PageRig r;
    QVERIFY(r.connect());
    // GA "1" checks cb11. dg "3C" is 60, shown halved as 30 seconds in Edit1.
    r.rig.panel.setSetting("GA", "1");
    r.rig.panel.setSetting("GN", "apn.test");
    r.rig.panel.setSetting("GS1", "192.168.0.2");
    r.rig.panel.setSetting("GI0", "Secret77");
    r.rig.panel.setSetting("GT", pause);
    r.rig.panel.setSetting("P", compression);
    r.rig.panel.setSetting("dg", "3C");
    // cbP starts opposite to the expected result, so the check shows the read set it.
    r.page.cbP->setChecked(!compressed);
    QVERIFY(r.read());
    // A pause no item shows may be line noise: asked three times.
    QStringList sent = kReadCommands;
    if (index < 0)
        sent.insert(sent.indexOf("+GT"), 2, "+GT");
    QCOMPARE(r.sent(), sent);
    QVERIFY(r.page.cb11->isChecked());
    QCOMPARE(r.page.etSIM1ADDR->text(), "apn.test");
    QCOMPARE(r.page.etServerAddr2->text(), "192.168.0.2");
    QCOMPARE(r.page.etSIM1SPSWD->text(), "Secret77");
    QCOMPARE(r.page.cbTime->currentIndex(), index);
    QCOMPARE(r.page.cbP->isChecked(), compressed);
    QCOMPARE(r.page.Edit1->text(), "30");
    // The pause label is Ok unless a parse error was expected. The main password's label stays Ok
    // either way.
    QCOMPARE(TestColours::text(r.page.lbGPRSTimeOut),
             logged.isEmpty() ? TestColours::Ok : TestColours::Fail);
    QCOMPARE(TestColours::text(r.page.lbetSIM1SPSWD), TestColours::Ok);
    if (!logged.isEmpty())
        QVERIFY(r.rig.log().contains(logged));
    // Passwords never reach the exchange log.
    QVERIFY(!r.rig.log().contains("Secret77"));
}

// For panel build 51 the wait field is hidden, and "+dg" is neither read nor written. The other
// read commands keep their order.
void TestGprsPage::waitTimeOnlyFromBuild52()
{
    PageRig r;
    r.rig.panel.setBuild(51);
    QVERIFY(r.connect());
    QVERIFY(!r.page.Edit1->isVisibleTo(&r.page));
    r.fill();
    QVERIFY(r.read());
    // kReadCommands without its last entry, "+dg".
    QCOMPARE(r.sent(), kReadCommands.mid(0, kReadCommands.size() - 1));
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QVERIFY(!r.sent().join(' ').contains("+dg"));
}

// Write rows. The wait text is clamped before it is sent, and the field then shows the clamped
// value.
void TestGprsPage::write_data()
{
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("command");
    QTest::newRow("5 written as 10") << "5"
                                     << "10"
                                     << "+dg=14";
    QTest::newRow("500 written as 120") << "500"
                                        << "120"
                                        << "+dg=F0";
}

void TestGprsPage::write()
{
    QFETCH(QString, wait);
    QFETCH(QString, shown);
    QFETCH(QString, command);
    PageRig r;
    QVERIFY(r.connect());
    r.fill();
    // Empty backup server fields test the fill from the main server. The emptied login tests an
    // empty value being sent as it is.
    r.page.etServerAddr2->clear();
    r.page.etServerPort2->clear();
    r.page.etSIM1LOGIN->clear();
    // Index 5 is the 10-minute item, sent as "+GT=1000". cbP checked sends "+P=1".
    r.page.cbTime->setCurrentIndex(5);
    r.page.cbP->setChecked(true);
    r.page.Edit1->setText(wait);
    QVERIFY(r.write());
    // The write's whole command order. "+GA=0" because cb11 starts unchecked, "+GU=" sends the
    // empty login, and the backup server's "+GS1" and "+GG1" carry the main server's values.
    QCOMPARE(r.sent(),
             QStringList({"+GA=0", "+GC=*99***1#", "+GN=apn.example", "+GU=", "+GP=secret1",
                          "+GS0=10.1.2.3", "+GG0=4000", "+GI0=Abcd1234", "+GS1=10.1.2.3",
                          "+GG1=4000", "+GI1=Zyxw9876", "+GT=1000", "+P=1", command}));
    // The backup server took the main one's address and port.
    QCOMPARE(r.page.etServerAddr2->text(), "10.1.2.3");
    // The fill also shows on the page, not only in the commands.
    QCOMPARE(r.page.etServerPort2->text(), "4000");
    QCOMPARE(r.rig.panel.setting("GS1"), "10.1.2.3");
    QCOMPARE(r.rig.panel.setting("GG1"), "4000");
    QCOMPARE(r.page.Edit1->text(), shown);
    QCOMPARE(TestColours::text(r.page.lbGPRSTimeOut), TestColours::Ok);
    // Both the pause label and the wait field's label end Ok after a clamped write.
    QCOMPARE(TestColours::text(r.page.Label1), TestColours::Ok);
    const QString log = r.rig.log();
    // Both passwords this write sent must stay out of the exchange log.
    QVERIFY(!log.contains("Abcd1234"));
    QVERIFY(!log.contains("secret1"));
}

// Each row makes one password shorter than eight characters (or empty) and keeps the other valid,
// so it is clear which check failed.
void TestGprsPage::shortPasswordSendsNothing_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("backup");
    QTest::newRow("backup of seven characters") << "Abcd1234"
                                                << "Zyxw987";
    QTest::newRow("main of seven characters") << "Abcd123"
                                              << "Zyxw9876";
    QTest::newRow("main empty") << ""
                                << "Zyxw9876";
}

void TestGprsPage::shortPasswordSendsNothing()
{
    QFETCH(QString, main);
    QFETCH(QString, backup);
    PageRig r;
    QVERIFY(r.connect());
    r.fill();
    r.page.etSIM1SPSWD->setText(main);
    r.page.etServerPswd2->setText(backup);
    r.page.etSIM1ADDR->clear();
    // write() still returns true when nothing is sent. The failure shows only in lastOperationOk
    // and the colours checked below.
    QVERIFY(r.write());
    QVERIFY(r.sent().isEmpty());
    // The password check comes before the fill before a write: the emptied access point stays
    // empty.
    QVERIFY(r.page.etSIM1ADDR->text().isEmpty()); // nothing filled either
    // A short main password turns its label to the fail colour. Otherwise the backup password
    // field's background does.
    if (main.size() < 8)
        QCOMPARE(TestColours::text(r.page.lbetSIM1SPSWD), TestColours::Fail);
    else
        QCOMPARE(r.page.etServerPswd2->palette().color(QPalette::Base), TestColours::Fail);
    QVERIFY(!r.rig.dev.lastOperationOk);
}

// applyProgramOptions reads the [GPRSDefaults] section. APN, Server and IdentPassword replace the
// defaults of the access point, the backup server address and the main password. Other fields keep
// the page's own defaults: phone "*99#", port 3058, the first pause item and an empty wait.
void TestGprsPage::operatorDefaultsFromCurrentIni()
{
    IniFile ini = IniFile::fromBytes("[GPRSDefaults]\r\nAPN=op.apn\r\nServer=10.0.0.7\r\n"
                                     "IdentPassword=Pass2024\r\n");
    PageRig r;
    r.page.applyProgramOptions(&ini);
    QCOMPARE(r.page.defaultValues().value("etSIM1ADDR"), "op.apn");
    QCOMPARE(r.page.defaultValues().value("etSIM1Phone"), "*99#");
    r.page.defaults();
    QCOMPARE(r.page.etSIM1ADDR->text(), "op.apn");
    QCOMPARE(r.page.etServerAddr2->text(), "10.0.0.7");
    QCOMPARE(r.page.etSIM1SPSWD->text(), "Pass2024");
    QCOMPARE(r.page.etSIM1Port->text(), "3058");
    QCOMPARE(r.page.cbTime->currentIndex(), 0);
    QVERIFY(r.page.Edit1->text().isEmpty());

    // After connecting, an emptied access point is filled from the operator default before the
    // write. The empty wait is sent as 20 seconds, hex 28.
    QVERIFY(r.connect());
    r.page.etSIM1ADDR->clear();
    QVERIFY(r.write());
    QVERIFY(r.sent().contains("+GN=op.apn"));
    QVERIFY(r.sent().contains("+dg=28"));

    // A password the panel cannot take is no default.
    ini = IniFile::fromBytes("[GPRSDefaults]\r\nIdentPassword=short\r\n");
    r.page.applyProgramOptions(&ini);
    // A password under eight characters is refused, so both password defaults fall back to the
    // page's built-in value.
    QCOMPARE(r.page.defaultValues().value("etSIM1SPSWD"), "ViraMolk");
    QCOMPARE(r.page.defaultValues().value("etServerPswd2"), "ViraMolk");
}

// The two pages share the GPRS online flag through the device. Clicking the channels page's box
// checks cb11, and setting cb11 without a click clears the channels box.
void TestGprsPage::flagFollowsChannelsPage()
{
    TOutArray queue;
    TDevVelmar dev(&queue);
    ChannelsPage ways;
    dev.registerPage(&ways);
    ways.attachDevice(&dev);
    GprsPage gprs;
    gprs.attachDevice(&dev);
    ways.CheckBox1->click();
    QVERIFY(gprs.cb11->isChecked());
    gprs.cb11->setChecked(false); // a GPRS read of "+GA"
    QVERIFY(!ways.CheckBox1->isChecked());
    // Clearing the flag this way leaves the first channel's type list at six entries.
    QCOMPARE(ways.cb[0]->count(), 6);
}

// The page's model after each step: the steps the binder sees come from the
// widgets, the others from the kit's posts.
void TestGprsPage::modelKeepsWhereValuesCameFrom_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("value"); // of the access point
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("confirmed"); // "-": none
    QTest::addColumn<bool>("refused");
    // After a read, the panel's value is both current and confirmed.
    QTest::newRow("read") << QStringList{"read"} << "apn.panel"
                          << "panel"
                          << "apn.panel" << false;
    QTest::newRow("typed") << QStringList{"read", "type"} << "apn.typed"
                           << "typed"
                           << "apn.panel" << false;
    QTest::newRow("typed, written") << QStringList{"read", "type", "write"} << "apn.typed"
                                    << "typed"
                                    << "apn.typed" << false;
    // The refusal is set up before the write, so the panel answers "+GN=" with an error. The model
    // keeps the typed value, marks it refused, and keeps the panel's value as the confirmed one.
    QTest::newRow("typed, refused") << QStringList{"read", "type", "refuse", "write"} << "apn.typed"
                                    << "typed"
                                    << "apn.panel" << true;
    // The empty access point is filled with the default before the write. That gives it the
    // default origin and confirms the written value.
    QTest::newRow("empty filled before the write")
        << QStringList{"read", "empty", "write"} << "internet"
        << "default"
        << "internet" << false;
    // Loading a saved file gives the typed value the file origin. Confirmation stays with the last
    // read.
    QTest::newRow("loaded") << QStringList{"read", "type", "save", "clear", "load"} << "apn.typed"
                            << "file"
                            << "apn.panel" << false;
    // clearPage empties the value and its origin but keeps the confirmed value.
    QTest::newRow("cleared") << QStringList{"read", "clear"} << ""
                             << "none"
                             << "apn.panel" << false;
    // defaults() sets "internet" with the default origin and leaves confirmation alone.
    QTest::newRow("defaults") << QStringList{"read", "defaults"} << "internet"
                              << "default"
                              << "apn.panel" << false;
}

void TestGprsPage::modelKeepsWhereValuesCameFrom()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, value);
    QFETCH(QString, origin);
    QFETCH(QString, confirmed);
    QFETCH(bool, refused);
    PageRig r;
    QVERIFY(r.connect());
    // Both passwords are set on the panel so that a write after the read is not refused.
    r.rig.panel.setSetting("GN", "apn.panel");
    r.rig.panel.setSetting("GI0", "Abcd1234");
    r.rig.panel.setSetting("GI1", "Zyxw9876");
    IniFile ini;
    for (const QString &step : steps) {
        if (step == "read") {
            QVERIFY(r.read());
        } else if (step == "type") {
            r.page.etSIM1ADDR->setText("apn.typed");
        } else if (step == "empty") {
            r.page.etSIM1ADDR->clear();
        } else if (step == "refuse") {
            // From here on, every "+GN=" gets an error reply. Returning an answer takes the place
            // of the panel's own handling.
            r.rig.panel.registerHandler("+GN=", [](sim::PanelModel &, const QString &) {
                return std::optional(sim::Answer::err());
            });
        } else if (step == "write") {
            QVERIFY(r.write());
            // write() returns true even on a refusal. Only lastOperationOk tells the two apart.
            QCOMPARE(r.rig.dev.lastOperationOk, !steps.contains("refuse"));
            const QStringList sent = r.sent().filter("+GN=");
            QVERIFY(!sent.isEmpty());
            // Each "+GN=" the write sent carries the value the row expects.
            for (const QString &c : sent)
                QCOMPARE(c, "+GN=" + value);
        } else if (step == "save") {
            r.page.saveSettings(ini);
        } else if (step == "clear") {
            r.page.clearPage(0, 0);
        } else if (step == "load") {
            r.page.loadSettings(ini);
        } else if (step == "defaults") {
            r.page.defaults();
        }
    }
    const SettingsModel &m = *r.page.model();
    const QString id = "etSIM1ADDR";
    QCOMPARE(m.value(id), value);
    QCOMPARE(r.page.etSIM1ADDR->text(), value);
    QCOMPARE(SettingsModel::originName(m.origin(id)), origin);
    QCOMPARE(m.confirmed(id).value_or("-"), confirmed);
    QCOMPARE(m.refused(id), refused);
    // The other settings went through the model too: the widgets show it.
    QCOMPARE(m.value("etSIM1SPSWD"), r.page.etSIM1SPSWD->text());
    // The model holds cbTime as the decimal list index.
    QCOMPARE(m.value("cbTime"), QString::number(r.page.cbTime->currentIndex()));
}

// The channels page sets the shared flag's boxes without their signals; the
// GPRS write still sends what the page shows.
void TestGprsPage::channelsFlagReachesTheWrite()
{
    PageRig r;
    ChannelsPage ways;
    ways.attachDevice(&r.rig.dev);
    QVERIFY(r.connect());
    r.fill();
    QVERIFY(!ways.CheckBox1->isChecked());
    // Each click toggles the channels box. cb11 and the model's "cb11" entry follow it as "true"
    // or "false", even though the box is set without its signals.
    for (const bool on : {true, false, true}) {
        ways.CheckBox1->click();
        QCOMPARE(r.page.cb11->isChecked(), on);
        QCOMPARE(r.page.model()->value("cb11"), on ? "true" : "false");
    }
    QVERIFY(r.write());
    // The last click left the flag on, so the write opens with "+GA=1".
    QCOMPARE(r.sent().first(), "+GA=1");
}

// The model's section of a settings file is byte for byte the one the walk
// over the controls wrote, and a file loads into the same values, missing
// keys and values no control takes included.
void TestGprsPage::fileAsTheControlWalkHasIt_data()
{
    QTest::addColumn<QByteArray>("file"); // loaded first; then saved
    QTest::newRow("empty file") << QByteArray();
    // Every formGPRS key with a value each control takes.
    QTest::newRow("every key") << QByteArray(
        "[formGPRS]\r\netSIM1Phone=*99***1#\r\netSIM1ADDR=apn\r\netSIM1LOGIN=u\r\n"
        "etSIM1PSWD=p\r\netSIM1IP=1.2.3.4\r\netSIM1Port=4000\r\netSIM1SPSWD=Abcd1234\r\n"
        "etServerAddr2=5.6.7.8\r\netServerPort2=5000\r\netServerPswd2=Zyxw9876\r\n"
        "cb11=1\r\ncbTime=3\r\ncbP=1\r\nEdit1=60\r\n");
    QTest::newRow("keys in another order, one missing")
        << QByteArray("[formGPRS]\r\ncbP=1\r\nEdit1=60\r\netSIM1ADDR=apn\r\n");
    // An index no cbTime item has must be handled the same way by both loaders.
    QTest::newRow("list index no item has") << QByteArray("[formGPRS]\r\ncbTime=9\r\n");
    QTest::newRow("list index not a number") << QByteArray("[formGPRS]\r\ncbTime=x\r\n");
    // Flags written as words rather than digits.
    QTest::newRow("flag as a word") << QByteArray("[formGPRS]\r\ncb11=true\r\ncbP=yes\r\n");
    // A second section must survive the save unchanged.
    QTest::newRow("other sections kept")
        << QByteArray("[Other]\r\nk=v\r\n[formGPRS]\r\nEdit1=20\r\n");
}

void TestGprsPage::fileAsTheControlWalkHasIt()
{
    QFETCH(QByteArray, file);
    const QString section = QStringLiteral("formGPRS");
    // One page loads through its model and the other through the control walk. Both start from the
    // same filled fields with cbP checked, so keys missing from the file must leave identical
    // values.
    GprsPage byModel, byWalk;
    fillPage(byModel);
    fillPage(byWalk);
    byModel.cbP->setChecked(true);
    byWalk.cbP->setChecked(true);
    byModel.loadSettings(IniFile::fromBytes(file));
    loadControls(IniFile::fromBytes(file), section, &byWalk, PageFamily::Form, false);
    // Pairs controls by object name and compares the value each one holds.
    for (QWidget *w : ControlValue::controls(&byWalk))
        QCOMPARE(ControlValue::read(byModel.findChild<QWidget *>(w->objectName())),
                 ControlValue::read(w));
    // Both saves start from the loaded file's bytes, so sections other than formGPRS must also
    // come out the same.
    IniFile savedByModel = IniFile::fromBytes(file), savedByWalk = IniFile::fromBytes(file);
    byModel.saveSettings(savedByModel);
    saveControls(savedByWalk, section, &byWalk, PageFamily::Form);
    QCOMPARE(savedByModel.toBytes(), savedByWalk.toBytes());
}

// The GPRS page's clear before its read, and its read, set the shared flag
// off and on: the channels keep their types and rows; only the installer's
// click on the flag drops the types it no longer allows.
void TestGprsPage::gprsClearAndReadKeepTheChannels()
{
    TOutArray queue;
    TDevVelmar dev(&queue);
    ChannelsPage ways;
    dev.registerPage(&ways);
    ways.attachDevice(&dev);
    GprsPage gprs;
    gprs.attachDevice(&dev);
    // As a channels read shows them: GPRS online on, then the types.
    ways.CheckBox1->setChecked(true);
    // The first three channels get these types.
    const QList<int> shown{ChannelsCodec::GsmDigital, ChannelsCodec::SmsInet,
                           ChannelsCodec::SmsSim};
    for (int n = 0; n < shown.size(); ++n) {
        // "111", "222" and "333" mark the channel rows, so a row moving up can be seen.
        ways.etP[n]->setText(QString::number(n + 1).repeated(3));
        ways.cb[n]->setCurrentIndex(ChannelsCodec::indexOfCode(shown[n], true));
    }
    // channelTypeCode counts channels from 1.
    const auto types = [&] {
        QList<int> out;
        for (int n = 1; n <= 3; ++n)
            out << ways.channelTypeCode(n);
        return out;
    };
    QCOMPARE(types(), shown);

    // clearPage turns the shared flag off on both pages.
    gprs.clearPage(0, 0);
    QVERIFY(!ways.CheckBox1->isChecked());
    gprs.cb11->setChecked(true); // the read's "+GA" = 1
    QVERIFY(ways.CheckBox1->isChecked());
    // Neither the clear nor the read-like set changed a type or a phone row.
    QCOMPARE(types(), shown);
    QCOMPARE(ways.etP[1]->text(), "222");

    // The installer switching it off and on again drops "SMS на inet-сервер".
    ways.CheckBox1->click();
    QVERIFY(!gprs.cb11->isChecked());
    QCOMPARE(types(), shown);
    ways.CheckBox1->click();
    QVERIFY(gprs.cb11->isChecked());
    // SmsInet is dropped. SmsSim moves up from channel 3 to channel 2 together with its "333", and
    // channel 3 becomes NoType.
    QCOMPARE(types(),
             QList<int>({ChannelsCodec::GsmDigital, ChannelsCodec::SmsSim, ChannelsCodec::NoType}));
    QCOMPARE(ways.etP[1]->text(), "333");
}

QTEST_MAIN(TestGprsPage)
#include "test_gprs_page.moc"

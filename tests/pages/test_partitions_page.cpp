// The partitions page offscreen against the simulated panel, with the wired
// loops page it works with.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "pages/general/PartitionsPage.h"
#include "pages/general/LoopsPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// This rig is a PageSession for the partitions page plus a loops page on the same device, so the
// coupled loops traffic shows in the same command log.
struct PartitionsRig : PageSession<PartitionsPage>
{
    LoopsPage loops;

    // The panel's build decides which groups and commands the pages use. buildAdaptation and
    // hiddenColumnsGoBackAsHeld pass builds below 54.
    explicit PartitionsRig(int build = 54)
    {
        rig.panel.setBuild(build);
        // The 300 ms timeouts stop an unanswered request from holding a test up for long.
        page.requestTimeoutMs = 300;
        loops.requestTimeoutMs = 300;
        // The loops page is attached and registered on the same device, which is how a partitions
        // read or write comes to include the +wz traffic checked below.
        loops.attachDevice(&rig.dev);
        rig.dev.registerPage(&loops);
    }
    // This connects the session, then adapts the loops page to the id just read. It returns false
    // if the connection fails.
    bool up()
    {
        if (!connect())
            return false;
        loops.adaptToPanel(rig.dev.id);
        return true;
    }
    // Only commands holding "=" are writes, so bare requests such as "+wz" or "+p" are left out.
    QStringList written() const { return sent().filter("="); }
    // Record k goes under the panel key pk. With fewer than six records, the rest stay as the
    // simulated panel holds them.
    void setRecords(const QStringList &records)
    {
        for (int k = 0; k < records.size(); ++k)
            rig.panel.setSetting(QString("p%1").arg(k), records[k]);
    }
};

} // namespace

class TestPartitionsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void readRecords();
    void writeRecord();
    void eventLimit_data();
    void eventLimit();
    void masks_data();
    void masks();
    void fireOnPartition4();
    void day24AndShowcase();
    void sirenDuration_data();
    void sirenDuration();
    void readThenWriteSendsBackWhatWasRead();
    void garbledStatesRefreshIsAskedAgain();
    void fireKeepsTheEmptyLogFlag_data();
    void fireKeepsTheEmptyLogFlag();
    void hiddenColumnsGoBackAsHeld_data();
    void hiddenColumnsGoBackAsHeld();
    void shortSirenModesEndTheRead();
    void buildAdaptation_data();
    void buildAdaptation();
    void settingsKeys();
    void defaultsReachEveryControl();
};

void TestPartitionsPage::readRecords()
{
    PartitionsRig r;
    QVERIFY(r.up());
    r.setRecords(
        {"2000010000", "1100000000", "00000001E3", "0000000003", "0000000004", "0000000005"});
    r.rig.panel.setSetting("x", "03");
    QVERIFY(r.read());
    QVERIFY(r.rig.dev.lastOperationOk);
    // An alarm in a 24-hour partition keeps its alarm text.
    QCOMPARE(r.page.etState[0]->text(), "Была тревога");
    // The 24-hour box follows character 5 of "2000010000".
    QVERIFY(r.page.cb24h[0]->isChecked());
    QCOMPARE(r.page.etState[1]->text(), "Под охраной");
    QVERIFY(r.page.cbQuick1[1]->isChecked());
    // The hex "1E" in the third record shows as 030, and its reported digit 3 shows as the combo
    // text 4.
    QCOMPARE(r.page.meIN[2]->text(), "030");
    QCOMPARE(r.page.cbR[2]->currentText(), "4");
    // The EXIT box of the 24-hour partition is cleared by the partition check.
    QVERIFY(!r.page.exitBox[0]->isChecked());
    QVERIFY(!r.page.exitBox[0]->isEnabled());
    QVERIFY(r.page.exitBox[1]->isChecked());
    QCOMPARE(TestColours::text(r.page.lca), TestColours::Ok);
    // Then the loops (its coupled page) were read.
    QVERIFY(r.sent().contains("+wz"));
    // The loops' +wz request must come after the partitions' last +dx request, so the coupled page
    // is read second.
    QVERIFY(r.sent().indexOf("+wz") > r.sent().indexOf("+dx"));
}

void TestPartitionsPage::writeRecord()
{
    PartitionsRig r;
    QVERIFY(r.up());
    r.setRecords({"1000000000"});
    QVERIFY(r.read());
    // The siren box sets character 4, and the typed 30 goes out as hex 1E.
    r.page.cbSiren[0]->setChecked(true);
    r.page.meIN[0]->setText("30");
    // Combo index 0 gives reported 0, the record's last character.
    r.page.cbR[0]->setCurrentIndex(0);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // Quick arming and the empty-log wait go back as read (hidden columns).
    QVERIFY(r.written().contains("+p0=10001001E0"));
    // The simulated panel stored the same record, so the write reached it and not just the log.
    QCOMPARE(r.rig.panel.setting("p0"), "10001001E0");
    // Loops follow, as the coupled write.
    QVERIFY(r.written().filter("+wz=").size() == 1);
}

void TestPartitionsPage::eventLimit_data()
{
    QTest::addColumn<bool>("withoutLimit");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("command");
    QTest::newRow("no limit") << true << "100"
                              << "+CA=00";
    QTest::newRow("100") << false << "100"
                         << "+CA=64";
}

void TestPartitionsPage::eventLimit()
{
    QFETCH(bool, withoutLimit);
    QFETCH(QString, count);
    QFETCH(QString, command);
    PartitionsRig r;
    QVERIFY(r.up());
    // The count edit is disabled while no limit is set.
    r.page.cbWithoutLimit->setChecked(withoutLimit);
    QCOMPARE(r.page.eca->isEnabled(), !withoutLimit);
    r.page.eca->setText(count);
    QVERIFY(r.write());
    QVERIFY(r.written().contains(command));
    r.rig.panel.clearCommands();
    // The page is cleared before the read, so the box and the count can only come from the panel.
    r.page.clearPage(0, 0);
    QVERIFY(r.read());
    QCOMPARE(r.page.cbWithoutLimit->isChecked(), withoutLimit);
    if (!withoutLimit)
        QCOMPARE(r.page.eca->text(), "100");
}

void TestPartitionsPage::masks_data()
{
    QTest::addColumn<QList<int>>("showcase");
    QTest::addColumn<QList<int>>("firePossible");
    QTest::addColumn<QString>("dx");
    QTest::addColumn<QString>("dn");
    QTest::newRow("showcase 3, fire possible 1 and 6")
        << QList<int>{2} << QList<int>{0, 5} << "+dx=04"
        << "+dn=21";
    QTest::newRow("none") << QList<int>{} << QList<int>{} << "+dx=00"
                          << "+dn=00";
}

void TestPartitionsPage::masks()
{
    QFETCH(QList<int>, showcase);
    QFETCH(QList<int>, firePossible);
    QFETCH(QString, dx);
    QFETCH(QString, dn);
    PartitionsRig r;
    QVERIFY(r.up());
    for (int k : showcase)
        r.page.Showcase[k]->setChecked(true);
    for (int k : firePossible)
        r.page.pp[k]->setChecked(true);
    QVERIFY(r.write());
    QVERIFY(r.written().contains(dx));
    QVERIFY(r.written().contains(dn));
    // Read back into a cleared page.
    r.page.clearPage(0, 0);
    QVERIFY(r.read());
    // The read must restore exactly the listed boxes and leave every other one clear.
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(r.page.Showcase[k]->isChecked(), showcase.contains(k));
        QCOMPARE(r.page.pp[k]->isChecked(), firePossible.contains(k));
    }
}

void TestPartitionsPage::fireOnPartition4()
{
    // There is no up() here: the type rules act on the widgets alone, with no panel.
    PartitionsRig r;
    r.loops.cbRazdNum[0]->setCurrentIndex(3);
    r.page.cb24h[3]->setChecked(false);
    r.page.exitBox[3]->setChecked(true);
    r.page.cbFire[3]->setChecked(true);
    // Fire on partition 3 clears and locks the 24-hour box, locks the empty-log and delay edits,
    // shows the armed text, and clears and locks EXIT even though it was just checked.
    QVERIFY(!r.page.cb24h[3]->isChecked());
    QVERIFY(!r.page.cb24h[3]->isEnabled());
    QVERIFY(!r.page.cbEmpty[3]->isEnabled());
    QVERIFY(!r.page.meIN[3]->isEnabled());
    QCOMPARE(r.page.etState[3]->text(), "Под охраной");
    QVERIFY(!r.page.exitBox[3]->isChecked());
    QVERIFY(!r.page.exitBox[3]->isEnabled());
    // Both wired loops make one fire loop in partition 4.
    QCOMPARE(r.loops.cbRazdNum[1]->currentIndex(), 3);
    QVERIFY(r.loops.isFireLoop(0) && r.loops.isFireLoop(1));
    r.page.cbFire[3]->setChecked(false);
    // Turning fire off unlocks the boxes and shows the disarmed text, and loop 0 is no longer a
    // fire loop.
    QVERIFY(r.page.cb24h[3]->isEnabled());
    QCOMPARE(r.page.etState[3]->text(), "Снято");
    QVERIFY(r.page.exitBox[3]->isEnabled());
    QVERIFY(!r.loops.isFireLoop(0));
}

void TestPartitionsPage::day24AndShowcase()
{
    PartitionsRig r;
    QSignalSpy assignability(r.page.partitions(), &PartitionsModel::changed);
    r.loops.cbRazdNum[0]->setCurrentIndex(1);
    r.loops.cbZn[0]->setCurrentIndex(1);
    r.loops.meTO[0]->setText("045");
    // ko[1] is checked first so that turning 24-hour on can be seen to clear it.
    r.page.ko[1]->setChecked(true);
    r.page.cb24h[1]->setChecked(true);
    QVERIFY(!r.page.cbFire[1]->isEnabled());
    QVERIFY(!r.page.ko[1]->isChecked() && !r.page.ko[1]->isEnabled());
    QVERIFY(!r.page.assignable(1));
    // There is exactly one changed signal, for the single partition whose assignability flipped.
    QCOMPARE(assignability.size(), 1);
    // The loop of the 24-hour partition is instant, without an entry delay.
    QCOMPARE(r.loops.cbZn[0]->currentIndex(), 0);
    QCOMPARE(r.loops.meTO[0]->text(), "000");
    r.page.cb24h[1]->setChecked(false);
    QVERIFY(r.page.cbFire[1]->isEnabled());

    // One showcase at a time; it is a 24-hour partition codes may still take.
    r.page.Showcase[2]->setChecked(true);
    // A showcase forces and locks its own 24-hour box, yet stays assignable.
    QVERIFY(r.page.cb24h[2]->isChecked() && !r.page.cb24h[2]->isEnabled());
    QVERIFY(r.page.assignable(2));
    r.page.Showcase[4]->setChecked(true);
    // Checking a second showcase unchecks the first and unlocks its 24-hour box.
    QVERIFY(!r.page.Showcase[2]->isChecked());
    QVERIFY(r.page.cb24h[2]->isEnabled());
    QVERIFY(r.page.cb24h[4]->isChecked());
}

void TestPartitionsPage::sirenDuration_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("day24");
    QTest::addColumn<QString>("shown");
    QTest::newRow("3") << "3" << false << "005";
    QTest::newRow("300") << "300" << false << "255";
    QTest::newRow("300 with a 24-hour partition") << "300" << true << "254";
}

void TestPartitionsPage::sirenDuration()
{
    QFETCH(QString, typed);
    QFETCH(bool, day24);
    QFETCH(QString, shown);
    // This is a bare page with no device. etSyr normalises its own text whenever setText is
    // called.
    PartitionsPage page;
    page.cb24h[5]->setChecked(day24);
    page.etSyr->setText(typed);
    QCOMPARE(page.etSyr->text(), shown);
    // A partition turning 24-hour takes 255 down to 254.
    page.cb24h[5]->setChecked(false);
    page.etSyr->setText("255");
    // With partition 5 no longer 24-hour, 255 is kept until partition 0 turns 24-hour.
    page.cb24h[0]->setChecked(true);
    QCOMPARE(page.etSyr->text(), "254");
}

void TestPartitionsPage::readThenWriteSendsBackWhatWasRead()
{
    PartitionsRig r;
    QVERIFY(r.up());
    // These records, counters and masks are all away from their defaults, so a write that rebuilt
    // any of them from fixed values would show up here.
    r.setRecords(
        {"1110100A00", "0110010001", "2111000F05", "0110000002", "0110000003", "0110000304"});
    r.rig.panel.setSetting("x", "31");
    r.rig.panel.setSetting("CA", "14");
    r.rig.panel.setSetting("y", "3C");
    r.rig.panel.setSetting("yc", "0");
    r.rig.panel.setSetting("ym", "120");
    r.rig.panel.setSetting("da", "100001");
    r.rig.panel.setSetting("dn", "09");
    r.rig.panel.setSetting("ds", "07");
    r.rig.panel.setSetting("dx", "00");
    r.rig.panel.setSetting("dt", "07");
    QVERIFY(r.read());
    QVERIFY(r.rig.dev.lastOperationOk);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QVERIFY(r.rig.dev.lastOperationOk);
    const QStringList w = r.written();
    const QStringList expected{
        "+CA=14",         "+y=3C",          "+yc=0",          "+ym=120",
        "+p0=1110100A00", "+p1=0110010001", "+p2=2111000F05", "+p3=0110000002",
        "+p4=0110000003", "+p5=0110000304", "+x=31",          "+da=100001",
        "+dn=09",         "+ds=07",         "+dx=00",         "+dt=07"};
    // Only the first sixteen writes are compared: CA, then y, yc and ym, the six records, x, and
    // finally da, dn, ds, dx and dt. Loops writes may follow them.
    QCOMPARE(w.mid(0, expected.size()), expected);
}

// A write takes the partitions' states from the panel first: a state the
// line turned into another valid one would go to the panel, and the window
// would show it too, so no read-back could tell.
void TestPartitionsPage::garbledStatesRefreshIsAskedAgain()
{
    PartitionsRig r;
    QVERIFY(r.up());
    QVERIFY(r.read());
    // After a good read, the next +p answer is scripted to disagree with the panel's stored
    // records, giving state 1 for partition 0.
    r.rig.panel.expect("+p", {sim::Chunk{"+p\r\n1000000000 0000000001 0000000002 0000000003 "
                                         "0000000004 0000000005\r\nOK\r\n",
                                         0}});
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QVERIFY2(r.rig.dev.lastOperationOk, qPrintable(r.rig.log()));
    // The write still succeeds, and the state the panel holds goes back for p0 rather than the
    // scripted 1.
    QCOMPARE(r.written().filter("+p0="), QStringList{"+p0=0000000000"});
    QCOMPARE(r.rig.panel.setting("p0"), "0000000000");
    QVERIFY(r.rig.log().contains("ответы на +p расходятся"));
}

void TestPartitionsPage::hiddenColumnsGoBackAsHeld_data()
{
    // Quick arming 1, quick arming 2 and the empty-log wait of every record
    // (columns hidden), and the fire-possibility mask (column hidden below
    // build 54): as the page holds them, or the fixed values where it holds none.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("quick"); // three flags written for each partition
    QTest::addColumn<QString>("dn");
    QTest::addColumn<bool>("fixedLogged");
    QTest::newRow("read") << "read"
                          << "010"
                          << "+dn=05" << false;
    QTest::newRow("file with the keys") << "file"
                                        << "001"
                                        << "+dn=12" << false;
    QTest::newRow("file of the older program") << "old file"
                                               << "110"
                                               << "+dn=00" << true;
    QTest::newRow("never read") << "nothing"
                                << "110"
                                << "+dn=00" << true;
}

void TestPartitionsPage::hiddenColumnsGoBackAsHeld()
{
    QFETCH(QString, source);
    QFETCH(QString, quick);
    QFETCH(QString, dn);
    QFETCH(bool, fixedLogged);
    // Build 53 hides QuickGroup and RzGroupBox16, so these columns cannot be changed from the
    // window.
    PartitionsRig r(53);
    QVERIFY(r.up());
    QVERIFY(!r.page.QuickGroup->isVisibleTo(&r.page));
    QVERIFY(!r.page.RzGroupBox16->isVisibleTo(&r.page));
    // Every record has 010 in characters 1 to 3, which is what a read brings in.
    for (int k = 0; k < 6; ++k)
        r.rig.panel.setSetting(QString("p%1").arg(k), QString("1010100A0%1").arg(k));
    r.rig.panel.setSetting("dn", "05");
    if (source == "read") {
        QVERIFY(r.read());
    } else if (source != "nothing") {
        // Both file rows set a state, but only "file" holds the quick, empty-log and pp keys. n
        // counts from 1, so pp2 and pp5 mark indices 1 and 4, giving 2 + 16 = 18, which is hex 12.
        IniFile ini;
        ini.setValue("formRazd", "etState1", "Снято");
        if (source == "file")
            for (int n = 1; n <= 6; ++n) {
                ini.setValue("formRazd", QString("cbQuick1%1").arg(n), "0");
                ini.setValue("formRazd", QString("cbQuick2%1").arg(n), "0");
                ini.setValue("formRazd", QString("cbEmpty%1").arg(n), "1");
                ini.setValue("formRazd", QString("pp%1").arg(n), n == 2 || n == 5 ? "1" : "0");
            }
        r.page.loadSettings(ini);
    }
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList w = r.written();
    for (int k = 0; k < 6; ++k) {
        const QStringList record = w.filter(QString("+p%1=").arg(k));
        QCOMPARE(record.size(), 1);
        // mid(5,3) skips "+pk=" and the state digit, leaving characters 1 to 3, the quick arming
        // and empty-log flags.
        QCOMPARE(record.first().mid(5, 3), quick);
    }
    QVERIFY2(w.contains(dn), qPrintable(w.join(' ')));
    // The fixed values are logged only when the page held none, for the old file and for the page
    // never read.
    QCOMPARE(r.rig.log().contains("записаны по умолчанию (1, 1, 0)"), fixedLogged);
    QCOMPARE(r.rig.log().contains("Возможность пожара не прочитана"), fixedLogged);
}

void TestPartitionsPage::fireKeepsTheEmptyLogFlag_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("record");
    // Partition 3 is a fire partition whose empty-log wait is on.
    QTest::newRow("read") << "read"
                          << "+p2=*111001002";
    QTest::newRow("file") << "file"
                          << "+p2=*111001002";
    QTest::newRow("fire switched off and on") << "clicks"
                                              << "+p2=*110001002";
}

void TestPartitionsPage::fireKeepsTheEmptyLogFlag()
{
    QFETCH(QString, source);
    QFETCH(QString, record);
    PartitionsRig r;
    QVERIFY(r.up());
    // Record 2 is a fire partition whose character 3, the empty-log wait, is 1.
    r.setRecords(
        {"0110000000", "0110000001", "1111001002", "0110000003", "0110000004", "0110000005"});
    QVERIFY(r.read());
    QVERIFY(r.page.cbFire[2]->isChecked());
    QVERIFY(r.page.cbEmpty[2]->isChecked());
    // A fire partition's empty-log box is locked by the read but keeps its checked state.
    QVERIFY(!r.page.cbEmpty[2]->isEnabled());
    if (source == "file") {
        IniFile ini;
        r.page.saveSettings(ini);
        r.page.clearPage(0, 0);
        r.page.loadSettings(ini);
        QVERIFY(r.page.cbEmpty[2]->isChecked());
    } else if (source == "clicks") {
        // Fire is allowed first; clicking the box off and on then leaves the empty-log box
        // unchecked, so character 3 is written as 0.
        r.page.setFireAllowed(true);
        r.page.cbFire[2]->click();
        r.page.cbFire[2]->click();
        QVERIFY(r.page.cbFire[2]->isChecked());
        QVERIFY(!r.page.cbEmpty[2]->isChecked());
    }
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList sent = r.written().filter("+p2=");
    QCOMPARE(sent.size(), 1);
    // This rebuilds the command with "*" in place of the state digit, so only the flag and delay
    // columns are compared.
    QCOMPARE(sent.first().left(4) + "*" + sent.first().mid(5), record);
}

void TestPartitionsPage::shortSirenModesEndTheRead()
{
    PartitionsRig r;
    QVERIFY(r.up());
    // Two characters are one short. The read stops after +ym and never asks for +da, +dn or +dx.
    r.rig.panel.setSetting("ym", "12");
    QVERIFY(r.read());
    const QStringList sent = r.sent();
    QVERIFY(sent.contains("+ym"));
    QVERIFY(!sent.contains("+da"));
    QVERIFY(!sent.contains("+dn"));
    QVERIFY(!sent.contains("+dx"));
}

void TestPartitionsPage::buildAdaptation_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("firePossible"); // "+dn", "+ds"
    QTest::addColumn<bool>("showcase");     // "+dx"
    QTest::addColumn<bool>("ok2");          // "+da"
    // ok2 (+da) appears from build 29, fire possibility (+dn, +ds) from 30 and the showcase mask
    // (+dx) from 50. Build 18 has none of them.
    QTest::newRow("18") << 18 << false << false << false;
    QTest::newRow("29") << 29 << false << false << true;
    QTest::newRow("30") << 30 << true << false << true;
    QTest::newRow("50") << 50 << true << true << true;
}

void TestPartitionsPage::buildAdaptation()
{
    QFETCH(int, build);
    QFETCH(bool, firePossible);
    QFETCH(bool, showcase);
    QFETCH(bool, ok2);
    PartitionsRig r(build);
    QVERIFY(r.up());
    QCOMPARE(r.page.ShowcaseGroupBox->isVisibleTo(&r.page), showcase);
    QCOMPARE(r.page.RzGroupBox10->isVisibleTo(&r.page), ok2);
    QCOMPARE(r.page.rrr3->isVisibleTo(&r.page), firePossible);
    // The siren-mode hint explains fire partitions, which come with build 30.
    QCOMPARE(r.page.SirenModes->toolTip().isEmpty(), !firePossible);
    // These two stay hidden at every build in the table.
    QVERIFY(!r.page.RzGroupBox16->isVisibleTo(&r.page));
    QVERIFY(!r.page.CheckBox7->isVisibleTo(&r.page));
    QVERIFY(r.read());
    const QStringList sent = r.sent();
    QCOMPARE(sent.contains("+dn"), firePossible);
    QCOMPARE(sent.contains("+dx"), showcase);
    QCOMPARE(sent.contains("+da"), ok2);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList w = r.written();
    // Without the fire-possibility column the mask is written empty.
    QCOMPARE(w.contains("+dn=00"), firePossible);
    // A +dx write appears only at builds where the showcase mask is read.
    QCOMPARE(!w.filter("+dx=").isEmpty(), showcase);
}

void TestPartitionsPage::settingsKeys()
{
    // Saving writes showQuick1Empty as 1 and keys each fire box by its 1-based partition number,
    // so cbFire[1] is saved as cbFire2.
    PartitionsPage page;
    page.cbFire[1]->setChecked(true);
    IniFile ini;
    page.saveSettings(ini);
    QCOMPARE(ini.value("formRazd", "showQuick1Empty"), "1");
    QCOMPARE(ini.value("formRazd", "cbFire2"), "1");

    PartitionsPage loaded;
    loaded.loadSettings(ini);
    // These groups stay hidden while the ini lacks the show keys set below.
    QVERIFY(!loaded.QuickGroup->isVisibleTo(&loaded));
    QVERIFY(!loaded.RzGroupBox12->isVisibleTo(&loaded));
    QVERIFY(!loaded.RazdGroup->isVisibleTo(&loaded));
    // The type rules follow the loaded flags.
    QVERIFY(loaded.cbFire[1]->isChecked());
    QVERIFY(!loaded.cb24h[1]->isEnabled());
    QVERIFY(!loaded.meIN[1]->isEnabled());

    // The second load shows all three groups, and cbWithoutLimit disables the count edit.
    ini.setValue("formRazd", "showQuickEmpty", "1");
    ini.setValue("formRazd", "showFire", "1");
    ini.setValue("formRazd", "showRazd", "1");
    ini.setValue("formRazd", "cbWithoutLimit", "1");
    loaded.loadSettings(ini);
    QVERIFY(loaded.QuickGroup->isVisibleTo(&loaded));
    QVERIFY(loaded.RzGroupBox12->isVisibleTo(&loaded));
    QVERIFY(loaded.RazdGroup->isVisibleTo(&loaded));
    QVERIFY(!loaded.eca->isEnabled());
}

void TestPartitionsPage::defaultsReachEveryControl()
{
    PartitionsRig r;
    QVERIFY(r.up());
    r.page.Showcase[2]->setChecked(true); // a showcase is a 24-hour partition
    QVERIFY(r.page.cb24h[2]->isChecked());
    // CheckBox7, cbSyr1 and the loops' KTS box are moved away from their defaults.
    r.page.CheckBox7->setChecked(true);
    r.page.cbSyr1->setChecked(true);
    r.loops.KTSCheckBox->setChecked(true);

    r.page.defaults(); // "Настройки по умолчанию на данной странице"
    r.loops.defaults();
    // Both pages' defaults clear every showcase and 24-hour box as well as the three boxes set
    // above.
    for (int k = 0; k < PartitionsPage::Count; ++k)
        QVERIFY(!r.page.Showcase[k]->isChecked() && !r.page.cb24h[k]->isChecked());
    QVERIFY(!r.page.CheckBox7->isChecked());
    QVERIFY(!r.page.cbSyr1->isChecked());
    QVERIFY(!r.loops.KTSCheckBox->isChecked());

    // The write that follows sends an empty showcase mask and yc 0.
    QVERIFY(r.write());
    const QStringList written = r.written();
    QVERIFY2(written.contains("+dx=00"), qPrintable(written.join(' ')));
    QVERIFY(written.contains("+yc=0"));
}

QTEST_MAIN(TestPartitionsPage)
#include "test_partitions_page.moc"

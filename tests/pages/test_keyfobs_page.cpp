// The key fob page offscreen against the simulated panel, with the
// partitions page whose showcase and 24-hour partitions it follows.
#include "common/PageSession.h"
#include "pages/general/PartitionsPage.h"
#include "pages/radio/KeyFobsPage.h"
#include "settings/IniFile.h"
#include "sim/RadioDevices.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace Devices = sim::RadioDevices;

namespace {

// The number label's background takes this colour for a fob the page holds as present.
const QColor kGreen(0, 255, 0);

// A key fob page session plus a partitions page on the same simulated device, so the fob page can
// follow that page's showcase and 24-hour columns.
struct FobRig : PageSession<KeyFobsPage>
{
    PartitionsPage razd;

    explicit FobRig(int build = 53)
    {
        page.requestTimeoutMs = 300;
        page.shownMode = [this] { return rig.status(4); };
        rig.panel.setBuild(build);
        razd.attachDevice(&rig.dev);
        rig.dev.registerPage(&razd);
        // programBuild is process-wide, so the destructor sets it back to 999 and the next test
        // does not inherit this build.
        TDevVelmar::programBuild = build;
    }
    ~FobRig() { TDevVelmar::programBuild = 999; }
    void setFob(int fob, const QString &record)
    {
        // Puts the record straight into the simulated panel model, as though the panel already
        // held it before any read.
        rig.panel.withModel([&](sim::PanelModel &m) { Devices::setFob(m, fob, record); });
    }
    QString fob(int n)
    {
        QString out;
        rig.panel.withModel([&](sim::PanelModel &m) { out = Devices::fob(m, n); });
        return out;
    }
    // Checked boxes as "1"/"0", disabled ones as "-" (checked) or "x".
    QString boxes(int n) const
    {
        QString out;
        // n is the fob number counted from 1, so its row is n - 1.
        for (QCheckBox *cb : page.row[n - 1].cb)
            out += cb->isEnabled() ? (cb->isChecked() ? '1' : '0') : (cb->isChecked() ? '-' : 'x');
        return out;
    }
    void setBoxes(int n, const QString &s)
    {
        // Only the checked state is set; each box's enabled state is left as it was.
        for (int k = 0; k < 6; ++k)
            page.row[n - 1].cb[k]->setChecked(s[k] == '1');
    }
    QColor numberColour(int n) const
    {
        return page.row[n - 1].lbN->palette().color(QPalette::Window);
    }
};

} // namespace

class TestKeyFobsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void write();
    void disabledBoxClearedBeforeWrite();
    void noPresentFobNoWrite();
    void showcaseBoxRule_data();
    void showcaseBoxRule();
    void day24DisablesColumn();
    void registrationMarks();
    void clearDefaultsAndFiles();
};

void TestKeyFobsPage::read_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<bool>("present");
    QTest::newRow("0305 partitions 1 and 3") << "0305"
                                             << "101000" << true;
    QTest::newRow("03FF empty") << "03FF"
                                << "000000" << false;
    QTest::newRow("0300 present, no partition") << "0300"
                                                << "000000" << true;
    // Bit 6 cannot be shown, so the page keeps the boxes and button the earlier read left.
    QTest::newRow("0340 no such partition: kept") << "0340"
                                                  << "010010" << true;
}

void TestKeyFobsPage::read()
{
    QFETCH(QString, record);
    QFETCH(QString, boxes);
    QFETCH(bool, present);
    FobRig r;
    QVERIFY(r.connect());
    r.setFob(3, record);
    // What an earlier read left.
    r.setBoxes(3, "010010");
    // Fob 3 starts marked present, so the read must clear that mark for an empty record.
    r.page.row[2].btnAdd->setText("Удалить");
    QVERIFY(r.read());
    QStringList reads;
    // A record the page cannot show may be line noise: asked three times.
    for (int n = 1; n <= 16; ++n)
        for (int i = 0; i < (n == 3 && record == "0340" ? 3 : 1); ++i)
            reads << "+b" + QString("%1").arg(n, 2, 16, QChar('0')).toUpper();
    QCOMPARE(r.sent(), reads + QStringList{"+l=0"});
    QCOMPARE(r.boxes(3), boxes);
    // A present fob shows "Удалить" and an empty one shows "Добавить".
    QCOMPARE(r.page.row[2].btnAdd->text(), present ? "Удалить" : "Добавить");
    // Only the refused record logs the read error.
    QCOMPARE(r.rig.log().contains("Ошибка при чтении настроек брелков!"), record == "0340");
}

void TestKeyFobsPage::write()
{
    FobRig r;
    QVERIFY(r.connect());
    r.setFob(1, "0121");
    r.setFob(3, "0305");
    r.setFob(16, "1000");
    QVERIFY(r.read());
    QCOMPARE(r.numberColour(3), kGreen);
    // Boxes 2 and 3 make mask 06.
    r.setBoxes(3, "011000");
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // Only fobs 1, 3 and 16, the ones present after the read, are written, in number order. Fob 16
    // keeps its mask of 00.
    QCOMPARE(r.sent(), QStringList({"+b01=0121", "+b03=0306", "+b10=1000", "+l=0"}));
    QCOMPARE(r.fob(3), "0306");
    QVERIFY(r.rig.dev.lastOperationOk);
}

void TestKeyFobsPage::disabledBoxClearedBeforeWrite()
{
    FobRig r;
    QVERIFY(r.connect());
    r.setFob(3, "0305");
    r.page.row[2].cb[2]->setEnabled(false); // as an earlier showcase rule left it
    QVERIFY(r.read());
    // The read checks box 3 from mask 05 but leaves it disabled, hence the "-".
    QCOMPARE(r.boxes(3), "10-000");
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // A disabled box is not written, so mask 01 goes out instead of 05, and the box is unchecked
    // afterwards.
    QCOMPARE(r.written(), QStringList({"+b03=0301", "+l=0"}));
    QCOMPARE(r.boxes(3), "10x000");
}

void TestKeyFobsPage::noPresentFobNoWrite()
{
    FobRig r;
    QVERIFY(r.connect());
    r.setBoxes(2, "111111"); // boxes alone are no fob
    QVERIFY(r.write());
    // With no fob present, only the closing "+l=0" is sent.
    QCOMPARE(r.sent(), QStringList({"+l=0"}));
}

void TestKeyFobsPage::showcaseBoxRule_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("checked");   // fob 1 after checking partition 2
    QTest::addColumn<QString>("unchecked"); // after unchecking it again
    // From build 50 on, checking the showcase box clears and disables the rest. Unchecking it
    // enables all boxes except 24-hour box 6.
    QTest::newRow("build 50") << 50 << "x1xxxx"
                              << "00000x";
    // At build 49 there is no rule, and the box just toggles.
    QTest::newRow("build 49") << 49 << "110011"
                              << "100011";
}

void TestKeyFobsPage::showcaseBoxRule()
{
    QFETCH(int, build);
    QFETCH(QString, checked);
    QFETCH(QString, unchecked);
    FobRig r(build);
    r.razd.applyBuild(50); // the showcase column, whatever the panel
    r.razd.cb24h[5]->setChecked(true);
    // Partition 2 becomes the showcase and partition 6 becomes 24-hour.
    r.razd.Showcase[1]->setChecked(true);
    // The partitions page reports index 1 as 24-hour even though only its showcase box was set
    // there.
    QVERIFY(r.razd.is24h(1));
    r.setBoxes(1, "100011");
    // Box 6 is enabled by hand, so the unchecked result shows whether the rule disables it again.
    r.page.row[0].cb[5]->setEnabled(true);
    r.page.row[0].cb[1]->click();
    QCOMPARE(r.boxes(1), checked);
    r.page.row[0].cb[1]->click();
    QCOMPARE(r.boxes(1), unchecked);
}

void TestKeyFobsPage::day24DisablesColumn()
{
    FobRig r;
    r.page.activated(); // finds the partitions page
    // A 24-hour partition disables its box in all 16 fob rows.
    r.razd.cb24h[3]->setChecked(true);
    for (int n = 1; n <= 16; ++n)
        QVERIFY(!r.page.row[n - 1].cb[3]->isEnabled());
    r.razd.Showcase[3]->setChecked(true); // a showcase may be given to fobs
    // Making that partition a showcase enables its box again; clearing either flag after that
    // undoes it.
    QVERIFY(r.page.row[15].cb[3]->isEnabled());
    r.razd.Showcase[3]->setChecked(false);
    QVERIFY(!r.page.row[15].cb[3]->isEnabled());
    r.razd.cb24h[3]->setChecked(false);
    QVERIFY(r.page.row[15].cb[3]->isEnabled());
}

void TestKeyFobsPage::registrationMarks()
{
    FobRig r;
    QVERIFY(r.connect());
    r.setBoxes(5, "001100");
    // Registering a key fob marks row 5 present. A sensor event for number 6 leaves row 6 alone.
    r.page.radioDeviceAdded(r.rig.dev, RadioDevice::KeyFob, 5, QChar());
    r.page.radioDeviceAdded(r.rig.dev, RadioDevice::Sensor, 6, QChar('1'));
    // The page's reactions are queued and take effect only once the queue drains.
    r.rig.queue.DrainQueue();
    QCOMPARE(r.page.row[4].btnAdd->text(), "Удалить");
    QCOMPARE(r.numberColour(5), kGreen);
    QCOMPARE(r.page.row[5].btnAdd->text(), "Добавить");
    QVERIFY(r.write());
    // Boxes 3 and 4 make mask 0C. Fob 5 is written without any read because registration made it
    // present.
    QCOMPARE(r.written(), QStringList({"+b05=050C", "+l=0"}));

    // Deleting the fob clears its boxes, button and colour, so the next write sends no record for
    // it.
    r.page.radioDeviceDeleted(r.rig.dev, RadioDevice::KeyFob, 5);
    r.rig.queue.DrainQueue();
    QCOMPARE(r.page.row[4].btnAdd->text(), "Добавить");
    QCOMPARE(r.boxes(5), "000000");
    QVERIFY(r.numberColour(5) != kGreen);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written(), QStringList({"+l=0"}));
}

void TestKeyFobsPage::clearDefaultsAndFiles()
{
    FobRig r;
    QVERIFY(r.connect());
    r.setFob(2, "0203");
    QVERIFY(r.read());
    IniFile ini;
    r.page.saveSettings(ini);
    // Fob 2 read as "0203", so the key cb021 is saved as 1 for its first box.
    QCOMPARE(ini.value("formBibelot", "cb021"), "1");
    QCOMPARE(ini.value("formBibelot", "btnAdd2"), "Удалить");
    // A file never changes the fobs.
    ini.setValue("formBibelot", "btnAdd2", "Добавить");
    ini.setValue("formBibelot", "cb021", "0");
    r.page.loadSettings(ini);
    // The boxes and the button stay as the read left them.
    QCOMPARE(r.boxes(2), "110000");
    QCOMPARE(r.page.row[1].btnAdd->text(), "Удалить");

    r.page.row[1].btnAdd->setEnabled(false);
    // defaults() clears the boxes but keeps the fob present and enables the button again.
    r.page.defaults();
    QCOMPARE(r.boxes(2), "000000");
    QCOMPARE(r.page.row[1].btnAdd->text(), "Удалить");
    QVERIFY(r.page.row[1].btnAdd->isEnabled());
    // clearPage drops presence: the button returns to "Добавить" and the number is no longer
    // green.
    r.page.clearPage(0, 0);
    QCOMPARE(r.page.row[1].btnAdd->text(), "Добавить");
    QVERIFY(r.numberColour(2) != kGreen);
}

QTEST_MAIN(TestKeyFobsPage)
#include "test_keyfobs_page.moc"

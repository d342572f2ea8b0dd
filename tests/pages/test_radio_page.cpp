// The radio sensor page offscreen against the simulated panel: read, write
// (with the type codes that have no text), the slot rules, the pop-up menu,
// registration and deletion marks, settings files.
#include "common/PageSession.h"
#include "link/WorkerCommand.h"
#include "pages/general/PartitionsPage.h"
#include "pages/radio/RadioSensorsPage.h"
#include "settings/IniFile.h"
#include "sim/RadioDevices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Devices = sim::RadioDevices;

namespace {

// Drives RadioSensorsPage against the simulated panel and checks what reads, writes, list rules,
// the pop-up menu, registration events and settings files leave in the 32 slot rows. RadioRig sets
// the panel build, shortens request timeouts and offers 1-based slot accessors, plus helpers that
// place or fetch records in the simulated panel. A typical case places records with setSensor,
// reads (often after clearPage, as the main window does), changes widgets, clears the panel's
// command log and writes, then compares the commands sent. A slot present on the panel shows its
// number label in this green.
const QColor kGreen(0, 255, 0);

struct RadioRig : PageSession<RadioSensorsPage>
{
    explicit RadioRig(int build = 53)
    {
        // At 300 ms per request, the silent-line case stays short even though each of its attempts
        // waits out the timeout.
        page.requestTimeoutMs = 300;
        page.shownMode = [this] { return rig.status(4); };
        // The build picks the type table: code 2 reads as fire at 29 and as smoke from 30.
        rig.panel.setBuild(build);
    }
    void setSensor(int slot, const QString &record)
    {
        // The record goes straight into the simulated panel's model, so only the page's own
        // commands show in sent().
        rig.panel.withModel([&](sim::PanelModel &m) { Devices::setSensor(m, slot, record); });
    }
    QString sensor(int slot)
    {
        QString out;
        rig.panel.withModel([&](sim::PanelModel &m) { out = Devices::sensor(m, slot); });
        return out;
    }
    // As the main window reads the page: its clear, then command 3.
    bool readCleared()
    {
        page.clearPage(0, 0);
        return read();
    }
    // Slot numbers here are 1-based and page.slot is 0-based: slot(7) is page.slot[6].
    const RadioSensorsPage::Slot &slot(int n) const { return page.slot[n - 1]; }
    QList<int> lists(int n) const
    {
        // Partition index is the partition minus 1, delay index counts 4 s steps, and zone index
        // is 0 instant, 1 entry, 2 pass-through.
        return {slot(n).cbR->currentIndex(), slot(n).cbZ->currentIndex(),
                slot(n).cbZn->currentIndex()};
    }
    QList<bool> enabled(int n) const
    {
        return {slot(n).cbR->isEnabled(), slot(n).cbZ->isEnabled(), slot(n).cbZn->isEnabled()};
    }
    QColor numberColour(int n) const { return slot(n).lbN->palette().color(QPalette::Window); }
    void choose(QComboBox *c, int index)
    {
        c->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice.
        // Emitting it here runs the page's rule handlers.
        Q_EMIT c->activated(index);
    }
};

} // namespace

class TestRadioPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readSlot_data();
    void readSlot();
    void textlessTypeKeepsText();
    void unparsableSlotKeepsItsState();
    void writeSendsPresentSlots();
    void textlessTypeWrite_data();
    void textlessTypeWrite();
    void noPresentSlotNoWrite();
    void refusedWriteEndsThePage();
    void silentLineEndsTheWrite();
    void stopEndsTheWait();
    void zoneAndDelayRules_data();
    void zoneAndDelayRules();
    void menuCommands();
    void day24PartitionResetsItsSensors();
    void registrationMarks_data();
    void registrationMarks();
    void clearAndDefaults();
    void settingsFileKeepsPresence();
    void alreadyRegisteredOnlyMarksPresent();
    void settingsFileKeepsTypeCodes_data();
    void settingsFileKeepsTypeCodes();
};

void TestRadioPage::readSlot_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QList<int>>("lists");    // partition, delay, zone
    QTest::addColumn<QList<bool>>("enabled"); // partition, delay, zone
    // Traced: type 4, partition 1 (index 0), delay 3 (12 s), zone 1.
    QTest::newRow("0741031 motion, entry 12 s")
        << 53 << "0741031"
        << "ИК \"Объемник\"" << true << QList<int>{0, 3, 1} << QList<bool>{true, true, true};
    QTest::newRow("07FFFFF empty")
        << 53 << "07FFFFF"
        << "" << false << QList<int>{0, 0, 0} << QList<bool>{false, false, false};
    QTest::newRow("code 2 at build 29 is fire, forced instant")
        << 29 << "0722031"
        << "Пожарный" << true << QList<int>{1, 0, 0} << QList<bool>{true, false, false};
    QTest::newRow("code 2 at build 30 is smoke, no zone type")
        << 30 << "0722031"
        << "Дымовой" << true << QList<int>{1, 3, 1} << QList<bool>{true, true, false};
    // Partition 6 is index 5; the panel's delay 5 and zone 2 are forced to 0 for a call point.
    QTest::newRow("call point, forced instant")
        << 53 << "0786052"
        << "ИПР" << true << QList<int>{5, 0, 0} << QList<bool>{true, false, false};
    // Type A, partition 3 (index 2), delay 8, zone 2. The delay list is locked yet keeps 8.
    QTest::newRow("pass-through keeps the panel's delay")
        << 53 << "07A3082"
        << "Геркон CR2032" << true << QList<int>{2, 8, 2} << QList<bool>{true, false, true};
}

void TestRadioPage::readSlot()
{
    QFETCH(int, build);
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(bool, present);
    QFETCH(QList<int>, lists);
    QFETCH(QList<bool>, enabled);
    RadioRig r(build);
    QVERIFY(r.connect());
    r.setSensor(7, record);
    // What an earlier read left in the slot.
    r.page.slot[6].etT->setText("Разбития");
    r.page.slot[6].btnAdd->setText("Удалить");
    QVERIFY(r.read());
    QStringList reads;
    // Each slot is asked for in order as +z with two upper-case hex digits, +z01 to +z20 for slot
    // 32. The read closes with +l=0.
    for (int s = 1; s <= 32; ++s)
        reads << "+z" + QString("%1").arg(s, 2, 16, QChar('0')).toUpper();
    QCOMPARE(r.sent(), reads + QStringList{"+l=0"});
    QCOMPARE(r.slot(7).etT->text(), text);
    QCOMPARE(r.slot(7).btnAdd->text(), present ? "Удалить" : "Добавить");
    // The green number and the button text both follow presence.
    QCOMPARE(r.numberColour(7) == kGreen, present);
    QCOMPARE(r.lists(7), lists);
    QCOMPARE(r.enabled(7), enabled);
    // A valid record, empty or not, logs no error.
    QVERIFY(!r.rig.log().contains("Ошибка"));
}

void TestRadioPage::textlessTypeKeepsText()
{
    // Type 6: a sensor is there; the text cannot say which.
    RadioRig r;
    QVERIFY(r.connect());
    // Partition digit 2 reads back as list index 1; delay and zone are 0.
    r.setSensor(7, "0762000");
    r.page.slot[6].etT->setText("Разбития");
    QVERIFY(r.read());
    // The pre-set text stays because code 6 has no text of its own to put there.
    QCOMPARE(r.slot(7).etT->text(), "Разбития");
    QCOMPARE(r.slot(7).btnAdd->text(), "Удалить");
    QCOMPARE(r.numberColour(7), kGreen);
    QCOMPARE(r.lists(7), (QList<int>{1, 0, 0}));
    // After the main window's clear the text is empty, the slot still usable.
    QVERIFY(r.readCleared());
    QCOMPARE(r.slot(7).etT->text(), "");
    QCOMPARE(r.slot(7).btnAdd->text(), "Удалить");
    QVERIFY(r.slot(7).cbR->isEnabled());
}

void TestRadioPage::unparsableSlotKeepsItsState()
{
    RadioRig r;
    QVERIFY(r.connect());
    r.setSensor(3, "0341031");
    r.setSensor(7, "0741031");
    // The first read fills slots 3 and 7 with a valid motion sensor, the state both must keep.
    QVERIFY(r.read());
    // Slot 3 gets a non-hex digit and slot 7 gets slot 9's record, so decode rejects both.
    r.setSensor(3, "03410G1");
    r.setSensor(7, "0941031"); // another slot's record
    // A valid reed record for slot 9, which comes after both bad slots.
    r.setSensor(9, "0911000");
    QVERIFY(r.read());
    for (int n : {3, 7}) {
        QCOMPARE(r.slot(n).etT->text(), "ИК \"Объемник\"");
        QCOMPARE(r.slot(n).btnAdd->text(), "Удалить");
        QCOMPARE(r.lists(n), (QList<int>{0, 3, 1}));
    }
    // The read went on past both.
    QCOMPARE(r.slot(9).etT->text(), "СМК \"Геркон\"");
    QVERIFY(r.rig.log().contains("Ошибка при чтении настроек радиодатчиков!"));
    // The read still reached the end, but the operation counts as failed.
    QVERIFY(!r.rig.dev.lastOperationOk);
}

void TestRadioPage::writeSendsPresentSlots()
{
    RadioRig r;
    QVERIFY(r.connect());
    // Slots 1, 5 and 32 are present; 32 is the last slot, +z20.
    r.setSensor(1, "0111000");
    r.setSensor(5, "0542041");
    r.setSensor(32, "20D6002");
    QVERIFY(r.readCleared());
    // Index 2 is partition 3, so slot 5's record turns from 0542041 into 0543041.
    r.choose(r.page.slot[4].cbR, 2);
    // Clearing the log drops the read commands, leaving only the write's.
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // Only present slots are written, in slot order, then +l=0.
    QCOMPARE(r.sent(), QStringList({"+z01=0111000", "+z05=0543041", "+z20=20D6002", "+l=0"}));
    QCOMPARE(r.sensor(5), "0543041");
    QVERIFY(r.rig.dev.lastOperationOk);
}

void TestRadioPage::textlessTypeWrite_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kept");
    // A file knows texts only: an empty text writes an empty type, as always.
    QTest::newRow("loaded from a file") << true << "+z07=07F2031"
                                        << "07FFFFF";
    // Read from the panel: the panel's own code goes back.
    QTest::newRow("read from the panel") << false << "+z07=0762031"
                                         << "0762031";
}

void TestRadioPage::textlessTypeWrite()
{
    QFETCH(bool, fromFile);
    QFETCH(QString, command);
    QFETCH(QString, kept);
    RadioRig r;
    QVERIFY(r.connect());
    // Code 6, partition 2, delay 3, zone 1.
    r.setSensor(7, "0762031");
    if (fromFile) {
        IniFile ini;
        // Text and button keys use the bare slot number while list keys are zero-padded: etT7 but
        // cbR07.
        ini.setValue("formRadio", "etT7", "");
        ini.setValue("formRadio", "btnAdd7", "Удалить");
        // Index 1 is partition 2, so the file's lists match the panel's 0762031.
        ini.setInt("formRadio", "cbR07", 1);
        ini.setInt("formRadio", "cbZ07", 3);
        ini.setInt("formRadio", "cbZn07", 1);
        QVERIFY(r.readCleared()); // the panel's code first, then the file
        // The file has no zType key, so the slot's code comes from its empty text, F.
        r.page.loadSettings(ini);
    } else {
        QVERIFY(r.readCleared());
    }
    QCOMPARE(r.slot(7).etT->text(), "");
    QCOMPARE(r.slot(7).btnAdd->text(), "Удалить");
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // From the file F goes out with the file's lists; from the panel the panel's 6 goes back.
    QCOMPARE(r.written(), QStringList({command, "+l=0"}));
    // After F is written, the simulated panel reports the slot as 07FFFFF.
    QCOMPARE(r.sensor(7), kept);
}

void TestRadioPage::noPresentSlotNoWrite()
{
    RadioRig r;
    QVERIFY(r.connect());
    r.page.slot[3].etT->setText("Разбития"); // a text alone is no sensor
    QVERIFY(r.write());
    // Only the closing +l=0 goes out.
    QCOMPARE(r.sent(), QStringList({"+l=0"}));
}

void TestRadioPage::refusedWriteEndsThePage()
{
    RadioRig r;
    QVERIFY(r.connect());
    r.setSensor(2, "0211000");
    r.setSensor(4, "0411000");
    QVERIFY(r.readCleared());
    r.rig.panel.clearCommands();
    // Refused at every attempt a setting gets.
    for (int i = 0; i < 3; ++i)
        r.rig.panel.expect("+z02=0211000", {sim::Chunk{"+z02=0211000\r\nERR\r\n", 0}});
    // write() returns true here though the panel refused; the failure is checked through the log
    // and lastOperationOk.
    QVERIFY(r.write());
    // Exactly three attempts at slot 2 are sent; slot 4 and the closing +l=0 never go out.
    QCOMPARE(r.sent(), QStringList(3, "+z02=0211000")); // the sequence ends there
    QVERIFY(r.rig.log().contains("Ошибка при записи настроек радиодатчиков!"));
    QVERIFY(!r.rig.dev.lastOperationOk);
}

void TestRadioPage::silentLineEndsTheWrite()
{
    RadioRig r;
    QVERIFY(r.connect());
    r.setSensor(2, "0211000");
    r.setSensor(4, "0411000");
    QVERIFY(r.readCleared());
    r.rig.panel.clearCommands();
    for (int i = 0; i < 3; ++i)
        r.rig.panel.expect("+z02=0211000", {});
    QVERIFY(r.write());
    QCOMPARE(r.sent().first(), "+z02=0211000");
    // The write stops at slot 2; slot 4 is never sent.
    QVERIFY(!r.sent().contains("+z04=0411000"));
    QVERIFY(r.rig.log().contains("Ошибка при записи настроек радиодатчиков!"));
}

void TestRadioPage::stopEndsTheWait()
{
    RadioRig r;
    QVERIFY(r.connect());
    r.setSensor(2, "0211000");
    r.setSensor(4, "0411000");
    QVERIFY(r.readCleared());
    r.rig.panel.clearCommands();
    // The echo, and then the panel takes its time.
    r.rig.panel.expect("+z02=0211000", {sim::Chunk{"+z02=0211000\r\n", 0}});
    // Starting the write through the modem command lets the test watch it and cancel it while it
    // runs.
    r.page.resetMarks();
    r.rig.modem->SetCommand(WorkerCommand::WritePage);
    QVERIFY(
        QTest::qWaitFor([&] { return r.rig.panel.commands().contains("+z02=0211000"); }, 10000));
    QElapsedTimer stopped;
    stopped.start();
    r.rig.dev.CancelRequested = true; // the toolbar's stop
    // CurrentCommand is back to 0 once the worker has left the write.
    QVERIFY(QTest::qWaitFor([&] { return r.rig.modem->CurrentCommand() == 0; }, 10000));
    QVERIFY2(stopped.elapsed() < 5000, "the wait ends at once on a stop");
    // Nothing after slot 2 is sent once stopped.
    QVERIFY(!r.sent().contains("+z04=0411000"));
}

void TestRadioPage::zoneAndDelayRules_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("action"); // "zone:n" / "delay:n" / "partition:n"
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    // Slot 1 choosing the entry zone with delay 0 gets delay index 1, 4 s.
    QTest::newRow("entry with 0 s gets 4 s")
        << 1 << "Разбития"
        << "zone:1" << QList<int>{0, 0, 0} << QList<int>{0, 1, 1};
    // Slots 1 to 16 apply the delay rule: delay 0 on an entry zone turns it instant. From slot 17
    // the zone stays entry.
    QTest::newRow("0 s on entry turns instant (slot 16)")
        << 16 << "Разбития"
        << "delay:0" << QList<int>{0, 3, 1} << QList<int>{0, 0, 0};
    QTest::newRow("no delay rule from slot 17")
        << 17 << "Разбития"
        << "delay:0" << QList<int>{0, 3, 1} << QList<int>{0, 0, 1};
    QTest::newRow("instant drops the delay")
        << 2 << "Разбития"
        << "zone:0" << QList<int>{0, 5, 1} << QList<int>{0, 0, 0};
    // A partition change runs the zone rules too: entry with delay 0 gains delay index 1.
    QTest::newRow("partition change runs the rules")
        << 20 << "Разбития"
        << "partition:3" << QList<int>{0, 0, 1} << QList<int>{3, 1, 1};
    // A call point keeps zone and delay at 0 even when entry is chosen.
    QTest::newRow("call point stays instant")
        << 5 << "ИПР"
        << "zone:1" << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
}

void TestRadioPage::zoneAndDelayRules()
{
    QFETCH(int, slot);
    QFETCH(QString, type);
    QFETCH(QString, action);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    // A bare page with no connection: the rules run on widget signals alone.
    RadioSensorsPage page;
    RadioSensorsPage::Slot &s = page.slot[slot - 1];
    s.etT->setText(type);
    s.cbR->setCurrentIndex(before[0]);
    s.cbZ->setCurrentIndex(before[1]);
    s.cbZn->setCurrentIndex(before[2]);
    const QStringList a = action.split(':');
    // The action names the combo box that gets the index, then activated is emitted as a user's
    // choice would.
    QComboBox *box = a[0] == "zone" ? s.cbZn : a[0] == "delay" ? s.cbZ : s.cbR;
    box->setCurrentIndex(a[1].toInt());
    Q_EMIT box->activated(a[1].toInt());
    QCOMPARE((QList<int>{s.cbR->currentIndex(), s.cbZ->currentIndex(), s.cbZn->currentIndex()}),
             after);
    // The delay list is enabled only in the entry zone, and never for a call point.
    QCOMPARE(s.cbZ->isEnabled(), after[2] == 1 && type != "ИПР");
}

void TestRadioPage::menuCommands()
{
    RadioSensorsPage page;
    page.show();
    const auto setSlot = [&](int n, const QString &type, QList<int> l) {
        page.slot[n - 1].etT->setText(type);
        page.slot[n - 1].cbR->setCurrentIndex(l[0]);
        page.slot[n - 1].cbZ->setCurrentIndex(l[1]);
        page.slot[n - 1].cbZn->setCurrentIndex(l[2]);
    };
    const auto lists = [&](int n) {
        const RadioSensorsPage::Slot &s = page.slot[n - 1];
        return QList<int>{s.cbR->currentIndex(), s.cbZ->currentIndex(), s.cbZn->currentIndex()};
    };
    const QString reed = "СМК \"Геркон\"";
    // Three reed slots with different lists and one break sensor; slot 6 stays empty.
    setSlot(3, reed, {2, 5, 1});
    setSlot(5, reed, {0, 0, 0});
    setSlot(9, reed, {1, 0, 2});
    setSlot(4, "Разбития", {0, 0, 0});
    // The hint follows the type under the mouse.
    QEvent enter(QEvent::Enter);
    // On Enter the text field's tooltip becomes its hint, so a text without an abbreviation gets
    // an empty tooltip.
    QApplication::sendEvent(page.slot[2].etT, &enter);
    QCOMPARE(page.slot[2].etT->toolTip(), "СМК (система магнито-контактная) \"Геркон\"");
    QApplication::sendEvent(page.slot[3].etT, &enter);
    QCOMPARE(page.slot[3].etT->toolTip(), "");
    // N2 from slot 3: the other reed sensors only.
    QTest::mousePress(page.slot[2].lbN, Qt::RightButton);
    QCOMPARE(page.menuSlot, 2);
    // N2 copies slot 3's lists to every other slot with the same text. Slots 5 and 9 change; the
    // break sensor in 4 and the empty slot 6 do not.
    page.N2->trigger();
    QCOMPARE(lists(5), (QList<int>{2, 5, 1}));
    QCOMPARE(lists(9), (QList<int>{2, 5, 1}));
    QCOMPARE(lists(4), (QList<int>{0, 0, 0}));
    QCOMPARE(lists(6), (QList<int>{0, 0, 0})); // empty slot
    // Copy and insert: nothing to insert before a copy; an empty source copies nothing.
    QVERIFY(!page.nInsert->isEnabled());
    // Slot 6 is empty, so copying it leaves insert disabled.
    QTest::mousePress(page.slot[5].etT, Qt::LeftButton);
    page.nCopy->trigger();
    QVERIFY(!page.nInsert->isEnabled());
    // Slot 3's lists are copied, and a left press on slot 4's number picks the insert target.
    QTest::mousePress(page.slot[2].etT, Qt::LeftButton);
    page.nCopy->trigger();
    QVERIFY(page.nInsert->isEnabled());
    QTest::mousePress(page.slot[3].lbN, Qt::LeftButton);
    page.nInsert->trigger();
    QCOMPARE(lists(4), (QList<int>{2, 5, 1}));
    // N3: every slot with a type.
    setSlot(1, "Затопления", {4, 0, 0});
    QTest::mousePress(page.slot[0].lbN, Qt::RightButton);
    // N3 from slot 1 copies {4, 0, 0} to every slot with a text, including the break sensor in
    // slot 4, but not the empty slot 6.
    page.N3->trigger();
    for (int n : {3, 4, 5, 9})
        QCOMPARE(lists(n), (QList<int>{4, 0, 0}));
    QCOMPARE(lists(6), (QList<int>{0, 0, 0}));
}

void TestRadioPage::day24PartitionResetsItsSensors()
{
    PartitionsPage razd;
    RadioSensorsPage page;
    // From here on the page follows the partitions page's 24-hour and showcase flags.
    page.setPartitions(razd.partitions());
    for (int n : {1, 2}) {
        page.slot[n - 1].etT->setText("Разбития");
        page.slot[n - 1].cbR->setCurrentIndex(n); // partitions 2 and 3
        page.slot[n - 1].cbZ->setCurrentIndex(3);
        page.slot[n - 1].cbZn->setCurrentIndex(1);
    }
    const auto lists = [&](int n) {
        const RadioSensorsPage::Slot &s = page.slot[n - 1];
        return QList<int>{s.cbR->currentIndex(), s.cbZ->currentIndex(), s.cbZn->currentIndex()};
    };
    // Making partition index 2 24-hour resets only slot 2, which is in it: delay and zone go to 0
    // and its delay list locks. Slot 1, in index 1, keeps {1, 3, 1}.
    razd.cb24h[2]->setChecked(true);
    QCOMPARE(lists(1), (QList<int>{1, 3, 1}));
    QCOMPARE(lists(2), (QList<int>{2, 0, 0}));
    QVERIFY(!page.slot[1].cbZ->isEnabled());
    // A showcase on a partition that already is 24-hour changes no 24-hour state.
    page.slot[1].cbZn->setCurrentIndex(2);
    // Slot 2 was set to pass-through by hand, and the showcase toggle leaves it there.
    razd.Showcase[2]->setChecked(true);
    QCOMPARE(lists(2), (QList<int>{2, 0, 2}));
    razd.Showcase[2]->setChecked(false);
    // Clearing both flags does not bring back the old delay or zone.
    razd.cb24h[2]->setChecked(false);
    QCOMPARE(lists(2), (QList<int>{2, 0, 0}));
}

void TestRadioPage::registrationMarks_data()
{
    QTest::addColumn<QChar>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    // The delay chosen for the registration stays; only slot 1 gets the zone rules.
    QTest::newRow("reed") << QChar('1') << "СМК \"Геркон\""
                          << "+z0A=0A12020";
    QTest::newRow("no type in the answer") << QChar() << ""
                                           << "+z0A=0AF2020";
    QTest::newRow("type without text") << QChar('B') << ""
                                       << "+z0A=0AB2020";
}

void TestRadioPage::registrationMarks()
{
    QFETCH(QChar, type);
    QFETCH(QString, text);
    QFETCH(QString, written);
    RadioRig r;
    QVERIFY(r.connect());
    // Slot 10 is pre-set to partition index 1, delay index 2 and entry zone before the
    // registration event.
    RadioSensorsPage::Slot &s = r.page.slot[9];
    s.cbR->setCurrentIndex(1);
    s.cbZ->setCurrentIndex(2);
    s.cbZn->setCurrentIndex(1);
    // The type character is the one carried by the registration answer; a null QChar is an answer
    // without a type.
    r.page.radioDeviceAdded(r.rig.dev, RadioDevice::Sensor, 10, type);
    // The page's updates are queued, and draining the queue applies them before the checks.
    r.rig.queue.DrainQueue();
    QCOMPARE(s.etT->text(), text);
    QCOMPARE(s.btnAdd->text(), "Удалить");
    QCOMPARE(r.numberColour(10), kGreen);
    // Registration sets the zone to instant while delay index 2 stays, as the written record
    // shows.
    QCOMPARE(s.cbZn->currentIndex(), 0);
    QVERIFY(s.cbR->isEnabled());
    // Another kind's number is not this page's.
    r.page.radioDeviceAdded(r.rig.dev, RadioDevice::KeyFob, 11, QChar());
    r.rig.queue.DrainQueue();
    QCOMPARE(r.page.slot[10].btnAdd->text(), "Добавить");
    QVERIFY(r.write());
    QCOMPARE(r.written(), QStringList({written, "+l=0"}));

    // Deletion undoes every mark: text, button, colour, lists back to 0 and all lists disabled.
    r.page.radioDeviceDeleted(r.rig.dev, RadioDevice::Sensor, 10);
    r.rig.queue.DrainQueue();
    QCOMPARE(s.etT->text(), "");
    QCOMPARE(s.btnAdd->text(), "Добавить");
    QVERIFY(r.numberColour(10) != kGreen);
    QCOMPARE(r.lists(10), (QList<int>{0, 0, 0}));
    QVERIFY(!s.cbR->isEnabled());
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // With no present slot left, only +l=0 is written.
    QCOMPARE(r.written(), QStringList({"+l=0"}));
}

void TestRadioPage::clearAndDefaults()
{
    RadioRig r;
    QVERIFY(r.connect());
    // Slot 0x14 is 20; type 4.
    r.setSensor(20, "1442041");
    QVERIFY(r.readCleared());
    r.page.PageControl1->setCurrentIndex(1);
    // defaults() sets the lists to 0 but keeps the text and the present mark. Tab 1 is left open
    // for clearPage to reset.
    r.page.defaults();
    QCOMPARE(r.slot(20).etT->text(), "ИК \"Объемник\"");
    QCOMPARE(r.slot(20).btnAdd->text(), "Удалить");
    QCOMPARE(r.lists(20), (QList<int>{0, 0, 0}));
    // clearPage also returns the tab control to its first page.
    r.page.clearPage(0, 0);
    QCOMPARE(r.page.PageControl1->currentIndex(), 0);
    QCOMPARE(r.slot(20).etT->text(), "");
    QCOMPARE(r.slot(20).btnAdd->text(), "Добавить");
    QVERIFY(r.numberColour(20) != kGreen);
}

void TestRadioPage::settingsFileKeepsPresence()
{
    RadioRig r;
    QVERIFY(r.connect());
    // Slot 12, type 9, partition 3 saved as list index 2, delay 5, zone 2.
    r.setSensor(12, "0C93052");
    QVERIFY(r.readCleared());
    IniFile saved;
    r.page.saveSettings(saved);
    // Presence is saved as the button's text, for present and absent slots alike.
    QCOMPARE(saved.value("formRadio", "btnAdd12"), "Удалить");
    QCOMPARE(saved.value("formRadio", "btnAdd1"), "Добавить");
    QCOMPARE(saved.value("formRadio", "etT12"), "Затопления");
    QCOMPARE(saved.value("formRadio", "cbR12"), "2");
    QCOMPARE(saved.value("formRadio", "cbZn12"), "2");

    r.page.clearPage(0, 0);
    // Slot 2 is marked present before the load, and the file holds no key for it.
    r.page.slot[1].btnAdd->setText("Удалить");
    IniFile ini; // slot 2 has no key
    ini.setValue("formRadio", "etT12", "Затопления");
    ini.setValue("formRadio", "btnAdd12", "Удалить");
    ini.setInt("formRadio", "cbR12", 2);
    ini.setInt("formRadio", "cbZn12", 2);
    r.page.loadSettings(ini);
    QCOMPARE(r.slot(12).etT->text(), "Затопления");
    QCOMPARE(r.slot(12).btnAdd->text(), "Удалить");
    QCOMPARE(r.numberColour(12), kGreen);
    // The file has no cbZ12 key and pass-through carries no delay, so the delay index is 0.
    QCOMPARE(r.lists(12), (QList<int>{2, 0, 2}));
    QVERIFY(r.slot(12).cbR->isEnabled());
    // A slot with no btnAdd key loads as absent, undoing the earlier mark.
    QCOMPARE(r.slot(2).btnAdd->text(), "Добавить");
    QVERIFY(r.numberColour(2) != kGreen);
}

// "NNRESETADD": the sensor is in slot NN already; the page marks the slot
// and changes nothing the next write would send.
void TestRadioPage::alreadyRegisteredOnlyMarksPresent()
{
    RadioRig r;
    QVERIFY(r.connect());
    r.setSensor(5, "0514051"); // reed, partition 4, entry zone with 20 s
    QVERIFY(r.readCleared());
    // The lists and the first write are the reference the present event must not change.
    const QList<int> before = r.lists(5);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    const QStringList first = r.written();
    // radioDevicePresent only marks the slot; unlike radioDeviceAdded it leaves zone, lists and
    // text as read.
    r.page.radioDevicePresent(r.rig.dev, RadioDevice::Sensor, 5);
    r.rig.queue.DrainQueue();
    QCOMPARE(r.slot(5).btnAdd->text(), "Удалить");
    QCOMPARE(r.numberColour(5), kGreen);
    QCOMPARE(r.lists(5), before);
    QCOMPARE(r.slot(5).etT->text(), "СМК \"Геркон\"");
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // The second write matches the first, and the panel keeps its record.
    QCOMPARE(r.written(), first);
    QCOMPARE(r.rig.panel.setting("z05"), "0514051");
}

void TestRadioPage::settingsFileKeepsTypeCodes_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("codesInFile");
    QTest::addColumn<QString>("written");
    // Codes B and E have no text; 9 has one.
    QTest::newRow("code without text, file with codes") << "07B3000" << true << "+z07=07B3000";
    QTest::newRow("code E, file with codes") << "07E1000" << true << "+z07=07E1000";
    QTest::newRow("code with text") << "0793002" << true << "+z07=0793002";
    // A file of the older program: written by the text, as ever.
    QTest::newRow("code without text, older file") << "07B3000" << false << "+z07=07F3000";
}

void TestRadioPage::settingsFileKeepsTypeCodes()
{
    QFETCH(QString, record);
    QFETCH(bool, codesInFile);
    QFETCH(QString, written);
    RadioRig r;
    QVERIFY(r.connect());
    r.setSensor(7, record);
    QVERIFY(r.readCleared());
    IniFile saved;
    r.page.saveSettings(saved);
    // Each slot's code is saved under its own zType key, taken from the record's third character.
    // An absent slot saves F.
    QCOMPARE(saved.value("formRadio", "zType07"), record.mid(2, 1));
    QCOMPARE(saved.value("formRadio", "zType08"), "F");
    IniFile file = saved;
    // An older file is imitated by copying every key except the zType ones.
    if (!codesInFile) {
        file = IniFile();
        for (const QString &key : saved.keys("formRadio"))
            if (!key.startsWith("zType"))
                file.setValue("formRadio", key, saved.value("formRadio", key));
    }
    // Clearing first means the slot's code can come only from the file.
    r.page.clearPage(0, 0);
    r.page.loadSettings(file);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // Only slot 7's command is compared. With codes the record goes back unchanged; without them
    // the textless B is written as F.
    QCOMPARE(r.written().filter("+z07="), QStringList({written}));
}

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(TestRadioPage)
#include "test_radio_page.moc"

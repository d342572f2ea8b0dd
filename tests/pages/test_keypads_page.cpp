// The radio keypads page offscreen against the simulated panel: the read of
// the six slots, the enrolment hooks, the write that sends nothing and the
// settings files.
#include "common/PageSession.h"
#include "pages/radio/KeypadsPage.h"
#include "settings/IniFile.h"
#include "sim/RadioDevices.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Captions of the slot button. checkSlot expects the same caption on both badd and AddDelBut, and
// settingsFile compares the saved badd keys with them.
const QString kAdd = QStringLiteral("Добавить");
const QString kDelete = QStringLiteral("Удалить");

// Each rig times requests out after kRequestTimeoutMs and presents a panel of build 53.
struct PageRig : PageSession<KeypadsPage>
{
    PageRig()
    {
        page.requestTimeoutMs = kRequestTimeoutMs;
        rig.panel.setBuild(53);
    }
};

QColor indicator(const QFrame *f)
{
    // The indicator colour is read from the frame's Window palette role, so checkSlot's green and
    // red are compared with what the palette holds, not with painted pixels.
    return f->palette().color(QPalette::Window);
}

// Slot 1..6 as the page shows it, checked on every control of the slot.
void checkSlot(const KeypadsPage &page, int slot, bool present)
{
    // Slots count from 1 while the widget arrays count from 0, so slot 4 is index 3. That is why
    // lbKeypad[3] reads as keypad 4.
    const int i = slot - 1;
    const QString button = present ? kDelete : kAdd;
    QCOMPARE(page.badd[i]->text(), button);
    QCOMPARE(page.AddDelBut[i]->text(), button);
    QCOMPARE(page.etState[i]->text(),
             present ? QStringLiteral("Добавлена") : QStringLiteral("Отсутствует"));
    QCOMPARE(page.etState[i]->isEnabled(), present);
    QCOMPARE(indicator(page.Shape[i]), present ? QColor(0, 128, 0) : QColor(255, 0, 0));
    QCOMPARE(page.present(slot), present);
}

} // namespace

class TestKeypadsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsEmpty();
    void read_data();
    void read();
    void failedQueryKeepsTheRest();
    void writeSendsNothing();
    void enrolmentHooks_data();
    void enrolmentHooks();
    void settingsFile();
};

void TestKeypadsPage::startsEmpty()
{
    KeypadsPage page;
    for (int slot = 1; slot <= 6; ++slot)
        checkSlot(page, slot, false);
    QCOMPARE(page.lbKeypad[3]->text(), QStringLiteral("Клавиатура №4"));
    QCOMPARE(page.GroupTable->title(), QStringLiteral("Клавиатура"));
    QCOMPARE(page.GroupIndicators->title(), QStringLiteral("Клавиатура"));
}

void TestKeypadsPage::read_data()
{
    QTest::addColumn<QString>("payload"); // keypad 3's answer
    QTest::addColumn<bool>("present");
    QTest::newRow("ending 6: absent") << "6" << false;
    QTest::newRow("ending 0: registered") << "0" << true;
    QTest::newRow("ending 3: registered") << "3" << true;
    QTest::newRow("no digit at the end: absent") << "L" << false;
}

void TestKeypadsPage::read()
{
    QFETCH(QString, payload);
    QFETCH(bool, present);
    PageRig r;
    QVERIFY(r.connect());
    // Keypads 0, 2 and 4 are registered on the panel, so slots 1, 3 and 5 should show present.
    // Keypad 2's answer, which is slot 3, is then replaced by the row's payload.
    r.rig.panel.withModel([&](sim::PanelModel &m) {
        for (int k = 0; k < 6; ++k)
            sim::RadioDevices::setKeypad(m, k, k % 2 == 0);
        m.setSetting(sim::RadioDevices::keypadName(2), payload);
    });
    // What the page showed before is no guide.
    for (int slot = 1; slot <= 6; ++slot)
        r.page.showSlot(slot, slot % 2 == 0);
    QVERIFY(r.read());
    // One query per keypad, "+L0=?" to "+L5=?", in that order.
    QCOMPARE(r.sent(), QStringList({"+L0=?", "+L1=?", "+L2=?", "+L3=?", "+L4=?", "+L5=?"}));
    // Slot 3 follows the payload: an ending of 0 or 3 shows present, and an ending of 6 or of a
    // non-digit shows absent. Every other slot follows the even-index rule set on the panel.
    for (int slot = 1; slot <= 6; ++slot)
        checkSlot(r.page, slot, slot == 3 ? present : slot % 2 == 1);
}

void TestKeypadsPage::failedQueryKeepsTheRest()
{
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.withModel([](sim::PanelModel &m) {
        for (int k = 0; k < 6; ++k)
            sim::RadioDevices::setKeypad(m, k, false);
    });
    for (int slot = 1; slot <= 6; ++slot)
        r.page.showSlot(slot, true);
    // Only the third query is refused, and the read stops there, so "+L3=?" and the queries after
    // it are never sent.
    r.rig.panel.expect("+L2=?", {sim::Chunk{"+L2=?\r\nERR\r\nOK\r\n", 0}});
    QVERIFY(r.read());
    QCOMPARE(r.sent(), QStringList({"+L0=?", "+L1=?", "+L2=?"}));
    // Slots 1 and 2 were answered before the refusal and now show the panel's absent state. Slots
    // 3 to 6 keep the present state shown before the read.
    checkSlot(r.page, 1, false);
    checkSlot(r.page, 2, false);
    for (int slot = 3; slot <= 6; ++slot)
        checkSlot(r.page, slot, true);
    QVERIFY(r.rig.log().contains(QStringLiteral("Ошибка при чтении настроек !")));
    QVERIFY(!r.rig.dev.lastOperationOk);
}

void TestKeypadsPage::writeSendsNothing()
{
    PageRig r;
    QVERIFY(r.connect());
    r.page.showSlot(2, true);
    // The page has nothing to write. The write still succeeds, sends no command and leaves the
    // shown slot as it was.
    QVERIFY(r.write());
    QVERIFY(r.sent().isEmpty());
    checkSlot(r.page, 2, true);
}

void TestKeypadsPage::enrolmentHooks_data()
{
    QTest::addColumn<bool>("added");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QList<bool>>("slots");
    // Slots 1 to 3 are present, matching the showSlot setup in enrolmentHooks. Rows that should
    // change nothing expect this list.
    const QList<bool> before{true, true, true, false, false, false};
    // A deleted keypad's panel number counts from 0, so number 2 empties slot 3 and number 0
    // empties slot 1. Number 6 has no slot and changes nothing.
    QTest::newRow("panel keypad 2 deleted: slot 3 empty")
        << false << int(RadioDevice::Keypad) << 2
        << QList<bool>{true, true, false, false, false, false};
    QTest::newRow("panel keypad 0 deleted: slot 1 empty")
        << false << int(RadioDevice::Keypad) << 0
        << QList<bool>{false, true, true, false, false, false};
    QTest::newRow("panel keypad 6 has no slot") << false << int(RadioDevice::Keypad) << 6 << before;
    QTest::newRow("a sensor is not a keypad") << false << int(RadioDevice::Sensor) << 1 << before;
    // An added keypad's number is taken as the slot itself. Number 5 fills slot 5, and number 1
    // leaves the already present slot 1 as it was.
    QTest::newRow("slot 5 registered") << true << int(RadioDevice::Keypad) << 5
                                       << QList<bool>{true, true, true, false, true, false};
    QTest::newRow("slot 1 registered again") << true << int(RadioDevice::Keypad) << 1 << before;
    QTest::newRow("a relay added is not a keypad")
        << true << int(RadioDevice::Relay) << 5 << before;
}

void TestKeypadsPage::enrolmentHooks()
{
    QFETCH(bool, added);
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(QList<bool>, slots);
    // The hooks take a device built on an output queue with no panel behind it. The queue is
    // drained before the slots are checked.
    TOutArray queue;
    TDevVelmar dev(&queue);
    KeypadsPage page;
    for (int slot = 1; slot <= 6; ++slot)
        page.showSlot(slot, slot <= 3);
    // The hooks are called through the IRadioDevicePage interface, the way the device calls a
    // page.
    IRadioDevicePage &hooks = page;
    if (added)
        hooks.radioDeviceAdded(dev, RadioDevice(kind), number, QChar());
    else
        hooks.radioDeviceDeleted(dev, RadioDevice(kind), number);
    queue.DrainQueue();
    for (int slot = 1; slot <= 6; ++slot)
        checkSlot(page, slot, slots[slot - 1]);
}

void TestKeypadsPage::settingsFile()
{
    KeypadsPage page;
    page.showSlot(2, true);
    page.showSlot(5, true);
    IniFile ini;
    page.saveSettings(ini);
    // Each slot is saved under "Form6" as badd plus the slot number, holding the button caption.
    QCOMPARE(ini.value("Form6", "badd2"), kDelete);
    QCOMPARE(ini.value("Form6", "badd1"), kAdd);

    // The captions tell; a state text that says otherwise does not.
    ini.setValue("Form6", "etState1", QStringLiteral("Добавлена"));
    // Slot 5's AddDelBut key now says Add and slot 1's etState key says present, yet after loading
    // only slots 2 and 5 show present: the badd captions decide.
    ini.setValue("Form6", "AddDelBut5", kAdd);
    KeypadsPage loaded;
    loaded.loadSettings(ini);
    for (int slot = 1; slot <= 6; ++slot)
        checkSlot(loaded, slot, slot == 2 || slot == 5);

    // No keys at all: every keypad absent.
    loaded.loadSettings(IniFile());
    // Loading an empty IniFile clears slots 2 and 5, which the earlier load showed as present.
    // Missing keys therefore reset a slot rather than keep its shown state.
    for (int slot = 1; slot <= 6; ++slot)
        checkSlot(loaded, slot, false);
}

QTEST_MAIN(TestKeypadsPage)
#include "test_keypads_page.moc"

// The relay overview and the relay pages offscreen against the simulated
// panel: presence, the reaction table read, shown and written, states,
// partitions, clear-all, the registration hooks, the legend picker and the
// templates.
#include "common/Files.h"
#include "common/PageSession.h"
#include "pages/radio/RelayLegends.h"
#include "pages/radio/RelayMemory.h"
#include "pages/radio/RelayPage.h"
#include "pages/radio/RelayTemplate.h"
#include "pages/radio/RelayTemplatesDialog.h"
#include "pages/radio/RelaysOverviewPage.h"
#include "settings/ConfigPaths.h"
#include "sim/RadioDevices.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace RelayCodec;

namespace {

// The overview and the five relay pages on one device, as the main window
// holds them.
struct RelayRig
{
    // The pages outlive the session: the worker may still post to them.
    RelaysOverviewPage overview;
    std::array<std::unique_ptr<RelayPage>, Relays> pages;
    Rig rig;

    // Each page gets a 300 ms request timeout, is attached to the rig's device and registered with
    // it, and the overview is made current and shown, so a read started without naming a page goes
    // to the overview.
    RelayRig()
    {
        overview.requestTimeoutMs = 300;
        overview.attachDevice(&rig.dev);
        rig.dev.registerPage(&overview);
        for (int k = 0; k < Relays; ++k) {
            // RelayPage takes the 1-based relay number, so pages[0] is relay 1 and page(relay)
            // below subtracts one.
            pages[k] = std::make_unique<RelayPage>(k + 1);
            pages[k]->requestTimeoutMs = 300;
            pages[k]->attachDevice(&rig.dev);
            rig.dev.registerPage(pages[k].get());
        }
        rig.dev.setCurrentPage(&overview);
        overview.show();
    }

    // relay is 1-based and is not range-checked; 0 or a number above Relays indexes past the
    // array.
    RelayPage &page(int relay) { return *pages[relay - 1]; }

    // Returns false if the simulated session never comes up; otherwise every page is told the
    // session is on, and the panel's command log is cleared so sent() only shows what the test
    // itself triggers.
    bool connect()
    {
        rig.startSession();
        if (!rig.sessionUp())
            return false;
        overview.sessionChanged(true);
        for (auto &p : pages)
            p->sessionChanged(true);
        rig.panel.clearCommands();
        return true;
    }
    // Runs a worker command to its end while draining the queue as the
    // window's timer does: a read shows 900 buttons, more than the ring holds.
    // Idle: waits for the command a button posted.
    bool run(quint8 code)
    {
        // With Idle nothing is set: the loop then waits for a command that a page button has
        // already handed to the modem.
        if (code != WorkerCommand::Idle)
            rig.modem->SetCommand(code);
        // A command that is still running after 20 s makes run() return false and leaves the
        // command in place.
        QDeadlineTimer deadline(20000);
        // CurrentCommand() goes back to 0 when the worker is done; the queue is drained every 5 ms
        // meanwhile.
        while (rig.modem->CurrentCommand() != 0) {
            if (deadline.hasExpired())
                return false;
            rig.queue.DrainQueue();
            QTest::qWait(5);
        }
        // One more drain picks up whatever the worker posted just before it finished.
        rig.queue.DrainQueue();
        return true;
    }
    bool read(TPanelPage *p)
    {
        rig.dev.setCurrentPage(p);
        // Command 3 reads and command 4 writes; the page is made current first so the worker acts
        // on it.
        return run(3);
    }
    bool write(TPanelPage *p)
    {
        rig.dev.setCurrentPage(p);
        return run(4);
    }
    // Only the commands the panel received, with the polling commands filtered out.
    QStringList sent() const { return rig.commandsWithoutPolls(); }
    // number is handed on unchanged and counts from 0: setRelay(1, true) makes relay 2 present, as
    // overviewRead checks.
    void setRelay(int number, bool present)
    {
        rig.panel.withModel(
            [&](sim::PanelModel &m) { sim::RadioDevices::setRelay(m, number, present); });
    }
    // Looks the button up by object name; a missing name yields -100 instead of a null
    // dereference, so the comparison fails rather than crashes.
    int legend(int relay, const QString &name)
    {
        auto *b = page(relay).findChild<TRelayButton *>(name);
        return b ? b->legend() : -100;
    }
    QColor shape(int relay) const
    {
        return overview.Shape[relay - 1]->palette().color(QPalette::Window);
    }
};

// Builds a 30-byte record as 60 hex characters, all FF, then overwrites byte b at characters 2b
// and 2b+1. For example, {{13, "0D"}, {0, "01"}} puts "01" at characters 0–1 and "0D" at 26–27,
// which is the slice mid(26, 2) checks after a write.
QString record(const QList<QPair<int, QString>> &bytes)
{
    QString r(60, u'F');
    for (const auto &[b, v] : bytes)
        r.replace(2 * b, 2, v);
    return r;
}

// One state read per relay record, df0 to df4, then the partition list dz, in the order a read
// sends them.
QStringList presenceCommands()
{
    return {"+df0", "+df1", "+df2", "+df3", "+df4", "+dz"};
}

// One event read per table record, in record order 0..Records-1.
QStringList tableCommands()
{
    QStringList out;
    for (int r = 0; r < Records; ++r)
        out << eventReadCommand(eventCode(r));
    return out;
}

// Answers the first dialog of that name that shows up with the given button.
bool answer(QWidget *parent, const char *name, QMessageBox::StandardButton button)
{
    QMessageBox *box = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                box = parent->findChild<QMessageBox *>(name);
                return box && box->isVisible();
            },
            3000))
        return false;
    box->button(button)->click();
    return true;
}

// Same wait for the "templateName" input dialog, which is then filled in and accepted as if typed.
bool enterName(QWidget *parent, const QString &name)
{
    QInputDialog *d = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                d = parent->findChild<QInputDialog *>("templateName");
                return d && d->isVisible();
            },
            3000))
        return false;
    d->setTextValue(name);
    d->accept();
    return true;
}

} // namespace

class TestRelayPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void overviewRead_data();
    void overviewRead();
    void relayPageWriteSendsStatesThenTable();
    void stateWrittenAsHalfHertzReadsBack();
    void timedStatesGoBackAsRead();
    void relayPageReadsTableOnlyWhenMarked();
    void readFailures_data();
    void readFailures();
    void eventRecordOfAnotherCode();
    void clearAll();
    void registrationHooks();
    void picker();
    void firstTabWhenShown();
    void templateSavedOverOtherCase();
    void templateFromRelay1LoadsOnRelay4();
    void foreignTemplateRefused_data();
    void foreignTemplateRefused();
    void badTemplateNames_data();
    void badTemplateNames();
    void templateDeleted();
    void templateManager();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test: each gets a fresh temporary config folder, so templates saved by one
// test are not listed by the next, and the old folder is removed when the pointer replaces it.
void TestRelayPage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    setConfigDir(m_dir->path());
}

void TestRelayPage::overviewRead_data()
{
    // The record holds three blocks of six bytes, one byte per output. In the first row the first
    // block is 05 01 00 02 03 00, read back as legends 4, 1, 0, 2, 3, 0: byte 05 becomes legend 4,
    // and 00 to 03 keep their value.
    QTest::addColumn<QString>("df1");        // state record of relay 2
    QTest::addColumn<QList<int>>("current"); // R1S1..R6S1 of relay 2
    QTest::newRow("block 1 050100020300")
        << "050100020300" + QString(24, u'0') << QList<int>{4, 1, 0, 2, 3, 0};
    QTest::newRow("all on, other blocks half hertz")
        << "010101010101" + QString("05").repeated(12) << QList<int>{1, 1, 1, 1, 1, 1};
}

void TestRelayPage::overviewRead()
{
    QFETCH(QString, df1);
    QFETCH(QList<int>, current);
    RelayRig r;
    r.setRelay(1, true);
    r.rig.panel.setSetting("df1", df1);
    // Relay 3 output 2 for the alarm of partition 4: five seconds.
    r.rig.panel.setSetting("dr02FB", record({{13, "0D"}, {0, "01"}}));
    // One partition byte per relay: relay 2 gets 02 and relay 3 gets 05, which the combo indexes 2
    // and 5 below show.
    r.rig.panel.setSetting("dz", "0002050000");
    QVERIFY(r.connect());
    QVERIFY(r.read(&r.overview));

    // A full overview read asks for presence, then the whole reaction table, then presence again.
    QCOMPARE(r.sent(), presenceCommands() + tableCommands() + presenceCommands());
    for (int k = 1; k <= Relays; ++k) {
        const bool present = k == 2;
        // The tag is 10 × relay plus 1 when present, so relay 2 gives 21 and absent relay 4 gives
        // 40; present relays are drawn green and absent ones red.
        QCOMPARE(r.overview.AddDelBut[k - 1]->property("tag").toInt(), 10 * k + (present ? 1 : 0));
        QCOMPARE(r.overview.AddDelBut[k - 1]->text(), present ? "Удалить" : "Добавить");
        QCOMPARE(r.shape(k), present ? QColor(0, 128, 0) : QColor(255, 0, 0));
        QCOMPARE(r.overview.childPagePresent(PageCode::Relay1 + k - 1), present);
    }
    for (int o = 1; o <= Outputs; ++o) {
        // Each output's first-block state button shows the legend from the df1 bytes, and its
        // tooltip is that legend's caption.
        QCOMPARE(r.legend(2, stateName(o, 1)), current[o - 1]);
        QCOMPARE(r.page(2).stateButton(o, 1)->toolTip(), legendCaption(current[o - 1]));
    }
    // These three legends all come from the single dr02FB record set above; the rest of the table
    // stays FF.
    QCOMPARE(r.legend(3, "R2R4S3"), 7);
    QCOMPARE(r.legend(1, "R1R4S3"), 1);
    QCOMPARE(r.legend(3, "R1R4S3"), 12);
    QCOMPARE(r.page(3).SectionNumberCombo->currentIndex(), 5);
    QCOMPARE(r.page(2).SectionNumberCombo->currentIndex(), 2);
    // A complete read clears the table's reread mark, so a later page read skips the table.
    QVERIFY(!RelayMemory::of(r.rig.dev).reread());
    // The event texts (or their codes) go to the log.
    QVERIFY(r.rig.log().contains("02FB"));
}

// Only relay 3 is present. Its page gets one reaction, two states and partition index 3, and the
// write is then compared command by command.
void TestRelayPage::relayPageWriteSendsStatesThenTable()
{
    RelayRig r;
    r.setRelay(2, true);
    QVERIFY(r.connect());
    QVERIFY(r.read(&r.overview));
    r.page(3).reactionButton(2, 4, 3)->setLegend(7);
    r.page(3).stateButton(1, 1)->setLegend(4);
    r.page(3).stateButton(6, 3)->setLegend(1);
    r.page(3).SectionNumberCombo->setCurrentIndex(3);
    r.rig.panel.clearCommands();
    QVERIFY(r.write(r.pages[2].get()));

    // The state record carries 05 for output 1 block 1 (legend 4) at its first byte and 01 for
    // output 6 block 3 (legend 1) at its last, which shows the block-major layout: byte = (block −
    // 1) × 6 + (output − 1).
    QStringList expected{"+df2=05" + QString(32, u'0') + "01"};
    // The expected table is built with the same codec from a default table and a page that is
    // NoReaction except for one entry, so the test checks that every record is written, not just
    // the changed one.
    ReactionTable table;
    PageReactions page3;
    page3.fill(NoReaction);
    page3[reactionIndex(2, 4, 3)] = 7;
    mergeReactions(table, 3, page3);
    for (int rec = 0; rec < Records; ++rec)
        expected << eventWriteCommand(table.codes[rec], table.bytes[rec]);
    // Only relay 3's partition changed to 03; the others go back as the 00 they were read as.
    expected << "+dz0=00"
             << "+dz1=00"
             << "+dz2=03"
             << "+dz3=00"
             << "+dz4=00";
    QCOMPARE(r.sent().join('\n'), expected.join('\n'));
    // The reaction set to legend 7 for output 2, partition 4 and event 3 lands as 0D in byte 13 of
    // dr02FB.
    QCOMPARE(r.rig.panel.setting("dr02FB").mid(26, 2), QStringLiteral("0D"));
    QCOMPARE(r.rig.panel.setting("dz"), QStringLiteral("0000030000"));
}

void TestRelayPage::stateWrittenAsHalfHertzReadsBack()
{
    RelayRig r;
    r.setRelay(0, true);
    QVERIFY(r.connect());
    QVERIFY(r.read(&r.overview));
    // The page's own buttons write and read it, as the tool bar does.
    RelayPage &page = r.page(1);
    r.rig.dev.setCurrentPage(&page);
    page.stateButton(1, 1)->setLegend(4);
    // BitBtn2 writes the page and BitBtn1 reads it; legend 4 is stored on the panel as byte 05,
    // and after the local change to 0 the read restores 4.
    page.BitBtn2->click();
    QVERIFY(r.run(WorkerCommand::Idle));
    QCOMPARE(r.rig.panel.setting("df0").left(2), QStringLiteral("05"));
    page.stateButton(1, 1)->setLegend(0);
    page.BitBtn1->click();
    QVERIFY(r.run(WorkerCommand::Idle));
    QCOMPARE(page.stateButton(1, 1)->legend(), 4);
}

// A lost-link or power-restore state of 0C..0F is none the picker offers:
// shown, and written back as it is until the installer picks a state.
void TestRelayPage::timedStatesGoBackAsRead()
{
    RelayRig r;
    r.setRelay(1, true);
    // Block 2 holds 0C, 0D, 0E and 0F for outputs 1 to 4, and block 3 starts with 0F; the page
    // shows 0C as legend 8 and 0F as legend 5.
    const QString held = "000100000000"
                         "0C0D0E0F0100"
                         "0F0000000005";
    r.rig.panel.setSetting("df1", held);
    QVERIFY(r.connect());
    QVERIFY(r.read(&r.overview));
    RelayPage &page = r.page(2);
    QCOMPARE(page.stateButton(1, 2)->legend(), 8);
    QCOMPARE(page.stateButton(1, 2)->toolTip(), legendCaption(8));
    QCOMPARE(page.stateButton(1, 3)->legend(), 5);
    r.rig.panel.clearCommands();
    QVERIFY(r.write(&page));
    // With nothing edited, the write sends the held record back unchanged, timed bytes included.
    QCOMPARE(r.sent().filter("+df1="), QStringList{"+df1=" + held});
    QCOMPARE(r.rig.panel.setting("df1"), held);

    // The installer picks "Включить" for output 2 on a lost link.
    page.stateButton(2, 2)->setLegend(1);
    r.rig.panel.clearCommands();
    QVERIFY(r.write(&page));
    // Only byte 7 (output 2, block 2) changes from 0D to 01; the other timed bytes stay as read.
    QCOMPARE(r.rig.panel.setting("df1"), QString("000100000000"
                                                 "0C010E0F0100"
                                                 "0F0000000005"));
}

void TestRelayPage::relayPageReadsTableOnlyWhenMarked()
{
    RelayRig r;
    r.setRelay(0, true);
    QVERIFY(r.connect());
    // At start the table is still to be read: the page reads it, without showing it.
    r.rig.panel.setSetting("dr02E6", record({{0, "01"}}));
    // The first page read fetches every record and then presence, yet R1R1S1 still shows
    // NoReaction although byte 0 of dr02E6 is 01.
    QVERIFY(r.read(r.pages[0].get()));
    QCOMPARE(r.sent(), tableCommands() + presenceCommands());
    QCOMPARE(r.legend(1, "R1R1S1"), NoReaction);
    r.rig.panel.clearCommands();
    QVERIFY(r.read(r.pages[0].get()));
    // Once the table is read, the next page read only asks for presence.
    QCOMPARE(r.sent(), presenceCommands());
    // A registration marks it again.
    r.overview.radioDeviceAdded(r.rig.dev, RadioDevice::Relay, 2, QChar());
    r.rig.panel.clearCommands();
    QVERIFY(r.read(r.pages[0].get()));
    QCOMPARE(r.sent(), tableCommands() + presenceCommands());
}

void TestRelayPage::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logged");
    // "0009" is a garbled partition list, and the four hex digits given for df1 are shorter than a
    // full state record.
    QTest::newRow("partition list garbled") << "dz"
                                            << "0009"
                                            << "Ошибка чтения разделов радиореле";
    QTest::newRow("relay answer too short") << "df1"
                                            << "0501"
                                            << "Ошибка чтения радиореле №2";
}

void TestRelayPage::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, logged);
    RelayRig r;
    r.setRelay(1, true);
    r.rig.panel.setSetting(name, value);
    // The marker text shows that a failed df1 read leaves relay 2's add/delete button as it was.
    r.overview.AddDelBut[1]->setText("marker");
    QVERIFY(r.connect());
    QVERIFY(r.read(&r.overview));
    QVERIFY2(r.rig.log().contains(logged), qPrintable(r.rig.log().right(400)));
    // The failure is logged and clears lastOperationOk, but every other command is still sent
    // once.
    QVERIFY(!r.rig.dev.lastOperationOk);
    // The read went on to its end; a garbled answer is asked for three times.
    QStringList expected;
    for (const QString &c : presenceCommands() + tableCommands() + presenceCommands())
        expected << (c == u'+' + name ? QStringList{c, c, c} : QStringList{c});
    QCOMPARE(r.sent(), expected);
    if (name == u"df1")
        QCOMPARE(r.overview.AddDelBut[1]->text(), QStringLiteral("marker"));
}

// The answer names another event than the one asked for: garbled on the
// way, asked again, and the record of the event asked for is kept.
void TestRelayPage::eventRecordOfAnotherCode()
{
    RelayRig r;
    r.setRelay(0, true);
    const quint16 code = eventCode(0);
    const QString command = eventReadCommand(code);
    const QString bytes = record({{0, "01"}});
    r.rig.panel.setSetting(command.mid(1), bytes);
    QVERIFY(r.connect());
    // A scripted answer that echoes the command, then gives event code 1's text with the right
    // bytes, then OK, each part ended by CRLF.
    const QByteArray other =
        (command + "\r\n" + codeText(eventCode(1)) + bytes + "\r\nOK\r\n").toLatin1();
    // Only the first request gets this answer; the repeat is answered from the stored setting,
    // hence two sends and a successful operation.
    r.rig.panel.expect(command, {sim::Chunk{other, 0}});
    QVERIFY(r.read(r.pages[0].get()));
    QVERIFY(r.rig.dev.lastOperationOk);
    QCOMPARE(r.sent().count(command), 2);
    QVERIFY(r.rig.log().contains(" # Искажение на линии: ответ на " + command));
    const ReactionTable table = RelayMemory::of(r.rig.dev).table();
    QCOMPARE(table.bytes[0][0], quint8(0x01));
}

void TestRelayPage::clearAll()
{
    RelayRig r;
    // No relay is made present here, yet partition 05 is read into relay 5's combo.
    r.rig.panel.setSetting("dr02E6", record({{0, "01"}}));
    r.rig.panel.setSetting("dz", "0102030405");
    QVERIFY(r.connect());
    QVERIFY(r.read(&r.overview));
    QCOMPARE(r.page(5).SectionNumberCombo->currentIndex(), 5);
    r.rig.panel.clearCommands();
    // Button1 clears the settings: the panel gets "+de" and then a re-read of "+dz".
    r.overview.Button1->click();
    QTRY_VERIFY(r.rig.modem->CurrentCommand() == 0 && r.sent().contains("+dz"));
    r.rig.queue.DrainQueue();
    QCOMPARE(r.sent(), (QStringList{"+de", "+dz"}));
    QVERIFY(r.rig.log().contains("Настройки успешно очищены"));
    // After clearing, the partition combos drop to index 0, the stored event record is gone and
    // the table is marked to be read again.
    QCOMPARE(r.page(5).SectionNumberCombo->currentIndex(), 0);
    QCOMPARE(r.rig.panel.setting("dr02E6"), QString());
    QVERIFY(RelayMemory::of(r.rig.dev).reread());
}

void TestRelayPage::registrationHooks()
{
    RelayRig r;
    RelayMemory &memory = RelayMemory::of(r.rig.dev);
    // Registration: 1-based; deletion: the panel's number.
    r.overview.radioDeviceAdded(r.rig.dev, RadioDevice::Relay, 4, QChar());
    r.rig.queue.DrainQueue();
    QCOMPARE(r.overview.AddDelBut[3]->property("tag").toInt(), 41);
    QCOMPARE(r.overview.AddDelBut[3]->text(), QStringLiteral("Удалить"));
    QCOMPARE(r.shape(4), QColor(0, 128, 0));
    QVERIFY(r.overview.childPagePresent(504));
    QVERIFY(memory.reread());

    ReactionTable table = memory.table();
    // The reread mark is cleared by hand so the check after the deletion shows that the deletion
    // sets it again.
    table.reread = false;
    memory.setTable(table);
    // Deletion takes the panel's 0-based number: 3 removes relay 4 again, while the keypad
    // deletion touches no relay, so relay 1 keeps tag 10.
    r.overview.radioDeviceDeleted(r.rig.dev, RadioDevice::Relay, 3);
    r.overview.radioDeviceDeleted(r.rig.dev, RadioDevice::Keypad, 0);
    r.rig.queue.DrainQueue();
    QCOMPARE(r.overview.AddDelBut[3]->property("tag").toInt(), 40);
    QCOMPARE(r.overview.AddDelBut[3]->text(), QStringLiteral("Добавить"));
    QCOMPARE(r.shape(4), QColor(255, 0, 0));
    QVERIFY(!r.overview.childPagePresent(504));
    QVERIFY(memory.reread());
    QCOMPARE(r.overview.AddDelBut[0]->property("tag").toInt(), 10);
}

void TestRelayPage::picker()
{
    RelayRig r;
    RelayPage &p = r.page(1);
    p.show();
    TRelayButton *reaction = p.reactionButton(2, 3, 4);
    QCOMPARE(reaction->legend(), NoReaction);
    reaction->click();
    // Clicking a reaction button opens the ButtonGroup picker with all Legends items visible.
    QVERIFY(p.ButtonGroup->isVisible());
    int visible = 0;
    for (int l = 0; l < Legends; ++l)
        visible += p.findChild<QToolButton *>(QStringLiteral("ButtonGroupItem%1").arg(l))
                       ->isVisibleTo(p.ButtonGroup);
    QCOMPARE(visible, Legends);
    // Picking item 7 sets the clicked button's legend, hides the picker and sets the tooltip to
    // that legend's caption.
    p.findChild<QToolButton *>("ButtonGroupItem7")->click();
    QCOMPARE(reaction->legend(), 7);
    QVERIFY(!p.ButtonGroup->isVisible());
    QCOMPARE(reaction->toolTip(), QStringLiteral("Включить на 5 сек."));

    TRelayButton *state = p.stateButton(3, 2);
    state->click();
    visible = 0;
    for (int l = 0; l < Legends; ++l)
        visible += p.findChild<QToolButton *>(QStringLiteral("ButtonGroupItem%1").arg(l))
                       ->isVisibleTo(p.ButtonGroup);
    // A state button opens the same picker with only StateLegends items visible.
    QCOMPARE(visible, StateLegends);
    p.findChild<QToolButton *>("ButtonGroupItem4")->click();
    QCOMPARE(state->legend(), 4);
    // The pick applies only to the button that opened the picker; the earlier reaction keeps 7.
    QCOMPARE(reaction->legend(), 7);
}

void TestRelayPage::firstTabWhenShown()
{
    RelayRig r;
    RelayPage &p = r.page(2);
    // One tab per output, and the page holds exactly one TRelayButton per reaction and per state.
    QCOMPARE(p.MainPageControl->count(), Outputs);
    QCOMPARE(p.MainPageControl->tabText(5), QStringLiteral("Реле 6"));
    QCOMPARE(p.findChildren<TRelayButton *>().size(), ReactionButtons + StateButtons);
    p.MainPageControl->setCurrentIndex(4);
    // activated() brings back the first tab whatever was selected, and the header names the page's
    // own relay.
    p.activated();
    QCOMPARE(p.MainPageControl->currentIndex(), 0);
    QCOMPARE(p.RzLabel67->text(), QStringLiteral("Радиореле №2"));
}

void TestRelayPage::templateSavedOverOtherCase()
{
    RelayRig r;
    RelayPage &p = r.page(1);
    QVERIFY(QDir().mkpath(RelayTemplate::folder()));
    // Value-initialised, so every legend in the existing template is 0.
    RelayTemplate::Legends old{};
    QString why;
    QVERIFY(RelayTemplate::save("Склад", old, &why));
    p.refillTemplates();
    p.reactionButton(1, 1, 1)->setLegend(3);
    p.SpeedButton1->click();
    // Saving under a name that differs only in case asks before overwriting; Yes rewrites the
    // existing file under its original spelling instead of adding a second file.
    QVERIFY(enterName(&p, "СКЛАД"));
    QVERIFY(answer(&p, "templateOverwrite", QMessageBox::Yes));
    QCOMPARE(QDir(RelayTemplate::folder()).entryList(QDir::Files), QStringList{"Склад.rtmpl"});
    const QByteArray bytes = TestFiles::readAll(RelayTemplate::pathOf("Склад"));
    // 792 bytes are 198 little-endian int32 legends, with reaction (1, 1, 1) first; the next value
    // is NoReaction from the page, not 0 from the old file.
    QCOMPARE(bytes.size(), 792);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData()), 3);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 4), NoReaction);
    QCOMPARE(p.TemplatesComboBox->currentText(), QStringLiteral("Склад"));

    // Cancel leaves the file as it is.
    p.reactionButton(1, 1, 1)->setLegend(5);
    p.SpeedButton1->click();
    QVERIFY(enterName(&p, "склад"));
    // Cancel at the overwrite prompt leaves the saved bytes as they were.
    QVERIFY(answer(&p, "templateOverwrite", QMessageBox::Cancel));
    QCOMPARE(TestFiles::readAll(RelayTemplate::pathOf("Склад")), bytes);
}

void TestRelayPage::templateFromRelay1LoadsOnRelay4()
{
    RelayRig r;
    RelayPage &one = r.page(1);
    int n = 0;
    // Every reaction gets a legend that cycles through all Legends and every state one of
    // StateLegends, so a load that mixed up positions would show.
    for (int o = 1; o <= Outputs; ++o)
        for (int p = 1; p <= Partitions; ++p)
            for (int e = 1; e <= Events; ++e)
                one.reactionButton(o, p, e)->setLegend(n++ % Legends);
    for (int o = 1; o <= Outputs; ++o)
        for (int j = 1; j <= StateBlocks; ++j)
            one.stateButton(o, j)->setLegend((o + j) % StateLegends);
    one.SpeedButton1->click();
    QVERIFY(enterName(&one, "Relay one"));
    QCOMPARE(QFileInfo(RelayTemplate::pathOf("Relay one")).size(), 792);

    RelayPage &four = r.page(4);
    // SpeedButton3 refills the template list, so the file saved from relay 1 can be found in relay
    // 4's combo.
    four.SpeedButton3->click();
    const int index = four.TemplatesComboBox->findText("Relay one");
    QVERIFY(index >= 0);
    four.TemplatesComboBox->setCurrentIndex(index);
    // setCurrentIndex does not emit activated(), the signal the page loads on, so the test emits
    // it itself.
    Q_EMIT four.TemplatesComboBox->activated(index);
    QVERIFY(four.reactions() == one.reactions());
    QVERIFY(four.states() == one.states());
    QCOMPARE(four.reactionButton(6, 6, 5)->toolTip(), one.reactionButton(6, 6, 5)->toolTip());
}

void TestRelayPage::foreignTemplateRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    // A file shorter or longer than 792 bytes, or one of the right length whose values are out of
    // range, is refused with an error box whose text names the cause.
    QTest::newRow("short") << QByteArray(400, '\0') << "короче";
    QTest::newRow("longer") << QByteArray(800, '\0') << "длиннее";
    QTest::newRow("foreign values") << QByteArray(792, '\x7F') << "значение";
}

void TestRelayPage::foreignTemplateRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    RelayRig r;
    RelayPage &p = r.page(2);
    QVERIFY(QDir().mkpath(RelayTemplate::folder()));
    QVERIFY(TestFiles::writeAll(RelayTemplate::pathOf("foreign"), bytes));
    p.reactionButton(3, 3, 3)->setLegend(2);
    p.stateButton(2, 2)->setLegend(1);
    const RelayTemplate::Legends before = p.templateLegends();
    p.SpeedButton3->click();
    const int index = p.TemplatesComboBox->findText("foreign");
    Q_EMIT p.TemplatesComboBox->activated(index);
    QMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (box = p.findChild<QMessageBox *>("templateError")) && box->isVisible(); },
        3000));
    QVERIFY2(box->text().contains(says), qPrintable(box->text()));
    box->button(QMessageBox::Ok)->click();
    // A refused file leaves the page's legends as they were before the load.
    QVERIFY(p.templateLegends() == before);
}

void TestRelayPage::badTemplateNames_data()
{
    QTest::addColumn<QString>("name");
    // Names leading out of the folder, absolute paths, a device name and an empty name are each
    // refused with templateError.
    QTest::newRow("parent folder") << "../outside";
    QTest::newRow("absolute") << "/tmp/outside";
    QTest::newRow("device") << "NUL";
    QTest::newRow("empty") << "";
}

void TestRelayPage::badTemplateNames()
{
    QFETCH(QString, name);
    RelayRig r;
    RelayPage &p = r.page(1);
    p.SpeedButton1->click();
    QVERIFY(enterName(&p, name));
    QVERIFY(answer(&p, "templateError", QMessageBox::Ok));
    // Nothing may appear in the template folder or at the top of the config folder.
    QVERIFY(QDir(RelayTemplate::folder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void TestRelayPage::templateDeleted()
{
    RelayRig r;
    RelayPage &p = r.page(1);
    RelayTemplate::Legends legends{};
    QVERIFY(RelayTemplate::save("one", legends, nullptr));
    QVERIFY(RelayTemplate::save("two", legends, nullptr));
    // The combo is refilled with "one" selected, so the delete button targets that template.
    p.refillTemplates("one");
    p.SpeedButton2->click();
    // No keeps both files; Yes deletes only the selected one and takes it out of the combo.
    QVERIFY(answer(&p, "templateDelete", QMessageBox::No));
    QCOMPARE(RelayTemplate::list(), (QStringList{"one", "two"}));
    p.SpeedButton2->click();
    QVERIFY(answer(&p, "templateDelete", QMessageBox::Yes));
    QCOMPARE(RelayTemplate::list(), QStringList{"two"});
    QCOMPARE(p.TemplatesComboBox->count(), 1);
}

void TestRelayPage::templateManager()
{
    RelayTemplate::Legends legends{};
    // Saved out of order and in mixed case; the dialog lists "Alpha" first.
    for (const char *name : {"beta", "Alpha", "gamma"})
        QVERIFY(RelayTemplate::save(QString::fromLatin1(name), legends, nullptr));
    QWidget parent;
    // QPointer becomes null if the dialog deletes itself, which the last check allows.
    QPointer<RelayTemplatesDialog> d = RelayTemplatesDialog::openFor(&parent);
    QTRY_VERIFY(d->isVisible());
    QCOMPARE(d->FileList->count(), 3);
    QCOMPARE(d->FileList->item(0)->text(), QStringLiteral("Alpha"));

    d->FileList->setCurrentRow(1); // beta
    d->RenameButton->click();
    QInputDialog *in = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (in = d->findChild<QInputDialog *>("renameName")) && in->isVisible(); },
        3000));
    // The rename box starts from the current name.
    QCOMPARE(in->textValue(), QStringLiteral("beta"));
    in->setTextValue("Бета");
    in->accept();
    // The renamed entry stays in its row, while RelayTemplate::list() puts the Cyrillic name last.
    QCOMPARE(d->FileList->item(1)->text(), QStringLiteral("Бета"));
    QCOMPARE(RelayTemplate::list(), (QStringList{"Alpha", "gamma", "Бета"}));

    // A name that is no plain file name is refused and nothing moves.
    d->FileList->setCurrentRow(0);
    d->RenameButton->click();
    QVERIFY(QTest::qWaitFor(
        [&] { return (in = d->findChild<QInputDialog *>("renameName")) && in->isVisible(); },
        3000));
    in->setTextValue("../Alpha");
    in->accept();
    // "../Alpha" is refused with renameError, and the files keep their names.
    QVERIFY(answer(d, "renameError", QMessageBox::Ok));
    QCOMPARE(RelayTemplate::list(), (QStringList{"Alpha", "gamma", "Бета"}));

    d->FileList->setCurrentRow(1); // the renamed one keeps its row
    // Button2 deletes the selected template after a Yes, here the renamed one in row 1.
    d->Button2->click();
    QVERIFY(answer(d, "deleteQuestion", QMessageBox::Yes));
    QCOMPARE(RelayTemplate::list(), (QStringList{"Alpha", "gamma"}));
    QCOMPARE(d->FileList->count(), 2);
    d->ExitButton->click();
    QTRY_VERIFY(!d || !d->isVisible());
}

QTEST_MAIN(TestRelayPage)
#include "test_relay_page.moc"

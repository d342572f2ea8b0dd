// The radio system page offscreen against the simulated panel: read, write,
// the build gates, the reset with its dialogs, stop and dead line, settings files.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "link/Timeouts.h"
#include "pages/radio/NewRadioSystemDialog.h"
#include "pages/radio/RadioSystemPage.h"
#include "settings/IniFile.h"
#include "sim/RadioDevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace Devices = sim::RadioDevices;

namespace {

// PageRig wraps the page session with a 300 ms request timeout and a panel that reports the given
// firmware build, 53 unless a row asks otherwise. The page's shown mode is taken from the rig's
// status 4.
struct PageRig : PageSession<RadioSystemPage>
{
    explicit PageRig(int build = 53)
    {
        page.requestTimeoutMs = 300;
        page.shownMode = [this] { return rig.status(4); };
        rig.panel.setBuild(build);
    }

    // Runs the worker's current command to its end, serving the main thread.
    bool waitIdle(int timeoutMs = 20000)
    {
        // The loop polls the worker's current command with short waits that let queued events run.
        // Once the command is 0, the leftover queued results are drained, so the page's labels are
        // current before any check. False means the worker was still busy when the deadline
        // passed.
        QDeadlineTimer deadline(timeoutMs);
        while (rig.modem->CurrentCommand() != 0) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(2);
        }
        rig.queue.DrainQueue();
        return true;
    }

    void fillDevices()
    {
        // Every slot gets a device: each sensor and fob gets a name-derived code with a fixed
        // suffix, and every keypad and relay is marked present. A reset that skips a kind
        // therefore leaves a countable remainder.
        rig.panel.withModel([](sim::PanelModel &m) {
            for (int s = 1; s <= Devices::Sensors; ++s)
                Devices::setSensor(m, s, Devices::sensorName(s).mid(1) + "12031");
            for (int f = 1; f <= Devices::KeyFobs; ++f)
                Devices::setFob(m, f, Devices::fobName(f).mid(1) + "01");
            for (int k = 0; k < Devices::Keypads; ++k)
                Devices::setKeypad(m, k, true);
            for (int r = 0; r < Devices::Relays; ++r)
                Devices::setRelay(m, r, true);
        });
    }

    // What the panel still holds: sensors, fobs, keypads, relays present.
    QList<int> presentSensors()
    {
        QList<int> out;
        rig.panel.withModel([&](sim::PanelModel &m) {
            for (int s = 1; s <= Devices::Sensors; ++s)
                if (Devices::sensorPresent(m, s))
                    out << s;
        });
        return out;
    }
    int presentDevices()
    {
        int n = 0;
        // Counts the present devices of all kinds, which the reset checks compare against the
        // kinds a build leaves untouched.
        rig.panel.withModel([&](sim::PanelModel &m) { n = Devices::presentDevices(m); });
        return n;
    }

    // The user's way to the reset: the button, two confirmations, the dialog.
    NewRadioSystemDialog *openResetDialog()
    {
        // Each confirmation box is looked up by object name and waited for until visible, then
        // answered Yes. A box that does not appear within 2 s gives nullptr, so the caller's
        // QVERIFY fails instead of clicking a box that is not there.
        page.btnClearSystem->click();
        for (const char *name : {"resetQuestion", "resetWarning"}) {
            QMessageBox *box = nullptr;
            const auto found = [&] {
                box = page.findChild<QMessageBox *>(name);
                return box && box->isVisible();
            };
            if (!QTest::qWaitFor(found, 2000))
                return nullptr;
            box->button(QMessageBox::Yes)->click();
        }
        // The dialog must become visible after the second Yes; otherwise the result is nullptr
        // again.
        NewRadioSystemDialog *d = page.newSystemDialog();
        return QTest::qWaitFor([d] { return d->isVisible(); }, 2000) ? d : nullptr;
    }
};

// Builds the expected deletion commands for a slot range, with the number in two upper-case hex
// digits on both sides of '='. hexRange("+z", 1, 2, "FFFFF") gives +z01=01FFFFF and +z02=02FFFFF,
// the form sensorDeletion produces.
QStringList hexRange(const QString &prefix, int from, int to, const QString &tail)
{
    QStringList out;
    for (int n = from; n <= to; ++n) {
        const QString h = QString::number(n, 16).toUpper().rightJustified(2, '0');
        out << prefix + h + "=" + h + tail;
    }
    return out;
}

} // namespace

class TestRadioSystemPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void readEndsOnPeriodThatIsNoNumber_data();
    void readEndsOnPeriodThatIsNoNumber();
    void buildGates_data();
    void buildGates();
    void write_data();
    void write();
    void unselectedRepeatIsNotSent();
    void reset_data();
    void reset();
    void stopDuringSensorDeletion();
    void deadLineEndsReset();
    void resetStepsOnABadLine_data();
    void resetStepsOnABadLine();
    void refusedDeletionMovesOn();
    void labelsThatHoldNoValueDeleteNothing();
    void dialogCancelAndNo();
    void dialogPresets();
    void defaultsAndClear();
    void settingsFile();
};

// Each row sets what the panel holds for the read, and what the labels, the repeat list and the
// three battery combos must show. The battery combos index by minute, by hour and by days minus
// one, so 1E09003 gives 30, 9 and 2, and 3C18000 maps to minute 0, hour 12 and one day. 0708 is
// 1800 half seconds, which is 15 minutes.
void TestRadioSystemPage::read_data()
{
    QTest::addColumn<QString>("ri");
    QTest::addColumn<QString>("rt");
    QTest::addColumn<QString>("rn");
    QTest::addColumn<QString>("rc");
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("du");
    QTest::addColumn<QStringList>("shown"); // rlbI, rlbRT, rlbRN, rlbRC
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QList<int>>("battery"); // MBox, HBox, ComboBox2 indexes
    QTest::newRow("factory panel")
        << "1"
        << "01E0"
        << "0078"
        << "03"
        << "1"
        << "1E09003" << QStringList{"   включена", "   4 мин", "   1 мин", "   3"} << 0
        << QList<int>{30, 9, 2};
    QTest::newRow("+Ri 01 on, +Rn 96 is one minute")
        << "01"
        << "0708"
        << "96"
        << "07"
        << "6"
        << "3C18000" << QStringList{"   включена", "   15 мин", "   1 мин", "   7"} << 5
        << QList<int>{0, 12, 0};
    QTest::newRow("+Ri 0 off, +q 7 selects nothing")
        << "0"
        << "01E0"
        << "0078"
        << "01"
        << "7"
        << "000C00F" << QStringList{"   выключена", "   4 мин", "   1 мин", "   1"} << -1
        << QList<int>{0, 12, 0};
}

void TestRadioSystemPage::read()
{
    QFETCH(QString, ri);
    QFETCH(QString, rt);
    QFETCH(QString, rn);
    QFETCH(QString, rc);
    QFETCH(QString, q);
    QFETCH(QString, du);
    QFETCH(QStringList, shown);
    QFETCH(int, repeat);
    QFETCH(QList<int>, battery);
    PageRig r;
    QVERIFY(r.connect());
    // The key, sensor type and tamper settings are the same in every row; they feed the checks of
    // rbTypeA, TamperChB and systemKey.
    for (const auto &[name, value] : QList<QPair<QString, QString>>{{"Ri", ri},
                                                                    {"Rt", rt},
                                                                    {"Rn", rn},
                                                                    {"Rc", rc},
                                                                    {"q", q},
                                                                    {"du", du},
                                                                    {"Rk", "0123ABCD"},
                                                                    {"di", "01"},
                                                                    {"dy", "01"}})
        r.rig.panel.setSetting(name, value);
    QVERIFY(r.read());
    // The read order is fixed. +l=0 sits between the repeat period and +Ra, and the build-gated
    // +du, +di and +dy come last.
    QCOMPARE(r.sent(), QStringList({"+Ri", "+Rt", "+Rn", "+Rk", "+Rc", "+Rp", "+q", "+l=0", "+Ra",
                                    "+du", "+di", "+dy"}));
    QCOMPARE((QStringList{r.page.rlbI->text(), r.page.rlbRT->text(), r.page.rlbRN->text(),
                          r.page.rlbRC->text()}),
             shown);
    QCOMPARE(r.page.cbF->currentIndex(), repeat);
    QCOMPARE((QList<int>{r.page.MBox->currentIndex(), r.page.HBox->currentIndex(),
                         r.page.ComboBox2->currentIndex()}),
             battery);
    QVERIFY(r.page.rbTypeA->isChecked());
    QVERIFY(r.page.TamperChB->isChecked());
    QCOMPARE(r.page.systemKey(), "0123ABCD");
    // Every label the read touches must turn to the Ok colour.
    for (const QLabel *l :
         {r.page.lbI, r.page.lbRT, r.page.lbRN, r.page.lbRC, r.page.lbF, r.page.RzLabel1})
        QCOMPARE(TestColours::text(l), TestColours::Ok);
    // The key is a secret: the log shows the answer's frame, not its value.
    QVERIFY(!r.rig.log().contains("0123ABCD"));
}

void TestRadioSystemPage::readEndsOnPeriodThatIsNoNumber_data()
{
    QTest::addColumn<QString>("rt");
    QTest::newRow("empty") << "";
    QTest::newRow("not hex") << "01G0";
}

void TestRadioSystemPage::readEndsOnPeriodThatIsNoNumber()
{
    QFETCH(QString, rt);
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.setSetting("Rt", rt);
    // The label is given a value first, so the check can see that a failed read leaves it as it
    // was.
    r.page.rlbRT->setText("   5 мин");
    QVERIFY(r.read());
    // Asked three times: an answer that is no period may be line noise.
    QCOMPARE(r.sent(), QStringList({"+Ri", "+Rt", "+Rt", "+Rt"}));
    QCOMPARE(TestColours::text(r.page.lbRT), TestColours::Fail);
    QCOMPARE(r.page.rlbRT->text(), "   5 мин");
    QVERIFY(r.rig.log().contains("Ошибка при чтении характеристик радиосистемы!"));
    QVERIFY(!r.rig.dev.lastOperationOk);
}

void TestRadioSystemPage::buildGates_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QStringList>("readTail");
    QTest::addColumn<QStringList>("written");
    // The firmware build decides which optional settings are read and written. +du appears from
    // build 42, +di is absent at 46 and present at 49, and +dy appears at 50. The written list
    // mirrors the read tail and starts with the repeat period the page holds once read.
    QTest::newRow("41: no +du") << 41 << QStringList{"+Ra"} << QStringList{"+q=1"};
    QTest::newRow("42: +du") << 42 << QStringList{"+Ra", "+du"}
                             << QStringList{"+q=1", "+du=000C01"};
    QTest::newRow("46: no +di") << 46 << QStringList{"+Ra", "+du"}
                                << QStringList{"+q=1", "+du=000C01"};
    QTest::newRow("49: no +dy") << 49 << QStringList{"+Ra", "+du", "+di"}
                                << QStringList{"+q=1", "+du=000C01", "+di=00"};
    QTest::newRow("50: all") << 50 << QStringList{"+Ra", "+du", "+di", "+dy"}
                             << QStringList{"+q=1", "+du=000C01", "+di=00", "+dy=00"};
}

void TestRadioSystemPage::buildGates()
{
    QFETCH(int, build);
    QFETCH(QStringList, readTail);
    QFETCH(QStringList, written);
    PageRig r(build);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    QCOMPARE(r.sent(),
             QStringList({"+Ri", "+Rt", "+Rn", "+Rk", "+Rc", "+Rp", "+q", "+l=0"}) + readTail);
    // Clearing the panel's command list makes sent() show the write alone.
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.sent(), written);
}

void TestRadioSystemPage::write_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QList<int>>("battery"); // MBox, HBox, ComboBox2 indexes
    QTest::addColumn<bool>("typeA");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<QStringList>("written");
    // The repeat index is written one higher, so index 2 sends +q=3. The battery combos go out as
    // minute, hour and days in hex, with the days index plus one, so 59, 23 and 13 give 3B170E.
    // Index -1 in a combo counts as minute 0, hour 12 and one day.
    QTest::newRow("09:30 every 3 days") << 2 << QList<int>{30, 9, 2} << true << true
                                        << QStringList{"+q=3", "+du=1E0903", "+di=01", "+dy=01"};
    QTest::newRow("23:59 every 14 days") << 5 << QList<int>{59, 23, 13} << false << false
                                         << QStringList{"+q=6", "+du=3B170E", "+di=00", "+dy=00"};
    QTest::newRow("nothing selected: minute 0, hour 12, one day")
        << 0 << QList<int>{-1, -1, -1} << false << false
        << QStringList{"+q=1", "+du=000C01", "+di=00", "+dy=00"};
}

void TestRadioSystemPage::write()
{
    QFETCH(int, repeat);
    QFETCH(QList<int>, battery);
    QFETCH(bool, typeA);
    QFETCH(bool, tamper);
    QFETCH(QStringList, written);
    PageRig r;
    QVERIFY(r.connect());
    r.page.cbF->setCurrentIndex(repeat);
    r.page.MBox->setCurrentIndex(battery[0]);
    r.page.HBox->setCurrentIndex(battery[1]);
    r.page.ComboBox2->setCurrentIndex(battery[2]);
    (typeA ? r.page.rbTypeA : r.page.rbTypeB)->setChecked(true);
    r.page.TamperChB->setChecked(tamper);
    QVERIFY(r.write());
    QCOMPARE(r.sent(), written);
    // The panel stores the battery setting in its seven-character read form, so a 0 is put back in
    // the place the read skips; +du=1E0903 is held as 1E09003.
    QCOMPARE(r.rig.panel.setting("du"), written[1].mid(4, 4) + "0" + written[1].mid(8));
    for (const QLabel *l : {r.page.lbF, r.page.RzLabel1, r.page.RzLabel3})
        QCOMPARE(TestColours::text(l), TestColours::Ok);
    // The characteristics are never written by a page write.
    QVERIFY(!r.sent().join(' ').contains("+R"));
}

// A period the list cannot show (the panel holds 7) is not replaced by one
// the installer never chose: it is not sent, the error line names it, the
// rest of the page is written and the write reports the failure.
void TestRadioSystemPage::unselectedRepeatIsNotSent()
{
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.setSetting("q", "7");
    QVERIFY(r.read());
    // Reading 7 leaves the list with no selection, index -1.
    QCOMPARE(r.page.cbF->currentIndex(), -1);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // The write still runs to its end but reports the failure through lastOperationOk.
    QVERIFY(!r.rig.dev.lastOperationOk);
    QCOMPARE(r.sent().filter("+q="), QStringList());
    QVERIFY(r.sent().contains("+du=000C01"));
    QCOMPARE(r.rig.panel.setting("q"), "7");
    QVERIFY(r.rig.log().contains("Не записан период формирования повторной тревоги"));
    QCOMPARE(TestColours::text(r.page.lbF), TestColours::Fail);
    QCOMPARE(TestColours::text(r.page.RzLabel1), TestColours::Ok);
}

// The build decides which kinds a reset deletes: sensors and fobs in every row, keypads from build
// 33, and relays only at 53 among these rows.
void TestRadioSystemPage::reset_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("keypads");
    QTest::addColumn<bool>("relays");
    QTest::newRow("build 32: sensors and fobs") << 32 << false << false;
    QTest::newRow("build 33: and keypads") << 33 << true << false;
    QTest::newRow("build 37: no relays yet") << 37 << true << false;
    QTest::newRow("build 53: and relays") << 53 << true << true;
}

void TestRadioSystemPage::reset()
{
    QFETCH(int, build);
    QFETCH(bool, keypads);
    QFETCH(bool, relays);
    PageRig r(build);
    QVERIFY(r.connect());
    r.fillDevices();
    NewRadioSystemDialog *d = r.openResetDialog();
    QVERIFY(d);
    // Index 0 of the indication list is on, and channel index 6 is channel 7.
    d->cbI->setCurrentIndex(0);
    d->cbRc->setCurrentIndex(6);
    d->OKBtn->click();
    QVERIFY(!d->isVisible());
    // The labels show the new characteristics before the worker sends them.
    QCOMPARE(r.page.rlbI->text(), "   включена");
    QCOMPARE(r.page.rlbRT->text(), "   4 мин");
    QCOMPARE(r.page.rlbRN->text(), "   1 мин");
    QCOMPARE(r.page.rlbRC->text(), "   7");
    QVERIFY(r.waitIdle());

    const QStringList sent = r.sent();
    const QString key = r.page.systemKey();
    QVERIFY(QRegularExpression("^[0-9A-E]{8}$").match(key).hasMatch());
    // The Ra value is drawn at random, so the two digits of the last of the seven joined commands
    // are replaced by xx before comparing. The $ anchor works because +Ra= comes last. The key is
    // checked against what the page kept.
    QCOMPARE(
        sent.mid(0, 7).join(' ').replace(QRegularExpression("\\+Ra=[0-9A-F]{2}$"), "+Ra=xx"),
        QStringList({"+Ri=1", "+Rt=01E0", "+Rn=0078", "+Rk=" + key, "+Rc=07", "+Rp=8", "+Ra=xx"})
            .join(' '));
    // Deletions follow in a fixed order: sensors 1 to 32, fobs 1 to 16, keypads 0 to 6 and relays
    // 0 to 5 where the build allows, then +l=0.
    QStringList deletions = hexRange("+z", 1, 32, "FFFFF") + hexRange("+b", 1, 16, "FF");
    if (keypads)
        for (int k = 0; k <= 6; ++k)
            deletions << QStringLiteral("+L%1=6").arg(k);
    if (relays)
        for (int k = 0; k <= 5; ++k)
            deletions << QStringLiteral("+dl%1").arg(k);
    QCOMPARE(sent.mid(7), deletions + QStringList{"+l=0"});

    QCOMPARE(r.rig.panel.setting("Rk"), key);
    QCOMPARE(r.rig.panel.setting("Rc"), "07");
    // The kinds the build does not delete remain: 7 keypads and 6 relays.
    QCOMPARE(r.presentDevices(), (keypads ? 0 : 7) + (relays ? 0 : 6));
    for (const QLabel *l : {r.page.lbI, r.page.lbRT, r.page.lbRN, r.page.lbRC})
        QCOMPARE(TestColours::text(l), TestColours::Ok);
    const QString log = r.rig.log();
    // The log masks the key as +Rk=**** and must not hold the drawn value.
    QVERIFY(!log.contains(key));
    QVERIFY(log.contains("+Rk=****"));
    QCOMPARE(log.contains("Радиореле успешно удалено"), relays);
}

void TestRadioSystemPage::stopDuringSensorDeletion()
{
    PageRig r;
    QVERIFY(r.connect());
    r.fillDevices();
    // An expectation with no chunks leaves the panel silent on that command, so the worker sits in
    // its wait on sensor 5.
    r.rig.panel.expect("+z05=05FFFFF", {}); // the panel takes its time
    // The four labels hold valid values so the reset gets past its characteristics. SetCommand
    // starts the reset directly, without the dialog.
    r.page.rlbI->setText("   включена");
    r.page.rlbRT->setText("   4 мин");
    r.page.rlbRN->setText("   1 мин");
    r.page.rlbRC->setText("   2");
    r.rig.modem->SetCommand(WorkerCommand::NewRadioSystem);
    QVERIFY(
        QTest::qWaitFor([&] { return r.rig.panel.commands().contains("+z05=05FFFFF"); }, 10000));
    QElapsedTimer stopped;
    stopped.start();
    r.rig.dev.CancelRequested = true; // the toolbar's stop
    QVERIFY(r.waitIdle());
    QVERIFY2(stopped.elapsed() < 5000, "the wait ends at once on a stop");
    const QStringList sent = r.sent();
    // After the seven characteristic commands come sensors 1 to 5 and then +l=0, which is still
    // sent after the stop. Sensor 5 and everything after it stay: 28 sensors, 16 fobs, 7 keypads
    // and 6 relays.
    QCOMPARE(sent.mid(7), hexRange("+z", 1, 5, "FFFFF") + QStringList{"+l=0"});
    QCOMPARE(r.presentSensors().first(), 5); // the panel never answered for slot 5
    QCOMPARE(r.presentDevices(), 28 + 16 + 7 + 6);
}

void TestRadioSystemPage::deadLineEndsReset()
{
    PageRig r;
    QVERIFY(r.connect());
    // The dead line is cut to 300 ms and the panel stays silent on the first deletion. The reset
    // must stop there, log that the panel does not answer and press disconnect once.
    r.page.deadLineMs = 300;
    r.rig.panel.expect("+z01=01FFFFF", {});
    r.page.rlbRC->setText("   1");
    r.page.rlbRT->setText("   4 мин");
    r.page.rlbRN->setText("   1 мин");
    r.rig.modem->SetCommand(WorkerCommand::NewRadioSystem);
    QVERIFY(r.waitIdle());
    QCOMPARE(r.sent().last(), "+z01=01FFFFF");
    QVERIFY(r.rig.log().contains("Панель не отвечает"));
    QCOMPARE(r.rig.disconnectClicks, 1);
}

// Each scripted answer is queued as one expectation for the command and used once, in order; after
// them the panel answers on its own. Three echoes with a garbled ending cost three sends of +Rt=,
// the fourth send gets the panel's answer, and the reset goes on to delete. An ERROR answer to
// +Rn= leads to two sends and ends the reset before the first deletion, with that label failing
// and the error in the log.
void TestRadioSystemPage::resetStepsOnABadLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers"); // the first answers to it, then the panel's own
    QTest::addColumn<int>("sends");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("a noisy +Rt= gets its second pass")
        << "+Rt=01E0" << QStringList(3, "+Rt=01E0\r\nO#\r\n") << 4 << true;
    QTest::newRow("ERROR ends the reset before any deletion")
        << "+Rn=0078" << QStringList{"+Rn=0078\r\nERROR\r\nOK\r\n"} << 2 << false;
}

void TestRadioSystemPage::resetStepsOnABadLine()
{
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(int, sends);
    QFETCH(bool, deleted);
    // Each garbled answer costs a whole answer timeout: shortened here.
    Timeouts::setScale(0.1);
    struct Restore
    {
        // The destructor restores the scale, so a failed QVERIFY that returns early cannot leave
        // later cases with shortened timeouts.
        ~Restore() { Timeouts::setScale(1); }
    } restore;
    // Build 32 keeps the deletions to sensors and fobs.
    PageRig r(32);
    QVERIFY(r.connect());
    r.fillDevices();
    for (const QString &a : answers)
        r.rig.panel.expect(command, {sim::Chunk{a.toLatin1(), 0}});
    r.page.rlbI->setText("   включена");
    r.page.rlbRT->setText("   4 мин");
    r.page.rlbRN->setText("   1 мин");
    r.page.rlbRC->setText("   2");
    r.rig.modem->SetCommand(WorkerCommand::NewRadioSystem);
    QVERIFY(r.waitIdle());
    QCOMPARE(r.sent().count(command), sends);
    QCOMPARE(r.presentSensors().isEmpty(), deleted);
    QCOMPARE(r.sent().contains("+z01=01FFFFF"), deleted);
    // The label checked is the one that belongs to the command under test.
    QLabel *label = command.startsWith("+Rt") ? r.page.lbRT : r.page.lbRN;
    QCOMPARE(TestColours::text(label), deleted ? TestColours::Ok : TestColours::Fail);
    QCOMPARE(r.rig.log().contains("Ошибка при изменении настроек радиосистемы!"), !deleted);
}

void TestRadioSystemPage::refusedDeletionMovesOn()
{
    PageRig r(32);
    QVERIFY(r.connect());
    // The panel answers ERR to sensor 3's deletion only. The full list of sensors and fobs for
    // build 32 must still go out, followed by +l=0.
    r.rig.panel.expect("+z03=03FFFFF", {sim::Chunk{"+z03=03FFFFF\r\nERR\r\n", 0}});
    r.page.rlbRC->setText("   1");
    r.page.rlbRT->setText("   4 мин");
    r.page.rlbRN->setText("   1 мин");
    r.rig.modem->SetCommand(WorkerCommand::NewRadioSystem);
    QVERIFY(r.waitIdle());
    QCOMPARE(r.sent().mid(7),
             hexRange("+z", 1, 32, "FFFFF") + hexRange("+b", 1, 16, "FF") + QStringList{"+l=0"});
}

void TestRadioSystemPage::labelsThatHoldNoValueDeleteNothing()
{
    // A cleared page (or a hand-edited file) has no channel to send.
    PageRig r;
    QVERIFY(r.connect());
    r.fillDevices();
    // clearPage empties the labels, and only the periods get values back. The empty indication
    // still sends +Ri=0. The channel label carries a command after the number, which
    // channelCommand refuses.
    r.page.clearPage(0, 0);
    r.page.rlbRT->setText("   4 мин");
    r.page.rlbRN->setText("   1 мин");
    r.page.rlbRC->setText("   3;+l=1");
    r.rig.modem->SetCommand(WorkerCommand::NewRadioSystem);
    QVERIFY(r.waitIdle());
    // Only the first three commands are compared, because the fourth is +Rk= with the drawn key.
    // Exactly four commands go out: the refused channel ends the reset with no deletion, so all 61
    // devices stay.
    QCOMPARE(r.sent().mid(0, 4).join(' ').left(24), "+Ri=0 +Rt=01E0 +Rn=0078 ");
    QCOMPARE(r.sent().size(), 4);
    QCOMPARE(TestColours::text(r.page.lbRC), TestColours::Fail);
    QVERIFY(r.rig.log().contains("Ошибка при изменении настроек радиосистемы!"));
    QCOMPARE(r.presentDevices(), 32 + 16 + 7 + 6);
}

void TestRadioSystemPage::dialogCancelAndNo()
{
    PageRig r;
    // Without a connection the button does nothing.
    QVERIFY(!r.page.btnClearSystem->isEnabled());
    QVERIFY(r.connect());
    QVERIFY(r.page.btnClearSystem->isEnabled());
    // The key and the channel label are noted so the Cancel path can be shown to leave both as
    // they were.
    const QString key = r.page.systemKey();
    r.page.rlbRC->setText("   2");

    // "No" at the first question ends it.
    r.page.btnClearSystem->click();
    QMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        box = r.page.findChild<QMessageBox *>("resetQuestion");
        return box && box->isVisible();
    }));
    QCOMPARE(box->text(), "После сброса необходимо заново\nнастраивать радиосистему.");
    box->button(QMessageBox::No)->click();
    QTest::qWait(20);
    QVERIFY(!r.page.findChild<QMessageBox *>("resetWarning"));

    // Cancel in the dialog changes nothing.
    NewRadioSystemDialog *d = r.openResetDialog();
    QVERIFY(d);
    d->CancelBtn->click();
    QCOMPARE(r.page.systemKey(), key);
    QCOMPARE(r.page.rlbRC->text(), "   2");
    // No worker command may be pending after Cancel.
    QCOMPARE(r.rig.modem->CurrentCommand(), 0);

    // A marker shows that nothing else reached the panel.
    QVERIFY(r.run(WorkerCommand::ReadPage));
    QCOMPARE(r.sent().first(), "+Ri");
}

void TestRadioSystemPage::dialogPresets()
{
    RadioSystemPage page;
    // One draw for every show: two checked, one for the show before OK.
    QList<int> draws{6, 0, 3};
    // The draw is asserted to be asked only for a bound of 7, and the channel is the draw plus
    // one: 6 gives 7, 0 gives 1, and 3 feeds the show before OK.
    page.newSystemDialog()->setDraw([&](int bound) {
        Q_ASSERT(bound == 7);
        return draws.takeFirst();
    });
    NewRadioSystemDialog *d = page.newSystemDialog();
    for (int channel : {7, 1}) {
        // The lists are changed before show to prove that show itself restores the presets:
        // indication on, 4 and 1 minutes, and both period lists locked.
        d->cbI->setCurrentIndex(1);
        d->cbRc->setCurrentIndex(2);
        d->show();
        QCOMPARE(d->cbI->currentText(), "включена");
        QCOMPARE(d->cbRT->currentText(), "4 мин");
        QCOMPARE(d->cbRN->currentText(), "1 мин");
        QVERIFY(!d->cbRT->isEnabled());
        QVERIFY(!d->cbRN->isEnabled());
        QCOMPARE(d->channel(), channel);
        d->hide();
    }
    // Without a connection OK changes the labels and the key only.
    const QString key = page.systemKey();
    d->show();
    d->cbI->setCurrentIndex(1);
    // With index 1 chosen after show, OK writes "выключена" to the label and replaces the key,
    // while the +Rp value stays 8.
    d->OKBtn->click();
    QCOMPARE(page.rlbI->text(), "   выключена");
    QVERIFY(page.systemKey() != key);
    QCOMPARE(page.rpValue(), 8);
}

void TestRadioSystemPage::defaultsAndClear()
{
    RadioSystemPage page;
    page.cbF->setCurrentIndex(3);
    page.ComboBox2->setCurrentIndex(5);
    page.HBox->setCurrentIndex(7);
    page.MBox->setCurrentIndex(9);
    page.rbTypeA->setChecked(true);
    page.TamperChB->setChecked(true);
    page.rlbRC->setText("   4");
    // defaults resets the repeat list and the battery combos, but leaves the sensor type, the
    // tamper box and the characteristic labels as they were.
    page.defaults();
    QCOMPARE(page.cbF->currentText(), "4 часа");
    QCOMPARE(page.ComboBox2->currentText(), "1");
    QCOMPARE(page.HBox->currentText(), "0");
    QCOMPARE(page.MBox->currentText(), "0");
    QVERIFY(page.rbTypeA->isChecked());
    QVERIFY(page.TamperChB->isChecked());
    QCOMPARE(page.rlbRC->text(), "   4");
    // clearPage empties all four characteristic labels.
    page.clearPage(0, 0);
    for (const QLabel *l : {page.rlbI, page.rlbRT, page.rlbRN, page.rlbRC})
        QVERIFY(l->text().isEmpty());
}

void TestRadioSystemPage::settingsFile()
{
    RadioSystemPage page;
    page.rlbI->setText("   выключена");
    page.rlbRT->setText("   4 мин");
    page.rlbRN->setText("   1 мин");
    page.rlbRC->setText("   5");
    page.cbF->setCurrentIndex(2);
    page.TamperChB->setChecked(true);
    IniFile ini;
    page.saveSettings(ini);
    // Settings go under the formFSettings section, with one key per widget name.
    const QStringList keys = ini.keys("formFSettings");
    for (const char *k :
         {"rlbI", "rlbRT", "rlbRN", "rlbRC", "cbF", "ComboBox2", "HBox", "MBox", "TamperChB"})
        QVERIFY2(keys.contains(k), k);
    QCOMPARE(ini.value("formFSettings", "rlbRC"), "   5");
    // The radio system key never goes to a file.
    QVERIFY(!QString::fromLatin1(ini.toBytes()).contains(page.systemKey()));

    RadioSystemPage loaded;
    loaded.rlbI->setText("   включена");
    // Loading overwrites a label that already held another value.
    loaded.loadSettings(ini);
    QCOMPARE(loaded.rlbI->text(), "   выключена");
    QCOMPARE(loaded.rlbRT->text(), "   4 мин");
    QCOMPARE(loaded.rlbRC->text(), "   5");
    QCOMPARE(loaded.cbF->currentIndex(), 2);
    QVERIFY(loaded.TamperChB->isChecked());
    // A file without the labels leaves them as they are.
    loaded.loadSettings(IniFile());
    QCOMPARE(loaded.rlbRC->text(), "   5");
    // So does one without the kind of sensors (every older program's file):
    // a cleared choice would make the next write fail.
    loaded.rbTypeB->setChecked(true);
    // A file with only cbF keeps the radio choice, and one that names both radio buttons applies
    // them.
    loaded.loadSettings(IniFile::fromBytes("[formFSettings]\r\ncbF=1\r\n"));
    QVERIFY(loaded.rbTypeB->isChecked());
    QVERIFY(!loaded.rbTypeA->isChecked());
    loaded.loadSettings(IniFile::fromBytes("[formFSettings]\r\nrbTypeA=1\r\nrbTypeB=0\r\n"));
    QVERIFY(loaded.rbTypeA->isChecked());
}

QTEST_MAIN(TestRadioSystemPage)
#include "test_radiosystem_page.moc"

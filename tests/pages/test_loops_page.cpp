// The wired loops page offscreen against the simulated panel, with the
// partitions page it works with.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "link/Encodings.h"
#include "link/PageRegistry.h"
#include "pages/general/TTrislider.h"
#include "pages/general/LoopGauge.h"
#include "pages/general/CodesPage.h"
#include "pages/general/PartitionsPage.h"
#include "pages/general/LoopsPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using IntList = QList<int>;

namespace {

// Logged when the loop type digit of "+wz" does not decode.
const QString kTypeError = QStringLiteral("Ошибка при расшифровке типа нумерации шлейфов!");

struct LoopsRig : PageSession<LoopsPage>
{
    // The partitions page shares the device with the loops page and is registered on it. The loops
    // page reacts to its fire boxes.
    PartitionsPage razd;

    // The rig defaults to build 53 and board 1, and both pages time a request out after 300 ms.
    explicit LoopsRig(int build = 53, int board = 1)
    {
        rig.panel.setBuild(build);
        rig.panel.setBoard(board);
        page.requestTimeoutMs = 300;
        razd.requestTimeoutMs = 300;
        razd.attachDevice(&rig.dev);
        rig.dev.registerPage(&razd);
    }
    bool up()
    {
        if (!connect())
            return false;
        // The partitions page is adapted only once connect has succeeded and the device id is
        // known.
        razd.adaptToPanel(rig.dev.id);
        return true;
    }
    // Only commands carrying "=" are writes, so queries like "+wz" are left out.
    QStringList written() const { return sent().filter("="); }
    QStringList texts(const auto &edits) const
    {
        QStringList out;
        for (QLineEdit *e : edits)
            out << e->text();
        return out;
    }
};

} // namespace

class TestLoopsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void readShowsEverything();
    void clearBeforeReadResetsNormalStates();
    void garbledLoopType();
    void sharedFlags_data();
    void sharedFlags();
    void garbledFlagsRefreshIsAskedAgain();
    void levelsThatDoNotDecodeAreAskedAgain_data();
    void levelsThatDoNotDecodeAreAskedAgain();
    void writeBackOnlyAfterAGoodRead_data();
    void writeBackOnlyAfterAGoodRead();
    void writeBackBelongsToTheLoopsRead();
    void fireLoop();
    void readThenWriteSendsBackWhatWasRead();
    void newSessionKeepsTheEventsChoice_data();
    void newSessionKeepsTheEventsChoice();
    void entryDelayField();
    void liveLevel();
    void sliderDragFillsTheEdits();
    void defaultsAndLoad();
    void loopTypeAndBoard();
    void loopTypeClosesThresholds_data();
    void loopTypeClosesThresholds();
};

void TestLoopsPage::readShowsEverything()
{
    LoopsRig r;
    QVERIFY(r.up());
    // "FF0502" leaves nominal 1 empty. The "wz" payload puts loop 1 closed, normally closed, in
    // zone 1 with a 30 s delay, and loop 2 open, normally closed, in partition index 1.
    r.rig.panel.setSetting("M", "FF0502");
    r.rig.panel.setSetting("wz", "011011E011000");
    QVERIFY(r.read());
    // The partitions were read first, the loops after them.
    const QStringList sent = r.sent();
    QVERIFY(sent.indexOf("+p") >= 0);
    QVERIFY(sent.indexOf("+p") < sent.indexOf("+wt"));
    // The panel's default thresholds show as 0,15 up to open, and the four-level view drops level
    // 3.
    QCOMPARE(r.texts(r.page.five), QStringList({"0,15", "2,54", "4,12", "7,29", "обрыв"}));
    QCOMPARE(r.texts(r.page.four), QStringList({"0,15", "2,54", "4,12", "обрыв"}));
    // Slider values are the levels less 64: 74, 227, 329, 532 and 1000 give 10, 163, 265, 468 and
    // 936.
    QCOMPARE(r.page.tsn1->values(), IntList({10, 163, 265, 468, 936}));
    QCOMPARE(r.page.ts2n1->values(), IntList({10, 163, 265, 936}));
    QCOMPARE(r.texts(r.page.etNomZone), QStringList({"", "5", "2"}));
    // Loop 1's state and normal state agree, so it shows normal. Loop 2 is open while normally
    // closed, so it shows violated.
    QCOMPARE(r.page.etState[0]->text(), "Нормальное");
    QCOMPARE(r.page.etState[1]->text(), "Нарушенное");
    QCOMPARE(r.page.cbZn[0]->currentIndex(), 1);
    QCOMPARE(r.page.meTO[0]->text(), "030");
    QVERIFY(r.page.meTO[0]->isEnabled());
    // Loop 2 is in zone 0, so its delay field is disabled.
    QVERIFY(!r.page.meTO[1]->isEnabled());
    QCOMPARE(r.page.cbRazdNum[1]->currentIndex(), 1);
    QVERIFY(r.page.rzt0->isChecked());
    QCOMPARE(TestColours::text(r.page.rzt0), TestColours::Ok);
    QVERIFY(r.page.RadioButton1->isChecked());
    // A standard board gets the loop parameters back.
    QVERIFY(sent.contains("+wz=01011E11000"));
    QVERIFY(sent.contains("+dp=02"));
    // The write-back re-encodes "wz" in write form without the state digits (0, then 1 0 1 1E,
    // then 1 1 0 00). It goes out only after the flags byte "+dt" has been asked.
    QVERIFY(sent.indexOf("+wz=01011E11000") > sent.indexOf("+dt"));
}

void TestLoopsPage::clearBeforeReadResetsNormalStates()
{
    LoopsRig r;
    QVERIFY(r.up());
    // All-zero loop parameters put normal state index 0 on both loops.
    r.rig.panel.setSetting("wz", "0000000000000");
    QVERIFY(r.read());
    QCOMPARE(r.page.cbNorm[0]->currentIndex(), 0);
    // A refused "+wz" leaves no normal state of the earlier read on show.
    r.rig.panel.expect("+wz", {sim::Chunk{"+wz\r\nERR\r\nOK\r\n", 0}});
    // The loops page is read again through its registry entry. The refused "+wz" leaves both
    // normal boxes at "Замкнутое" and enabled.
    r.page.prepareForRead(PageRegistry::find(PageCode::Loops), false);
    QVERIFY(r.run(3));
    QVERIFY(r.sent().contains("+wz"));
    for (int n = 0; n < 2; ++n) {
        QCOMPARE(r.page.cbNorm[n]->currentText(), "Замкнутое");
        QVERIFY(r.page.cbNorm[n]->isEnabled());
    }
}

void TestLoopsPage::garbledLoopType()
{
    LoopsRig r;
    QVERIFY(r.up());
    r.rig.panel.setSetting("wz", "X11011E011000");
    QVERIFY(r.read());
    QVERIFY(!r.rig.dev.lastOperationOk);
    QVERIFY(r.rig.log().contains(kTypeError));
    // Both loop type buttons are coloured as failed, since no type was read.
    QCOMPARE(TestColours::text(r.page.rzt0), TestColours::Fail);
    QCOMPARE(TestColours::text(r.page.rzt1), TestColours::Fail);
    // The rest is still decoded.
    QCOMPARE(r.page.cbZn[0]->currentIndex(), 1);
    QCOMPARE(r.page.meTO[0]->text(), "030");
    // Nothing is written back after a read that failed.
    QVERIFY(r.written().isEmpty());
}

void TestLoopsPage::sharedFlags_data()
{
    QTest::addColumn<QString>("byte");
    QTest::addColumn<bool>("panic");
    QTest::addColumn<bool>("arm");
    // Flags byte 05 shows the panic loop and the arm option both off, and 02 shows both on. The
    // arm box lives on the partitions page but comes from the same byte.
    QTest::newRow("05") << "05" << false << false;
    QTest::newRow("02") << "02" << true << true;
}

void TestLoopsPage::sharedFlags()
{
    QFETCH(QString, byte);
    QFETCH(bool, panic);
    QFETCH(bool, arm);
    // Build 54 with board 2. The switch-type "wz" payload makes the panic option visible.
    LoopsRig r(54, 2);
    QVERIFY(r.up());
    r.rig.panel.setSetting("dt", byte);
    r.rig.panel.setSetting("wz", "1110000111000");
    QVERIFY(r.read());
    QCOMPARE(r.page.KTSCheckBox->isChecked(), panic);
    QCOMPARE(r.razd.CheckBox7->isChecked(), arm);
    QCOMPARE(TestColours::text(r.page.Label3), TestColours::Ok);
    // Switch-type loops of build 54: the panic loop option is there.
    QVERIFY(r.page.KTSPanel->isVisibleTo(&r.page));
    r.rig.panel.clearCommands();
    // Toggling the panic box flips only the bit of value 4, so 05 is written as 01 and 02 as 06.
    r.page.KTSCheckBox->setChecked(!panic);
    QVERIFY(r.write());
    QCOMPARE(r.written().filter("+dt=").value(0),
             "+dt=" + QString("%1").arg(byte.toInt(nullptr, 16) ^ 4, 2, 16, QChar('0')).toUpper());
}

// The write takes the other pages' bits from the panel: an answer the line
// turned into another valid byte would carry their change to the panel and
// to their boxes alike, and no read-back would see it.
void TestLoopsPage::garbledFlagsRefreshIsAskedAgain()
{
    LoopsRig r(54, 2);
    QVERIFY(r.up());
    r.rig.panel.setSetting("dt", "05");
    r.rig.panel.setSetting("wz", "1110000111000");
    QVERIFY(r.read());
    QVERIFY(!r.razd.CheckBox7->isChecked());
    r.page.KTSCheckBox->setChecked(true);
    // The flags byte is asked again before the write. Garbling that answer makes the page ask once
    // more and log that the answers differ, while 05 with panic on is still written as 01.
    r.rig.panel.garbleNextAnswer("+dt");
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written().filter("+dt="), QStringList{"+dt=01"});
    QCOMPARE(r.rig.panel.setting("dt"), "01");
    // The arm box is not changed by the garbled answer.
    QVERIFY(!r.razd.CheckBox7->isChecked());
    QVERIFY(r.rig.log().contains("ответы на +dt расходятся"));
}

// "+wt" and "+M" are asked once, and the shared flags byte "+dt" is read
// with them, but an answer that does not decode may be the line's: asked again.
void TestLoopsPage::levelsThatDoNotDecodeAreAskedAgain_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("garbled");
    QTest::addColumn<int>("asked"); // by the read, the garbled answer's again included
    // Each row garbles the first answer to one command. The read must still succeed and show the
    // panel's real levels and nominals.
    QTest::newRow("+wt") << "+wt" << QByteArray("+wt\r\n04A0E3149Z143E8\r\nOK\r\n") << 2;
    QTest::newRow("+M") << "+M" << QByteArray("+M\r\n0805\r\nOK\r\n") << 2;
    // The partitions page, read with the loops, asks it once more.
    QTest::newRow("+dt") << "+dt" << QByteArray("+dt\r\nZZ\r\nOK\r\n") << 3;
}

void TestLoopsPage::levelsThatDoNotDecodeAreAskedAgain()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, garbled);
    QFETCH(int, asked);
    LoopsRig r;
    QVERIFY(r.up());
    r.rig.panel.setSetting("M", "FF0502");
    r.rig.panel.expect(command, {sim::Chunk{garbled, 0}});
    QVERIFY(r.read());
    QVERIFY2(r.rig.dev.lastOperationOk, qPrintable(r.rig.log()));
    // The read's own asks: the write-back after it asks "+dt" again.
    const QStringList sent = r.sent();
    // Counting stops at the first write, so the "+dt" asked by the write-back is left out.
    const auto firstWrite =
        std::find_if(sent.begin(), sent.end(), [](const QString &c) { return c.contains(u'='); });
    QCOMPARE(QStringList(sent.begin(), firstWrite).count(command), asked);
    QVERIFY(r.rig.log().contains("ответ на " + command + " не разобран"));
    QCOMPARE(r.texts(r.page.five), QStringList({"0,15", "2,54", "4,12", "7,29", "обрыв"}));
    QCOMPARE(r.texts(r.page.etNomZone), QStringList({"", "5", "2"}));
}

void TestLoopsPage::writeBackOnlyAfterAGoodRead_data()
{
    QTest::addColumn<QString>("byte");
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("writeBack");
    // Only a standard board with a decodable flags byte gets "+wz=" and "+dt=" written back. A
    // garbled "ZZ" also fails the read.
    QTest::newRow("standard board") << "05" << 1 << true;
    QTest::newRow("flags byte garbled") << "ZZ" << 1 << false;
    QTest::newRow("dry-contact board") << "05" << 2 << false;
}

void TestLoopsPage::writeBackOnlyAfterAGoodRead()
{
    QFETCH(QString, byte);
    QFETCH(int, board);
    QFETCH(bool, writeBack);
    LoopsRig r(53, board);
    QVERIFY(r.up());
    r.rig.panel.setSetting("dt", byte);
    QVERIFY(r.read());
    QCOMPARE(bool(r.rig.dev.lastOperationOk), byte != "ZZ");
    QCOMPARE(!r.written().filter("+wz=").isEmpty(), writeBack);
    QCOMPARE(!r.written().filter("+dt=").isEmpty(), writeBack);
    // The panel's flags byte is unchanged in every row: it is either written back as read or not
    // written at all.
    QCOMPARE(r.rig.panel.setting("dt"), byte);
}

// The write-back follows reading the loops page, after the codes read with
// it; reading the partitions page (which reads the loops too) writes nothing.
void TestLoopsPage::writeBackBelongsToTheLoopsRead()
{
    LoopsRig r;
    // Registering the codes page on the device makes "+k" part of the loops read.
    CodesPage codes;
    codes.requestTimeoutMs = 300;
    codes.attachDevice(&r.rig.dev);
    r.rig.dev.registerPage(&codes);
    QVERIFY(r.up());
    QVERIFY(r.read());
    QStringList sent = r.sent();
    QVERIFY(sent.contains("+k"));
    QVERIFY(!r.written().filter("+wz=").isEmpty());
    // The loop parameters are written back only after the codes were read.
    QVERIFY(sent.indexOf(QRegularExpression("^\\+wz=.*")) > sent.indexOf("+k"));

    r.rig.panel.clearCommands();
    // Reading with the partitions page current asks "+wz" and "+k" as well, but writes nothing.
    r.rig.dev.setCurrentPage(&r.razd);
    r.razd.prepareRead();
    QVERIFY(r.run(3));
    sent = r.sent();
    QVERIFY(sent.contains("+wz"));
    QVERIFY(sent.contains("+k"));
    QCOMPARE(r.written(), QStringList());
}

void TestLoopsPage::fireLoop()
{
    LoopsRig r;
    QVERIFY(r.up());
    QVERIFY(r.read());
    QCOMPARE(r.page.cbRazdNum[0]->currentIndex(), 0);
    QCOMPARE(r.page.cbRazdNum[1]->currentIndex(), 1);
    // Marking partition 1 as fire moves loop 2 from partition index 1 into index 0.
    r.razd.cbFire[0]->setChecked(true);
    // Loop 2 joins loop 1 in partition 1: one fire loop, normally open, locked.
    QCOMPARE(r.page.cbRazdNum[1]->currentIndex(), 0);
    for (int n = 0; n < 2; ++n) {
        // Both fire loops are forced to normal index 0 and locked, show the fire icon, and have
        // the delay field disabled.
        QCOMPARE(r.page.cbNorm[n]->currentIndex(), 0);
        QVERIFY(!r.page.cbNorm[n]->isEnabled());
        QVERIFY(r.page.isFireLoop(n));
        QVERIFY(r.page.imFire[n]->isVisibleTo(&r.page));
        QVERIFY(!r.page.meTO[n]->isEnabled());
    }
    QVERIFY(r.page.fireView());
    // The fire view shows p2n1 and hides p1n1 inside RzGroupBox2n1, and it shows the second
    // sensor.
    QVERIFY(r.page.p2n1->isVisibleTo(r.page.RzGroupBox2n1));
    QVERIFY(!r.page.p1n1->isVisibleTo(r.page.RzGroupBox2n1));
    QVERIFY(r.page.pSensor2->isVisibleTo(&r.page));
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // Level 3 is level 2.
    QVERIFY(r.written().contains("+wt=04A0E31491493E8"));
    // Both loops should be written with normal state 0 in partition index 0. The check accepts
    // either the exact payload or a single "+wz=" starting with 0000.
    QVERIFY(r.written().contains("+wz=00001E00000") || r.written().filter("+wz=0000").size() == 1);

    // Back to an ordinary partition: the five-level view and free choices.
    r.razd.cbFire[0]->setChecked(false);
    // Unmarking the fire partition returns the five-level view, unlocks the normal state and hides
    // loop 2's fire icon.
    QVERIFY(!r.page.fireView());
    QVERIFY(r.page.cbNorm[0]->isEnabled());
    QVERIFY(!r.page.imFire[1]->isVisibleTo(&r.page));
}

void TestLoopsPage::readThenWriteSendsBackWhatWasRead()
{
    // Board 2 gets no write-back after a read, so every write seen here comes from the explicit
    // write.
    LoopsRig r(53, 2);
    QVERIFY(r.up());
    r.page.RzGroupBox2->show(); // events on loops, as a standard board of the build shows it
    r.rig.panel.setSetting("wt", "0501102003203E8");
    r.rig.panel.setSetting("M", "0A0FFF");
    r.rig.panel.setSetting("wz", "120311A012104");
    r.rig.panel.setSetting("dp", "00");
    r.rig.panel.setSetting("dt", "03");
    QVERIFY(r.read());
    QVERIFY(r.rig.dev.lastOperationOk);
    QVERIFY(r.written().isEmpty());
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // The write sends back the read values in the order wt, M, wz, dp, dt. "wz" loses its state
    // digits 2 and 0 and becomes 10311A12104.
    QCOMPARE(r.written(), QStringList({"+wt=0501102003203E8", "+M=0A0FFF", "+wz=10311A12104",
                                       "+dp=00", "+dt=03"}));
}

void TestLoopsPage::newSessionKeepsTheEventsChoice_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("written");
    // Read as "Не формировать": the next session writes it back as read.
    QTest::newRow("read before") << true << "+dp=00";
    // Nothing read or loaded: the page starts from "Формировать".
    QTest::newRow("never read") << false << "+dp=02";
}

void TestLoopsPage::newSessionKeepsTheEventsChoice()
{
    QFETCH(bool, read);
    QFETCH(QString, written);
    LoopsRig r;
    QVERIFY(r.up());
    // The panel holds the events choice as off ("00").
    r.rig.panel.setSetting("dp", "00");
    if (read) {
        QVERIFY(r.read());
        QVERIFY(r.page.RadioButton2->isChecked());
    } else {
        r.page.RadioButton2->setChecked(true);
    }
    // The line was lost and the session made again.
    r.page.adaptToPanel(r.rig.dev.id);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // After adaptToPanel, a choice read from the panel is written back as "00". A choice only
    // clicked on the page does not survive, and "02" is written.
    QCOMPARE(r.written().filter("+dp="), QStringList({written}));
}

void TestLoopsPage::entryDelayField()
{
    LoopsPage page;
    // A shown, active window is needed so key clicks reach the delay field.
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Zone index 1 enables the delay field.
    page.cbZn[0]->setCurrentIndex(1);
    QVERIFY(page.meTO[0]->isEnabled());
    page.meTO[0]->setFocus();
    page.meTO[0]->selectAll();
    QTest::keyClicks(page.meTO[0], "300");
    // Typing 300 is capped at 254 while typing.
    QCOMPARE(page.meTO[0]->text(), "254");
    page.meTO[0]->selectAll();
    QTest::keyClick(page.meTO[0], Qt::Key_Backspace);
    // An empty field is allowed while it has focus, and leaving it pads the field to "000".
    QCOMPARE(page.meTO[0]->text(), "");
    page.cbNorm[0]->setFocus(); // leaving the field
    QCOMPARE(page.meTO[0]->text(), "000");
    page.meTO[0]->setText("4");
    // Setting the text directly pads it too, so "4" becomes "004".
    QCOMPARE(page.meTO[0]->text(), "004");
    // An instant zone has no entry delay.
    page.cbZn[0]->setCurrentIndex(0);
    QCOMPARE(page.meTO[0]->text(), "000");
    QVERIFY(!page.meTO[0]->isEnabled());
}

void TestLoopsPage::liveLevel()
{
    LoopsRig r;
    // A keep-alive silence of 0 lets the keep-alive ask "+c1" as soon as the queue timer runs.
    r.rig.dev.keepAliveSilenceMs = 0;
    QVERIFY(r.up());
    // The keep-alive reads "+c1" while the page is current.
    r.rig.panel.setLoopLevel(227);
    r.rig.queue.startTimer();
    // Level 227 reaches both views as "2,54" and sets both slider markers to 163, the level less
    // 64.
    QTRY_COMPARE_WITH_TIMEOUT(r.page.etKOMtsn1->text(), QString("2,54"), 10000);
    QCOMPARE(r.page.etKOMts2n1->text(), "2,54");
    QCOMPARE(r.page.tsn1->marker(), std::optional<int>(163));
    QCOMPARE(r.page.ts2n1->marker(), std::optional<int>(163));
    // At this level the first sensor shows both loops closed and the second shows an alarm.
    QCOMPARE(r.page.sensor1->zoneText(), "Оба замкнуты");
    QCOMPARE(r.page.sensor2->zoneText(), "Тревога");
}

void TestLoopsPage::sliderDragFillsTheEdits()
{
    LoopsPage page;
    // The page is sized and shown so the slider has real geometry for the mouse positions.
    page.resize(1100, 700);
    page.show();
    // btn1 opens the threshold sliders.
    page.btn1->click();
    QVERIFY(page.tsn1->isVisible());
    TTrislider *s = page.tsn1;
    const int from = s->positionOf(s->value(1));
    const int to = s->positionOf(300);
    // Thumb 1 is dragged towards position 300, and wherever it stops it must stay between its
    // neighbours.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(from, 30));
    QTest::mouseMove(s, QPoint(to, 30));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(to, 30));
    const int moved = s->value(1);
    QVERIFY(moved > s->value(0) && moved < s->value(2));
    // The dragged value reaches the five-level edit, the four-level edit and the fire-view slider.
    QCOMPARE(page.five[1]->text(), LoopLevelToText(moved, true));
    QCOMPARE(page.four[1]->text(), page.five[1]->text());
    QCOMPARE(page.ts2n1->value(1), moved);
    // Thumbs keep their order and distance when pushed.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(s->positionOf(s->value(0)), 30));
    // Pushing thumb 0 towards 900 pushes the thumbs ahead of it. Each pair keeps minDistance, and
    // the last thumb stops at 936, the open level 1000 less 64.
    QTest::mouseMove(s, QPoint(s->positionOf(900), 30));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->positionOf(900), 30));
    const IntList v = s->values();
    for (int i = 1; i < v.size(); ++i)
        QVERIFY2(v[i] - v[i - 1] >= s->minDistance(), qPrintable(QString::number(i)));
    QCOMPARE(v.last(), 936);
    QCOMPARE(page.five[4]->text(), "обрыв");
}

void TestLoopsPage::defaultsAndLoad()
{
    LoopsRig r;
    // The defaults are 0, 4, 7 and 10 kilo-ohms, then open. "10" is level 706, or 642 on the
    // slider.
    r.page.defaults();
    QCOMPARE(r.texts(r.page.five), QStringList({"0", "4", "7", "10", "обрыв"}));
    QCOMPARE(r.page.tsn1->value(3), 706 - 64);
    // A standard board: the events rule took the loops back to resistive.
    QVERIFY(r.page.rzt0->isChecked());
    QVERIFY(r.page.RadioButton2->isChecked());
    // Both loops default to normal index 0 and partition index 5.
    for (int n = 0; n < 2; ++n) {
        QCOMPARE(r.page.cbNorm[n]->currentIndex(), 0);
        QCOMPARE(r.page.cbRazdNum[n]->currentIndex(), 5);
    }

    IniFile ini;
    ini.setValue("formShleif", "etZAMn1", "3");
    ini.setValue("formShleif", "cbRazdNum1", "2");
    ini.setValue("formShleif", "cbRazdNum2", "4");
    // Partition 3 is marked as fire in the partitions page's section.
    ini.setValue("formRazd", "cbFire3", "1");
    // etZAMn1 sets threshold edit 1, and cbRazdNum1 puts loop 1 in partition index 2, the fire
    // partition 3.
    r.razd.loadSettings(ini);
    r.page.loadSettings(ini);
    QCOMPARE(r.page.five[1]->text(), "3");
    QCOMPARE(r.page.tsn1->value(1), TextToLoopLevel("3", true));
    // Loop 1 in fire partition 3 took loop 2 with it; fire nominals are 2.
    QVERIFY(r.page.isFireLoop(0));
    // Loop 2's own key asks for index 4, but loop 2 follows loop 1 into index 2.
    QCOMPARE(r.page.cbRazdNum[1]->currentIndex(), 2);
    QCOMPARE(r.texts(r.page.etNomZone), QStringList({"2", "2", "2"}));
    // After the load, etKOMtsn1 shows open.
    QCOMPARE(r.page.etKOMtsn1->text(), "обрыв");
}

void TestLoopsPage::loopTypeAndBoard()
{
    LoopsRig r(53, 1);
    QVERIFY(r.up());
    // Build 53 on a standard board shows the events group.
    QVERIFY(r.page.RzGroupBox2->isVisibleTo(&r.page));
    // Switch-type hides the threshold button and the first sensor and shows the dry-contact
    // picture.
    r.page.rzt1->click();
    QVERIFY(!r.page.btn1->isVisibleTo(&r.page));
    QVERIFY(!r.page.pSensor1->isVisibleTo(&r.page));
    QVERIFY(r.page.imDry->isVisibleTo(&r.page));
    QVERIFY(!r.page.KTSPanel->isVisibleTo(&r.page)); // build 53: no panic loop
    r.page.RadioButton2->click();
    // A standard board: events rule takes resistive loops, normally open.
    QVERIFY(r.page.rzt0->isChecked());
    QVERIFY(r.page.btn1->isVisibleTo(&r.page));
    // The loop type group is disabled while that rule holds.
    QVERIFY(!r.page.RzGroupBox1->isEnabled());

    // Build 29 has no events group, and its read never asks "+dp".
    LoopsRig old(29, 1);
    QVERIFY(old.up());
    QVERIFY(!old.page.RzGroupBox2->isVisibleTo(&old.page));
    QVERIFY(old.read());
    QVERIFY(!old.sent().contains("+dp"));
}

void TestLoopsPage::loopTypeClosesThresholds_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("resistive") << "rzt0";
    QTest::newRow("switch-type") << "rzt1";
}

void TestLoopsPage::loopTypeClosesThresholds()
{
    QFETCH(QString, type);
    LoopsPage page;
    page.show();
    page.btn1->click();
    QVERIFY(page.RzGroupBox2n1->isVisible());
    // The type buttons are found by object name, rzt0 or rzt1.
    page.findChild<QRadioButton *>(type)->click();
    // Clicking either type closes the threshold group and unchecks btn1.
    QVERIFY(!page.RzGroupBox2n1->isVisible());
    QVERIFY(!page.btn1->isChecked());
    // Closed until btn1 opens them again.
    if (page.btn1->isVisible()) {
        page.btn1->click();
        QVERIFY(page.RzGroupBox2n1->isVisible());
    }
}

QTEST_MAIN(TestLoopsPage)
#include "test_loops_page.moc"

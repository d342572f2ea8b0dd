// The simulated panel's general settings: what it takes, refuses and reports.
#include "sim/PanelModel.h"

#include <QRegularExpression>
#include <QTest>

using sim::Answer;
using sim::PanelModel;

// Each slot builds its own fresh PanelModel and reaches it only through answer and setters, so no
// state carries over between rows or slots.
class TestCommonCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writes_data();
    void writes();
    void buildLimits_data();
    void buildLimits();
    void masterKey();
    void clockRuns();
    void factoryValues();
};

void TestCommonCommands::writes_data()
{
    // Each row has a write, whether the write should be taken, and a read whose payload must
    // follow. The payload is the new value when the write is taken, or the value a fresh model
    // reports when it is refused.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("value");
    QTest::newRow("+o=0ABC") << "+o=0ABC" << true << "+o"
                             << "0ABC";
    QTest::newRow("+o=ABC too short") << "+o=ABC" << false << "+o"
                                      << "0050";
    QTest::newRow("+e=13") << "+e=13" << true << "+e"
                           << "13";
    QTest::newRow("+e=04 unknown state") << "+e=04" << false << "+e"
                                         << "00";
    QTest::newRow("+C=1") << "+C=1" << true << "+C"
                          << "1";
    QTest::newRow("+C=3") << "+C=3" << false << "+C"
                          << "2";
    QTest::newRow("+yt=10") << "+yt=10" << true << "+yt"
                            << "10";
    QTest::newRow("+yt=2") << "+yt=2" << false << "+yt"
                           << "00";
    QTest::newRow("+n=4F") << "+n=4F" << true << "+n"
                           << "4F";
    // 0x85 lacks bit 6 (0x40), which both 0x4F and 0xC5 carry. 0xC4 differs from the fresh 0xC5
    // only in its lowest bit.
    QTest::newRow("+n=C4 time below 5") << "+n=C4" << false << "+n"
                                        << "C5";
    QTest::newRow("+n=85 without bit 6") << "+n=85" << false << "+n"
                                         << "C5";
    QTest::newRow("+db=00") << "+db=00" << true << "+db"
                            << "00";
    // +db=00 is taken but +db=1 is refused, so the number of digits matters as well as the number.
    QTest::newRow("+db=1") << "+db=1" << false << "+db"
                           << "01";
    QTest::newRow("+P2=1") << "+P2=1" << true << "+P2"
                           << "1";
    QTest::newRow("+dw=2") << "+dw=2" << false << "+dw"
                           << "0";
    // +AQ can only be read. The write is refused and the read still gives 14,00.
    QTest::newRow("+AQ= is read only") << "+AQ=00,00" << false << "+AQ"
                                       << "14,00";
}

void TestCommonCommands::writes()
{
    QFETCH(QString, command);
    QFETCH(bool, taken);
    QFETCH(QString, read);
    QFETCH(QString, value);
    PanelModel m;
    const Answer a = m.answer(command);
    // Writes answer only Ok or Err. The read that follows must be a Payload whatever the write
    // did.
    QCOMPARE(a.kind, taken ? Answer::Kind::Ok : Answer::Kind::Err);
    const Answer r = m.answer(read);
    QCOMPARE(r.kind, Answer::Kind::Payload);
    QCOMPARE(r.text, value);
}

void TestCommonCommands::buildLimits_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("firstBuild");
    // firstBuild is the lowest build that accepts the command, and the slot checks that the build
    // just below it refuses the command.
    QTest::newRow("+dw") << "+dw" << 28;
    QTest::newRow("+dw=1") << "+dw=1" << 28;
    QTest::newRow("+db") << "+db" << 30;
    QTest::newRow("+P2") << "+P2" << 49;
    // Commands with arguments are gated by build in the same way as bare reads.
    QTest::newRow("+GETPH=") << "+GETPH=+79001234567,090503" << 49;
}

void TestCommonCommands::buildLimits()
{
    QFETCH(QString, command);
    QFETCH(int, firstBuild);
    PanelModel m;
    m.setBuild(firstBuild - 1);
    QCOMPARE(m.answer(command).kind, Answer::Kind::Err);
    m.setBuild(firstBuild);
    // Any non-Err answer passes, because reads answer Payload and writes answer Ok. The probe
    // below takes the first three characters and adds Q, so +dw becomes +dwQ and +GETPH=… becomes
    // +GEQ.
    QVERIFY(m.answer(command).kind != Answer::Kind::Err);
    // Another command that merely starts the same way is not taken for it.
    QCOMPARE(m.answer(command.left(3) + "Q").kind, Answer::Kind::Err);
}

void TestCommonCommands::masterKey()
{
    PanelModel m;
    QCOMPARE(m.answer("+FMR").text, "7486");
    // The key must be four hex digits. G is not hex and 123 has only three, so both are refused
    // and the key is unchanged.
    QCOMPARE(m.answer("+FMW=12G4").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+FMW=123").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+FMW=12AB").kind, Answer::Kind::Ok);
    // A taken write lands in the public masterKey field, which +FMR then reports.
    QCOMPARE(m.masterKey, "12AB");
    QCOMPARE(m.answer("+FMR").text, "12AB");
}

void TestCommonCommands::clockRuns()
{
    PanelModel m;
    // +AS needs a valid time and a date. Hour 25 and a time with no date are both refused, and +AC
    // cannot be written at all.
    QCOMPARE(m.answer("+AS=25:00:00 01/01/26").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+AS=09:05:03").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+AC=09:05:03 09/12/26").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+AS=23:59:59 31/12/26").kind, Answer::Kind::Ok);
    const QString first = m.answer("+AC").text;
    // Either value is allowed, because the clock may tick past midnight between the set and this
    // read.
    QVERIFY(first == "23:59:59 31/12/26" || first == "00:00:00 01/01/27");
    // It runs on, across midnight and the year.
    QTRY_COMPARE_WITH_TIMEOUT(m.answer("+AC").text, QString("00:00:00 01/01/27"), 1500);
    // A clock text that is no time is answered as it is.
    m.setSetting("AC", "--:--");
    // The setting named AC is what +AC reads back, so setting it directly replaces the running
    // clock's text.
    QCOMPARE(m.answer("+AC").text, "--:--");
}

void TestCommonCommands::factoryValues()
{
    // The values a new panel reads back into the page's default marks.
    PanelModel m;
    // These are the same values that the refused writes in writes_data leave behind.
    for (const auto &[command, value] : QList<QPair<QString, QString>>{{"+o", "0050"},
                                                                       {"+e", "00"},
                                                                       {"+C", "2"},
                                                                       {"+yt", "00"},
                                                                       {"+n", "C5"},
                                                                       {"+dw", "0"},
                                                                       {"+db", "01"},
                                                                       {"+P2", "0"}})
        QCOMPARE(m.answer(command).text, value);
    // +AQ is checked only for its shape: two hex pairs around any one character, since a fresh
    // value is not pinned here.
    QVERIFY(QRegularExpression("^[0-9A-F]{2}.[0-9A-F]{2}$").match(m.answer("+AQ").text).hasMatch());
}

// The GUILESS main provides a QCoreApplication, which the timed QTRY comparison needs for its
// event processing while it waits.
QTEST_GUILESS_MAIN(TestCommonCommands)
#include "test_common_commands.moc"

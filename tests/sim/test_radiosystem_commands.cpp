// The simulated panel's radio system and the radio device memory.
#include "sim/PanelModel.h"
#include "sim/RadioDevices.h"

#include <QTest>

using sim::Answer;
using sim::PanelModel;
namespace Devices = sim::RadioDevices;

// Table-driven checks of PanelModel's answers to radio system commands, plus the RadioDevices
// helpers that read and fill device memory.
class TestRadioSystemCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writes_data();
    void writes();
    void buildLimits_data();
    void buildLimits();
    void deviceMemory();
    void resetEmptiesEverything();
};

// Each row has a write, whether the model takes it, and the read whose payload a fresh model then
// shows. A refused write therefore leaves the default visible: +Ri=2 is refused and +Ri stays 1,
// and +Rt=1E0 has three digits instead of four so 01E0 stays. +Rk with G is not hex, +Rc=08 and
// +Ra=FF are out of range, and +q takes 1 to 6 but not 0 or 7.
void TestRadioSystemCommands::writes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("value");
    QTest::newRow("+Ri=0") << "+Ri=0" << true << "+Ri"
                           << "0";
    QTest::newRow("+Ri=2") << "+Ri=2" << false << "+Ri"
                           << "1";
    QTest::newRow("+Rt=01E0") << "+Rt=01E0" << true << "+Rt"
                              << "01E0";
    QTest::newRow("+Rt=1E0 short") << "+Rt=1E0" << false << "+Rt"
                                   << "01E0";
    QTest::newRow("+Rn=00F0") << "+Rn=00F0" << true << "+Rn"
                              << "00F0";
    QTest::newRow("+Rk=0123ABCD") << "+Rk=0123ABCD" << true << "+Rk"
                                  << "0123ABCD";
    QTest::newRow("+Rk= not hex") << "+Rk=0123ABCG" << false << "+Rk"
                                  << "5A3C0E71";
    QTest::newRow("+Rc=07") << "+Rc=07" << true << "+Rc"
                            << "07";
    QTest::newRow("+Rc=08") << "+Rc=08" << false << "+Rc"
                            << "03";
    QTest::newRow("+Rp=8") << "+Rp=8" << true << "+Rp"
                           << "8";
    QTest::newRow("+Ra=FE") << "+Ra=FE" << true << "+Ra"
                            << "FE";
    QTest::newRow("+Ra=FF") << "+Ra=FF" << false << "+Ra"
                            << "5F";
    QTest::newRow("+q=6") << "+q=6" << true << "+q"
                          << "6";
    QTest::newRow("+q=0 refused") << "+q=0" << false << "+q"
                                  << "1";
    QTest::newRow("+q=7 refused") << "+q=7" << false << "+q"
                                  << "1";
    // A +du write has six hex digits and is read back with the last pair widened to three: 1E0903
    // reads 1E09003. The row names show 3C (60) as a minute, 18 (24) as an hour, and 00 or 0F (15)
    // as days, and each of these is refused. A seven-digit write is refused as well, leaving the
    // default 000C001.
    QTest::newRow("+du=1E0903") << "+du=1E0903" << true << "+du"
                                << "1E09003";
    QTest::newRow("+du= minute 60") << "+du=3C0903" << false << "+du"
                                    << "000C001";
    QTest::newRow("+du= hour 24") << "+du=1E1803" << false << "+du"
                                  << "000C001";
    QTest::newRow("+du= days 0") << "+du=1E0900" << false << "+du"
                                 << "000C001";
    QTest::newRow("+du= days 15") << "+du=1E090F" << false << "+du"
                                  << "000C001";
    QTest::newRow("+du= with position 5") << "+du=1E09003" << false << "+du"
                                          << "000C001";
    QTest::newRow("+di=01") << "+di=01" << true << "+di"
                            << "01";
    QTest::newRow("+di=02") << "+di=02" << false << "+di"
                            << "00";
    QTest::newRow("+dy=01") << "+dy=01" << true << "+dy"
                            << "01";
}

void TestRadioSystemCommands::writes()
{
    QFETCH(QString, command);
    QFETCH(bool, taken);
    QFETCH(QString, read);
    QFETCH(QString, value);
    PanelModel m;
    // A fresh model per row means each write is judged against defaults alone.
    QCOMPARE(m.answer(command).kind, taken ? Answer::Kind::Ok : Answer::Kind::Err);
    const Answer r = m.answer(read);
    QCOMPARE(r.kind, Answer::Kind::Payload);
    QCOMPARE(r.text, value);
}

// firstBuild is the first build that knows the command; both the read and the write form are
// checked.
void TestRadioSystemCommands::buildLimits_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("firstBuild");
    QTest::newRow("+du") << "+du" << 42;
    QTest::newRow("+du=") << "+du=1E0903" << 42;
    QTest::newRow("+di") << "+di" << 47;
    QTest::newRow("+di=") << "+di=01" << 47;
    QTest::newRow("+dy") << "+dy" << 50;
    QTest::newRow("+dy=") << "+dy=00" << 50;
}

void TestRadioSystemCommands::buildLimits()
{
    QFETCH(QString, command);
    QFETCH(int, firstBuild);
    PanelModel m;
    m.setBuild(firstBuild - 1);
    // One build below the limit the command is refused.
    QCOMPARE(m.answer(command).kind, Answer::Kind::Err);
    m.setBuild(firstBuild);
    // At the limit any answer but Err passes, since reads give a payload and writes give Ok.
    QVERIFY(m.answer(command).kind != Answer::Kind::Err);
}

void TestRadioSystemCommands::deviceMemory()
{
    PanelModel m;
    QCOMPARE(Devices::presentDevices(m), 0);
    // A sensor enrolled in slot 5, a fob in slot 3, keypad 1 and relay 2.
    QCOMPARE(m.answer("+z05=0512031").kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+z05").text, "0512031");
    QVERIFY(Devices::sensorPresent(m, 5));
    // An empty slot reads as its number followed by F digits.
    QCOMPARE(m.answer("+z06").text, "06FFFFF");
    QCOMPARE(m.answer("+b03=0305").kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+b03").text, "0305");
    QVERIFY(Devices::fobPresent(m, 3));
    QCOMPARE(m.answer("+L1=0").kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+L1=?").text, "0");
    // Keypad 2 was never set and reads 6, the value the reset test writes to clear a keypad.
    QCOMPARE(m.answer("+L2=?").text, "6");
    Devices::setRelay(m, 2, true);
    // Four devices are present: sensor 5, fob 3, keypad 1 and relay 2.
    QCOMPARE(Devices::presentDevices(m), 4);

    // Records that name another slot, slots the panel has not, short records.
    QCOMPARE(m.answer("+z05=0612031").kind, Answer::Kind::Err);
    // Hex 21 is slot 33, past the 32 slots the reset test clears; slot 00 is refused as well.
    QCOMPARE(m.answer("+z21=21FFFFF").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+z00").kind, Answer::Kind::Err);
    // Fob 11 is hex for 17, past the 16 fobs. 03F is a record one digit short, keypad 7 is past 0
    // to 6, and relay 6 is past 0 to 5.
    QCOMPARE(m.answer("+b11=11FF").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+b03=03F").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+L7=6").kind, Answer::Kind::Err);
    QCOMPARE(m.answer("+dl6").kind, Answer::Kind::Err);
    // None of the refused commands changed the count.
    QCOMPARE(Devices::presentDevices(m), 4);
}

void TestRadioSystemCommands::resetEmptiesEverything()
{
    PanelModel m;
    for (int s = 1; s <= Devices::Sensors; ++s)
        Devices::setSensor(m, s, Devices::sensorName(s).mid(1) + "12031");
    for (int f = 1; f <= Devices::KeyFobs; ++f)
        Devices::setFob(m, f, Devices::fobName(f).mid(1) + "01");
    for (int k = 0; k < Devices::Keypads; ++k)
        Devices::setKeypad(m, k, true);
    for (int r = 0; r < Devices::Relays; ++r)
        Devices::setRelay(m, r, true);
    // The helpers fill every slot, so all 61 devices count as present.
    QCOMPARE(Devices::presentDevices(m), 32 + 16 + 7 + 6);

    // Two upper-case hex digits, for example 10 gives 0A.
    const auto hex2 = [](int n) { return QString::number(n, 16).toUpper().rightJustified(2, '0'); };
    for (int s = 1; s <= 32; ++s)
        QCOMPARE(m.answer("+z" + hex2(s) + "=" + hex2(s) + "FFFFF").kind, Answer::Kind::Ok);
    for (int f = 1; f <= 16; ++f)
        QCOMPARE(m.answer("+b" + hex2(f) + "=" + hex2(f) + "FF").kind, Answer::Kind::Ok);
    for (int k = 0; k <= 6; ++k)
        QCOMPARE(m.answer(QStringLiteral("+L%1=6").arg(k)).kind, Answer::Kind::Ok);
    for (int r = 0; r <= 5; ++r)
        QCOMPARE(m.answer(QStringLiteral("+dl%1").arg(r)).kind, Answer::Kind::Ok);
    // Only the command path was used to clear, so it must reach every slot the helpers filled.
    QCOMPARE(Devices::presentDevices(m), 0);
}

QTEST_GUILESS_MAIN(TestRadioSystemCommands)
#include "test_radiosystem_commands.moc"

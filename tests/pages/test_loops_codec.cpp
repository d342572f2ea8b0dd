// Wired loops payloads, the level conversions and the commands that write them.
#include "link/Encodings.h"
#include "pages/general/LoopsCodec.h"

#include <QLocale>
#include <QTest>

using namespace LoopsCodec;

// Registers std::optional<int> with Qt's meta-type system so loopParams_data can carry the
// expected loop type, left empty when the type digit does not decode.
Q_DECLARE_METATYPE(std::optional<int>)

class TestLoopsCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Levels are shown with a decimal comma ("2,54"), so the default locale is set before any row
    // formats or parses a level.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void levelToText_data();
    void levelToText();
    void textToLevel_data();
    void textToLevel();
    void thresholds_data();
    void thresholds();
    void fireView();
    void nominals_data();
    void nominals();
    void loopParams_data();
    void loopParams();
    void loopParamsWrite();
    void stateText_data();
    void stateText();
    void delay_data();
    void delay();
    void loopEvents();
};

void TestLoopsCodec::levelToText_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    // Levels at or below 64 show as "0". From 1000 up the loop shows as open, while 999 is still
    // converted to a number.
    QTest::newRow("64 is 0") << 64 << "0";
    QTest::newRow("below 64 is 0") << 10 << "0";
    QTest::newRow("227") << 227 << "2,54";
    QTest::newRow("74") << 74 << "0,15";
    QTest::newRow("329") << 329 << "4,12";
    QTest::newRow("532") << 532 << "7,29";
    QTest::newRow("999 still a number") << 999 << "14,56";
    QTest::newRow("1000 open") << 1000 << "обрыв";
    QTest::newRow("4095 open") << 4095 << "обрыв";
}

void TestLoopsCodec::levelToText()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    // The false flag takes a panel level and the true flag a slider position. Both must give the
    // same text for the same point.
    QCOMPARE(LoopLevelToText(level, false), text);
    // A slider position is the level minus 64.
    QCOMPARE(LoopLevelToText(level - LevelOffset, true), text);
}

void TestLoopsCodec::textToLevel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    // Text that does not parse, including the empty string, maps to 64, the same level as "0".
    // "обрыв" maps back to 1000.
    QTest::newRow("2,54") << "2,54" << 227;
    QTest::newRow("обрыв") << "обрыв" << 1000;
    QTest::newRow("0") << "0" << 64;
    QTest::newRow("empty") << "" << 64;
    QTest::newRow("not a number") << "abc" << 64;
    QTest::newRow("whole kilo-ohms") << "10" << 706;
}

void TestLoopsCodec::textToLevel()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QCOMPARE(TextToLoopLevel(text, false), level);
    // In slider units every level is 64 lower: "2,54" gives 227 as a level, or 163 as a slider
    // position.
    QCOMPARE(TextToLoopLevel(text, true), level - LevelOffset);
}

void TestLoopsCodec::thresholds_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("texts");
    // The payload is five three-digit hex fields. 04A, 0E3, 149, 214 and 3E8 are 74, 227, 329, 532
    // and 1000, the levels fireView uses.
    QTest::newRow("the factory levels")
        << "04A0E31492143E8" << true << QStringList{"0,15", "2,54", "4,12", "7,29", "обрыв"};
    QTest::newRow("lower case hex")
        << "04a0e31492143e8" << true << QStringList{"0,15", "2,54", "4,12", "7,29", "обрыв"};
    // Twelve digits is one field short. A non-hex digit or an empty payload also yields no levels
    // at all.
    QTest::newRow("too short") << "04A0E3149214" << false << QStringList{};
    QTest::newRow("not hex") << "04A0E31492143G8" << false << QStringList{};
    QTest::newRow("empty") << "" << false << QStringList{};
}

void TestLoopsCodec::thresholds()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    QFETCH(QStringList, texts);
    const auto levels = decodeThresholds(payload);
    QCOMPARE(levels.has_value(), valid);
    if (!valid)
        return;
    QStringList shown;
    Levels back{};
    // Each level goes to text and back. The round trip must return the exact level for the command
    // to equal the payload in upper case.
    for (int k = 0; k < LevelCount; ++k) {
        shown << LoopLevelToText((*levels)[k], false);
        back[k] = TextToLoopLevel(shown.last(), false);
    }
    QCOMPARE(shown, texts);
    // Shown and written back, the levels survive.
    QCOMPARE(thresholdsCommand(back), "+wt=" + payload.toUpper());
}

void TestLoopsCodec::fireView()
{
    // fireLevels drops level 3 (532) and keeps the other four in order.
    const Levels l{74, 227, 329, 532, 1000};
    const FireLevels f = fireLevels(l);
    QCOMPARE(f, (FireLevels{74, 227, 329, 1000}));
    // Level 3 follows level 2 on the way back.
    QCOMPARE(fromFireLevels(f), (Levels{74, 227, 329, 329, 1000}));
    // With level 3 a copy of level 2, the field 149 appears twice. Below, each field is clamped to
    // 0..4095: -5 writes 000, while 4095 and 99999 both write FFF.
    QCOMPARE(thresholdsCommand(fromFireLevels(f)), "+wt=04A0E31491493E8");
    // Out of the field's reach: kept within three digits.
    QCOMPARE(thresholdsCommand({-5, 0, 1, 4095, 99999}), "+wt=000000001FFFFFF");
}

void TestLoopsCodec::nominals_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("written");
    // Nominals are three two-digit hex fields, so 08, 05 and 0A show as 8, 5 and 10.
    QTest::newRow("factory") << "08050A" << QStringList{"8", "5", "10"} << "+M=08050A";
    QTest::newRow("FF is empty") << "FF0502" << QStringList{"", "5", "2"} << "+M=FF0502";
    // A field that is not hex shows as 0 and is written back as 00. FF shows empty and is written
    // back as FF.
    QTest::newRow("garbled field shows 0") << "0XFF02" << QStringList{"0", "", "2"} << "+M=00FF02";
}

void TestLoopsCodec::nominals()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, edits);
    QFETCH(QString, written);
    const auto shown = decodeNominals(payload);
    QVERIFY(shown);
    QCOMPARE(QStringList(shown->begin(), shown->end()), edits);
    QCOMPARE(nominalsCommand(*shown), written);
    // Four digits, which is only two fields, are rejected.
    QVERIFY(!decodeNominals("0805"));
    // Text that is not a number writes FF. Spaces are trimmed, so " 12 " writes 0C, and 255 also
    // writes FF.
    QCOMPARE(nominalsCommand({"abc", " 12 ", "255"}), "+M=FF0CFF");
    // limitNominal caps a typed nominal at 254 and leaves smaller numbers as typed.
    QCOMPARE(limitNominal("300"), "254");
    QCOMPARE(limitNominal("25"), "25");
}

void TestLoopsCodec::loopParams_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<std::optional<int>>("type");
    QTest::addColumn<int>("delay1");
    QTest::addColumn<int>("partition2");
    // The read form has 13 digits: the type, then for each loop its state, normal state,
    // partition, zone and a two-digit hex delay. Here 1E is 30 seconds.
    QTest::newRow("resistive") << "011021E101000" << true << std::optional<int>(0) << 30 << 1;
    QTest::newRow("switch-type") << "111021E101000" << true << std::optional<int>(1) << 30 << 1;
    // An undecodable type digit leaves the type empty, but the loops are still decoded.
    QTest::newRow("type X, the rest decoded")
        << "X11021E101000" << true << std::optional<int>() << 30 << 1;
    // A partition of 7, a zone of 3 or a state of 3 rejects the whole payload, as does a non-hex
    // delay.
    QTest::newRow("partition 7") << "011721E101000" << false << std::optional<int>(0) << 0 << 0;
    QTest::newRow("zone 3") << "011031E101000" << false << std::optional<int>(0) << 0 << 0;
    QTest::newRow("state 3") << "031021E101000" << false << std::optional<int>(0) << 0 << 0;
    QTest::newRow("delay not hex") << "01102ZE101000" << false << std::optional<int>(0) << 0 << 0;
    // The 11-digit write form, which has no state digits, does not decode as a read.
    QTest::newRow("write form") << "01011E01000" << false << std::optional<int>(0) << 0 << 0;
}

void TestLoopsCodec::loopParams()
{
    QFETCH(QString, payload);
    QFETCH(bool, decoded);
    QFETCH(std::optional<int>, type);
    QFETCH(int, delay1);
    QFETCH(int, partition2);
    const auto p = decodeLoopParams(payload);
    QCOMPARE(p.has_value(), decoded);
    if (!decoded)
        return;
    QCOMPARE(p->type, type);
    // Loop fields are state, normal state, partition, zone and delay, in that order.
    QCOMPARE(p->loops[0], (Loop{1, 1, 0, 2, delay1}));
    QCOMPARE(p->loops[1].partition, partition2);
    QCOMPARE(p->loops[1].state, 1);
    QCOMPARE(p->loops[1].normal, 0);
}

// The written form is the type digit, then for each loop its normal state, partition, zone and hex
// delay. States are not sent.
void TestLoopsCodec::loopParamsWrite()
{
    // Resistive; loop 1 closed-normal in partition 1, entry zone, 30 s;
    // loop 2 open-normal in partition 2, instant, 0 s.
    QCOMPARE(loopParamsCommand(false, {Loop{0, 1, 0, 1, 30}, Loop{0, 0, 1, 0, 0}}),
             "+wz=01011E01000");
    // The switch-type flag writes 1. Delays of 254 and 300 both write FE, and state 2 does not
    // appear.
    QCOMPARE(loopParamsCommand(true, {Loop{2, 0, 5, 2, 254}, Loop{0, 0, 5, 2, 300}}),
             "+wz=1052FE052FE");
}

void TestLoopsCodec::stateText_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("normal");
    QTest::addColumn<QString>("text");
    // A state of 2 shows as a fault whatever the normal state. Otherwise the loop is normal when
    // state and normal state agree.
    QTest::newRow("fault") << 2 << 1 << "Аварийное";
    QTest::newRow("closed, normally closed") << 1 << 1 << "Нормальное";
    QTest::newRow("open, normally open") << 0 << 0 << "Нормальное";
    QTest::newRow("open, normally closed") << 0 << 1 << "Нарушенное";
    QTest::newRow("closed, normally open") << 1 << 0 << "Нарушенное";
}

void TestLoopsCodec::stateText()
{
    QFETCH(int, state);
    QFETCH(int, normal);
    QFETCH(QString, text);
    QCOMPARE(LoopsCodec::stateText(state, normal), text);
}

void TestLoopsCodec::delay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Delays are capped at 254 and padded to three digits. Blanks, spaces and non-numbers give
    // "000".
    QTest::newRow("300 is 254") << "300"
                                << "254";
    QTest::newRow("255 is 254") << "255"
                                << "254";
    QTest::newRow("blank is 000") << ""
                                  << "000";
    QTest::newRow("blanks of a mask") << "   "
                                      << "000";
    QTest::newRow("30") << "30"
                        << "030";
    QTest::newRow("not a number") << "x1"
                                  << "000";
}

void TestLoopsCodec::delay()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(limitDelay(typed), shown);
}

void TestLoopsCodec::loopEvents()
{
    // Only "2" or "02" decode as events on; "0", "1" and non-hex text do not.
    QVERIFY(decodeLoopEvents("2"));
    QVERIFY(decodeLoopEvents("02"));
    QVERIFY(!decodeLoopEvents("0"));
    QVERIFY(!decodeLoopEvents("1"));
    QVERIFY(!decodeLoopEvents("zz"));
    // The events choice writes "02" when on and "00" when off.
    QCOMPARE(loopEventsCommand(true), "+dp=02");
    QCOMPARE(loopEventsCommand(false), "+dp=00");
}

QTEST_GUILESS_MAIN(TestLoopsCodec)
#include "test_loops_codec.moc"

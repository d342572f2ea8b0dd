// Payloads, commands and field rules of the system events and engineering
// numbers pages, and the shared flags byte "+dt".
#include "pages/general/EngineeringNumbersCodec.h"
#include "pages/general/SharedFlags.h"
#include "pages/general/SystemEventsCodec.h"

#include <QTest>

using IntList = QList<int>;

class TestSystemEventsCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void autoTestCount_data();
    void autoTestCount();
    void autoTestTimes_data();
    void autoTestTimes();
    void commands_data();
    void commands();
    void hexNumber_data();
    void hexNumber();
    void twoHexDigits_data();
    void twoHexDigits();
    void deltaPeriod_data();
    void deltaPeriod();
    void flagPayloads_data();
    void flagPayloads();
    void mainsHeld_data();
    void mainsHeld();
    void mainsDelayRule_data();
    void mainsDelayRule();
    void testPeriodRule_data();
    void testPeriodRule();
    void sharedFlags_data();
    void sharedFlags();
    void sharedFlagsRoundTrip();
    void numberFields_data();
    void numberFields();
    void numberFlagAndEmptiness();
};

// The count payload must be a single digit from 0 to 3. "4" and "12" are refused although they are
// digits, and so are a letter and the empty payload.
void TestSystemEventsCodec::autoTestCount_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("two") << "2" << 2;
    QTest::newRow("three") << "3" << 3;
    QTest::newRow("four is beyond the list") << "4" << -1;
    QTest::newRow("two digits") << "12" << -1;
    QTest::newRow("letter") << "x" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestSystemEventsCodec::autoTestCount()
{
    QFETCH(QString, payload);
    QFETCH(int, count);
    // value_or(-1) turns a refused payload into -1, which matches the rows marked -1. A real count
    // is never negative, so the marker cannot clash with one.
    QCOMPARE(SystemEventsCodec::autoTestCount(payload).value_or(-1), count);
}

// Times are space-separated fields, and only the first count of them are taken. Each is cut to its
// first two characters and checked against 0..max. A row with ok false expects no value at all.
void TestSystemEventsCodec::autoTestTimes_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<IntList>("values");
    QTest::newRow("two of three") << "08 20 23" << 2 << 23 << true << IntList{8, 20};
    QTest::newRow("all three") << "08 20 23" << 3 << 23 << true << IntList{8, 20, 23};
    QTest::newRow("none wanted") << "" << 0 << 23 << true << IntList{};
    // "0830" gives 8 because only "08" is read; the rest of each field is ignored.
    QTest::newRow("first two characters of a field")
        << "0830 2000 2300" << 3 << 23 << true << IntList{8, 20, 23};
    // Runs of blanks do not make empty fields, so "8  5 0" still yields three values.
    QTest::newRow("single digits, double blanks")
        << "8  5 0" << 3 << 23 << true << IntList{8, 5, 0};
    QTest::newRow("minutes up to 59") << "59 00 30" << 3 << 59 << true << IntList{59, 0, 30};
    // Asking for three fields when only two are present refuses the whole payload rather than
    // returning the two it found.
    QTest::newRow("a field missing") << "08 20" << 3 << 23 << false << IntList{};
    QTest::newRow("a field not a number") << "08 xx 23" << 2 << 23 << false << IntList{};
    // The "xx" in the second field is never looked at when one field is wanted, so the payload is
    // accepted with just 8.
    QTest::newRow("bad field not wanted") << "08 xx 23" << 1 << 23 << true << IntList{8};
    QTest::newRow("hour 24") << "24 00 00" << 1 << 23 << false << IntList{};
    QTest::newRow("minute 60") << "60 00 00" << 1 << 59 << false << IntList{};
    // "-1" is refused because the range starts at 0.
    QTest::newRow("negative") << "-1 00 00" << 1 << 23 << false << IntList{};
}

void TestSystemEventsCodec::autoTestTimes()
{
    QFETCH(QString, payload);
    QFETCH(int, count);
    QFETCH(int, max);
    QFETCH(bool, ok);
    QFETCH(IntList, values);
    const auto got = SystemEventsCodec::autoTestTimes(payload, count, max);
    QCOMPARE(got.has_value(), ok);
    // values is compared only on success, so the empty lists in refused rows are placeholders.
    if (ok)
        QCOMPARE(*got, values);
}

// Commands carry zero-based indices: slot 0 is the first auto test, and numberReadCommand(2)
// addresses the third number, as the row names say.
void TestSystemEventsCodec::commands_data()
{
    using namespace SystemEventsCodec;
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    QTest::newRow("count") << autoTestCountCommand(1) << "+AN=1";
    QTest::newRow("hour of test 1") << autoTestHourCommand(0, 8) << "+AH0=08";
    QTest::newRow("hour of test 3") << autoTestHourCommand(2, 23) << "+AH2=23";
    QTest::newRow("minute of test 2") << autoTestMinuteCommand(1, 0) << "+AM1=00";
    // The period goes out as total minutes in four uppercase hex digits. 2*60+35 = 155 = 0x9B
    // gives 009B, and 24*60+55 = 1495 = 0x5D7 gives 05D7.
    QTest::newRow("2 h 35 min") << deltaPeriodCommand(2, 35) << "+aa=009B";
    QTest::newRow("24 h 55 min") << deltaPeriodCommand(24, 55) << "+aa=05D7";
    QTest::newRow("no period") << deltaPeriodCommand(0, 0) << "+aa=0000";
    QTest::newRow("restarts on") << restartEventCommand(true) << "+r=1";
    QTest::newRow("restarts off") << restartEventCommand(false) << "+r=0";
    // Without held characters the flag alone fixes the payload: on gives 110 and off gives 000.
    // With held "23" the flag sits between them, so 2, flag 1 and 3 give 213.
    QTest::newRow("mains on") << mainsEventsCommand(true) << "+PO=110";
    QTest::newRow("mains off") << mainsEventsCommand(false) << "+PO=000";
    QTest::newRow("mains on, 2_3 held") << mainsEventsCommand(true, "23") << "+PO=213";
    QTest::newRow("mains off, 1_0 held") << mainsEventsCommand(false, "10") << "+PO=100";
    QTest::newRow("flag on") << EngineeringNumbersCodec::enabledCommand(true) << "+E=1";
    QTest::newRow("flag off") << EngineeringNumbersCodec::enabledCommand(false) << "+E=0";
    QTest::newRow("read number 3") << EngineeringNumbersCodec::numberReadCommand(2) << "+j2";
    // An empty number still produces "+J1=" with nothing after the equals sign.
    QTest::newRow("write empty number 2")
        << EngineeringNumbersCodec::numberWriteCommand(1, {}) << "+J1=";
    QTest::newRow("write number 5")
        << EngineeringNumbersCodec::numberWriteCommand(4, "+79161234567") << "+J4=+79161234567";
}

void TestSystemEventsCodec::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(command, expected);
}

// Upper and lower case hex are both accepted. Empty text, a non-hex letter and an inner blank are
// refused, shown here as -1.
void TestSystemEventsCodec::hexNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("0F") << "0F" << 15;
    QTest::newRow("lower case") << "ff" << 255;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not hex") << "G1" << -1;
    QTest::newRow("inner blank") << "1 2" << -1;
}

void TestSystemEventsCodec::hexNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(SystemEventsCodec::hexNumber(text).value_or(-1), value);
}

// Converts the decimal shown in a masked edit to two uppercase hex digits: 15 gives 0F and 254
// gives FE. Only the leading run of digits counts, so "1_" reads as 1 and gives 01. Text starting
// with no digit is refused and compares as an empty string through value_or.
void TestSystemEventsCodec::twoHexDigits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("hex"); // empty: refused
    QTest::newRow("15") << "15"
                        << "0F";
    QTest::newRow("30") << "30"
                        << "1E";
    QTest::newRow("5") << "5"
                       << "05";
    QTest::newRow("254") << "254"
                         << "FE";
    QTest::newRow("first digit run of a masked edit") << "1_"
                                                      << "01";
    QTest::newRow("no digits") << "__"
                               << "";
    QTest::newRow("letters") << "ab"
                             << "";
}

void TestSystemEventsCodec::twoHexDigits()
{
    QFETCH(QString, edit);
    QFETCH(QString, hex);
    QCOMPARE(SystemEventsCodec::twoHexDigits(edit).value_or(QString()), hex);
}

// The payload is total minutes in hex. Hours are the minutes divided by 60, capped at 24, and the
// minutes index is the remainder in steps of five, rounded down. 009B is 155 minutes: 2 h, 35 min,
// index 7. 05A5 is 1445 minutes: hours capped at 24, 5 left, index 1. FFFF is 65535, and 65535 mod
// 60 = 15 gives index 3.
void TestSystemEventsCodec::deltaPeriod_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutesIndex");
    QTest::newRow("009B is 2 h 35 min") << "009B" << true << 2 << 7;
    QTest::newRow("zero") << "0000" << true << 0 << 0;
    QTest::newRow("59 min") << "003B" << true << 0 << 11;
    QTest::newRow("odd minutes round down") << "0009" << true << 0 << 1;
    QTest::newRow("1435 min is 23 h 55 min") << "059B" << true << 23 << 11;
    QTest::newRow("05A0 selects 24 h") << "05A0" << true << 24 << 0;
    QTest::newRow("above 05A0 stays 24 h") << "05A5" << true << 24 << 1;
    QTest::newRow("FFFF") << "FFFF" << true << 24 << 3;
    QTest::newRow("not a number") << "0X9B" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
}

void TestSystemEventsCodec::deltaPeriod()
{
    QFETCH(QString, payload);
    QFETCH(bool, ok);
    QFETCH(int, hours);
    QFETCH(int, minutesIndex);
    const auto p = SystemEventsCodec::deltaPeriod(payload);
    QCOMPARE(p.has_value(), ok);
    if (ok) {
        QCOMPARE(p->hoursIndex, hours);
        QCOMPARE(p->minutesIndex, minutesIndex);
    }
}

// The restart flag is on only for the exact payload "1". The mains flag is the second character
// being 1: "11", "010" and "110" are on, "101" is off, and a one-character payload has no mains
// flag.
void TestSystemEventsCodec::flagPayloads_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("mains");
    QTest::newRow("1") << "1" << true << false;
    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("11") << "11" << false << true;
    QTest::newRow("010") << "010" << false << true;
    QTest::newRow("110") << "110" << false << true;
    QTest::newRow("101") << "101" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSystemEventsCodec::flagPayloads()
{
    QFETCH(QString, payload);
    QTEST(SystemEventsCodec::restartEvent(payload), "restart");
    QTEST(SystemEventsCodec::mainsEvents(payload), "mains");
}

// The held characters are the first and third of an exactly three-digit payload, returned as a
// two-character string. Any other length, a letter or a space gives an empty string.
void TestSystemEventsCodec::mainsHeld_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("held");
    QTest::newRow("110") << "110"
                         << "10";
    QTest::newRow("213") << "213"
                         << "23";
    QTest::newRow("000") << "000"
                         << "00";
    QTest::newRow("two characters") << "11"
                                    << "";
    QTest::newRow("four characters") << "1100"
                                     << "";
    QTest::newRow("a letter") << "1A0"
                              << "";
    QTest::newRow("a space") << " 10"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSystemEventsCodec::mainsHeld()
{
    QFETCH(QString, payload);
    QTEST(SystemEventsCodec::mainsHeld(payload), "held");
}

// A blank, as underscore or space, counts as the digit 0. The value is capped at 30 and at the
// limit, then raised to at least 1, and written as two digits. "12" with limit 0 drops to 0 and
// then rises to 01. "45" under limit 40 stops at 30.
void TestSystemEventsCodec::mainsDelayRule_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("result");
    QTest::newRow("25 without a limit") << "25" << 255 << "25";
    QTest::newRow("minDelay 10 turns 25 into 10") << "25" << 10 << "10";
    QTest::newRow("below the limit") << "08" << 10 << "08";
    QTest::newRow("blank counts as 0") << "2_" << 255 << "20";
    QTest::newRow("all blank") << "__" << 255 << "01";
    QTest::newRow("blank as space") << " 3" << 255 << "03";
    QTest::newRow("00") << "00" << 255 << "01";
    QTest::newRow("one digit") << "5" << 255 << "05";
    QTest::newRow("30") << "30" << 255 << "30";
    QTest::newRow("31") << "31" << 255 << "30";
    QTest::newRow("above 30 under a limit of 40") << "45" << 40 << "30";
    QTest::newRow("limit 0 would swing between 00 and 01") << "12" << 0 << "01";
    QTest::newRow("negative limit") << "00" << -5 << "01";
    QTest::newRow("empty") << "" << 255 << "01";
}

void TestSystemEventsCodec::mainsDelayRule()
{
    QFETCH(QString, shown);
    QFETCH(int, limit);
    QFETCH(QString, result);
    // once is fed back in below and must come out unchanged. If the floor of 1 came before the
    // limit, limit 0 would turn 01 into 00 on the next pass and the edit would never settle.
    const QString once = SystemEventsCodec::normalizeMainsDelay(shown, limit);
    QCOMPARE(once, result);
    // The edit applies the rule again to what it wrote.
    QCOMPARE(SystemEventsCodec::normalizeMainsDelay(once, limit), once);
}

// The test period is capped at 254, and text that does not parse as a number becomes "0".
void TestSystemEventsCodec::testPeriodRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("in range") << "12"
                              << "12";
    QTest::newRow("254") << "254"
                         << "254";
    QTest::newRow("255") << "255"
                         << "254";
    QTest::newRow("300") << "300"
                         << "254";
    QTest::newRow("letters") << "abc"
                             << "0";
    QTest::newRow("empty") << ""
                           << "0";
}

void TestSystemEventsCodec::testPeriodRule()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(SystemEventsCodec::normalizeTestPeriod(text), result);
}

// Bit 0 set leaves the tamper box unchecked, bit 1 set checks the arm box, and bit 2 set leaves
// the panic box unchecked. 05 (binary 101) leaves all three unchecked and 02 (binary 010) checks
// all three. FE has bit 0 clear and bits 1 and 2 set, so tamper and arm are checked but panic is
// not. One or two hex digits are accepted, three are not.
void TestSystemEventsCodec::sharedFlags_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("byte"); // -1: refused
    QTest::addColumn<bool>("tamperOff");
    QTest::addColumn<bool>("arm");
    QTest::addColumn<bool>("panic");
    QTest::newRow("05 leaves all three unchecked") << "05" << 5 << false << false << false;
    QTest::newRow("02 checks all three") << "02" << 2 << true << true << true;
    QTest::newRow("one digit") << "4" << 4 << true << false << false;
    QTest::newRow("lower case, high bits") << "fe" << 0xFE << true << true << false;
    QTest::newRow("three digits") << "005" << -1 << false << false << false;
    QTest::newRow("not hex") << "XY" << -1 << false << false << false;
    QTest::newRow("empty") << "" << -1 << false << false << false;
}

void TestSystemEventsCodec::sharedFlags()
{
    QFETCH(QString, payload);
    QFETCH(int, byte);
    QCOMPARE(SharedFlags::parseByte(payload).value_or(-1), byte);
    // Boxes are built only from accepted bytes.
    if (byte < 0)
        return;
    const SharedFlags::Boxes b = SharedFlags::boxesFromByte(byte);
    QTEST(b.tamperOff, "tamperOff");
    QTEST(b.armWithoutLink, "arm");
    QTEST(b.panicLoop, "panic");
    // box() indexed by bit must agree with the named fields, so each row checks both paths.
    QTEST(b.box(SharedFlags::TamperBit), "tamperOff");
    QTEST(b.box(SharedFlags::ArmBit), "arm");
    QTEST(b.box(SharedFlags::PanicBit), "panic");
}

// For all eight values of the three low bits, the boxes rebuild the same byte, and the write
// command pads it to two digits: 5 gives "+dt=05". Flipping only the tamper box must change only
// bit 0, hence byte ^ 1.
void TestSystemEventsCodec::sharedFlagsRoundTrip()
{
    for (int byte = 0; byte < 8; ++byte) {
        const SharedFlags::Boxes b = SharedFlags::boxesFromByte(byte);
        QCOMPARE(SharedFlags::byteFromBoxes(b), byte);
        QCOMPARE(SharedFlags::writeCommand(b), QStringLiteral("+dt=0%1").arg(byte));
        SharedFlags::Boxes changed = b;
        changed.setBox(SharedFlags::TamperBit, !b.tamperOff);
        QCOMPARE(SharedFlags::byteFromBoxes(changed), byte ^ 1);
    }
}

// Accepted numbers are empty or up to 30 characters of ASCII digits, with the plus of the
// international form allowed. Blanks, letters, non-Latin digits and a carriage return followed by
// another command are refused.
void TestSystemEventsCodec::numberFields_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("international") << "+79161234567" << true;
    QTest::newRow("30 digits") << QString(30, '7') << true;
    QTest::newRow("31 digits") << QString(31, '7') << false;
    QTest::newRow("blank inside") << "8 916" << false;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("carriage return") << "12\r+E=1" << false;
    QTest::newRow("non-Latin digit") << QString::fromUtf8("١٢") << false;
}

void TestSystemEventsCodec::numberFields()
{
    QFETCH(QString, number);
    QTEST(EngineeringNumbersCodec::validNumber(number), "valid");
}

void TestSystemEventsCodec::numberFlagAndEmptiness()
{
    // A field holding only a blank still counts as no number, so noNumbers is true. A single "1"
    // in the fifth field makes it false.
    QVERIFY(EngineeringNumbersCodec::noNumbers({"", "", " ", "", ""}));
    QVERIFY(!EngineeringNumbersCodec::noNumbers({"", "", "", "", "1"}));
    // Only "1" turns the flag on. "2" reads as off rather than refused, and only the empty payload
    // gives no value. Each value_or fallback is the opposite of the expected result, so a missing
    // value would fail the check.
    QCOMPARE(EngineeringNumbersCodec::enabled("1").value_or(false), true);
    QCOMPARE(EngineeringNumbersCodec::enabled("0").value_or(true), false);
    QCOMPARE(EngineeringNumbersCodec::enabled("2").value_or(true), false);
    QVERIFY(!EngineeringNumbersCodec::enabled("").has_value());
}

QTEST_GUILESS_MAIN(TestSystemEventsCodec)
#include "test_systemevents_codec.moc"

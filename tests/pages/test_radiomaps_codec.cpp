// The keypad, status map and range codecs: panel answers and edit texts to
// what the pages show and send.
#include "pages/radio/KeypadCodec.h"
#include "pages/radio/RangeCodec.h"
#include "pages/radio/StatusMapCodec.h"

#include <QTest>

using namespace StatusMapCodec;

// Registers std::optional<QString> with the meta-type system so QTest can hold it in a data
// column; a missing answer item is the empty optional.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestRadioMapsCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keypadPresence_data();
    void keypadPresence();
    void keypadCommands();
    void sensorCells_data();
    void sensorCells();
    void refreshRanges_data();
    void refreshRanges();
    void chargeColours_data();
    void chargeColours();
    void places();
    void rangeWrites_data();
    void rangeWrites();
    void rangeRead_data();
    void rangeRead();
    void rangeEnds_data();
    void rangeEnds();
};

// The rows pin the rule: only the last character counts, after trailing blanks and a carriage
// return are dropped. The digit 6 means the slot is empty and any other digit means a keypad is
// registered. A last character that is no digit, or no character at all, reads as absent.
void TestRadioMapsCodec::keypadPresence_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("present");
    QTest::newRow("ending 6: absent") << "6" << false;
    QTest::newRow("ending 0: registered") << "0" << true;
    QTest::newRow("ending 3: registered") << "3" << true;
    QTest::newRow("longer answer ending 6") << "L2=6" << false;
    QTest::newRow("longer answer ending 5") << "L2=5" << true;
    QTest::newRow("blanks after the digit") << "0 \r" << true;
    QTest::newRow("no digit at the end") << "6x" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a letter only") << "k" << false;
}

void TestRadioMapsCodec::keypadPresence()
{
    QFETCH(QString, payload);
    QFETCH(bool, present);
    QCOMPARE(KeypadCodec::present(payload), present);
}

// readCommand takes a one-based slot and asks for the zero-based one, so slot 1 sends "+L0=?" and
// slot 6 sends "+L5=?". slotView turns the presence flag into the button caption, the state text
// and the indicator colour. An absent slot also disables the state text.
void TestRadioMapsCodec::keypadCommands()
{
    QCOMPARE(KeypadCodec::readCommand(1), "+L0=?");
    QCOMPARE(KeypadCodec::readCommand(6), "+L5=?");
    const auto on = KeypadCodec::slotView(true);
    QCOMPARE(on.button, QStringLiteral("Удалить"));
    QCOMPARE(on.state, QStringLiteral("Добавлена"));
    QCOMPARE(on.indicator, QColor(0, 128, 0));
    const auto off = KeypadCodec::slotView(false);
    QCOMPARE(off.button, QStringLiteral("Добавить"));
    QCOMPARE(off.state, QStringLiteral("Отсутствует"));
    QVERIFY(!off.stateEnabled);
    QCOMPARE(off.indicator, QColor(255, 0, 0));
}

// Each row feeds one state item and one attenuation item for sensor 7. The state item's last two
// hex digits are flag bits: 05 turns main and loop red, and 02 turns tamper red. The digits after
// the attenuation item's first two give n: 0 is no sensor, 1 is no signal, and values above 110
// lose 100, so 01185 shows -85. Up to 80 stays green, 81 to 90 is orange and 91 and above is red.
void TestRadioMapsCodec::sensorCells_data()
{
    QTest::addColumn<std::optional<QString>>("state");
    QTest::addColumn<std::optional<QString>>("attenuation");
    QTest::addColumn<QList<QRgb>>("colours"); // main, tamper, loop, attenuation
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");
    using S = std::optional<QString>;
    QTest::newRow("01185: reduced by 100, orange")
        << S("0100") << S("01185") << QList<QRgb>{Green, Green, Green, Orange} << "-85" << false;
    QTest::newRow("byte 05: main and loop red")
        << S("0105") << S("0150") << QList<QRgb>{Red, Green, Red, Green} << "-50" << false;
    QTest::newRow("byte 02: tamper red")
        << S("1602") << S("1620") << QList<QRgb>{Green, Red, Green, Green} << "-20" << false;
    QTest::newRow("n = 1: no signal, grey")
        << S("0107") << S("011") << QList<QRgb>{Grey, Grey, Grey, Grey} << "Нет сигнала" << false;
    QTest::newRow("n = 0: no sensor")
        << S("0107") << S("010") << QList<QRgb>{Normal, Normal, Normal, White} << " " << false;
    QTest::newRow("80 still green")
        << S("0100") << S("0180") << QList<QRgb>{Green, Green, Green, Green} << "-80" << false;
    QTest::newRow("81 orange") << S("0100") << S("0181") << QList<QRgb>{Green, Green, Green, Orange}
                               << "-81" << false;
    QTest::newRow("90 orange") << S("0100") << S("0190") << QList<QRgb>{Green, Green, Green, Orange}
                               << "-90" << false;
    QTest::newRow("91 red") << S("0100") << S("0191") << QList<QRgb>{Green, Green, Green, Red}
                            << "-91" << false;
    QTest::newRow("110 not reduced")
        << S("0100") << S("01110") << QList<QRgb>{Green, Green, Green, Red} << "-110" << false;
    QTest::newRow("111 reduced to 11")
        << S("0100") << S("01111") << QList<QRgb>{Green, Green, Green, Green} << "-11" << false;
    // A state item that is not hex, or is too short, counts as flags 0 and writes a message to the
    // log. A bad or missing attenuation item shows no data with the Normal and White colours.
    QTest::newRow("state not hex: flags 0, a word in the log")
        << S("01ZZ") << S("0150") << QList<QRgb>{Green, Green, Green, Green} << "-50" << true;
    QTest::newRow("state item of two characters")
        << S("01") << S("0150") << QList<QRgb>{Green, Green, Green, Green} << "-50" << true;
    QTest::newRow("attenuation not a number: no data")
        << S("0101") << S("01-5") << QList<QRgb>{Normal, Normal, Normal, White} << " " << false;
    QTest::newRow("both items missing: no data")
        << S() << S() << QList<QRgb>{Normal, Normal, Normal, White} << " " << false;
    QTest::newRow("state item missing: flags 0")
        << S() << S("0160") << QList<QRgb>{Green, Green, Green, Green} << "-60" << false;
}

// The sensor number passed in comes back as text in c.number. A non-empty message is what marks
// the rows flagged as errors.
void TestRadioMapsCodec::sensorCells()
{
    QFETCH(std::optional<QString>, state);
    QFETCH(std::optional<QString>, attenuation);
    QFETCH(QList<QRgb>, colours);
    QFETCH(QString, text);
    QFETCH(bool, error);
    QString message;
    const SensorCells c = StatusMapCodec::sensorCells(7, state, attenuation, &message);
    QCOMPARE(c.number, "7");
    QCOMPARE((QList<QRgb>{c.main, c.tamper, c.loop, c.attenuation}), colours);
    QCOMPARE(c.attenuationText, text);
    QCOMPARE(!message.isEmpty(), error);
}

// The refresh counter alternates between halves of the 32 sensors. 0 starts a cycle and refreshes
// all of them, an odd counter takes 17 to 32, and an even one above 0 takes 1 to 16. 7 checks that
// the rule holds past the first round.
void TestRadioMapsCodec::refreshRanges_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("start of the cycle: all") << 0 << 1 << 32;
    QTest::newRow("odd: second half") << 1 << 17 << 32;
    QTest::newRow("even: first half") << 2 << 1 << 16;
    QTest::newRow("odd again") << 7 << 17 << 32;
}

void TestRadioMapsCodec::refreshRanges()
{
    QFETCH(int, counter);
    QFETCH(int, first);
    QFETCH(int, last);
    const Range r = refreshRange(counter);
    QCOMPARE(r.first, first);
    QCOMPARE(r.last, last);
}

// chargeColour reads the low-charge flag: '1' gives red, while any other character or a null QChar
// (answer too short) gives green. A grey or white attenuation cell, meaning no signal or no
// sensor, is copied to the charge cell whatever the flag says.
void TestRadioMapsCodec::chargeColours_data()
{
    QTest::addColumn<QChar>("flag");
    QTest::addColumn<QRgb>("attenuation");
    QTest::addColumn<QRgb>("charge");
    QTest::newRow("1: low") << QChar('1') << Green << Red;
    QTest::newRow("0: fine") << QChar('0') << Orange << Green;
    QTest::newRow("anything else: fine") << QChar('x') << Red << Green;
    QTest::newRow("answer too short: fine") << QChar() << Green << Green;
    QTest::newRow("no signal wins") << QChar('1') << Grey << Grey;
    QTest::newRow("no sensor wins") << QChar('1') << White << White;
}

void TestRadioMapsCodec::chargeColours()
{
    QFETCH(QChar, flag);
    QFETCH(QRgb, attenuation);
    QFETCH(QRgb, charge);
    QCOMPARE(chargeColour(flag, attenuation), charge);
}

// Sensors 1 to 16 fill the left block of columns on rows 1 to 16. Sensors 17 to 32 reuse rows 1 to
// 16 in a right block that starts six columns further, so sensor 17's number sits in column 6.
// items splits on runs of blanks and drops empty parts. startsWithDigit tells a data answer from a
// word such as ERR.
void TestRadioMapsCodec::places()
{
    QCOMPARE(column(1, Number), 0);
    QCOMPARE(column(16, Attenuation), 5);
    QCOMPARE(column(17, Number), 6);
    QCOMPARE(column(32, Charge), 10);
    QCOMPARE(row(1), 1);
    QCOMPARE(row(16), 16);
    QCOMPARE(row(17), 1);
    QCOMPARE(row(32), 16);
    QCOMPARE(items("0100  0105 0107 "), QStringList({"0100", "0105", "0107"}));
    QVERIFY(startsWithDigit("0100"));
    QVERIFY(!startsWithDigit("ERR"));
    QVERIFY(!startsWithDigit(""));
}

// Each index has its own default for text that is not a non-negative decimal number: index 2 gives
// 101 (0065), index 1 gives 1 and index 6 gives 0. Text is trimmed, values above 999 are capped to
// 999 (03E7), and the value goes out as four upper-case hex digits, so 70 becomes 0046 and 12
// becomes 000C.
void TestRadioMapsCodec::rangeWrites_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    QTest::newRow("not a number: the default") << 2 << "abc"
                                               << "+Order2=0065";
    QTest::newRow("1500 capped at 999") << 0 << "1500"
                                        << "+Order0=03E7";
    QTest::newRow("999 as it is") << 0 << "999"
                                  << "+Order0=03E7";
    QTest::newRow("1000 capped") << 5 << "1000"
                                 << "+Order5=03E7";
    QTest::newRow("keypads 70") << 3 << "70"
                                << "+Order3=0046";
    QTest::newRow("empty remote arming: its default 0") << 6 << ""
                                                        << "+Order6=0000";
    QTest::newRow("negative: the default") << 1 << "-5"
                                           << "+Order1=0001";
    QTest::newRow("blanks around") << 4 << " 12 "
                                   << "+Order4=000C";
}

void TestRadioMapsCodec::rangeWrites()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, command);
    QCOMPARE(RangeCodec::writeCommand(index, text), command);
}

// decode wants exactly seven comma-separated hex items, each trimmed and possibly shorter than
// four digits; 3E7 is 999. Six items, an item that is not hex, an empty item or a word such as ERR
// give no value at all, which the row marks by an empty list.
void TestRadioMapsCodec::rangeRead_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QList<int>>("values"); // empty: refused
    QTest::newRow("factory values")
        << "0065,0001,0065,0046,0041,0001,0000" << QList<int>{101, 1, 101, 70, 65, 1, 0};
    QTest::newRow("short hex and blanks")
        << "1, 2 ,3,4,5,6,3E7" << QList<int>{1, 2, 3, 4, 5, 6, 999};
    QTest::newRow("six items") << "0065,0001,0065,0046,0041,0001" << QList<int>{};
    QTest::newRow("an item not hex") << "0065,0001,00G5,0046,0041,0001,0000" << QList<int>{};
    QTest::newRow("an empty item") << "0065,,0065,0046,0041,0001,0000" << QList<int>{};
    QTest::newRow("ERR") << "ERR" << QList<int>{};
}

// has_value is compared first, so a refused payload never reaches the dereference below.
void TestRadioMapsCodec::rangeRead()
{
    QFETCH(QString, payload);
    QFETCH(QList<int>, values);
    const auto v = RangeCodec::decode(payload);
    QCOMPARE(v.has_value(), !values.isEmpty());
    if (v)
        QCOMPARE(*v, values);
}

// endFor derives the last number of a range from the text of its first. A first loop of 101 ends
// at 102, a first sensor of 1 ends at 32, fobs from 101 end at 116, keypads from 70 at 75, relays
// from 65 at 69 and user codes from 1 at 10. Remote arming has no end and text that is no number
// gives none; value_or(-1) turns both into -1.
void TestRadioMapsCodec::rangeEnds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("end"); // -1: none
    QTest::newRow("loops") << 0 << "101" << 102;
    QTest::newRow("sensors") << 1 << "1" << 32;
    QTest::newRow("fobs") << 2 << "101" << 116;
    QTest::newRow("keypads") << 3 << "70" << 75;
    QTest::newRow("relays") << 4 << "65" << 69;
    QTest::newRow("user codes") << 5 << "1" << 10;
    QTest::newRow("remote arming has no end") << 6 << "5" << -1;
    QTest::newRow("not a number") << 2 << "abc" << -1;
}

void TestRadioMapsCodec::rangeEnds()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, end);
    QCOMPARE(RangeCodec::endFor(index, text).value_or(-1), end);
}

QTEST_MAIN(TestRadioMapsCodec)
#include "test_radiomaps_codec.moc"

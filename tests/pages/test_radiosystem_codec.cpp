// Radio system payloads, the commands of the page and of its reset.
#include "pages/radio/RadioSystemCodec.h"

#include <QRegularExpression>
#include <QTest>

using namespace RadioSystemCodec;

// optional<int> and optional<QString> are registered so that the expected result of a parse, or
// its absence, can sit in a data column.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestRadioSystemCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void indicationRead_data();
    void indicationRead();
    void period_data();
    void period();
    void channelRead_data();
    void channelRead();
    void key_data();
    void key();
    void repeat_data();
    void repeat();
    void batteryRead_data();
    void batteryRead();
    void batteryWrite();
    void typeAndTamper();
    void resetCommands_data();
    void resetCommands();
    void randomValues();
    void deletions_data();
    void deletions();
};

// indication accepts "1" and "01" as on and "0" as off. indicationText prefixes three blanks, the
// same indent the page labels carry.
void TestRadioSystemCodec::indicationRead_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 on") << "1"
                          << "   включена";
    QTest::newRow("01 on") << "01"
                           << "   включена";
    QTest::newRow("0 off") << "0"
                           << "   выключена";
}

void TestRadioSystemCodec::indicationRead()
{
    QFETCH(QString, payload);
    QFETCH(QString, text);
    QCOMPARE(indicationText(indication(payload)), text);
}

// The period arrives as hex half seconds and is shown in whole minutes, rounded down. 01E0 is 480
// half seconds, which is 4 minutes; 0078 is 120, one minute; 77 is 119, under a minute, so 0. Case
// does not matter. An empty payload, a non-hex digit or a sign gives no value.
void TestRadioSystemCodec::period_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<std::optional<int>>("minutes");
    QTest::newRow("01E0 is 4 minutes") << "01E0" << std::optional<int>(4);
    QTest::newRow("0078 is 1 minute") << "0078" << std::optional<int>(1);
    QTest::newRow("96 (150 half seconds) is 1 minute") << "96" << std::optional<int>(1);
    QTest::newRow("lower case") << "01e0" << std::optional<int>(4);
    QTest::newRow("below a minute") << "77" << std::optional<int>(0);
    QTest::newRow("empty") << "" << std::optional<int>();
    QTest::newRow("not hex") << "01G0" << std::optional<int>();
    QTest::newRow("sign") << "-78" << std::optional<int>();
}

// periodText is checked only for rows that parsed, and must give the same three-blank indent and
// unit as the page labels.
void TestRadioSystemCodec::period()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<int>, minutes);
    QCOMPARE(periodMinutes(payload), minutes);
    if (minutes)
        QCOMPARE(periodText(*minutes), QStringLiteral("   %1 мин").arg(*minutes));
}

// The channel is hex on the line and decimal on the page, so 0A becomes 10. Any character that is
// not hex refuses the whole payload.
void TestRadioSystemCodec::channelRead_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<std::optional<int>>("channel");
    QTest::newRow("03") << "03" << std::optional<int>(3);
    QTest::newRow("0A shown in decimal") << "0A" << std::optional<int>(10);
    QTest::newRow("garbled") << "x3" << std::optional<int>();
}

void TestRadioSystemCodec::channelRead()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<int>, channel);
    QCOMPARE(RadioSystemCodec::channel(payload), channel);
}

// systemKey drops blanks, upper-cases the text and wants exactly eight hex digits. A carriage
// return, a line break or a trailing command makes it refuse the key rather than keep a part of
// it.
void TestRadioSystemCodec::key_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<std::optional<QString>>("key");
    QTest::newRow("plain") << "1A2B3C4D" << std::optional<QString>("1A2B3C4D");
    QTest::newRow("blanks removed") << "1A 2B 3C 4D" << std::optional<QString>("1A2B3C4D");
    QTest::newRow("lower case") << "1a2b3c4d" << std::optional<QString>("1A2B3C4D");
    QTest::newRow("too short") << "1A2B3C4" << std::optional<QString>();
    QTest::newRow("a command inside") << "1A2B\r+l=1" << std::optional<QString>();
    QTest::newRow("a line break after it") << "1A2B3C4D\n" << std::optional<QString>();
}

void TestRadioSystemCodec::key()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<QString>, key);
    QCOMPARE(systemKey(payload), key);
}

// repeatIndex maps the panel's 1 to 6 onto list indexes 0 to 5 (4 to 24 hours). Both 0 and 7 give
// -1, nothing selected, and repeatCommand then returns nothing to send. A payload that is no digit
// gives no index and skips the write check.
void TestRadioSystemCodec::repeat_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<std::optional<int>>("index");
    QTest::addColumn<QString>("written");
    QTest::newRow("1 is 4 hours") << "1" << std::optional<int>(0) << "+q=1";
    QTest::newRow("6 is 24 hours") << "6" << std::optional<int>(5) << "+q=6";
    // Nothing selected is nothing to send: the panel keeps what it has.
    QTest::newRow("7 selects nothing, not written") << "7" << std::optional<int>(-1) << "";
    QTest::newRow("0 selects nothing, not written") << "0" << std::optional<int>(-1) << "";
    QTest::newRow("garbled") << "Z" << std::optional<int>() << "";
}

void TestRadioSystemCodec::repeat()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<int>, index);
    QFETCH(QString, written);
    QCOMPARE(repeatIndex(payload), index);
    if (index)
        QCOMPARE(repeatCommand(*index).value_or(QString()), written);
}

// The seven characters are read in fixed places: minute in hex at 0–1, hour in hex at 2–3,
// position 4 skipped and days in hex at 5–6. Out-of-range values are mapped for display: minute 60
// to 0, hour 24 to 12, and days 0 or 15 to 1. A field that is no number, or is missing as in "1E",
// counts as 0 before that mapping, which is why the days then show 1.
void TestRadioSystemCodec::batteryRead_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("days");
    QTest::newRow("09:30 every 3 days") << "1E09003" << 30 << 9 << 3;
    QTest::newRow("position 5 is not looked at") << "1E09X03" << 30 << 9 << 3;
    QTest::newRow("minute 3C (60) shows 0") << "3C09003" << 0 << 9 << 3;
    QTest::newRow("minute 3B (59) kept") << "3B09003" << 59 << 9 << 3;
    QTest::newRow("hour 18 (24) shows 12") << "1E18003" << 30 << 12 << 3;
    QTest::newRow("hour 17 (23) kept") << "1E17003" << 30 << 23 << 3;
    QTest::newRow("days 00 show 1") << "1E09000" << 30 << 9 << 1;
    QTest::newRow("days 0F show 1") << "1E0900F" << 30 << 9 << 1;
    QTest::newRow("days 0E kept") << "1E0900E" << 30 << 9 << 14;
    QTest::newRow("fields that are no number count as 0") << "ZZ1ZZ02" << 0 << 0 << 2;
    QTest::newRow("short payload") << "1E" << 30 << 0 << 1;
}

void TestRadioSystemCodec::batteryRead()
{
    QFETCH(QString, payload);
    QFETCH(int, minute);
    QFETCH(int, hour);
    QFETCH(int, days);
    QCOMPARE(batteryReport(payload), (BatteryReport{minute, hour, days}));
}

// The written form has only six hex digits (minute, hour and days) and lacks the skipped place of
// the read form, so 30, 9 and 3 become 1E0903.
void TestRadioSystemCodec::batteryWrite()
{
    QCOMPARE(batteryReportCommand({30, 9, 3}), "+du=1E0903");
    QCOMPARE(batteryReportCommand({0, 12, 1}), "+du=000C01");
    QCOMPARE(batteryReportCommand({59, 23, 14}), "+du=3B170E");
}

// sensorTypeIndex treats an empty payload as index 0, and sensorTypeCommand refuses -1.
// tamperCommand sends two digits for either state.
void TestRadioSystemCodec::typeAndTamper()
{
    QCOMPARE(sensorTypeIndex("01"), 1);
    QCOMPARE(sensorTypeIndex("00"), 0);
    QCOMPARE(sensorTypeIndex(""), 0);
    QCOMPARE(sensorTypeCommand(0), std::optional<QString>("+di=00"));
    QCOMPARE(sensorTypeCommand(1), std::optional<QString>("+di=01"));
    QCOMPARE(sensorTypeCommand(-1), std::optional<QString>());
    QVERIFY(tamperOn("01"));
    QVERIFY(!tamperOn("00"));
    QCOMPARE(tamperCommand(true), "+dy=01");
    QCOMPARE(tamperCommand(false), "+dy=00");
}

// The reset commands are built from the label texts. "включена" sends 1, and any other text, even
// an empty one, sends 0. A period label in minutes goes out as four hex digits of half seconds, so
// 60 minutes is 7200, which is 1C20. rpCommand carries a fixed 8, and raCommand prints two
// upper-case hex digits.
void TestRadioSystemCodec::resetCommands_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("indication on")
        << indicationCommand("   включена") << std::optional<QString>("+Ri=1");
    QTest::newRow("indication off")
        << indicationCommand("   выключена") << std::optional<QString>("+Ri=0");
    QTest::newRow("indication unknown is off")
        << indicationCommand("") << std::optional<QString>("+Ri=0");
    QTest::newRow("4 minutes") << *periodCommand("+Rt=", "   4 мин")
                               << std::optional<QString>("+Rt=01E0");
    QTest::newRow("1 minute") << *periodCommand("+Rn=", "   1 мин")
                              << std::optional<QString>("+Rn=0078");
    QTest::newRow("60 minutes") << *periodCommand("+Rt=", "   60 мин")
                                << std::optional<QString>("+Rt=1C20");
    QTest::newRow("channel 3") << *channelCommand("   3") << std::optional<QString>("+Rc=03");
    QTest::newRow("channel 7") << *channelCommand("   7") << std::optional<QString>("+Rc=07");
    QTest::newRow("+Rp=8") << rpCommand() << std::optional<QString>("+Rp=8");
    QTest::newRow("+Ra=FE") << raCommand(254) << std::optional<QString>("+Ra=FE");
    QTest::newRow("+Ra=00") << raCommand(0) << std::optional<QString>("+Ra=00");
    QTest::newRow("+Rk=") << keyCommand("0123ABCD") << std::optional<QString>("+Rk=0123ABCD");
}

// These fixed refusals run in every row: an empty label, a period too large for the command,
// channel 8, or a channel followed by a carriage return and another command all give no command at
// all.
void TestRadioSystemCodec::resetCommands()
{
    QFETCH(QString, sent);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(std::optional<QString>(sent), expected);
    // Labels that carry no value (a cleared page, a hand-edited file) send nothing.
    QCOMPARE(periodCommand("+Rt=", ""), std::optional<QString>());
    QCOMPARE(periodCommand("+Rt=", "   999999 мин"), std::optional<QString>());
    QCOMPARE(channelCommand(""), std::optional<QString>());
    QCOMPARE(channelCommand("   8"), std::optional<QString>());
    QCOMPARE(channelCommand("   3\r+l=1"), std::optional<QString>());
}

void TestRadioSystemCodec::randomValues()
{
    // The extremes of every draw.
    const Draw lowest = [](int) { return 0; };
    // A Draw receives the exclusive upper bound of the value it must return, so bound - 1 is the
    // highest a draw may give. With that draw the key digits top out at E, the Ra value at 254
    // (FE) and the channel at 7, while a zero draw gives channel 1.
    const Draw highest = [](int bound) { return bound - 1; };
    QCOMPARE(randomKey(lowest), "00000000");
    QCOMPARE(randomKey(highest), "EEEEEEEE");
    QCOMPARE(raCommand(randomRa(highest)), "+Ra=FE");
    QCOMPARE(randomChannel(lowest), 1);
    QCOMPARE(randomChannel(highest), 7);
    // The system generator keeps to the same ranges.
    const Draw draw = systemDraw();
    // Key digits stop at E, so the pattern leaves out F. 200 rounds of the system generator must
    // stay inside the bounds the fixed draws showed.
    static const QRegularExpression keyRe(QStringLiteral("^[0-9A-E]{8}$"));
    for (int i = 0; i < 200; ++i) {
        QVERIFY(keyRe.match(randomKey(draw)).hasMatch());
        const int c = randomChannel(draw);
        QVERIFY(c >= 1 && c <= 7);
        const int ra = randomRa(draw);
        QVERIFY(ra >= 0 && ra <= 254);
    }
}

// Deletions write the slot number as two upper-case hex digits into both the address and the
// value, so sensor 10 is +z0A=0AFFFFF. A keypad is deleted by writing 6, the value keypad presence
// reads as absent, and a relay by +dl followed by its plain number.
void TestRadioSystemCodec::deletions_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sensor 1") << sensorDeletion(1) << "+z01=01FFFFF";
    QTest::newRow("sensor 10") << sensorDeletion(10) << "+z0A=0AFFFFF";
    QTest::newRow("sensor 32") << sensorDeletion(32) << "+z20=20FFFFF";
    QTest::newRow("fob 3") << fobDeletion(3) << "+b03=03FF";
    QTest::newRow("fob 16") << fobDeletion(16) << "+b10=10FF";
    QTest::newRow("keypad 0") << keypadDeletion(0) << "+L0=6";
    QTest::newRow("relay 5") << relayDeletion(5) << "+dl5";
}

void TestRadioSystemCodec::deletions()
{
    QFETCH(QString, sent);
    QFETCH(QString, expected);
    QCOMPARE(sent, expected);
}

QTEST_GUILESS_MAIN(TestRadioSystemCodec)
#include "test_radiosystem_codec.moc"

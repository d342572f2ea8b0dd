// Partition records, masks, field limits and the partition check.
#include "pages/general/PartitionsCodec.h"

#include <QTest>

using namespace PartitionsCodec;

// Registers Partition with the meta-type system so addColumn<Partition> and QFETCH can carry it as
// row data.
Q_DECLARE_METATYPE(Partition)

class TestPartitionsCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void record_data();
    void record();
    void recordToWriteRule();
    void partitions();
    void masks();
    void ok2();
    void eventLimit_data();
    void eventLimit();
    void sirenModes();
    void limits_data();
    void limits();
    void partitionCheck_data();
    void partitionCheck();
};

// Traced from these rows, character 0 is the state digit, characters 1 to 6 are 0/1 flags for the
// Partition's second to seventh fields, characters 7 and 8 are the exit delay in hex and character
// 9 is the reported value.
void TestPartitionsCodec::record_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Partition>("partition");
    QTest::newRow("alarm, 24 hours")
        << "2000010000" << true << Partition{2, false, false, false, false, true, false, 0, 0};
    QTest::newRow("armed, quick arming")
        << "1100000000" << true << Partition{1, true, false, false, false, false, false, 0, 0};
    // "1E" is hex for 30, which gives exitDelay 30, and the final 3 lands in reported.
    QTest::newRow("ending 1E3") << "00000001E3" << true
                                << Partition{0, false, false, false, false, false, false, 30, 3};
    QTest::newRow("ordinary armed with siren")
        << "11101001E0" << true << Partition{1, true, true, false, true, false, false, 30, 0};
    // These rows are rejected: a flag column holding 2, a reported digit of 6, nine characters
    // instead of ten, and a state that is not a digit.
    QTest::newRow("flag 2") << "0200000000" << false << Partition{};
    QTest::newRow("reported 6") << "0000000006" << false << Partition{};
    QTest::newRow("short") << "000000000" << false << Partition{};
    QTest::newRow("state not a digit") << "A000000000" << false << Partition{};
}

void TestPartitionsCodec::record()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(Partition, partition);
    const auto p = decodeRecord(text);
    QCOMPARE(p.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(*p, partition);
    // A valid record must survive encodeRecord unchanged, so on these inputs decode and encode are
    // exact inverses.
    QCOMPARE(encodeRecord(*p), text);
}

// The state character comes from the state text, not from the second argument. "Под охраной" gives
// 1 whether that argument is 1 or 0, "Снято" gives 0 and "Была тревога" gives 2.
void TestPartitionsCodec::recordToWriteRule()
{
    // Ordinary, armed, siren on, 30 s, reported as 1: both quick arming kinds
    // always on, the empty log never waited for.
    QCOMPARE(recordCommand(0, recordToWrite("Под охраной", 1, true, false, false, 30, 0)),
             "+p0=11101001E0");
    // Here the fourth argument puts a 1 in character 5, and reported 3 ends the record.
    QCOMPARE(recordCommand(3, recordToWrite("Снято", 2, false, true, false, 0, 3)),
             "+p3=0110010003");
    // An alarm read last stays an alarm.
    QCOMPARE(recordCommand(5, recordToWrite("Была тревога", 2, false, false, true, 0, 5)),
             "+p5=2110001005");
    // A delay of 300 comes out as "FE", which is 254, the same cap limitExitDelay applies. mid(4)
    // drops the "+p1=" prefix.
    QCOMPARE(recordCommand(1, recordToWrite("Под охраной", 0, false, false, false, 300, 1)).mid(4),
             "1110000FE1");
}

void TestPartitionsCodec::partitions()
{
    const auto all =
        decodePartitions("2000010000 1100000000 00000001E3 0000000003 0000000004 0000000005");
    QVERIFY(all);
    QCOMPARE((*all)[2].exitDelay, 30);
    QCOMPARE((*all)[2].reported, 3);
    QCOMPARE(stateText((*all)[0].state), "Была тревога");
    QCOMPARE(stateText((*all)[1].state), "Под охраной");
    // stateText maps 0 to the disarmed text and an unknown 7 to an empty string. guardedStateText
    // maps 0 to the armed text and keeps 2 as the alarm text.
    QCOMPARE(stateText(0), "Снято");
    QCOMPARE(stateText(7), "");
    QCOMPARE(guardedStateText(0), "Под охраной");
    QCOMPARE(guardedStateText(2), "Была тревога");
    // Too few records, an empty string, or one bad record (the X in the sixth) rejects the whole
    // list.
    QVERIFY(!decodePartitions("2000010000 1100000000"));
    QVERIFY(!decodePartitions(""));
    QVERIFY(!decodePartitions("2000010000 1100000000 00000001E3 0000000003 0000000004 00000000X5"));
}

void TestPartitionsCodec::masks()
{
    // Flag k sets bit k of a two-hex-digit mask: partitions 0 and 5 give 1 + 32 = 33, which is hex
    // 21.
    QCOMPARE(maskText({true, false, false, false, false, true}), "21");
    // showcaseText keeps a single bit. Partition 2 gives 4, but with partitions 1 and 2 both set
    // only bit 1 (02) remains, so the lowest set index wins.
    QCOMPARE(showcaseText({false, false, true, false, false, false}), "04");
    QCOMPARE(showcaseText({}), "00");
    QCOMPARE(showcaseText({false, true, true, false, false, false}), "02");
    // decodeMask accepts one or two hex digits, so "4" is bit 2. It rejects empty, non-hex and
    // three-digit text.
    QCOMPARE(decodeMask("21"), std::optional<Flags>({true, false, false, false, false, true}));
    QCOMPARE(decodeMask("4"), std::optional<Flags>({false, false, true, false, false, false}));
    QVERIFY(!decodeMask(""));
    QVERIFY(!decodeMask("G1"));
    QVERIFY(!decodeMask("100"));
}

void TestPartitionsCodec::ok2()
{
    // Unlike the hex mask, ok2 is six 0/1 characters in partition order. Five characters or a
    // digit 2 are rejected.
    QCOMPARE(decodeOk2("100001"), std::optional<Flags>({true, false, false, false, false, true}));
    QVERIFY(!decodeOk2("10000"));
    QVERIFY(!decodeOk2("100002"));
    QCOMPARE(ok2Text({false, true, false, false, false, true}), "010001");
}

void TestPartitionsCodec::eventLimit_data()
{
    QTest::addColumn<bool>("withoutLimit");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("command");
    // With no limit the command is always 00. Otherwise the count is clamped to 1..255 and written
    // as two hex digits: 100 is 64, 0 becomes 01 and 300 becomes FF.
    QTest::newRow("no limit") << true << "100"
                              << "+CA=00";
    QTest::newRow("100") << false << "100"
                         << "+CA=64";
    QTest::newRow("0 is 1") << false << "000"
                            << "+CA=01";
    QTest::newRow("300 is 255") << false << "300"
                                << "+CA=FF";
}

void TestPartitionsCodec::eventLimit()
{
    QFETCH(bool, withoutLimit);
    QFETCH(QString, count);
    QFETCH(QString, command);
    QCOMPARE(eventLimitCommand(withoutLimit, count), command);
    QCOMPARE(decodeHex("64"), std::optional<int>(100));
    QCOMPARE(decodeHex("00"), std::optional<int>(0));
    // Non-hex and empty text give nullopt rather than 0.
    QVERIFY(!decodeHex("1Z"));
    QVERIFY(!decodeHex(""));
}

void TestPartitionsCodec::sirenModes()
{
    using Modes = std::array<int, 3>;
    // Exactly three characters are required. Digits 0 to 3 are kept, while a 4 or a non-digit
    // becomes -1 without rejecting the string.
    QCOMPARE(decodeSirenModes("013"), std::optional<Modes>({0, 1, 3}));
    QCOMPARE(decodeSirenModes("4x2"), std::optional<Modes>({-1, -1, 2}));
    QVERIFY(!decodeSirenModes("01"));
    QVERIFY(!decodeSirenModes("0123"));
    QCOMPARE(sirenModesCommand({0, 1, 2}), "+ym=012");
    // On encoding, -1 is written as 3.
    QCOMPARE(sirenModesCommand({-1, 1, -1}), "+ym=313");
}

void TestPartitionsCodec::limits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Siren duration is shown in three digits. 3 and blank rise to 005, and 300 falls to 255, or
    // to 254 when a 24-hour partition exists.
    QTest::newRow("siren 3") << "siren"
                             << "3"
                             << "005";
    QTest::newRow("siren 300") << "siren"
                               << "300"
                               << "255";
    QTest::newRow("siren 300 with a 24-hour partition") << "siren24"
                                                        << "300"
                                                        << "254";
    QTest::newRow("siren 255 with a 24-hour partition") << "siren24"
                                                        << "255"
                                                        << "254";
    QTest::newRow("siren blank") << "siren"
                                 << ""
                                 << "005";
    // Exit delay caps 300 at 254, and blank text becomes 000. An event count below 1, or one that
    // is not a number, becomes 001. A detector count is two digits, with 0 raised to 01 and 40
    // capped at 31.
    QTest::newRow("exit 300") << "exit"
                              << "300"
                              << "254";
    QTest::newRow("exit blank") << "exit"
                                << "   "
                                << "000";
    QTest::newRow("events 0") << "events"
                              << "0"
                              << "001";
    QTest::newRow("events not a number") << "events"
                                         << "ab"
                                         << "001";
    QTest::newRow("detectors 0") << "detectors"
                                 << "0"
                                 << "01";
    QTest::newRow("detectors 40") << "detectors"
                                  << "40"
                                  << "31";
    QTest::newRow("detectors 7") << "detectors"
                                 << "7"
                                 << "07";
}

void TestPartitionsCodec::limits()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QString out;
    // siren and siren24 share limitSirenDuration, and the suffix only sets its 24-hour flag. Any
    // other field name falls through to limitDetectorCount.
    if (field.startsWith("siren"))
        out = limitSirenDuration(typed, field == "siren24");
    else if (field == "exit")
        out = limitExitDelay(typed);
    else if (field == "events")
        out = limitEventCount(typed);
    else
        out = limitDetectorCount(typed);
    QCOMPARE(out, shown);
}

void TestPartitionsCodec::partitionCheck_data()
{
    QTest::addColumn<bool>("day24");
    QTest::addColumn<bool>("fire");
    QTest::addColumn<bool>("showcase");
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("assign");
    // EXIT is allowed only for a partition that is neither 24-hour nor fire. Codes may be assigned
    // unless the partition is 24-hour without being a showcase.
    QTest::newRow("ordinary") << false << false << false << true << true;
    QTest::newRow("24 hours") << true << false << false << false << false;
    QTest::newRow("fire") << false << true << false << false << true;
    QTest::newRow("showcase") << true << false << true << false << true;
}

void TestPartitionsCodec::partitionCheck()
{
    QFETCH(bool, day24);
    QFETCH(bool, fire);
    QFETCH(bool, showcase);
    QFETCH(bool, exit);
    QFETCH(bool, assign);
    QCOMPARE(exitAllowed(day24, fire), exit);
    QCOMPARE(assignable(day24, showcase), assign);
    // The Flags overload checks every partition at once. Only index 4 is set here, so index 0,
    // neither 24-hour nor fire, must come back allowed in every row.
    Flags d{}, f{};
    d[4] = day24;
    f[4] = fire;
    const Flags all = exitAllowed(d, f);
    QCOMPARE(all[4], exit);
    QVERIFY(all[0]);
}

QTEST_GUILESS_MAIN(TestPartitionsCodec)
#include "test_partitions_codec.moc"

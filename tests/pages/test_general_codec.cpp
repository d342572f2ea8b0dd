// General settings payloads and the commands that write them.
#include "pages/general/GeneralCodec.h"

#include <QTest>

using namespace GeneralCodec;

// Registers std::optional<QString> so it can be a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestGeneralCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void objectNumber_data();
    void objectNumber();
    void masterKey_data();
    void masterKey();
    void gsmQuality_data();
    void gsmQuality();
    void outputs_data();
    void outputs();
    void alarmButtonsAndSirens();
    void keypadLockRead_data();
    void keypadLockRead();
    void keypadLockWrite_data();
    void keypadLockWrite();
    void buzzer_data();
    void buzzer();
    void smallFlags();
    void clock();
    void ownNumber_data();
    void ownNumber();
};

// objectNumberToWrite returns the four upper-case hex digits to send, or no value when the text
// cannot go to the panel.
void TestGeneralCodec::objectNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("sent");
    // Short text is padded on the left with zeros: 5 becomes 0005 and ABC becomes 0ABC.
    QTest::newRow("5 padded") << "5" << std::optional<QString>("0005");
    // Empty text and an all-zero value, whether 0000 or 00, fall back to 0050.
    QTest::newRow("empty is the default") << "" << std::optional<QString>("0050");
    QTest::newRow("all zeros is the default") << "0000" << std::optional<QString>("0050");
    QTest::newRow("00 is the default too") << "00" << std::optional<QString>("0050");
    QTest::newRow("ABC padded") << "ABC" << std::optional<QString>("0ABC");
    QTest::newRow("lower case written upper") << "1a2b" << std::optional<QString>("1A2B");
    // Longer text keeps its last four characters, so 12345 becomes 2345.
    QTest::newRow("five characters keep the last four")
        << "12345" << std::optional<QString>("2345");
    // A non-hex character, including a carriage return followed by another command, yields no
    // value rather than a cleaned one.
    QTest::newRow("not hex (a loaded file)") << "12G4" << std::optional<QString>();
    QTest::newRow("a line break never reaches the panel") << "1\r+t" << std::optional<QString>();
}

void TestGeneralCodec::objectNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, sent);
    QCOMPARE(objectNumberToWrite(text), sent);
}

// masterKeyToWrite fills a short key from the left with the tail of the default key; text that is
// not hex gives no value.
void TestGeneralCodec::masterKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("defaultKey");
    QTest::addColumn<std::optional<QString>>("sent");
    QTest::newRow("full key unchanged") << "12AB"
                                        << "7486" << std::optional<QString>("12AB");
    QTest::newRow("empty is the default") << ""
                                          << "7486" << std::optional<QString>("7486");
    // 12 needs two more characters, the last two of 7486, giving 86 then 12. The next row's 9
    // needs three, giving 486 then 9.
    QTest::newRow("two completed from the left") << "12"
                                                 << "7486" << std::optional<QString>("8612");
    QTest::newRow("one completed from the left") << "9"
                                                 << "7486" << std::optional<QString>("4869");
    // The default comes in as a parameter, so with 5555 the key 1 becomes 5551.
    QTest::newRow("the default is a setting") << "1"
                                              << "5555" << std::optional<QString>("5551");
    QTest::newRow("not hex") << "12 4"
                             << "7486" << std::optional<QString>();
}

void TestGeneralCodec::masterKey()
{
    QFETCH(QString, text);
    QFETCH(QString, defaultKey);
    QFETCH(std::optional<QString>, sent);
    QCOMPARE(masterKeyToWrite(text, defaultKey), sent);
}

// decodeGsmQuality reads hex pairs at offsets 0 and 3 as signal level and error rate and derives a
// bar value for each.
void TestGeneralCodec::gsmQuality_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("signalBar");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("errorBar");
    // Hex 63 is 99, which gives signal 99 with bar 0; the same 99 as an error rate reads as 7 with
    // bar 7.
    QTest::newRow("63/63: unknown level, error 7 with a full bar")
        << "63,63" << true << 99 << 0 << 7 << 7;
    // Hex 14 is 20 and 02 is 2; both pass through unchanged into their bars.
    QTest::newRow("plain values") << "14,02" << true << 20 << 20 << 2 << 2;
    // The third character is skipped unchecked, so 1FX00 decodes like 1F,00 and gives 31.
    QTest::newRow("the separator is not examined") << "1FX00" << true << 31 << 31 << 0 << 0;
    // Hex 30 is 48, which stays as the signal while the bar stops at 31.
    QTest::newRow("level above the bar") << "30,00" << true << 48 << 31 << 0 << 0;
    // Fewer than five characters, a non-hex digit or an empty payload gives no value at all.
    QTest::newRow("too short") << "14,0" << false << 0 << 0 << 0 << 0;
    QTest::newRow("not hex") << "1G,00" << false << 0 << 0 << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0 << 0 << 0;
}

void TestGeneralCodec::gsmQuality()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    const auto q = decodeGsmQuality(payload);
    QCOMPARE(q.has_value(), valid);
    if (!valid)
        return;
    QTEST(q->signal, "signal");
    QTEST(q->signalBar, "signalBar");
    QTEST(q->errorRate, "error");
    QTEST(q->errorBar, "errorBar");
}

// decodeOutputs takes the mode from the first character, where only 0 means automatic. The state
// comes from the second and is -1 when it is missing or, like 4, not a known state.
void TestGeneralCodec::outputs_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("state");
    QTest::newRow("automatic, both off") << "00" << true << 0;
    QTest::newRow("AT, second on") << "12" << false << 2;
    QTest::newRow("any other mode is AT") << "73" << false << 3;
    QTest::newRow("unknown state selects nothing") << "04" << true << -1;
    QTest::newRow("mode only") << "1" << false << -1;
}

void TestGeneralCodec::outputs()
{
    QFETCH(QString, payload);
    QFETCH(bool, automatic);
    QFETCH(int, state);
    const auto o = decodeOutputs(payload);
    QVERIFY(o);
    QCOMPARE(o->automatic, automatic);
    QCOMPARE(o->state, state);
    // An empty payload has no mode and decodes to no value.
    QVERIFY(!decodeOutputs(QString()));

    // The command writes 0 for automatic or 1 for AT and then the state digit; a state of -1
    // produces no command.
    QCOMPARE(outputsCommand(true, 0), std::optional<QString>("+e=00"));
    QCOMPARE(outputsCommand(false, 3), std::optional<QString>("+e=13"));
    QCOMPARE(outputsCommand(false, -1), std::optional<QString>());
}

// Alarm buttons map 0 to Instant, 1 to Off and 2 to Hold4s; 3 and empty text decode to no value.
void TestGeneralCodec::alarmButtonsAndSirens()
{
    QCOMPARE(decodeAlarmButtons("0"), std::optional(AlarmButtons::Instant));
    QCOMPARE(decodeAlarmButtons("1"), std::optional(AlarmButtons::Off));
    QCOMPARE(decodeAlarmButtons("2"), std::optional(AlarmButtons::Hold4s));
    QVERIFY(!decodeAlarmButtons("3"));
    QVERIFY(!decodeAlarmButtons(""));
    QCOMPARE(alarmButtonsCommand(AlarmButtons::Instant), "+C=0");
    QCOMPARE(alarmButtonsCommand(AlarmButtons::Hold4s), "+C=2");
    QCOMPARE(alarmButtonsCommand(AlarmButtons::Off), "+C=1");

    // Sirens take the keypad flag from the first digit and the fob flag from the second, which
    // reads as off when absent.
    const auto s = decodeSirens("10");
    QVERIFY(s && s->keypad && !s->keyFob);
    const auto fob = decodeSirens("01");
    QVERIFY(fob && !fob->keypad && fob->keyFob);
    const auto one = decodeSirens("1");
    QVERIFY(one && one->keypad && !one->keyFob);
    QVERIFY(!decodeSirens(""));
    QCOMPARE(sirensCommand({true, false}), "+yt=10");
    QCOMPARE(sirensCommand({false, true}), "+yt=01");
}

// The lock payload is a hex byte: bit 7 is the enable flag, bit 6 is not read, and the low five
// bits are minutes, with 5 to 15 giving entries 0 to 10.
void TestGeneralCodec::keypadLockRead_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("entry");
    // C5 has bit 7 set and time 5, so it is enabled at entry 0. 4F has bit 7 clear and time 15, so
    // it is off at entry 10.
    QTest::newRow("C5: on, 5 min") << "C5" << true << true << 0;
    QTest::newRow("4F: off, 15 min") << "4F" << true << false << 10;
    // 8A has bit 7 set and time 10, so entry 5, even though bit 6 is clear.
    QTest::newRow("bit 6 ignored when read") << "8A" << true << true << 5;
    QTest::newRow("lower case") << "c7" << true << true << 2;
    // Time 4 is below the list, and 50, whose low five bits are 16, is above it; both decode but
    // select entry -1.
    QTest::newRow("time 4 selects nothing") << "C4" << true << true << -1;
    QTest::newRow("time 16 selects nothing") << "50" << true << false << -1;
    QTest::newRow("empty") << "" << false << false << -1;
    QTest::newRow("not hex") << "ZZ" << false << false << -1;
    QTest::newRow("ERR") << "ERR" << false << false << -1;
}

void TestGeneralCodec::keypadLockRead()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    const auto lock = decodeKeypadLock(payload);
    QCOMPARE(lock.has_value(), valid);
    if (!valid)
        return;
    QTEST(lock->enabled, "enabled");
    QTEST(lock->entry, "entry");
}

// keypadLockCommand looks the entry text up in keypadLockEntries and writes bit 6 always and bit 7
// only when enabled: 5 мин on gives C5, 15 мин off gives 4F.
void TestGeneralCodec::keypadLockWrite_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<std::optional<QString>>("sent");
    QTest::newRow("on, 5 min") << "5 мин" << true << std::optional<QString>("+n=C5");
    QTest::newRow("off, 15 min") << "15 мин" << false << std::optional<QString>("+n=4F");
    // Text that is not one of the eleven entries, whether empty or 64 мин, produces no command.
    QTest::newRow("no entry selected") << "" << true << std::optional<QString>();
    QTest::newRow("out of range") << "64 мин" << true << std::optional<QString>();
}

void TestGeneralCodec::keypadLockWrite()
{
    QFETCH(QString, entry);
    QFETCH(bool, enabled);
    QFETCH(std::optional<QString>, sent);
    QCOMPARE(keypadLockCommand(entry, enabled), sent);
    QCOMPARE(keypadLockEntries().size(), 11);
    QCOMPARE(keypadLockEntries().first(), "5 мин");
    QCOMPARE(keypadLockEntries().last(), "15 мин");
}

// The buzzer payload is read as a number: 1 or 01 means on, 0 and 02 mean off, and text that is
// not a number gives no value.
void TestGeneralCodec::buzzer_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<std::optional<bool>>("on");
    QTest::newRow("1") << "1" << std::optional<bool>(true);
    QTest::newRow("01") << "01" << std::optional<bool>(true);
    QTest::newRow("02 is off") << "02" << std::optional<bool>(false);
    QTest::newRow("0") << "0" << std::optional<bool>(false);
    QTest::newRow("empty") << "" << std::optional<bool>();
    QTest::newRow("not a number") << "ERR" << std::optional<bool>();
}

void TestGeneralCodec::buzzer()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<bool>, on);
    QCOMPARE(decodeBuzzer(payload), on);
    QCOMPARE(buzzerCommand(true), "+db=01");
    QCOMPARE(buzzerCommand(false), "+db=00");
}

// The arming delay reads 1 as on but 01 as off, while the IMEI flag reads 01 as on and 0 as off.
void TestGeneralCodec::smallFlags()
{
    QVERIFY(decodeArmingDelay("1"));
    QVERIFY(!decodeArmingDelay("01"));
    QCOMPARE(armingDelayCommand(false), "+dw=0");
    QVERIFY(decodeImeiIdent("01"));
    QVERIFY(!decodeImeiIdent("0"));
    QCOMPARE(imeiIdentCommand(true), "+P2=1");
}

// The clock command is +AS= followed by hours, minutes and seconds, then day, month and two-digit
// year, all zero-padded; clockText gives the same text without the prefix.
void TestGeneralCodec::clock()
{
    const QDateTime t(QDate(2026, 12, 9), QTime(9, 5, 3));
    QCOMPARE(clockCommand(t), "+AS=09:05:03 09/12/26");
    QCOMPARE(clockText(QDateTime(QDate(2031, 1, 31), QTime(23, 59, 58))), "23:59:58 31/01/31");
}

// isSmsNumber accepts digits with an optional leading plus. The hint text, empty text, a carriage
// return, a plus in the middle and a trailing newline are all rejected.
void TestGeneralCodec::ownNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("international") << "+79001234567" << true;
    QTest::newRow("local") << "89001234567" << true;
    QTest::newRow("the hint text") << "Введи номер..." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a second command") << "123\r+rb" << false;
    QTest::newRow("plus inside") << "12+34" << false;
    QTest::newRow("a line break after it") << "+79001234567\n" << false;
}

void TestGeneralCodec::ownNumber()
{
    QFETCH(QString, number);
    QTEST(isSmsNumber(number), "valid");
    // The own-number request appends the given moment's time as six digits, hours, minutes and
    // seconds, after a comma; the date is not written.
    QCOMPARE(ownNumberCommand("+79001234567", QDateTime(QDate(2026, 1, 2), QTime(21, 4, 9))),
             "+GETPH=+79001234567,210409");
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no widgets are involved.
QTEST_GUILESS_MAIN(TestGeneralCodec)
#include "test_general_codec.moc"

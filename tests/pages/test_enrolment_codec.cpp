// Registration commands and what the panel's answers mean, kind by kind.
#include "pages/radio/RadioSearch.h"

#include <QTest>

using RadioSearch::Verdict;

// Registers RadioDevice with Qt's meta-type system so it can be a QTest column type and be fetched
// with QFETCH in verdicts_data and verdicts.
Q_DECLARE_METATYPE(RadioDevice)

class TestEnrolmentCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data();
    void commands();
    void period_data();
    void period();
    void verdicts_data();
    void verdicts();
    void relay_data();
    void relay();
};

// Each row pairs a string built by a RadioSearch encoder with the exact text expected on the wire,
// so any change to a command's layout fails a single named row.
void TestEnrolmentCodec::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // Delay "8 сек" is entry 2 and goes out as 2 x 5.
    QTest::newRow("sensor 10, partition 2, 8 s")
        << RadioSearch::sensorCommand(10, 1, 2) << "+L0A=0AF20A0";
    // Partition index 0 becomes the digit 1 after the F, and delay entry 0 gives 00. In the row
    // above, sensor 10 is hex 0A on both sides of the equals sign and partition index 1 is written
    // as 2.
    QTest::newRow("sensor 1, partition 1, 0 s")
        << RadioSearch::sensorCommand(1, 0, 0) << "+L01=01F1000";
    // Sensor 32 is hex 20 and partition index 5 becomes 6. Entry 51 times 5 is 255, exactly FF,
    // the largest value two hex digits hold.
    QTest::newRow("sensor 32, partition 6, 204 s")
        << RadioSearch::sensorCommand(32, 5, 51) << "+L20=20F6FF0";
    // Two digits cannot hold 240 s x 5 / 4: the longest delays go out as FF.
    QTest::newRow("sensor delay beyond two digits")
        << RadioSearch::sensorCommand(3, 0, 60) << "+L03=03F1FF0";
    // A negative partition index writes the same 1 as index 0, and a negative delay writes 00.
    QTest::newRow("sensor without partition")
        << RadioSearch::sensorCommand(3, -1, -1) << "+L03=03F1000";
    // The fob number appears twice in hex, and the partition mask follows as two hex digits: 0x05
    // sets bits 0 and 2, the first and third partitions.
    QTest::newRow("fob 3, partitions 1 and 3") << RadioSearch::fobCommand(3, 0x05) << "+L03=0305";
    QTest::newRow("fob 16, all six") << RadioSearch::fobCommand(16, 0x3F) << "+L10=103F";
    // Only the low six bits of the mask go out, so 0xFF is written as 3F.
    QTest::newRow("fob mask beyond six boxes") << RadioSearch::fobCommand(1, 0xFF) << "+L01=013F";
    // Keypad commands carry the number minus one as a single digit on both sides: keypad 1 is 0
    // and keypad 6 is 5.
    QTest::newRow("keypad 1") << RadioSearch::keypadCommand(1) << "+L0=0";
    QTest::newRow("keypad 4") << RadioSearch::keypadCommand(4) << "+L3=3";
    QTest::newRow("keypad 6") << RadioSearch::keypadCommand(6) << "+L5=5";
    // The relay command also uses the number minus one, followed by a fixed block of eighteen 80
    // pairs.
    QTest::newRow("relay 2") << RadioSearch::relayCommand(2) << "+L1=" + QString("80").repeated(18);
    // A keypad's marker is k plus its number minus one in two digits. Sensors have no numbered
    // marker and use OK whatever their number.
    QTest::newRow("keypad 4 marker") << RadioSearch::marker(RadioDevice::Keypad, 4) << "k03";
    QTest::newRow("keypad 1 marker") << RadioSearch::marker(RadioDevice::Keypad, 1) << "k00";
    QTest::newRow("sensor marker") << RadioSearch::marker(RadioDevice::Sensor, 9) << "OK";
    // Relay acknowledgements follow the same minus-one rule: relay 2 gives r01.
    QTest::newRow("relay 2 acknowledgement") << RadioSearch::relayAck(2) << "r01";
    QTest::newRow("relay 1 acknowledgement") << RadioSearch::relayAck(1) << "r00";
    // Each kind maps to its own adding-mode digit: sensor 1, fob 3, relay 5 and keypad 6.
    QTest::newRow("sensor mode") << RadioSearch::modeCommand(
                                        RadioSearch::addingMode(RadioDevice::Sensor))
                                 << "+l=1";
    QTest::newRow("fob mode") << RadioSearch::modeCommand(
                                     RadioSearch::addingMode(RadioDevice::KeyFob))
                              << "+l=3";
    QTest::newRow("relay mode") << RadioSearch::modeCommand(
                                       RadioSearch::addingMode(RadioDevice::Relay))
                                << "+l=5";
    QTest::newRow("keypad mode") << RadioSearch::modeCommand(
                                        RadioSearch::addingMode(RadioDevice::Keypad))
                                 << "+l=6";
}

void TestEnrolmentCodec::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QCOMPARE(command, expected);
}

// periodSeconds turns the field's text into seconds clamped to 5 through 60 and falls back to 5
// when the text is empty or not a number. periodCommand writes twice the seconds as two hex
// digits.
void TestEnrolmentCodec::period_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("command");
    // 5 s doubles to 10, which is 0A; 60 s doubles to 120, which is 78; 17 s doubles to 34, which
    // is 22.
    QTest::newRow("5 s") << "5" << 5 << "+Rn=0A";
    QTest::newRow("60 s") << "60" << 60 << "+Rn=78";
    QTest::newRow("17 s") << "17" << 17 << "+Rn=22";
    // Empty text, the non-number x1 and the too-small 3 all end at the 5 s minimum; 99 is cut to
    // 60.
    QTest::newRow("empty") << "" << 5 << "+Rn=0A";
    QTest::newRow("below 5") << "3" << 5 << "+Rn=0A";
    QTest::newRow("above 60") << "99" << 60 << "+Rn=78";
    QTest::newRow("not a number") << "x1" << 5 << "+Rn=0A";
}

void TestEnrolmentCodec::period()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(QString, command);
    QCOMPARE(RadioSearch::periodSeconds(text), seconds);
    // The command is built from the parsed seconds, so a clamped value also yields the clamped
    // command.
    QCOMPARE(RadioSearch::periodCommand(RadioSearch::periodSeconds(text)), command);
}

// Each row feeds the text collected from the panel so far to the decoder for its kind. It lists
// the expected verdict, slot number, type code and message; Searching rows expect slot 0 and an
// empty message.
void TestEnrolmentCodec::verdicts_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("collected");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");

    const auto S = RadioDevice::Sensor;
    const auto F = RadioDevice::KeyFob;
    const auto K = RadioDevice::Keypad;
    // The echo of sensor 10's enrolment command starts many rows, which shows that the echo alone
    // decides nothing.
    const QString echo = "+L0A=0AF20A0\r\n";
    QTest::newRow("sensor: echo only") << S << 10 << echo << int(Verdict::Searching) << 0 << ""
                                       << "";
    // A z record for the sensor followed by OK gives Found. The character after the z and the two
    // number digits is the type code, 1 here.
    QTest::newRow("sensor: found, type 1") << S << 10 << echo + "z0A12000\r\nOK\r\n"
                                           << int(Verdict::Found) << 10 << "1"
                                           << "Радиодатчик №10 успешно найден";
    // OK is matched in either case, and a lower-case type letter comes back upper-cased, so b is
    // returned as B.
    QTest::newRow("sensor: found, lower-case ok, type b") << S << 10 << echo + "z0Ab2000\r\nok\r\n"
                                                          << int(Verdict::Found) << 10 << "B"
                                                          << "Радиодатчик №10 успешно найден";
    // OK with no record is still Found, with the requested number and an empty type code.
    QTest::newRow("sensor: found without record") << S << 7 << "OK\r\n"
                                                  << int(Verdict::Found) << 7 << ""
                                                  << "Радиодатчик №7 успешно найден";
    // The record and its OK may come in different pieces.
    QTest::newRow("sensor: newest record counts")
        << S << 10 << "z0A42000\r\nz0A32000\r\n" + QString("OK\r\n") << int(Verdict::Found) << 10
        << "3"
        << "Радиодатчик №10 успешно найден";
    // The two characters before RESETADD are read as a hex slot number: 05 is slot 5, and 1A in
    // the next row is slot 26.
    QTest::newRow("sensor: already in slot 5")
        << S << 10 << echo + "05RESETADD\r\n"
        << int(Verdict::Present) << 5 << ""
        << "Этот датчик уже есть в памяти панели под номером 5";
    QTest::newRow("sensor: already in slot 1A")
        << S << 3 << "1ARESETADD" << int(Verdict::Present) << 26 << ""
        << "Этот датчик уже есть в памяти панели под номером 26";
    // Hex 33 is 51, outside the accepted slot range, so the answer counts as Failed rather than
    // Present.
    QTest::newRow("sensor: present slot out of range")
        << S << 3 << "33RESETADD" << int(Verdict::Failed) << 0 << ""
        << "Ошибка при добавлении!";
    // Without two hex digits in front of RESETADD, whether line-end characters or nothing at all
    // as in the next row, the verdict is Failed with number 0.
    QTest::newRow("sensor: present slot not hex")
        << S << 3 << "\r\nRESETADD" << int(Verdict::Failed) << 0 << ""
        << "Ошибка при добавлении!";
    QTest::newRow("sensor: RESETADD at the very start")
        << S << 3 << "RESETADD" << int(Verdict::Failed) << 0 << ""
        << "Ошибка при добавлении!";
    // VER gives NotFound but keeps the requested number, and v.ends() stays false.
    QTest::newRow("sensor: not found") << S << 10 << echo + "VER\r\n"
                                       << int(Verdict::NotFound) << 10 << ""
                                       << "Радиодатчик №10 не найден";
    // A later record and OK override an earlier VER, so a not-found answer does not hide a success
    // that follows it.
    QTest::newRow("sensor: found after not found") << S << 10 << echo + "VER\r\nz0A12000\r\nOK\r\n"
                                                   << int(Verdict::Found) << 10 << "1"
                                                   << "Радиодатчик №10 успешно найден";
    // ERR gives Failed with number 0 and the generic error message.
    QTest::newRow("sensor: refused") << S << 10 << echo + "ERR\r\n"
                                     << int(Verdict::Failed) << 0 << ""
                                     << "Ошибка при добавлении!";

    // Fob answers follow the sensor rules but carry no type code and use the fob's own messages.
    QTest::newRow("fob: found") << F << 3 << "+L03=0305\r\nOK\r\n"
                                << int(Verdict::Found) << 3 << ""
                                << "Брелок №3 успешно найден";
    QTest::newRow("fob: not found") << F << 3 << "+L03=0305\r\nVER\r\n"
                                    << int(Verdict::NotFound) << 3 << ""
                                    << "Брелок №3 не найден";
    // Hex 0C is fob 12. Hex 11 in the next row is 17, beyond 16, and fails with the fob-specific
    // error text.
    QTest::newRow("fob: already in 0C") << F << 3 << "0CRESETADD\r\n"
                                        << int(Verdict::Present) << 12 << ""
                                        << "Этот брелок уже есть в памяти панели под номером 12";
    QTest::newRow("fob: present number beyond 16") << F << 3 << "11RESETADD\r\n"
                                                   << int(Verdict::Failed) << 0 << ""
                                                   << "Ошибка при добавлении брелка!";
    QTest::newRow("fob: refused") << F << 3 << "ERR\r\n"
                                  << int(Verdict::Failed) << 0 << ""
                                  << "Ошибка при добавлении брелка!";

    // A keypad is Found only when the marker with its own index arrives. The k02 in a later row
    // belongs to keypad 3 and leaves keypad 4 Searching.
    QTest::newRow("keypad 1: k00") << K << 1 << "+L0=0\r\nk00\r\n"
                                   << int(Verdict::Found) << 1 << ""
                                   << "Клавиатура №1 успешно найдена";
    QTest::newRow("keypad 4: k03") << K << 4 << "+L3=3\r\nk03\r\n"
                                   << int(Verdict::Found) << 4 << ""
                                   << "Клавиатура №4 успешно найдена";
    QTest::newRow("keypad 4: another keypad's marker") << K << 4 << "k02\r\n"
                                                       << int(Verdict::Searching) << 0 << ""
                                                       << "";
    // A marker split over two reads is still one answer.
    QTest::newRow("keypad 4: marker in two pieces")
        << K << 4 << "k" + QString("03\r\n") << int(Verdict::Found) << 4 << ""
        << "Клавиатура №4 успешно найдена";
    // k6 after the echo gives NotFound for keypad 4, with the number kept.
    QTest::newRow("keypad 4: not found") << K << 4 << "+L3=3\r\nk6\r\n"
                                         << int(Verdict::NotFound) << 4 << ""
                                         << "Клавиатура №4 не найдена";
    // A keypad's RESETADD carries one digit that is the index minus one, so 2 reports keypad 3.
    QTest::newRow("keypad 4: already as 3")
        << K << 4 << "2RESETADD\r\n"
        << int(Verdict::Present) << 3 << ""
        << "Эта клавиатура уже есть в памяти панели под номером 3";
    // Index 7 is beyond the highest index 5 and fails; RESETADD with no digit at all fails too.
    QTest::newRow("keypad: present index beyond 5") << K << 4 << "7RESETADD\r\n"
                                                    << int(Verdict::Failed) << 0 << ""
                                                    << "Ошибка при добавлении!";
    QTest::newRow("keypad: present without index") << K << 4 << "RESETADD\r\n"
                                                   << int(Verdict::Failed) << 0 << ""
                                                   << "Ошибка при добавлении!";
}

void TestEnrolmentCodec::verdicts()
{
    QFETCH(RadioDevice, kind);
    QFETCH(int, number);
    QFETCH(QString, collected);
    QFETCH(int, verdict);
    QFETCH(int, slot);
    QFETCH(QString, type);
    QFETCH(QString, message);
    Verdict v;
    // Dispatches on kind to the matching decoder; any kind other than Sensor and KeyFob goes to
    // the keypad decoder.
    if (kind == RadioDevice::Sensor)
        v = RadioSearch::sensor(number, collected);
    else if (kind == RadioDevice::KeyFob)
        v = RadioSearch::fob(number, collected);
    else
        v = RadioSearch::keypad(number, collected);
    QCOMPARE(int(v.kind), verdict);
    QCOMPARE(v.number, slot);
    // A null type code is compared as an empty string, so rows expecting "" cover decoders that
    // set no type.
    QCOMPARE(v.typeCode.isNull() ? QString() : QString(v.typeCode), type);
    QCOMPARE(v.message, message);
    // ends() must be true exactly for Found, Present and Failed, and false for Searching and
    // NotFound.
    QCOMPARE(v.ends(), verdict == Verdict::Found || verdict == Verdict::Present ||
                           verdict == Verdict::Failed);
}

// Rows are decoded for relay 2 only, so the acknowledgement looked for is r01 followed by the
// eighteen 80 pairs.
void TestEnrolmentCodec::relay_data()
{
    QTest::addColumn<QString>("collected");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    const QString data = QString("80").repeated(18);
    QTest::newRow("nothing yet") << "\r\n" << int(Verdict::Searching) << "";
    QTest::newRow("found") << "\r\nr01" + data + "\r\n"
                           << int(Verdict::Found) << "Радиореле успешно добавлено";
    // r02 belongs to relay 3, and the next row's acknowledgement has only 30 of its 36 data
    // characters; both stay Searching.
    QTest::newRow("another relay's data") << "r02" + data << int(Verdict::Searching) << "";
    QTest::newRow("data cut short") << "r01" + data.left(30) << int(Verdict::Searching) << "";
    // Lower-case resetadd is recognised and reported with its own already-present message,
    // distinct from the ERR message.
    QTest::newRow("already present")
        << "resetadd\r\n"
        << int(Verdict::Failed) << "Радиореле уже присутствует в системе";
    QTest::newRow("refused") << "ERR\r\n" << int(Verdict::Failed) << "Ошибка при добавлении!";
}

void TestEnrolmentCodec::relay()
{
    QFETCH(QString, collected);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    // The relay decoder has no slot or type to check here, so only the verdict kind and message
    // are compared.
    const Verdict v = RadioSearch::relay(2, collected);
    QCOMPARE(int(v.kind), verdict);
    QCOMPARE(v.message, message);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no widgets are involved.
QTEST_GUILESS_MAIN(TestEnrolmentCodec)
#include "test_enrolment_codec.moc"

// The simulated panel's registration commands: which mode takes which "+L",
// what it answers for each outcome, and what it then holds.
#include "sim/PanelModel.h"
#include "sim/RadioDevices.h"

#include <QTest>

using sim::Answer;
using sim::PanelModel;

class TestEnrolmentCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registration_data();
    void registration();
    void alarmPeriod_data();
    void alarmPeriod();
};

void TestEnrolmentCommands::registration_data()
{
    // mode goes straight into m.mode and outcome picks the simulated radio result. echo, lead and
    // text are the expected parts of the Raw answer, and stored is a name=value pair checked
    // afterwards.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // name=value afterwards, or empty
    // 18 copies of 80 make a 36-character data field for the relay rows.
    const QString data = QString("80").repeated(18);
    QTest::newRow("sensor found") << 1 << "found"
                                  << "+L0A=0AF20A0" << true << ""
                                  << "z0A12020\r\nOK\r\n"
                                  << "z0A=0A12020";
    // Not-found, present and silent outcomes all leave the slot empty, so stored ends in = with
    // nothing after it.
    QTest::newRow("sensor not found") << 1 << "notfound"
                                      << "+L0A=0AF20A0" << true << ""
                                      << "VER\r\n"
                                      << "z0A=";
    QTest::newRow("sensor present") << 1 << "present"
                                    << "+L0A=0AF20A0" << true << ""
                                    << "05RESETADD\r\n"
                                    << "z0A=";
    QTest::newRow("sensor silent") << 1 << "silent"
                                   << "+L0A=0AF20A0" << true << ""
                                   << ""
                                   << "z0A=";
    // Mode 3 takes fob registrations but refuses a sensor one, so the answer is Err and nothing is
    // stored.
    QTest::newRow("sensor in the fob mode") << 3 << "found"
                                            << "+L0A=0AF20A0" << true << ""
                                            << "ERR"
                                            << "z0A=";
    // Slot 0x21 (33) is refused even in mode 1.
    QTest::newRow("sensor slot 33") << 1 << "found"
                                    << "+L21=21F1000" << true << ""
                                    << "ERR"
                                    << "z21=";
    QTest::newRow("fob found") << 3 << "found"
                               << "+L03=0305" << true << ""
                               << "OK\r\n"
                               << "b03=0305";
    QTest::newRow("fob in the working mode") << 0 << "found"
                                             << "+L03=0305" << true << ""
                                             << "ERR"
                                             << "b03=";
    // For the keypad command +L3=3, a found keypad answers k03 and stores 0 under L3, while not
    // found answers k6 and leaves L3 empty.
    QTest::newRow("keypad 4 found") << 6 << "found"
                                    << "+L3=3" << true << ""
                                    << "k03\r\n"
                                    << "L3=0";
    QTest::newRow("keypad 4 not found") << 6 << "notfound"
                                        << "+L3=3" << true << ""
                                        << "k6\r\n"
                                        << "L3=";
    // The relay rows are the only ones with no echo. They lead with r01 before the outcome text,
    // and a found relay is recorded as dl1=1 rather than under a slot name.
    QTest::newRow("relay 2 found") << 5 << "found"
                                   << "+L1=" + data << false << "r01\r\n"
                                   << "r01" + data + "\r\n"
                                   << "dl1=1";
    QTest::newRow("relay 2 present") << 5 << "present"
                                     << "+L1=" + data << false << "r01\r\n"
                                     << "RESETADD\r\n"
                                     << "dl1=";
    QTest::newRow("relay 2 silent") << 5 << "silent"
                                    << "+L1=" + data << false << "r01\r\n"
                                    << ""
                                    << "dl1=";
}

void TestEnrolmentCommands::registration()
{
    QFETCH(int, mode);
    QFETCH(QString, outcome);
    QFETCH(QString, command);
    QFETCH(bool, echo);
    QFETCH(QString, lead);
    QFETCH(QString, text);
    QFETCH(QString, stored);

    PanelModel m;
    m.mode = mode;
    // These settings shape the answer, since thinkMs and the 05 prefix below follow them, so they
    // must be set before the command is sent.
    m.setSetting("enrol.outcome", outcome);
    m.setSetting("enrol.waitMs", "300");
    // presentAt 05 is why the sensor's present answer starts with 05, while the relay's present
    // answer has no prefix.
    m.setSetting("enrol.presentAt", "05");
    const Answer a = m.answer(command);
    // ERR in the text column marks a refused command. Only the other rows check the Raw parts.
    if (text == "ERR") {
        QCOMPARE(a.kind, Answer::Kind::Err);
    } else {
        QCOMPARE(a.kind, Answer::Kind::Raw);
        QCOMPARE(a.echo, echo);
        QCOMPARE(a.lead, lead);
        QCOMPARE(a.text, text);
        // thinkMs mirrors enrol.waitMs, even for silent outcomes whose text is empty.
        QCOMPARE(a.thinkMs, 300);
    }
    // stored is split at its first =, so z0A=0A12020 checks that the setting z0A holds 0A12020. An
    // empty right side requires an empty setting.
    const QString name = stored.section('=', 0, 0);
    QCOMPARE(m.setting(name), stored.section('=', 1));
}

void TestEnrolmentCommands::alarmPeriod_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("taken");
    // The row names read the hex as half seconds: 0x0A is 10, giving 5 s, and 0x78 is 120, giving
    // 60 s. The refused 0x09 and 0x79 sit just outside that range.
    QTest::newRow("5 s") << "+Rn=0A" << true;
    QTest::newRow("60 s") << "+Rn=78" << true;
    QTest::newRow("4.5 s") << "+Rn=09" << false;
    QTest::newRow("60.5 s") << "+Rn=79" << false;
}

void TestEnrolmentCommands::alarmPeriod()
{
    QFETCH(QString, command);
    QFETCH(bool, taken);
    PanelModel m;
    QCOMPARE(m.answer(command).kind, taken ? Answer::Kind::Ok : Answer::Kind::Err);
    // A taken write is kept as its hex text under enrol.period, so +Rn=0A stores 0A. A refused
    // write leaves the setting empty.
    QCOMPARE(m.setting("enrol.period"), taken ? command.mid(4) : QString());
    // The radio system's own four-digit period is untouched.
    QCOMPARE(m.answer("+Rn").text, QString("0078"));
}

QTEST_GUILESS_MAIN(TestEnrolmentCommands)
#include "test_enrolment_commands.moc"

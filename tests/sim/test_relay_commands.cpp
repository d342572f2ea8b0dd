// The simulated panel's radio relays: reaction records, relay answers and
// state records, the partition list and the clear-all.
#include "sim/PanelModel.h"
#include "sim/RadioDevices.h"

#include <QTest>

using sim::Answer;
using sim::PanelModel;

// Table-driven checks of PanelModel's relay reaction records, relay state records and partition
// list, plus the +de clear.
class TestRelayCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writes_data();
    void writes();
    void relayAnswerNamesItsPresence();
    void clearAllEmptiesRelaySettings();
};

void TestRelayCommands::writes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("value");
    // An empty reaction record is 60 F digits. record is a 60-digit one starting with 0D.
    const QString none(60, u'F');
    const QString record = "0D" + QString(58, u'F');
    // A +dr read echoes the event code 02FB ahead of the 60-digit record.
    QTest::newRow("+dr02FB=") << "+dr02FB=" + record << true << "+dr02FB"
                              << "02FB" + record;
    QTest::newRow("+dr02FB= short") << "+dr02FB=0D" << false << "+dr02FB"
                                    << "02FB" + none;
    // Event 0300 is refused, and reading 02FB shows nothing else was touched.
    QTest::newRow("+dr0300 no such event") << "+dr0300=" + record << false << "+dr02FB"
                                           << "02FB" + none;
    // A +df read puts two digits ahead of the 36-digit state: the relay number, then 1 or 0 for
    // present or absent. Relay 1 is absent on a fresh model, so the read starts with 10.
    QTest::newRow("+df1= half hertz") << "+df1=05" + QString(34, u'0') << true << "+df1"
                                      << "10" + ("05" + QString(34, u'0'));
    QTest::newRow("+df1= a lost link's 10 seconds")
        << "+df1=" + QString(12, u'0') + "0C0D0E0F0000" + QString(12, u'0') << true << "+df1"
        << "10" + QString(12, u'0') + "0C0D0E0F0000" + QString(12, u'0');
    // A state starting with 04 is refused and the record stays all zeros.
    QTest::newRow("+df1= 04 is no state") << "+df1=04" + QString(34, u'0') << false << "+df1"
                                          << "10" + QString(36, u'0');
    // Relay 5 is refused, and relay 0 shows no stray write.
    QTest::newRow("+df5 no such relay") << "+df5=" + QString(36, u'0') << false << "+df0"
                                        << "00" + QString(36, u'0');
    // +dz holds five two-digit entries, indexed 0 to 4: +dz3=05 sets the fourth pair, giving
    // 0000000500. 06 is refused as a value and 5 as an index.
    QTest::newRow("+dz3=05") << "+dz3=05" << true << "+dz"
                             << "0000000500";
    QTest::newRow("+dz3=06") << "+dz3=06" << false << "+dz"
                             << "0000000000";
    QTest::newRow("+dz5=01") << "+dz5=01" << false << "+dz"
                             << "0000000000";
}

void TestRelayCommands::writes()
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

void TestRelayCommands::relayAnswerNamesItsPresence()
{
    PanelModel m;
    sim::RadioDevices::setRelay(m, 3, true);
    // The second digit follows presence: 31 after setRelay, 30 once +dl3 has removed the relay,
    // with the state zeros unchanged.
    QCOMPARE(m.answer("+df3").text, "31" + QString(36, u'0'));
    QCOMPARE(m.answer("+dl3").kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+df3").text, "30" + QString(36, u'0'));
}

void TestRelayCommands::clearAllEmptiesRelaySettings()
{
    PanelModel m;
    QCOMPARE(m.answer("+dr02E6=01" + QString(58, u'F')).kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+df0=01" + QString(34, u'0')).kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+dz0=03").kind, Answer::Kind::Ok);
    // +de must bring all three relay tables back to their fresh values, checked below.
    QCOMPARE(m.answer("+de").kind, Answer::Kind::Ok);
    QCOMPARE(m.answer("+dr02E6").text, "02E6" + QString(60, u'F'));
    QCOMPARE(m.answer("+df0").text, "00" + QString(36, u'0'));
    QCOMPARE(m.answer("+dz").text, QStringLiteral("0000000000"));
}

QTEST_APPLESS_MAIN(TestRelayCommands)
#include "test_relay_commands.moc"

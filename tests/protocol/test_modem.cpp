// Setting up the GSM modem: the worker's AT commands against the simulated
// modem, up to the dialling of the panel's number.
#include "modem_fixture.h"

#include <QElapsedTimer>
#include <QTest>

using Dial = sim::ModemFront::Dial;

namespace {
// kDial is the exact command the simulated modem must hear last in a run where the setup
// succeeded.
const QString kPhone = QString::fromLatin1(ModemRig::Phone);
const QString kDial = QStringLiteral("ATD ") + kPhone;
const QString kCantDial = QStringLiteral("Не могу дозвониться до: ") + kPhone;
const QString kNoPort = QStringLiteral("ОШИБКА! Com - порт не ответил!");
const QString kInitFailed = QStringLiteral("ОШИБКА инициализации модема: AT");
// Framed in CR LF on both sides, like every modem answer line in these rows.
const QByteArray kOk = "\r\nOK\r\n";
} // namespace

// Each test has a _data table, and QTest runs the test once per row with the columns read back by
// QFETCH.
class ModemTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void atAnswers_data();
    void atAnswers();
    void bearerAnswers_data();
    void bearerAnswers();
    void registration_data();
    void registration();
};

void ModemTest::atAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("accepted");

    // A delay of 300 ms lets the echo arrive alone and the answer in a later read; a delay of 0
    // sends both in one piece.
    QTest::newRow("echo first, OK on a later line") << kOk << 300 << true;
    QTest::newRow("echo and OK in one piece") << kOk << 0 << true;
    QTest::newRow("ERROR") << QByteArray("\r\nERROR\r\n") << 0 << false;
    QTest::newRow("NO CARRIER") << QByteArray("\r\nNO CARRIER\r\n") << 0 << false;
}

void ModemTest::atAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, delayMs);
    QFETCH(bool, accepted);

    ModemRig m;
    m.modem->setAnswer("AT", answer, delayMs);
    // An OK after the echo sets the bearer, so no AT+CREG? poll comes between this command and the
    // dial.
    m.modem->setAnswer("AT+CBST=7,0,1", kOk, 300);
    m.modem->setDial(Dial::Error); // ends the run once the modem was set up
    QElapsedTimer clock;
    clock.start();
    m.rig.startSession();
    // The clock starts before the session, so the elapsed time below includes port setup and the
    // wait for "+CPIN: READY".
    QVERIFY(m.modem->waitForCommand("AT", 5000));
    // "+CPIN: READY" ended that wait long before its 7.5 s.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m.finished(5000));

    const QString log = m.rig.log();
    QVERIFY(log.indexOf("ClrRTS") < log.indexOf("SetRTS"));
    QVERIFY(log.contains("+CPIN: READY"));
    // A refused AT stops the setup: ATZ is never sent, the last progress text is the init failure,
    // and the session ends through a single disconnect click.
    if (!accepted) {
        QCOMPARE(m.progressText(), kInitFailed);
        QCOMPARE(m.modem->commands(), QStringList{"AT"});
        // A refusal is an answer: the port did answer.
        QVERIFY(!log.contains(kNoPort));
        QCOMPARE(m.rig.disconnectClicks, 1);
        return;
    }
    QCOMPARE(m.modem->commands(), QStringList({"AT", "ATZ", "AT+CBST=7,0,1", kDial}));
    const QStringList steps{"Инициализация модема: AT", "Инициализация модема: ATZ",
                            "Инициализация модема: AT+CBST=7,0,1", "Набор номера: " + kPhone,
                            kCantDial};
    // The list is cut from the first init step to its end, so these five texts must be exactly the
    // last progress texts, in order.
    QCOMPARE(m.progressTexts.mid(m.progressTexts.indexOf(steps.first())), steps);
}

void ModemTest::bearerAnswers_data()
{
    QTest::addColumn<int>("bearer");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("polled");

    // modemBearer 0 gives AT+CBST=7,0,1 and modemBearer 1 gives AT+CBST=71,0,1; the command column
    // must match the bearer.
    QTest::newRow("v.32, OK after the echo: no registration poll")
        << 0 << kOk << 300 << "AT+CBST=7,0,1" << false;
    QTest::newRow("v.110, OK after the echo: no registration poll")
        << 1 << kOk << 300 << "AT+CBST=71,0,1" << false;
    QTest::newRow("ERROR after the echo is an answer too")
        << 0 << QByteArray("\r\nERROR\r\n") << 300 << "AT+CBST=7,0,1" << false;
    QTest::newRow("echo and answer in one piece: no registration poll")
        << 0 << kOk << 0 << "AT+CBST=7,0,1" << false;
    // An empty answer means the modem only echoes, and the worker falls back to polling
    // registration before it dials.
    QTest::newRow("no answer: registration poll")
        << 0 << QByteArray() << 0 << "AT+CBST=7,0,1" << true;
}

void ModemTest::bearerAnswers()
{
    QFETCH(int, bearer);
    QFETCH(QByteArray, answer);
    QFETCH(int, delayMs);
    QFETCH(QString, command);
    QFETCH(bool, polled);

    ModemRig m;
    m.rig.dev.modemBearer = bearer;
    m.modem->setAnswer(command, answer, delayMs);
    m.modem->setDial(Dial::Error);
    m.rig.startSession();
    // The 8 s bound leaves room for the no-answer row, which waits out the bearer answer before
    // polling.
    QVERIFY(m.finished(8000));

    QStringList expected{"AT", "ATZ", command};
    if (polled)
        expected << "AT+CREG?"; // "+CREG: 0,1" at once
    expected << kDial;
    QCOMPARE(m.modem->commands(), expected);
    QVERIFY(m.progressTexts.contains("Инициализация модема: " + command));
}

void ModemTest::registration_data()
{
    QTest::addColumn<QByteArray>("answer");
    // searchingPolls is how many AT+CREG? polls must be seen before the modem registers; polls is
    // the exact total expected by the time of the dial.
    QTest::addColumn<int>("searchingPolls");
    QTest::addColumn<int>("polls");

    // Not the end marker: every attempt of the pass is used, then the text counts.
    QTest::newRow("+CREG:0,5, roaming without blanks")
        << QByteArray("\r\n+CREG:0,5\r\n\r\nOK\r\n") << 0 << 5;
    // "+CREG: 0,2" is no registration: the poll goes on until the network is there.
    QTest::newRow("searching at first, then home") << QByteArray() << 2 << 3;
}

void ModemTest::registration()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, searchingPolls);
    QFETCH(int, polls);

    ModemRig m;
    m.modem->setAnswer("AT+CBST=7,0,1", {}, 0); // the echo only: the poll runs
    if (!answer.isEmpty())
        m.modem->setAnswer("AT+CREG?", answer, 0);
    // In the searching row the modem starts unregistered and stays so until enough polls have been
    // seen.
    if (searchingPolls > 0)
        m.modem->setRegistration(-1);
    m.modem->setDial(Dial::Error);
    m.rig.startSession();
    if (searchingPolls > 0) {
        // While the modem is unregistered, no dial may have been sent; only then is registration
        // switched on.
        QTRY_VERIFY_WITH_TIMEOUT(m.count("AT+CREG?") >= searchingPolls, 8000);
        QVERIFY(!m.modem->commands().contains(kDial));
        m.modem->setRegistration(0);
    }
    QVERIFY(m.modem->waitForCommand(kDial, 10000));
    // This is an exact count: in the searching row, the 3 polls leave room for just one poll after
    // the switch; in the roaming row all 5 attempts must have been used.
    QCOMPARE(m.count("AT+CREG?"), polls);
    QVERIFY(m.finished(3000));
}

// QTEST_MAIN builds main() around ModemTest. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_MAIN(ModemTest)
#include "test_modem.moc"

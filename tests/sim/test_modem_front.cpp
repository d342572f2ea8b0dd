// The simulated GSM modem seen from the line: its answers, the data call and
// the "+++" escape.
#include "pty_fixture.h"
#include "sim/ModemFront.h"

#include <QTest>

#include <atomic>

#include <memory>

using Dial = sim::ModemFront::Dial;

namespace {
// Modem result codes have CR LF on both sides, unlike panel replies, which end with a lone CR
// after OK.
const QByteArray kOk = "\r\nOK\r\n";
const QByteArray kNoCarrier = "\r\nNO CARRIER\r\n";
// The panel's default "+v" answer, reachable only once a data call connects the line to the panel.
const QByteArray kVersionReply = "+v\r\n14.010.053\r\nOK\r";
} // namespace

class TestModemFront : public QObject
{
    Q_OBJECT

    std::unique_ptr<sim::PanelSim> m_sim;
    // Shared because the simulator holds the same front through setFront; the test keeps this
    // pointer to steer and inspect the modem.
    std::shared_ptr<sim::ModemFront> m_modem;
    PtyClient m_client;

    // Opens the line; the modem powers up and says "+CPIN: READY".
    bool powerUp()
    {
        if (!m_client.open(m_sim->portPath()))
            return false;
        // Nothing may come before the ready line, which arrives after the configured CPIN delay.
        return m_client.readUntil("READY\r\n", 2000) == "\r\n+CPIN: READY\r\n";
    }

    bool call()
    {
        // Echo is on, so the expected bytes are the echoed dial followed by the CONNECT result;
        // afterwards client bytes go to the panel.
        m_client.write("ATD 5551234\r");
        return m_client.readUntil("9600\r\n", 2000) == "ATD 5551234\r\r\nCONNECT 9600\r\n";
    }

    // From now on the modem's time moves only when the test says: guard
    // times and delays hold exactly, however late the threads run.
    std::atomic<qint64> m_nowMs{0};
    void holdClock()
    {
        // The held clock starts at the modem's current time so it does not jump backwards when the
        // test takes over.
        m_nowMs = m_modem->nowMs();
        // The modem reads this clock while the test advances it, hence the atomic.
        m_modem->setClock([this] { return m_nowMs.load(); });
    }
    // Writes bytes and waits until the modem has taken them, at the present time.
    bool feed(const QByteArray &bytes)
    {
        // The target is the running byte count plus this write, so the wait ends only once these
        // particular bytes were taken at the held time.
        const qint64 count = m_modem->bytesFromClient() + bytes.size();
        m_client.write(bytes);
        return m_modem->waitForBytesFromClient(count, 2000);
    }

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<sim::PanelSim>();
        m_modem = std::make_shared<sim::ModemFront>();
        // Short timings keep tests quick: CPIN after 50 ms, answers at once, dials connect, and
        // the guard times of 300 ms before and 100 ms after "+++" are what the escape rows fall
        // either side of.
        m_modem->setCpinDelayMs(50);
        m_modem->setAnswerDelayMs(0);
        m_modem->setDial(Dial::Connect, 20);
        m_modem->setGuardTimes(300, 100);
        // The modem sits in front of the panel, so every client byte reaches it first.
        m_sim->setFront(m_modem);
        QVERIFY(m_sim->start());
    }

    void cleanup()
    {
        m_client.close();
        m_sim.reset();
        m_modem.reset();
    }

    void answers_data()
    {
        // 0 registers at once, 60000 keeps the modem searching through the test, and the row using
        // -1 expects a dial to fail with NO CARRIER.
        QTest::addColumn<int>("registerMs");
        QTest::addColumn<bool>("roaming");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");

        QTest::newRow("AT") << 0 << false << QByteArray("AT") << kOk;
        QTest::newRow("lower case") << 0 << false << QByteArray("at") << kOk;
        // The modem finds "AT" anywhere in the line, so leading noise is ignored.
        QTest::newRow("noise before AT") << 0 << false << QByteArray("+++ATZ") << kOk;
        QTest::newRow("bearer v.110") << 0 << false << QByteArray("AT+CBST=71,0,1") << kOk;
        QTest::newRow("bearer malformed")
            << 0 << false << QByteArray("AT+CBST=7;0") << QByteArray("\r\nERROR\r\n");
        QTest::newRow("home network")
            << 0 << false << QByteArray("AT+CREG?") << QByteArray("\r\n+CREG: 0,1\r\n" + kOk);
        // The status after "0," is 1 at home, 5 when roaming and 2 while still searching, as these
        // rows expect.
        QTest::newRow("roaming") << 0 << true << QByteArray("AT+CREG?")
                                 << QByteArray("\r\n+CREG: 0,5\r\n" + kOk);
        QTest::newRow("still searching")
            << 60000 << false << QByteArray("AT+CREG?") << QByteArray("\r\n+CREG: 0,2\r\n" + kOk);
        QTest::newRow("dial without a network")
            << -1 << false << QByteArray("ATD 5551234") << kNoCarrier;
        // A trailing semicolon asks for a voice call, which this modem refuses.
        QTest::newRow("voice call")
            << 0 << false << QByteArray("ATD 5551234;") << QByteArray("\r\nERROR\r\n");
        QTest::newRow("unknown command")
            << 0 << false << QByteArray("AT+XYZ") << QByteArray("\r\nERROR\r\n");
        // ATO outside a call has nothing to return to.
        QTest::newRow("no call to return to") << 0 << false << QByteArray("ATO") << kNoCarrier;
    }

    void answers()
    {
        QFETCH(int, registerMs);
        QFETCH(bool, roaming);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);

        m_modem->setRegistration(registerMs, roaming);
        QVERIFY(powerUp());
        // The recorded command starts at "AT" found case-insensitively but keeps the typed case:
        // "+++ATZ" logs "ATZ", "at" logs "at".
        m_client.write(command + "\r");
        // The echo as typed, then the result code.
        QCOMPARE(m_client.readUntil(answer, 2000), command + "\r" + answer);
        // Recorded from its "AT" on, as typed.
        QCOMPARE(m_modem->commands().last(),
                 QString::fromLatin1(command.mid(command.toUpper().indexOf("AT"))));
        QVERIFY(m_sim->commands().isEmpty()); // nothing reached the panel
    }

    void echoOffAndDelayedAnswer()
    {
        m_modem->setAnswerDelayMs(150);
        QVERIFY(powerUp());
        // From here the modem's time moves only when m_nowMs is advanced.
        holdClock();
        QVERIFY(feed("ATE0\r"));
        // ATE0 itself is still echoed; its OK waits out the 150 ms answer delay.
        QCOMPARE(m_client.readFor(60), QByteArray("ATE0\r"));
        // At 149 ms of held time nothing may come.
        m_nowMs += 149;
        QCOMPARE(m_client.readFor(60), QByteArray());
        // One more ms reaches the delay exactly and releases the OK.
        m_nowMs += 1;
        QCOMPARE(m_client.readUntil("OK\r\n", 1000), kOk);
        // Echo is now off: only the OK arrives, again after a full 150 ms.
        QVERIFY(feed("AT\r"));
        m_nowMs += 150;
        QCOMPARE(m_client.readUntil("OK\r\n", 1000), kOk);
    }

    void dataCall()
    {
        QVERIFY(powerUp());
        QVERIFY(call());
        // In a call the "+v" line passes to the panel, whose reply includes its own echo.
        QVERIFY(m_modem->inCall());
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), kVersionReply);
        QCOMPARE(m_sim->commands(), QStringList{"+v"});
        // The modem logs only its own commands, not data passed to the panel.
        QCOMPARE(m_modem->commands(), QStringList{"ATD 5551234"});
    }

    void escape_data()
    {
        QTest::addColumn<int>("quietBeforeMs");
        QTest::addColumn<int>("quietAfterMs");
        QTest::addColumn<bool>("escaped");

        // With guards of 300 and 100 ms: 400 ms quiet before and 200 ms after the pluses escape; 0
        // on either side makes them data.
        QTest::newRow("quiet before and after") << 400 << 200 << true;
        QTest::newRow("right after the panel's reply") << 0 << 200 << false;
        QTest::newRow("a command right behind") << 400 << 0 << false;
    }

    void escape()
    {
        QFETCH(int, quietBeforeMs);
        QFETCH(int, quietAfterMs);
        QFETCH(bool, escaped);

        QVERIFY(powerUp());
        QVERIFY(call());
        holdClock();
        QVERIFY(feed("+v\r"));
        QCOMPARE(m_client.readUntil("OK\r", 2000), kVersionReply);
        // Quiet time since the panel's reply, measured on the held clock.
        m_nowMs += quietBeforeMs;
        for (int i = 0; i < 3; ++i) {
            // The pluses go 20 ms apart; feed waits until each is taken at the current held time.
            if (i > 0)
                m_nowMs += 20;
            QVERIFY(feed("+"));
        }
        m_nowMs += quietAfterMs;
        m_client.write("ATH\r");
        if (escaped) {
            // The escape answers OK by itself once the after-guard has passed; ATH is then echoed
            // and hangs up with a second OK.
            QCOMPARE(m_client.readUntil("ATH\r\r\nOK\r\n", 2000), kOk + "ATH\r" + kOk);
            // The escape is logged as "+++" between the dial and the hang-up.
            QCOMPARE(m_modem->commands(), QStringList({"ATD 5551234", "+++", "ATH"}));
            QVERIFY(!m_modem->inCall());
            QCOMPARE(m_sim->commands(), QStringList{"+v"});
        } else {
            // The pluses were data: the panel got them with the line.
            QVERIFY(m_sim->waitForCommand("+++ATH", 2000));
            QVERIFY(m_modem->dataMode());
            QCOMPARE(m_modem->commands(), QStringList{"ATD 5551234"});
        }
    }

    void backOnline()
    {
        // Short guards let this test run on the real clock: 150 ms of waiting passes the 100 ms
        // before-guard, and the 1000 ms read covers the 50 ms after.
        m_modem->setGuardTimes(100, 50);
        QVERIFY(powerUp());
        QVERIFY(call());
        QTest::qWait(150);
        m_client.write("+++");
        QCOMPARE(m_client.readUntil("OK\r\n", 1000), kOk);
        // ATO returns to the call with the same CONNECT line, after which panel commands work
        // again.
        m_client.write("ATO\r");
        QCOMPARE(m_client.readUntil("9600\r\n", 1000), QByteArray("ATO\r\r\nCONNECT 9600\r\n"));
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), kVersionReply);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("NO CARRIER") << int(Dial::NoCarrier) << kNoCarrier;
        QTest::newRow("BUSY") << int(Dial::Busy) << QByteArray("\r\nBUSY\r\n");
        QTest::newRow("ERROR") << int(Dial::Error) << QByteArray("\r\nERROR\r\n");
    }

    void refusals()
    {
        QFETCH(int, outcome);
        QFETCH(QByteArray, answer);
        // The row's int is cast back to Dial for the dial outcome.
        m_modem->setDial(Dial(outcome), 20);
        QVERIFY(powerUp());
        m_client.write("ATD 5551234\r");
        QCOMPARE(m_client.readUntil(answer, 2000), "ATD 5551234\r" + answer);
        QVERIFY(!m_modem->inCall());
        m_client.write("+v\r");
        QCOMPARE(m_client.readFor(150), QByteArray("+v\r")); // echoed, never passed on
        QVERIFY(m_sim->commands().isEmpty());
    }

    void characterAbortsDialling()
    {
        // Silent leaves the dial unanswered, so the modem stays dialling.
        m_modem->setDial(Dial::Silent);
        QVERIFY(powerUp());
        m_client.write("ATD 5551234\r");
        // Only the echo arrives within 150 ms.
        QCOMPARE(m_client.readFor(150), QByteArray("ATD 5551234\r"));
        // Any character while dialling aborts it with NO CARRIER.
        m_client.write("x");
        QCOMPARE(m_client.readUntil(kNoCarrier, 1000), kNoCarrier);
        QVERIFY(!m_modem->inCall());
    }

    void dropOnDemand()
    {
        QVERIFY(powerUp());
        QVERIFY(call());
        // The call ends from the modem's side, which sends NO CARRIER unasked.
        m_modem->dropCall();
        QCOMPARE(m_client.readUntil(kNoCarrier, 1000), kNoCarrier);
        QVERIFY(!m_modem->inCall());
        // The panel is out of reach now; the modem only echoes.
        m_client.write("+v\r");
        QCOMPARE(m_client.readFor(150), QByteArray("+v\r"));
        QVERIFY(m_sim->commands().isEmpty());
    }

    void closingThePortEndsTheCall()
    {
        QVERIFY(powerUp());
        QVERIFY(call());
        m_client.close();
        // The modem notices the close on its own, so the check retries for up to a second.
        QTRY_VERIFY_WITH_TIMEOUT(!m_modem->inCall(), 1000);
        // Opened again: a fresh power-up in command mode.
        QVERIFY(powerUp());
        m_client.write("AT\r");
        QCOMPARE(m_client.readUntil(kOk, 1000), "AT\r" + kOk);
    }
};

QTEST_GUILESS_MAIN(TestModemFront)
#include "test_modem_front.moc"

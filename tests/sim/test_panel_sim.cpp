/*
 * Exercises PanelSim as a client on the line sees it: how command lines are framed and echoed, how
 * registered settings validate and store writes, how handlers and session values shape answers,
 * and how "+id" authorization, reboot and stop behave. init() starts a fresh simulator on a /dev/
 * path and opens the PtyClient on it; cleanup() closes the client and destroys the simulator.
 * ask() writes one command with its CR and reads up to a marker, "OK\r" unless a test passes
 * another. Most tests then check simulator state such as the command log, stored settings or
 * authorization.
 */
#include "pty_fixture.h"
#include "sim/PanelSim.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTest>

using sim::PanelSim;

// Framing, the settings store and the session commands, seen from the line.
class TestPanelSim : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelSim> m_sim;
    PtyClient m_client;

    // Sends one command and returns what came back up to the final marker.
    QByteArray ask(const QByteArray &cmd, const QByteArray &until = "OK\r", int ms = 2000)
    {
        // The CR is appended here, so callers pass the bare command.
        m_client.write(cmd + "\r");
        return m_client.readUntil(until, ms);
    }

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<PanelSim>();
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        QVERIFY(m_sim->portPath().startsWith("/dev/"));
        QVERIFY(m_client.open(m_sim->portPath()));
    }
    void cleanup()
    {
        m_client.close();
        m_sim.reset();
    }

    void framing_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("expected");
        // A reply is the echo with CR LF, any payload on its own CR LF line, then "OK" with a lone
        // CR; unknown commands end in "ERR" with CR LF.
        QTest::newRow("payload") << QByteArray("+v\r") << QByteArray("+v\r\n14.010.053\r\nOK\r");
        QTest::newRow("no payload") << QByteArray("+qt\r") << QByteArray("+qt\r\nOK\r");
        QTest::newRow("unknown command")
            << QByteArray("+nosuch\r") << QByteArray("+nosuch\r\nERR\r\n");
        // A line may end in CR, LF or CR LF; the echo uses CR LF in each case.
        QTest::newRow("LF ending") << QByteArray("+t\n") << QByteArray("+t\r\nOK\r");
        QTest::newRow("CR LF ending") << QByteArray("+t\r\n") << QByteArray("+t\r\nOK\r");
        // Empty lines, from repeated CRs or the LF of a CR LF pair, draw no answer.
        QTest::newRow("empty lines ignored")
            << QByteArray("\r\r\n+sp\r\r") << QByteArray("+sp\r\nOK\r");
        // Lines of just "[" get no answer, so only the "+sp" reply comes back.
        QTest::newRow("bracket lines unanswered")
            << QByteArray("[\r[\r[\r+sp\r") << QByteArray("+sp\r\nOK\r");
    }
    void framing()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, expected);
        m_client.write(sent);
        // readUntil stops at the end of the reply, so the following readFor catches anything sent
        // after it.
        QCOMPARE(m_client.readUntil(expected, 2000), expected);
        // Nothing trails the reply (the second CR of "+rb\r\r" must not answer).
        QCOMPARE(m_client.readFor(60), QByteArray());
    }

    void commandsAreRecorded()
    {
        // The log skips empty lines but keeps the unanswered "[", giving three entries.
        m_client.write("[\r\r+v\r\n+l\r");
        QVERIFY(m_sim->waitForCommandCount(3, 2000));
        QCOMPARE(m_sim->commands(), QStringList({"[", "+v", "+l"}));
        m_sim->clearCommands();
        QVERIFY(m_sim->commands().isEmpty());
        m_client.write("+dk\r");
        QVERIFY(m_sim->waitForCommand("+dk", 2000));
        // A command never sent makes the wait return false after its 30 ms.
        QVERIFY(!m_sim->waitForCommand("+never", 30));
    }

    void windows1251OnTheWire()
    {
        m_sim->registerSetting("sms1", "", sim::Validation::text(16));
        const QByteArray text = QByteArray("\xc2\xe7\xeb\xee\xec"); // "Взлом"
        // The raw bytes are echoed unchanged, while the store keeps the Windows-1251 bytes decoded
        // into a QString.
        QCOMPARE(ask("+sms1=" + text), "+sms1=" + text + "\r\nOK\r");
        QCOMPARE(m_sim->setting("sms1"), QString::fromUtf8("Взлом"));
        // Reading back encodes the stored text to the same bytes.
        QCOMPARE(ask("+sms1"), "+sms1\r\n" + text + "\r\nOK\r");
        // The command log holds the decoded text, not the wire bytes.
        QVERIFY(m_sim->commands().contains(QString::fromUtf8("+sms1=Взлом")));
    }

    void settingsStore_data()
    {
        QTest::addColumn<QByteArray>("write");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        // stored is what setting() must hold afterwards: the new value if accepted, otherwise the
        // registered default.
        QTest::newRow("hex ok") << QByteArray("+o=00AF") << true << "00AF";
        // Hex values must be upper case with exactly the width's number of digits.
        QTest::newRow("hex lower case") << QByteArray("+o=00af") << false << "0050";
        QTest::newRow("hex too short") << QByteArray("+o=AF") << false << "0050";
        QTest::newRow("hex too long") << QByteArray("+o=000AF") << false << "0050";
        QTest::newRow("not hex") << QByteArray("+o=00G1") << false << "0050";
        QTest::newRow("empty value") << QByteArray("+o=") << false << "0050";
        // 0x400 has four valid digits but exceeds the 0x3FF maximum.
        QTest::newRow("hex over range") << QByteArray("+o=0400") << false << "0050";
        QTest::newRow("decimal ok") << QByteArray("+tm=045") << true << "045";
        // "256" has the right width but is over 255; a sign is refused too.
        QTest::newRow("decimal range") << QByteArray("+tm=256") << false << "030";
        QTest::newRow("decimal sign") << QByteArray("+tm=-01") << false << "030";
        // "O" matches neither the registered "o" nor any stored name, so the write is refused and
        // setting("O") stays empty.
        QTest::newRow("case-sensitive name") << QByteArray("+O=0001") << false << "";
        // A read-only setting refuses every write.
        QTest::newRow("read-only") << QByteArray("+ro=1") << false << "fixed";
        // All 32 digits are checked: one bad last digit rejects the whole value.
        QTest::newRow("long hex map") << QByteArray("+map=0123456789ABCDEF0123456789ABCDEF") << true
                                      << "0123456789ABCDEF0123456789ABCDEF";
        QTest::newRow("long hex map, bad digit")
            << QByteArray("+map=0123456789ABCDEF0123456789ABCDEX") << false << QString(32, '0');
    }
    void settingsStore()
    {
        QFETCH(QByteArray, write);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        m_sim->registerSetting("o", "0050", sim::Validation::hex(4, 0, 0x3FF));
        m_sim->registerSetting("tm", "030", sim::Validation::decimal(3, 0, 255));
        m_sim->registerSetting("ro", "fixed", sim::Validation::readOnlyValue());
        m_sim->registerSetting("map", QString(32, '0'), sim::Validation::hex(32));
        // Refused writes end in "ERR\r\n", so the read stops on that instead.
        const QByteArray reply = ask(write, accepted ? "OK\r" : "ERR\r\n");
        QCOMPARE(reply, write + (accepted ? "\r\nOK\r" : "\r\nERR\r\n"));
        // The name lies between "+" and "=": "+tm=045" gives "tm".
        const QString name = QString::fromLatin1(write.mid(1, write.indexOf('=') - 1));
        QCOMPARE(m_sim->setting(name), stored);
        // Read back with a bare "+name" only when there is a value to expect.
        if (!stored.isEmpty())
            QCOMPARE(ask("+" + name.toLatin1()),
                     "+" + name.toLatin1() + "\r\n" + stored.toLatin1() + "\r\nOK\r");
    }

    void storeServesUnregisteredNames()
    {
        // A name only set through setSetting answers reads and accepts a write as given, with no
        // validation.
        m_sim->setSetting("zz", "12");
        QCOMPARE(ask("+zz"), QByteArray("+zz\r\n12\r\nOK\r"));
        QCOMPARE(ask("+zz=abc"), QByteArray("+zz=abc\r\nOK\r"));
        QCOMPARE(m_sim->setting("zz"), QString("abc"));
    }

    void customHandler()
    {
        // A page's command that is neither get nor set: "+z" + index reads a record.
        m_sim->registerHandler(
            "+z", [](sim::PanelModel &, const QString &cmd) -> std::optional<sim::Answer> {
                bool ok = false;
                // The handler gets the whole command; mid(2) drops "+z", so "+z07" gives 7 and the
                // payload "REC7".
                const int i = cmd.mid(2).toInt(&ok);
                // Returning nullopt declines the command, which falls to the model; "+zx" is
                // unknown there and gets ERR.
                if (!ok)
                    return std::nullopt;
                return sim::Answer::payload(QStringLiteral("REC%1").arg(i));
            });
        QCOMPARE(ask("+z07"), QByteArray("+z07\r\nREC7\r\nOK\r"));
        // Declined by the handler and unknown otherwise.
        QCOMPARE(ask("+zx", "ERR\r\n"), QByteArray("+zx\r\nERR\r\n"));
        // A handler may replace a built-in answer.
        m_sim->registerHandler(
            "+vp", [](sim::PanelModel &, const QString &cmd) -> std::optional<sim::Answer> {
                // Handlers match by prefix, so this one also sees longer "+vp…" commands and
                // declines them.
                if (cmd != "+vp")
                    return std::nullopt;
                return sim::Answer::payload("0001");
            });
        QCOMPARE(ask("+vp"), QByteArray("+vp\r\n0001\r\nOK\r"));
        // The "+vp" handler does not catch the shorter "+v", which keeps its built-in answer.
        QCOMPARE(ask("+v"), QByteArray("+v\r\n14.010.053\r\nOK\r"));
    }

    void sessionPayloads_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("cmd");
        QTest::addColumn<QByteArray>("payload");
        // setup is a comma-separated list of key=value pairs applied before asking.
        QTest::newRow("version default") << "" << QByteArray("+v") << QByteArray("14.010.053");
        QTest::newRow("version text")
            << "version=1.001.002" << QByteArray("+v") << QByteArray("1.001.002");
        // The build fills the last three-digit group of the default version, zero-padded: 29 gives
        // "14.010.029".
        QTest::newRow("build 29") << "build=29" << QByteArray("+v") << QByteArray("14.010.029");
        QTest::newRow("build 7") << "build=7" << QByteArray("+v") << QByteArray("14.010.007");
        QTest::newRow("vp standard") << "" << QByteArray("+vp") << QByteArray("00000000");
        // The chip and the board each set their own digit of the eight, and together set both.
        QTest::newRow("vp 67k22") << "chip=67k22" << QByteArray("+vp") << QByteArray("00001000");
        QTest::newRow("vp board 2") << "board=2" << QByteArray("+vp") << QByteArray("00000100");
        QTest::newRow("vp both") << "chip=67k22,board=2" << QByteArray("+vp")
                                 << QByteArray("00001100");
        QTest::newRow("mode") << "mode=3" << QByteArray("+l") << QByteArray("3");
        QTest::newRow("dk 0") << "" << QByteArray("+dk") << QByteArray("0");
        QTest::newRow("dk 1") << "dk=1" << QByteArray("+dk") << QByteArray("1");
        QTest::newRow("imei") << "imei=490154203237518" << QByteArray("+IMEI")
                              << QByteArray("490154203237518");
        // The level is answered as four upper-case hex digits: 936 is 0x3A8, giving "03A8"; 5
        // gives "0005".
        QTest::newRow("loop level") << "loop=936" << QByteArray("+c1") << QByteArray("03A8");
        QTest::newRow("loop level low") << "loop=5" << QByteArray("+c1") << QByteArray("0005");
    }
    void sessionPayloads()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, cmd);
        QFETCH(QByteArray, payload);
        for (const QString &item : setup.split(',', Qt::SkipEmptyParts)) {
            // The key is what precedes the first "=", the value everything after it; an unknown
            // chip name makes setChip fail the row.
            const QString key = item.section('=', 0, 0);
            const QString value = item.section('=', 1);
            if (key == "version")
                m_sim->setVersionText(value);
            else if (key == "build")
                m_sim->setBuild(value.toInt());
            else if (key == "chip")
                QVERIFY(m_sim->setChip(value));
            else if (key == "board")
                m_sim->setBoard(value.toInt());
            else if (key == "mode")
                m_sim->setMode(value.toInt());
            else if (key == "dk")
                m_sim->setDk(value.toInt());
            else if (key == "imei")
                m_sim->setImei(value);
            else if (key == "loop")
                m_sim->setLoopLevel(value.toInt());
        }
        QCOMPARE(ask(cmd), cmd + "\r\n" + payload + "\r\nOK\r");
    }

    void vdAnswersText()
    {
        const QByteArray reply = ask("+vd");
        QVERIFY(reply.startsWith("+vd\r\n"));
        QVERIFY(reply.endsWith("\r\nOK\r"));
        // The framing with an empty payload is 10 bytes, so a longer reply proves "+vd" returned
        // some text.
        QVERIFY(reply.size() > int(qstrlen("+vd\r\n\r\nOK\r")));
    }

    void modeWrite()
    {
        // A "+l" write changes the mode the model reports.
        QCOMPARE(ask("+l=1"), QByteArray("+l=1\r\nOK\r"));
        QCOMPARE(m_sim->mode(), 1);
        QCOMPARE(ask("+l"), QByteArray("+l\r\n1\r\nOK\r"));
        // A non-numeric mode is refused and the mode stays 1.
        QCOMPARE(ask("+l=x", "ERR\r\n"), QByteArray("+l=x\r\nERR\r\n"));
        QCOMPARE(m_sim->mode(), 1);
    }

    void loopLevelDrifts()
    {
        m_sim->setLoopLevel(0x200);
        // The level may move by up to the drift on each read; after six reads it stays within 6 ×
        // 8 = 48 of 0x200.
        m_sim->setLoopLevelDrift(8);
        QSet<QByteArray> seen;
        for (int i = 0; i < 6; ++i) {
            const QByteArray reply = ask("+c1");
            // The four level digits start at offset 5, right after "+c1\r\n".
            const QByteArray level = reply.mid(5, 4);
            QCOMPARE(reply, "+c1\r\n" + level + "\r\nOK\r");
            bool ok = false;
            const int v = level.toInt(&ok, 16);
            QVERIFY(ok && qAbs(v - 0x200) <= 6 * 8);
            QCOMPARE(level, level.toUpper());
            seen.insert(level);
        }
        // More than one distinct value over six reads shows the level really moves.
        QVERIFY(seen.size() > 1);
    }

    void authorization_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QList<QByteArray>>("answers");
        using L = QList<QByteArray>;
        // With no key configured "7486" is accepted; setMasterKey replaces it.
        QTest::newRow("default key") << "" << L{"7486"} << L{"OK"};
        QTest::newRow("configured key") << "1234" << L{"1234"} << L{"OK"};
        QTest::newRow("wrong key") << "" << L{"0000"} << L{"ERR"};
        QTest::newRow("wrong then right") << "" << L{"0000", "7486"} << L{"ERR", "OK"};
        // From the third wrong key on, every answer is IGN, even to the right key, until the
        // lockout ends.
        QTest::newRow("three wrong")
            << "" << L{"1", "2", "3", "7486"} << L{"ERR", "ERR", "IGN", "IGN"};
        // A correct key resets the wrong-key count, so two further wrong keys give ERR, not IGN.
        QTest::newRow("wrong count resets on success")
            << "" << L{"1", "2", "7486", "3", "4"} << L{"ERR", "ERR", "OK", "ERR", "ERR"};
    }
    void authorization()
    {
        QFETCH(QString, key);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QList<QByteArray>, answers);
        if (!key.isEmpty())
            m_sim->setMasterKey(key);
        for (int i = 0; i < sent.size(); ++i) {
            m_client.write("+id=" + sent[i] + "\r");
            const QByteArray reply = m_client.readUntil("\r\n", 2000);
            // No echo: the key must not come back into the client's log.
            QCOMPARE(reply, answers[i] + "\r\n");
        }
        // Authorized only if the last answer was OK: wrong keys after an accepted one drop
        // authorization.
        QCOMPARE(m_sim->isAuthorized(), answers.last() == "OK");
    }

    void ignoreEndsAfterLockout()
    {
        // The 200 ms wait later outlasts this 150 ms lockout, after which the right key works
        // again.
        m_sim->setLockoutMs(150);
        for (const char *k : {"1", "2", "3"}) {
            m_client.write(QByteArray("+id=") + k + "\r");
            // The three wrong-key answers are read only so they do not end up in later reads.
            m_client.readUntil("\r\n", 2000);
        }
        m_client.write("+id=7486\r");
        QCOMPARE(m_client.readUntil("\r\n", 2000), QByteArray("IGN\r\n"));
        QTest::qWait(200);
        m_client.write("+id=7486\r");
        QCOMPARE(m_client.readUntil("\r\n", 2000), QByteArray("OK\r\n"));
    }

    void silentAuthorization()
    {
        // In Silent mode "+id" gets no reply at all.
        m_sim->setAuthMode(sim::PanelModel::AuthMode::Silent);
        m_client.write("+id=7486\r");
        QVERIFY(m_sim->waitForCommand("+id=7486", 2000));
        // Waiting for idle first means the empty read proves silence, not a reply still on its
        // way.
        QVERIFY(m_sim->waitForIdle(2000));
        QCOMPARE(m_client.readFor(80), QByteArray());
        // Other commands still answer.
        QCOMPARE(ask("+v"), QByteArray("+v\r\n14.010.053\r\nOK\r"));
    }

    void rebootForgetsAuthorization()
    {
        m_client.write("+id=7486\r");
        QCOMPARE(m_client.readUntil("\r\n", 2000), QByteArray("OK\r\n"));
        QVERIFY(m_sim->isAuthorized());
        // The configurator's strict exchange sends "+rb" with two CR.
        m_client.write("+rb\r\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), QByteArray("+rb\r\nOK\r"));
        QVERIFY(!m_sim->isAuthorized());
        // The second CR of "+rb\r\r" is an empty line and draws nothing.
        QCOMPARE(m_client.readFor(60), QByteArray());
    }

    void servesQSerialPort()
    {
        // The configurator's own way in: QSerialPort with the cable's line settings.
        m_client.close();
        QSerialPort port;
        port.setPortName(m_sim->portPath());
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        // 19200 baud with 8 data bits, no parity and two stop bits makes 11 bits a character, the
        // rate the pacing test counts with.
        port.setBaudRate(19200);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::TwoStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        port.write("+v\r");
        QVERIFY(port.waitForBytesWritten(1000));
        QByteArray got;
        QDeadlineTimer deadline(2000);
        // Collect until the OK marker or the 2 s deadline, waiting only for the time that remains.
        while (!got.contains("OK\r") && !deadline.hasExpired()) {
            port.waitForReadyRead(int(deadline.remainingTime()));
            got += port.readAll();
        }
        QCOMPARE(got, QByteArray("+v\r\n14.010.053\r\nOK\r"));
        port.close();
        // Open again, as a reconnect does.
        QVERIFY(port.open(QIODevice::ReadWrite));
        port.write("+l\r");
        got.clear();
        deadline = QDeadlineTimer(2000);
        while (!got.contains("OK\r") && !deadline.hasExpired()) {
            port.waitForReadyRead(int(deadline.remainingTime()));
            got += port.readAll();
        }
        QCOMPARE(got, QByteArray("+l\r\n0\r\nOK\r"));
    }

    void stopIsPrompt()
    {
        sim::LineBehaviour slow;
        // A 10 s reply delay leaves the simulator mid-reply when stop() is called.
        slow.replyDelayMs = 10000;
        m_sim->setBehaviour(slow);
        m_client.write("+v\r");
        QVERIFY(m_sim->waitForCommand("+v", 2000));
        QElapsedTimer t;
        t.start();
        m_sim->stop();
        // stop() must return within 500 ms rather than wait out the delayed reply.
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!m_sim->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestPanelSim)
#include "test_panel_sim.moc"

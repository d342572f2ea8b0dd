/*
 * Drives a PanelSim over a pseudo-terminal through a PtyClient and checks how LineBehaviour
 * settings, one-shot injections, scripted expectations and a Front hook change the bytes a client
 * reads back. init() gives each test a freshly started simulator with the client opened on its
 * port path, and cleanup() closes the client before destroying the simulator. Tests set behaviour
 * before writing a command, then wait on the simulator's command log or idle state before reading.
 * VersionReply, the model's default "+v" answer, is the baseline that shows an unaltered reply.
 */
#include "pty_fixture.h"
#include "sim/PanelSim.h"

#include <QElapsedTimer>
#include <QTest>

using sim::Chunk;
using sim::LineBehaviour;
using sim::PanelSim;

// What a real line does to replies, script mode and the front hook.
class TestLineBehaviour : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanelSim> m_sim;
    PtyClient m_client;
    // The echo and payload each end in CR LF, but the closing "OK" ends in a lone CR; several
    // tests compare against this to show one-shot changes have worn off.
    const QByteArray VersionReply = "+v\r\n14.010.053\r\nOK\r";

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<PanelSim>();
        // start() must succeed before portPath() means anything; errorString() puts the
        // simulator's reason into the failure message.
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        QVERIFY(m_client.open(m_sim->portPath()));
    }
    void cleanup()
    {
        m_client.close();
        m_sim.reset();
    }

    void replyShape_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("cmd");
        QTest::addColumn<QByteArray>("expected");
        // Each row names a setup keyword read by replyShape(), the command without its CR, and the
        // exact bytes expected back; "loss:" rows carry the link-loss text after that prefix.
        QTest::newRow("lower-case ok")
            << "lowerOk" << QByteArray("+v") << QByteArray("+v\r\n14.010.053\r\nok\r");
        QTest::newRow("lower-case ok, no payload")
            << "lowerOk" << QByteArray("+qt") << QByteArray("+qt\r\nok\r");
        QTest::newRow("garbage first") << "garbage" << QByteArray("+v")
                                       << QByteArray("\xff\x00#\r\n+v\r\n14.010.053\r\nOK\r", 24);
        QTest::newRow("event after echo") << "event" << QByteArray("+v")
                                          << QByteArray("+v\r\nGet:18123456\r\n14.010.053\r\nOK\r");
        QTest::newRow("event in a write reply")
            << "event" << QByteArray("+t") << QByteArray("+t\r\nGet:18123456\r\nOK\r");
        QTest::newRow("NO CARRIER")
            << "loss:NO CARRIER" << QByteArray("+v") << QByteArray("+v\r\nNO CARRIER\r\n");
        QTest::newRow("DISCONNECT")
            << "loss:DISCONNECT" << QByteArray("+l") << QByteArray("+l\r\nDISCONNECT\r\n");
        QTest::newRow("BUSY") << "loss:BUSY" << QByteArray("+qt") << QByteArray("+qt\r\nBUSY\r\n");
    }
    void replyShape()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, cmd);
        QFETCH(QByteArray, expected);
        LineBehaviour b;
        // lowerOk and garbage change b itself; event and loss arm a one-shot on the simulator and
        // leave b at its defaults; mid(5) strips "loss:" to leave e.g. "NO CARRIER".
        if (setup == "lowerOk")
            b.lowerCaseOk = true;
        else if (setup == "garbage")
            b.garbage = QByteArray("\xff\x00#\r\n", 5);
        else if (setup == "event")
            m_sim->injectEventInNextReply("Get:18123456");
        else if (setup.startsWith("loss:"))
            m_sim->linkLossInNextReply(setup.mid(5));
        m_sim->setBehaviour(b);
        m_client.write(cmd + "\r");
        // Waiting for the command and then for idle means the reply is fully produced, so the
        // short 50 ms readFor only has to drain it.
        QVERIFY(m_sim->waitForCommand(QString::fromLatin1(cmd), 2000));
        QVERIFY(m_sim->waitForIdle(2000));
        QCOMPARE(m_client.readFor(50), expected);
        // One-shot extras are gone with that reply.
        if (!b.lowerCaseOk && b.garbage.isEmpty()) {
            // Only the event and loss rows reach this, since the other rows left b changed; a
            // plain second reply proves the injection touched one reply.
            m_client.write("+v\r");
            QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
        }
    }

    void eventWaitsForAReplyWithAnAnswer()
    {
        // "[" gets no answer, so the event goes into the next real reply.
        m_sim->injectEventInNextReply("Get:1");
        // Both lines go in one write; "[" is logged but answered with nothing, so the pending
        // event lands in the "+sp" reply between its echo and OK.
        m_client.write("[\r+sp\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), QByteArray("+sp\r\nGet:1\r\nOK\r"));
    }

    void splitReplies_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<bool>("echoSeparate");
        QTest::addColumn<QList<QByteArray>>("expectedReads");
        using L = QList<QByteArray>;
        // Three chunks cut the 19-byte reply into 6, 6 and 7 bytes; the rows record where each cut
        // falls, not only how many pieces there are.
        QTest::newRow("three chunks") << 3 << false << L{"+v\r\n14", ".010.0", "53\r\nOK\r"};
        // echoSeparate sends the 4-byte echo as its own piece; with chunks 1 the other 15 bytes
        // follow whole.
        QTest::newRow("echo apart") << 1 << true << L{"+v\r\n", "14.010.053\r\nOK\r"};
        // The echo counts as one of the chunks here: chunks 3 gives the echo plus the remaining 15
        // bytes in two pieces of 7 and 8.
        QTest::newRow("echo apart, answer in two")
            << 3 << true << L{"+v\r\n", "14.010.", "053\r\nOK\r"};
        // Asking for 40 chunks of 19 bytes yields one byte per piece and no empty pieces; the
        // lambda builds those 19 single-byte reads.
        QTest::newRow("more chunks than bytes") << 40 << false << [] {
            L l;
            for (char c : QByteArray("+v\r\n14.010.053\r\nOK\r"))
                l.append(QByteArray(1, c));
            return l;
        }();
    }
    void splitReplies()
    {
        QFETCH(int, chunks);
        QFETCH(bool, echoSeparate);
        QFETCH(QList<QByteArray>, expectedReads);
        LineBehaviour b;
        b.chunks = chunks;
        b.echoSeparate = echoSeparate;
        // Far enough apart that a loaded machine still reads them in pieces.
        b.chunkDelayMs = 30;
        m_sim->setBehaviour(b);
        QElapsedTimer t;
        t.start();
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 3000), VersionReply);
        // n pieces have n-1 gaps of chunkDelayMs, so the three-chunk row must take at least 2 × 30
        // = 60 ms and the byte-per-chunk row 18 × 30 = 540 ms.
        QVERIFY(t.elapsed() >= (expectedReads.size() - 1) * b.chunkDelayMs);
        // A busy machine may let two chunks meet in one read, but no read may
        // end where no chunk ends.
        QSet<qsizetype> ends;
        // ends holds cumulative end offsets of the expected pieces, e.g. {6, 12, 19} for three
        // chunks; each actual read's running total must hit one of them.
        qsizetype at = 0;
        for (const QByteArray &r : expectedReads)
            ends.insert(at += r.size());
        at = 0;
        for (const QByteArray &r : m_client.reads())
            QVERIFY2(ends.contains(at += r.size()), qPrintable(QString::number(at)));
        // With every row here expecting at least two pieces, this demands two or more reads, so a
        // reply that arrived whole fails.
        QVERIFY(m_client.reads().size() >= std::min<qsizetype>(2, expectedReads.size()));
    }

    void slowPanel()
    {
        LineBehaviour b;
        b.replyDelayMs = 150;
        m_sim->setBehaviour(b);
        QElapsedTimer t;
        t.start();
        m_client.write("+v\r");
        // Nothing may arrive in the first 100 ms of a 150 ms reply delay; readUntil then collects
        // the whole reply.
        QCOMPARE(m_client.readFor(100), QByteArray());
        QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
        QVERIFY(t.elapsed() >= 150);
    }

    void silentPanel()
    {
        // The write is one a normal panel would store, so the unchanged "0050" later shows silence
        // dropped the write, not only its reply.
        m_sim->registerSetting("o", "0050", sim::Validation::hex(4));
        LineBehaviour b;
        b.silent = true;
        m_sim->setBehaviour(b);
        m_client.write("+v\r+o=0001\r");
        // Both commands are logged though nothing answers; waiting for the count first keeps the
        // empty read from passing merely because the commands were not yet handled.
        QVERIFY(m_sim->waitForCommandCount(2, 2000));
        QCOMPARE(m_client.readFor(80), QByteArray());
        QCOMPARE(m_sim->commands(), QStringList({"+v", "+o=0001"}));
        QCOMPARE(m_sim->setting("o"), QString("0050")); // a dead panel stores nothing
        // A default-constructed behaviour restores normal answers on the same connection.
        m_sim->setBehaviour({});
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
    }

    void pacing_data()
    {
        QTest::addColumn<bool>("pace");
        QTest::newRow("real line rate") << true;
        QTest::newRow("unpaced") << false;
    }
    void pacing()
    {
        QFETCH(bool, pace);
        // A 1000-byte reply: 573 ms at 19200 baud with 11 bits a character,
        // far from what a loaded machine adds to an unpaced one.
        m_sim->setSetting("txt", QString(989, u'A'));
        m_sim->setPace(pace);
        QElapsedTimer t;
        t.start();
        m_client.write("+txt\r");
        const QByteArray reply = m_client.readUntil("OK\r", 5000);
        const qint64 ms = t.elapsed();
        QCOMPARE(reply.size(), 1000);
        // The paced lower bound 570 sits just under the computed 573 ms, and the 3000 ms cap
        // guards against a hang; unpaced, the same bytes must come in under 400 ms.
        if (pace)
            QVERIFY2(ms >= 570 && ms < 3000, qPrintable(QString::number(ms)));
        else
            QVERIFY2(ms < 400, qPrintable(QString::number(ms)));
    }

    void unsolicitedLines()
    {
        // Outside a reply the event goes out at once, each line ended by CR LF, including the
        // last, which the injected text lacks.
        m_sim->injectEvent("Get:18123456\r\n12-34");
        QCOMPARE(m_client.readUntil("12-34\r\n", 2000), QByteArray("Get:18123456\r\n12-34\r\n"));
        // An unsolicited link-loss line gets a leading CR LF of its own, unlike the in-reply form
        // after the echo.
        m_sim->injectLinkLoss("NO CARRIER");
        QCOMPARE(m_client.readUntil("NO CARRIER\r\n", 2000), QByteArray("\r\nNO CARRIER\r\n"));
    }

    void eventDoesNotCutAReply()
    {
        LineBehaviour b;
        b.chunks = 2;
        // Two chunks 80 ms apart leave the reply in flight when the event is injected; the event
        // must follow the whole reply, not land between the chunks.
        b.chunkDelayMs = 80;
        m_sim->setBehaviour(b);
        m_client.write("+v\r");
        QVERIFY(m_sim->waitForCommand("+v", 2000));
        m_sim->injectEvent("Get:1");
        QCOMPARE(m_client.readUntil("Get:1\r\n", 2000), QByteArray(VersionReply + "Get:1\r\n"));
    }

    void closeMidReply()
    {
        // One-shot: the next reply stops halfway and the simulator closes the line.
        m_sim->closeInNextReply();
        m_client.write("+v\r");
        const QByteArray got = m_client.readUntil("OK\r", 2000);
        // Half of the 19-byte reply is 9 bytes, "+v\r\n14.01", so the OK marker never arrives and
        // only those bytes come back.
        QCOMPARE(got, VersionReply.left(VersionReply.size() / 2));
        QVERIFY(m_client.hungUp());
        // Closing mid-reply also ends the simulator itself, as isRunning() confirms.
        QVERIFY(m_sim->waitForFinished(2000));
        QVERIFY(!m_sim->isRunning());
    }

    void script()
    {
        m_sim->registerSetting("o", "0050", sim::Validation::hex(4));
        // Each chunk has a delay in ms before it; the OK is split after "O" with 40 ms before
        // "K\r", and the reads check the split survived.
        m_sim->expect("+o=0001", {{"+o=0001\r\nO", 0}, {"K\r", 40}});
        m_sim->expect("+v", {{"+v\r\n1.001.002\r\nOK\r", 0}});
        // Expectations for one command queue in order: the first "+v" gets the 1.001.002 reply,
        // the second only the raw "garbled" bytes, with no echo added.
        m_sim->expect("+v", {{"garbled", 0}});
        QCOMPARE(m_sim->pendingExpectations(), 3);

        m_client.write("+o=0001\r");
        QCOMPARE(m_client.readUntil("K\r", 2000), QByteArray("+o=0001\r\nOK\r"));
        QCOMPARE(m_client.reads(), QList<QByteArray>({"+o=0001\r\nO", "K\r"}));
        QCOMPARE(m_sim->setting("o"), QString("0050")); // the script answered, not the model

        // Not expected: the model answers.
        m_client.write("+l\r");
        // "+l" has no expectation and consumes none, so the model answers with its mode, 0 by
        // default.
        QCOMPARE(m_client.readUntil("OK\r", 2000), QByteArray("+l\r\n0\r\nOK\r"));
        // Same command twice: the expectations go in order, then the model.
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), QByteArray("+v\r\n1.001.002\r\nOK\r"));
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("garbled", 2000), QByteArray("garbled"));
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
        // Each consumed expectation is removed.
        QCOMPARE(m_sim->pendingExpectations(), 0);
        // The command log records every command whether the script or the model answered it.
        QCOMPARE(m_sim->commands(), QStringList({"+o=0001", "+l", "+v", "+v", "+v"}));

        // An expectation with no chunks is a panel that stays silent once.
        m_sim->expect("+v", {});
        m_client.write("+v\r");
        // Six commands so far; waiting for the count and for idle keeps the empty 60 ms read from
        // passing only because "+v" was not yet handled.
        QVERIFY(m_sim->waitForCommandCount(6, 2000));
        QVERIFY(m_sim->waitForIdle(2000));
        QCOMPARE(m_client.readFor(60), QByteArray());
        m_sim->expect("+v", {{"x", 0}});
        // The queued "x" is dropped unused.
        m_sim->clearExpectations();
        QCOMPARE(m_sim->pendingExpectations(), 0);
    }

    void lineSplitAcrossWrites()
    {
        // One command arrives in three writes 30 ms apart; the simulator buffers bytes until the
        // CR and logs a single "+v".
        m_client.write("+");
        QTest::qWait(30);
        m_client.write("v");
        QTest::qWait(30);
        m_client.write("\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
        QCOMPARE(m_sim->commands(), QStringList({"+v"}));
    }

    void clientMayComeBack()
    {
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
        m_client.close();
        // Written while nobody listens: must not reach the next client.
        m_sim->injectEvent("Get:stale");
        // Letting the simulator finish with the stale event before reopening means any leak would
        // already be in the port.
        QVERIFY(m_sim->waitForIdle(2000));
        QVERIFY(m_client.open(m_sim->portPath()));
        m_client.write("+l\r");
        const QByteArray reply = m_client.readUntil("OK\r", 2000);
        // "+l\r\n0\r\nOK\r" is 10 bytes; only the tail is compared, and the contains check rules
        // out the stale event anywhere before it.
        QCOMPARE(reply.right(10), QByteArray("+l\r\n0\r\nOK\r"));
        QVERIFY(!reply.contains("stale"));
        // Without exitOnClientClose a closing client leaves the simulator running.
        QVERIFY(m_sim->isRunning());
    }

    void exitOnClientClose()
    {
        m_sim->setExitOnClientClose(true);
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil("OK\r", 2000), VersionReply);
        m_client.close();
        // With exitOnClientClose set, the client's close ends the simulator.
        QVERIFY(m_sim->waitForFinished(2000));
    }

    void front()
    {
        // A modem-like front: answers "AT" itself, passes the rest to the panel
        // and marks what the panel says so the test sees it went through.
        class TestFront : public sim::Front
        {
        public:
            // The client's bytes pass here first: setting reply answers directly, and the returned
            // bytes are what the panel gets; "AT\r" is answered and stripped, anything else passes
            // whole.
            QByteArray fromClient(const QByteArray &bytes, QByteArray &reply) override
            {
                QByteArray pass = bytes;
                if (pass.startsWith("AT\r")) {
                    reply = "AT\r\r\nOK\r\n";
                    pass.remove(0, 3);
                }
                return pass;
            }
            // Brackets around the panel's output show it went through the hook.
            QByteArray toClient(const QByteArray &bytes) override { return "<" + bytes + ">"; }
        };
        m_sim->setFront(std::make_shared<TestFront>());
        m_client.write("AT\r");
        // The hook's own reply reaches the client without brackets, so it does not pass through
        // toClient.
        QCOMPARE(m_client.readUntil("OK\r\n", 2000), QByteArray("AT\r\r\nOK\r\n"));
        m_client.write("+v\r");
        QCOMPARE(m_client.readUntil(">", 2000), QByteArray("<" + VersionReply + ">"));
        // "AT" never reached the panel; only "+v" is logged.
        QCOMPARE(m_sim->commands(), QStringList({"+v"}));
    }
};

QTEST_GUILESS_MAIN(TestLineBehaviour)
#include "test_line_behaviour.moc"

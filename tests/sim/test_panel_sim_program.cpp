/*
 * Starts the simulator binary as a child process and drives it over the pseudo-terminal whose path
 * it prints as its first line of output. The tests cover version answers, command-line options,
 * the command log, state files, timed receptions, refused starts and the help text. Each test
 * starts its own process through startSim and opens the printed path with PtyClient. It then
 * writes commands ending in a carriage return and compares the replies, then stops the process
 * with stopSim. Log, state and reception files for all tests go into m_dir under separate names.
 */
#include "common/Files.h"
#include "pty_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// velmar-panel-sim as people and scripts run it.
class TestPanelSimProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Starts the program and returns the pty path it printed (empty on failure).
    static QString startSim(QProcess &p, const QStringList &args)
    {
        p.start(QStringLiteral(SIM_BINARY), args);
        if (!p.waitForStarted(5000))
            return {};
        // One deadline covers the whole wait, so the total stays near 5 s however many partial
        // reads arrive.
        QDeadlineTimer deadline(5000);
        // The loop ends when a whole line is buffered, when the process has exited or when time
        // runs out. readLine then returns whatever is buffered, which may be empty, so callers
        // must check the result.
        while (!p.canReadLine() && p.state() == QProcess::Running && !deadline.hasExpired())
            p.waitForReadyRead(int(deadline.remainingTime()));
        return QString::fromLocal8Bit(p.readLine()).trimmed();
    }

    static bool stopSim(QProcess &p)
    {
        // A process that has already ended counts as stopped, and its exit code is not examined.
        if (p.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(p.processId()), SIGTERM);
        // Passing needs the program to catch SIGTERM and exit normally with code 0 within 3 s.
        // Being killed by the signal gives CrashExit and fails.
        return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

private Q_SLOTS:
    // --build 53 comes back as the version text 14.010.053. The reply shape is the echoed command,
    // CRLF, the payload, CRLF, then OK ended by a bare CR.
    void answersVersion()
    {
        QProcess p;
        const QString path = startSim(p, {"--build", "53"});
        // Requiring a /dev/ path rules out both an empty result and other text on the first line.
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        PtyClient client;
        QVERIFY(client.open(path));
        client.write("+v\r");
        QCOMPARE(client.readUntil("OK\r", 3000), QByteArray("+v\r\n14.010.053\r\nOK\r"));
        QVERIFY(stopSim(p));
    }

    void optionsAndLog()
    {
        QProcess p;
        const QString log = m_dir.filePath("commands.log");
        const QString path = startSim(p, {"--version-text", "14.010.061", "--board", "2", "--chip",
                                          "67k22", "--key", "1111", "--log", log});
        QVERIFY(!path.isEmpty());
        PtyClient client;
        QVERIFY(client.open(path));
        // Three commands go out in one write and their replies come back in order. Only the +id
        // reply ends in OK followed by CRLF, so readUntil stops after it rather than at the
        // earlier OK\r endings.
        client.write("+v\r+vp\r+id=1111\r");
        QCOMPARE(client.readUntil("OK\r\n", 3000),
                 QByteArray("+v\r\n14.010.061\r\nOK\r+vp\r\n00001100\r\nOK\rOK\r\n"));
        // A second client after the first left: served as well.
        client.close();
        // The short wait gives the simulator time to see the first client go before the port is
        // reopened.
        QTest::qWait(50);
        QVERIFY(client.open(path));
        client.write("+l\r");
        QCOMPARE(client.readUntil("OK\r", 3000), QByteArray("+l\r\n0\r\nOK\r"));
        // The log is read only after the process has exited, so nothing can still be pending in
        // it.
        QVERIFY(stopSim(p));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The master key stays out of the log.
        QCOMPARE(f.readAll(), QByteArray("+v\n+vp\n+id=****\n+l\n"));
    }

    // --state seeds version, mode and setting "o". --exit-on-close makes closing the port end the
    // process, and --save-state writes the changed state on the way out.
    void stateFileAndExitOnClose()
    {
        const QString state = TestFiles::writeState(
            m_dir, R"({"version": "14.010.040", "mode": 1, "settings": {"o": "0050"}})",
            QStringLiteral("panel.json"));
        QVERIFY(!state.isEmpty());
        const QString saved = m_dir.filePath("saved.json");
        QProcess p;
        const QString path =
            startSim(p, {"--state", state, "--exit-on-close", "--save-state", saved});
        QVERIFY(!path.isEmpty());
        PtyClient client;
        QVERIFY(client.open(path));
        client.write("+v\r+l\r+o=0077\r");
        // Waiting for the last reply means the +o=0077 write has been acknowledged before the port
        // is closed.
        QCOMPARE(client.readUntil("+o=0077\r\nOK\r", 3000),
                 QByteArray("+v\r\n14.010.040\r\nOK\r+l\r\n1\r\nOK\r+o=0077\r\nOK\r"));
        client.close();
        // No stopSim here: closing the client alone must end the process with code 0.
        QVERIFY(p.waitForFinished(3000));
        QCOMPARE(p.exitCode(), 0);
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only this key and value with this exact spacing are looked for in the saved file.
        QVERIFY(f.readAll().contains(R"("o": "0077")"));
    }

    void historyAndReceptions()
    {
        const QString state =
            TestFiles::writeState(m_dir,
                                  "{\"history\": {\"pointer\": 1, \"records\": "
                                  "[\"12:30:45 13/12/26 7F00 5678181130010018\"]}}",
                                  QStringLiteral("history.json"));
        QVERIFY(!state.isEmpty());
        QFile table(m_dir.filePath("receptions.txt"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        // The table has a comment line starting with # and two rows. The code and value of each
        // row come back on the port as a Get:code line followed by the value line.
        table.write("# fob, then keypad\n0 01B0501 -75\n0.05 01K0335 -90:5\n");
        table.close();

        QProcess p;
        const QString path = startSim(
            p, {"--state", state, "--receptions", table.fileName(), "--receptions-repeat", "0.2"});
        QVERIFY(!path.isEmpty());
        PtyClient client;
        QVERIFY(client.open(path));
        // The timetable repeats, so a round arrives whole after the port opened.
        QVERIFY(client.readUntil("Get:01B0501\r\n-75\r\nGet:01K0335\r\n-90:5\r\n", 5000)
                    .contains("Get:01B0501\r\n-75\r\nGet:01K0335\r\n-90:5\r\n"));
        client.write("+fer0000\r");
        // contains is used because reception lines can arrive around the +fer reply.
        QVERIFY(client.readUntil("OK\r", 5000)
                    .contains("+fer0000\r\n12:30:45 13/12/26 7F00 5678181130010018\r\nOK\r"));
        QVERIFY(stopSim(p));
    }

    // Each row is an argument list the program must reject before opening a port. --die-mode alone
    // is refused, while with --die-after it is checked against known modes.
    void refusedStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("bad board") << QStringList{"--board", "3"};
        QTest::newRow("bad chip") << QStringList{"--chip", "8051"};
        QTest::newRow("bad build") << QStringList{"--build", "x"};
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("missing state") << QStringList{"--state", "/nonexistent/panel.json"};
        QTest::newRow("die after no number") << QStringList{"--die-after", "x"};
        QTest::newRow("die after below zero") << QStringList{"--die-after", "-1"};
        QTest::newRow("die mode alone") << QStringList{"--die-mode", "close"};
        QTest::newRow("bad die mode") << QStringList{"--die-after", "3", "--die-mode", "loud"};
    }
    void refusedStart()
    {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(QStringLiteral(SIM_BINARY), args);
        QVERIFY(p.waitForFinished(5000));
        // Exit code 2 marks a refused start. It is distinct from the 0 that --help and a normal
        // stop give.
        QCOMPARE(p.exitCode(), 2);
        // Error text must go to standard error, since a script reads the port path from standard
        // output.
        QVERIFY(p.readAllStandardOutput().isEmpty()); // no port to open
        QVERIFY(!p.readAllStandardError().isEmpty());
    }

    void help()
    {
        QProcess p;
        p.start(QStringLiteral(SIM_BINARY), {"--help"});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        // The usage text must at least name these options.
        for (const char *opt : {"--build", "--state", "--pace", "--log", "--exit-on-close"})
            QVERIFY2(out.contains(opt), opt);
    }
};

QTEST_GUILESS_MAIN(TestPanelSimProgram)
#include "test_panel_sim_program.moc"

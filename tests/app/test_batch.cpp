// Batch mode: the command line, and whole runs of velmar-config against
// velmar-panel-sim, as an installer's script would run them.
#include "app/BatchMode.h"
#include "common/Files.h"
#include "common/Programs.h"
#include "pages/comms/GprsSchema.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using TestPrograms::Run;

// Each private slot taking no arguments is one test, run in declaration order with cleanup() after
// it; the helpers above the slot section only start processes and read files. One temporary
// directory lives as long as the object, so files written by earlier tests stay in it. It is also
// the directory handed to the app, where readAllSaveAndQuit finds current.ini and windows.ini.
class TestBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The simulator for the current test; at most one runs at a time, and cleanup() stops it.
    QProcess m_sim;
    // Path of the simulator's terminal as returned by TestPrograms::startSim; empty when the start
    // failed. Table rows write "PORT" where this value goes.
    QString m_port;

    // Every simulator gets "--log" pointing at sim.log in the temporary directory, which is how
    // simCommands() learns what the app sent; caller arguments come first. False means no port
    // came back and the test should stop.
    bool startSim(const QStringList &args)
    {
        m_port = TestPrograms::startSim(
            m_sim, QStringLiteral(SIM_BINARY),
            args + QStringList{QStringLiteral("--log"), m_dir.filePath(QStringLiteral("sim.log"))});
        return !m_port.isEmpty();
    }

    // The app binary is run with the temporary directory and the given arguments; the returned Run
    // carries exitCode, out (standard output) and err (standard error).
    Run runApp(const QStringList &args)
    {
        return TestPrograms::runApp(QStringLiteral(APP_BINARY), m_dir.path(), args);
    }

    // Lines of the simulator's log in order, read as Latin-1 with empty lines dropped. Tests check
    // membership, counts, order through indexOf, and last(), so the log's last non-empty line is
    // the last command received.
    QStringList simCommands()
    {
        QFile f(m_dir.filePath(QStringLiteral("sim.log")));
        // No log file, for example after cleanup() removed it or before any simulator wrote one,
        // gives an empty list rather than a failure.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // Runs after every test function and after every data row. Removing sim.log keeps commands
    // from one run out of the next run's checks, such as counting "+rb" lines; compareInBatch also
    // calls it in the middle to start a second simulator.
    void cleanup()
    {
        TestPrograms::stopSim(m_sim);
        QFile::remove(m_dir.filePath(QStringLiteral("sim.log")));
    }

    // "--port p" turns into a Connect step at index 0, which is why Compare is expected at
    // steps[1]. The first parse shows the defaults: no verify, snapshots on, no snapshot
    // directory.
    void parseAuditOptions()
    {
        BatchOptions o;
        QString message;
        QCOMPARE(
            BatchMode::parse({"velmar-config", "--port", "p", "--compare", "--quit"}, o, &message),
            BatchMode::Parse::Ok);
        QCOMPARE(o.steps[1].kind, BatchStep::Compare);
        QVERIFY(!o.verify);
        QVERIFY(o.snapshots);
        QVERIFY(o.snapshotDir.isEmpty());
        // Audit flags alone set options and add no steps, so a command line with only them gives
        // an empty step list.
        BatchOptions p;
        QCOMPARE(BatchMode::parse(
                     {"velmar-config", "--verify", "--no-snapshot", "--snapshot-dir", "snaps"}, p,
                     &message),
                 BatchMode::Parse::Ok);
        QVERIFY(p.verify);
        QVERIFY(!p.snapshots);
        QCOMPARE(p.snapshotDir, QStringLiteral("snaps"));
        QVERIFY(p.steps.isEmpty());
    }

    // Steps come out in command-line order. "--key" is an option, not a step, so the six kinds
    // have nothing for it; "--port=value" is accepted like "--port value".
    void parseKeepsTheOrder()
    {
        BatchOptions o;
        QString message;
        const QStringList args = {"velmar-config", "--load", "a.ini",       "--port=/dev/pts/3",
                                  "--key",         "12ab",   "--read-page", "14",
                                  "--write-all",   "--save", "b.ini",       "--quit"};
        QCOMPARE(BatchMode::parse(args, o, &message), BatchMode::Parse::Ok);
        QList<BatchStep::Kind> kinds;
        for (const BatchStep &s : o.steps)
            kinds << s.kind;
        QCOMPARE(kinds,
                 (QList<BatchStep::Kind>{BatchStep::Load, BatchStep::Connect, BatchStep::ReadPage,
                                         BatchStep::WriteAll, BatchStep::Save, BatchStep::Quit}));
        // The inline form keeps only the text after "=", so the Connect step's argument is the
        // bare path.
        QCOMPARE(o.steps[1].argument, QStringLiteral("/dev/pts/3"));
        // The number after --read-page is parsed into code, not kept as text.
        QCOMPARE(o.steps[2].code, 14);
        QVERIFY(o.keyGiven);
        QCOMPARE(o.key, QStringLiteral("12ab"));
        // With a Quit step in the list, quits() reports true.
        QVERIFY(o.quits());
    }

    // Each row is the arguments after the program name plus a piece of text the error message must
    // contain, normally the word that was refused.
    void parseErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "--frobnicate";
        QTest::newRow("missing value") << QStringList{"--port"} << "--port";
        QTest::newRow("no such page") << QStringList{"--read-page", "99"} << "99";
        QTest::newRow("page not a number") << QStringList{"--write-page", "x"} << "x";
        QTest::newRow("bad mode") << QStringList{"--mode", "v34"} << "v34";
        // A modem mode together with a port is refused unless --phone is also given, and the
        // message names --phone.
        QTest::newRow("modem without phone")
            << QStringList{"--mode", "v32", "--port", "/dev/ttyUSB0"} << "--phone";
        // Five characters are refused while four hex digits such as "12ab" pass in
        // parseKeepsTheOrder; "12x" fails as not hex. Both messages mention the master key.
        QTest::newRow("key too long") << QStringList{"--key", "12345"} << "Мастер-ключ";
        QTest::newRow("key not hex") << QStringList{"--key", "12x"} << "Мастер-ключ";
        // Flags take no value, so "--quit=1" is an error rather than a quit.
        QTest::newRow("value on a flag") << QStringList{"--quit=1"} << "--quit";
        // --listen needs a positive whole number of seconds: "x" and "0" are both refused.
        QTest::newRow("listen without seconds") << QStringList{"--listen", "x"} << "--listen";
        QTest::newRow("listen for no time") << QStringList{"--listen", "0"} << "--listen";
        // An empty "--snapshot-dir=" is refused, not treated as the default, and the message
        // mentions snapshots.
        QTest::newRow("snapshots nowhere") << QStringList{"--snapshot-dir="} << "снимков";
    }
    // The program name is put in front because parse() takes a whole argv. Only Parse::Error
    // passes; the message is printed when the expected text is not in it.
    void parseErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        BatchOptions o;
        QString message;
        QCOMPARE(BatchMode::parse(QStringList{"velmar-config"} + args, o, &message),
                 BatchMode::Parse::Error);
        QVERIFY2(message.contains(says), qPrintable(message));
    }

    // No simulator is started: --help must exit 0 before any connection is tried, and each listed
    // option must appear in standard output.
    void helpListsEveryOption()
    {
        const Run run = runApp({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        for (const char *option :
             {"--port", "--mode", "--phone", "--key", "--load", "--read-all", "--write-all",
              "--read-page", "--write-page", "--save", "--log", "--config-dir", "--sms-template",
              "--history-to-file", "--export-history", "--listen", "--export-online", "--quit"})
            QVERIFY2(run.out.contains(QLatin1String(option)), option);
    }

    // An unknown page makes the app exit with code 2, the command-line error code, naming the
    // number on standard error. No simulator runs here, so nothing is contacted.
    void badCommandLineExitsWithoutStarting()
    {
        const Run run = runApp({QStringLiteral("--read-page"), QStringLiteral("99")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("99")));
    }

    // A whole run the way an installer script would do it: connect, read everything, save, keep a
    // log, then quit.
    void readAllSaveAndQuit()
    {
        QVERIFY(startSim({QStringLiteral("--build"), QStringLiteral("53")}));
        const QString out = m_dir.filePath(QStringLiteral("out.ini"));
        const QString log = m_dir.filePath(QStringLiteral("log.txt"));
        // Arguments are steps in order, so --save sees the values read just before it.
        const Run run =
            runApp({"--port", m_port, "--read-all", "--save", out, "--log", log, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Completion of read-all is reported on standard output.
        QVERIFY(run.out.contains(QStringLiteral("Чтение всех параметров завершено!")));

        QFile settings(out);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray ini = settings.readAll();
        // The saved INI uses CRLF line endings, and its [Connect] section records the port used.
        // The expected line is converted with toLocal8Bit to compare with the raw bytes.
        QVERIFY(ini.contains("[Connect]\r\n"));
        QVERIFY(ini.contains(("ComPort=" + m_port + "\r\n").toLocal8Bit()));

        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        // The log is written in windows-1251 with CRLF endings; "-> com:" lines record commands
        // going to the panel.
        const QString text = QStringDecoder("windows-1251").decode(logFile.readAll());
        QVERIFY(text.contains(QStringLiteral("-> com: +v")));
        QVERIFY(text.contains(QStringLiteral("\r\n")));
        // The master key never reaches the saved log.
        QVERIFY(!text.contains(QStringLiteral("+id=7486")));

        // "--quit" disconnected: the panel was rebooted last.
        QTRY_VERIFY_WITH_TIMEOUT(simCommands().contains(QStringLiteral("+rb")), 3000);
        // The simulator may write its log after the app has exited, so QTRY polls for up to 3 s
        // before requiring "+rb" to be the final command.
        QCOMPARE(simCommands().last(), QStringLiteral("+rb"));
        // The app keeps its own files in the directory runApp passes, so both must exist after a
        // batch run.
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("current.ini"))));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("windows.ini"))));
    }

    // State JSON seeds the simulator's settings; TestFiles::writeState returns the file's path, or
    // empty on failure.
    void radioSystemPageByCode()
    {
        const QString state = TestFiles::writeState(
            m_dir, R"({"settings": {"Rc": "05", "Ri": "0", "q": "3", "z01": "0112031"}})",
            QStringLiteral("radio.json"));
        QVERIFY(!state.isEmpty());
        QVERIFY(startSim({"--build", "53", "--state", state}));
        const QString out = m_dir.filePath(QStringLiteral("radio.ini"));
        // The page is read, saved, then written back to the panel in the same session.
        const Run run = runApp(
            {"--port", m_port, "--read-page", "2", "--save", out, "--write-page", "2", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        QFile settings(out);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString ini = QStringDecoder("windows-1251").decode(settings.readAll());
        // The seeded values show up translated in the file: Rc "05" as "rlbRC=   5" with padding
        // and no leading zero, Ri "0" as a text label, and q "3" as cbF=2.
        QVERIFY(ini.contains(QStringLiteral("[formFSettings]\r\n")));
        QVERIFY(ini.contains(QStringLiteral("rlbRC=   5\r\n")));
        QVERIFY(ini.contains(QStringLiteral("rlbI=   выключена\r\n")));
        QVERIFY(ini.contains(QStringLiteral("cbF=2\r\n")));

        // Reads (+Ri, +Rt, +Rk, +du, +dy) and the writes of the read values (+q=3, +du=000C01,
        // +dy=00) must all be in the log.
        const QStringList sent = simCommands();
        // "+l=0": the page read the working mode from the window's status bar.
        for (const char *c :
             {"+Ri", "+Rt", "+Rk", "+l=0", "+du", "+dy", "+q=3", "+du=000C01", "+dy=00"})
            QVERIFY2(sent.contains(QString::fromLatin1(c)), c);
        // The reset is no batch step: no characteristic is written, no device deleted.
        static const QRegularExpression characteristicWrite(QStringLiteral("^\\+R[a-z]="));
        for (const QString &c : sent)
            QVERIFY2(!characteristicWrite.match(c).hasMatch(), qPrintable(c));
        // The seeded sensor z01 keeps its value: it is not overwritten with the "FFFFF" form.
        QVERIFY(!sent.contains(QStringLiteral("+z01=01FFFFF")));
    }

    // Pages 10, 17 and 21 are read and written back with an SMS template given for the run.
    void communicationPagesByCode()
    {
        // One SMS text as the panel keeps it (without a blank); the others empty.
        const QString state = m_dir.filePath(QStringLiteral("sms_state.json"));
        // This state file is written by hand, and close() flushes it before the simulator is
        // started and reads it.
        QFile stateFile(state);
        QVERIFY(stateFile.open(QIODevice::WriteOnly) &&
                stateFile.write(R"({"settings": {"SM01": "Alarm"}})") > 0);
        stateFile.close();
        QVERIFY(startSim(
            {QStringLiteral("--build"), QStringLiteral("53"), QStringLiteral("--state"), state}));
        // QFINDTESTDATA finds the sample relative to this source file, so the test does not depend
        // on the working directory.
        const QString sample = QFINDTESTDATA("../../sim/samples/sms_sample.txt");
        // --sms-template is an option and may come before --port; the reads come before the
        // writes.
        const Run run = runApp({"--sms-template", sample, "--port", m_port, "--read-page", "10",
                                "--read-page", "17", "--read-page", "21", "--write-page", "10",
                                "--write-page", "17", "--write-page", "21", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        for (const char *command : {"+AND0", "+DO", "+GS0", "+dg", "+SM01", "+AND7=", "+DO=0",
                                    "+GS1=0.0.0.0", "+GT=0500", "+SM01=Alarm"})
            QVERIFY2(sent.contains(QString::fromUtf8(command)), command);
        // The texts written are those read, as the panel keeps them; its
        // empty texts are left alone.
        QVERIFY(sent.indexOf("+SM01=Alarm") > sent.indexOf("+GT=0500"));
        // +SM02 was read, but joining the log and searching the text shows no "+SM02=" write
        // anywhere in it.
        QVERIFY(sent.contains("+SM02"));
        QVERIFY(!sent.join(' ').contains("+SM02="));
        // The sample is shown for the run only: never made the working template.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("sms_new.txt"))));
    }

    // Build 54 is used for loops (page 1) and partitions (page 13), read, written back, then
    // saved.
    void loopsAndPartitionsByCode()
    {
        QVERIFY(startSim({QStringLiteral("--build"), QStringLiteral("54")}));
        const QString out = m_dir.filePath(QStringLiteral("loops.ini"));
        const Run run =
            runApp({"--port", m_port, "--read-page", "1", "--read-page", "13", "--write-page", "1",
                    "--write-page", "13", "--save", out, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        for (const char *command : {"+wt", "+wz", "+p"})
            QVERIFY2(sent.contains(QString::fromLatin1(command)), command);
        // "+" is a regex metacharacter, so each prefix is escaped and anchored before filtering;
        // at least one line per prefix must match.
        for (const char *prefix : {"+wt=", "+wz=", "+p0=", "+p5="})
            QVERIFY2(!sent.filter(QRegularExpression(QLatin1Char('^') +
                                                     QRegularExpression::escape(prefix)))
                          .isEmpty(),
                     prefix);
        QFile settings(out);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray ini = settings.readAll();
        // The saved file has one section per page: [formShleif] and [formRazd].
        QVERIFY(ini.contains("[formShleif]\r\n"));
        QVERIFY(ini.contains("[formRazd]\r\n"));
    }

    // Differences go to standard output, tab-separated; exit 3 when there are some.
    void compareInBatch()
    {
        // First run: the default simulator's values are saved to site.ini, which later holds the
        // file side of the comparison.
        QVERIFY(startSim({QStringLiteral("--build"), QStringLiteral("53")}));
        const QString site = m_dir.filePath(QStringLiteral("site.ini"));
        Run run = runApp({"--port", m_port, "--read-all", "--save", site, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Stops the first simulator and drops its log so a second, differently seeded one can take
        // its place.
        cleanup();

        QString state;
        QVERIFY(writeState(R"({"settings": {"o": "0123"}})", &state));
        QVERIFY(startSim(
            {QStringLiteral("--build"), QStringLiteral("53"), QStringLiteral("--state"), state}));
        // The loaded file is compared with the panel: exit code 3 and exactly one tab-separated
        // line of page title, file key, caption, file value "0050" and panel value "0123".
        run = runApp({"--port", m_port, "--load", site, "--compare", "--quit"});
        QVERIFY2(run.exitCode == 3, qPrintable(run.err));
        QCOMPARE(run.out.split(QLatin1Char('\n')).filter(QStringLiteral("\t")),
                 QStringList{"Общие настройки\tetO\tОбъект: Номер объекта\t0050\t0123"});
        // Compare only reports: the file's value is not written to the panel.
        QVERIFY(!simCommands().contains(QStringLiteral("+o=0050")));

        // Comparing right after read-all finds the values just read, so there is no difference
        // line and the exit code is 0.
        run = runApp({"--port", m_port, "--read-all", "--compare", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out.split(QLatin1Char('\n')).filter(QStringLiteral("\t")), QStringList());
    }

    // The simulator ignores "+o=" writes in this state, so the panel keeps 0050 after the app
    // writes 0051 on page 16.
    void verifyInBatch()
    {
        QString state;
        QVERIFY(writeState(R"({"settings": {"write.ignore": "+o="}})", &state));
        QVERIFY(startSim({QStringLiteral("--state"), state}));
        const QString site = m_dir.filePath(QStringLiteral("site.ini"));
        QFile f(site);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A hand-made settings file that has only the object number, in CRLF form.
        f.write("[formCommon]\r\netO=0051\r\n");
        f.close();
        // Without --verify nobody looks.
        Run run = runApp({"--port", m_port, "--load", site, "--write-page", "16", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The same write with --verify reads the value back, finds it different, and exits 1. The
        // message gives the page title, the caption, the value written and the panel's value.
        run =
            runApp({"--port", m_port, "--load", site, "--verify", "--write-page", "16", "--quit"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral(
                     "«Общие настройки», Объект: Номер объекта: записано «0051», в панели «0050»")),
                 qPrintable(run.err));
    }

    // With a snapshot directory, read-all plus write-all leaves exactly one .ini snapshot in it,
    // whose name starts with the fixed prefix shown and an underscore.
    void snapshotsInBatch()
    {
        QVERIFY(startSim({}));
        const QString dir = m_dir.filePath(QStringLiteral("snaps"));
        Run run = runApp(
            {"--port", m_port, "--snapshot-dir", dir, "--read-all", "--write-all", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QStringList files = QDir(dir).entryList({QStringLiteral("*.ini")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first().startsWith(QStringLiteral("356938035643809_")),
                 qPrintable(files.first()));
        // --no-snapshot wins over --snapshot-dir: the directory listing is the same as after the
        // first run, so no file was added.
        run = runApp({"--port", m_port, "--snapshot-dir", dir, "--no-snapshot", "--read-all",
                      "--write-all", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(QDir(dir).entryList({QStringLiteral("*.ini")}, QDir::Files), files);
    }

    // Declared among the slots, but it takes arguments and returns bool, so Qt Test does not run
    // it as a test. Writes the JSON through TestFiles::writeState under its default name and
    // returns false when no path came back.
    bool writeState(const QByteArray &json, QString *path)
    {
        *path = TestFiles::writeState(m_dir, json);
        return !path->isEmpty();
    }

    // Codes page 14 on build 54. The seeded k0 "1234 051" is saved as etCode1=1234 and written
    // back as "+k0=1234051", without the space; fm is read with +fmr and written with +fmw.
    void codesByCode()
    {
        QString state;
        QVERIFY(writeState(R"({"settings": {"k": "1", "k0": "1234 051", "fm": "1111"}})", &state));
        QVERIFY(startSim(
            {QStringLiteral("--build"), QStringLiteral("54"), QStringLiteral("--state"), state}));
        const QString out = m_dir.filePath(QStringLiteral("codes.ini"));
        const Run run = runApp(
            {"--port", m_port, "--read-page", "14", "--write-page", "14", "--save", out, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        for (const char *command : {"+k", "+fmr", "+k0", "+k=1", "+fmw=1111", "+k0=1234051"})
            QVERIFY2(sent.contains(QString::fromLatin1(command)), command);
        QFile settings(out);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray ini = settings.readAll();
        QVERIFY(ini.contains("[formKeys]\r\n"));
        QVERIFY(ini.contains("etCode1=1234\r\n"));
        QVERIFY(ini.contains("meMCode=1111\r\n"));
    }

    // Nobody can close the box: its text goes to standard error, nothing is sent.
    void codesClashFailsTheWrite()
    {
        QString state;
        QVERIFY(writeState(R"({"settings": {"fm": "3062"}})", &state));
        QVERIFY(startSim({QStringLiteral("--state"), state}));
        const Run run =
            runApp({"--port", m_port, "--read-page", "14", "--write-page", "14", "--quit"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Внимание! \"Коды\" не записаны.")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Код для программирования совпадает")),
                 qPrintable(run.err));
        const QStringList sent = simCommands();
        QVERIFY(sent.contains(QStringLiteral("+fmr")));
        // "+k=", "+k0=" to "+k9=" and "+fmw=" all match; none may appear, while the +fmr read did
        // happen.
        QVERIFY(sent.filter(QRegularExpression(QStringLiteral("^\\+(k|fmw)[0-9]?="))).isEmpty());
    }

    // Relay pages 500 and 501 on build 53, read in that order and written in reverse.
    void relayPagesByCode()
    {
        // Relay 1 present with its current states; relay 3's output 2 switches
        // on for five seconds at the alarm of partition 4.
        const QString state = TestFiles::writeState(
            m_dir, R"({"settings": {"dl0": "1", "df0": "050100020300000000000000000000000000",
                     "dr02FB": "FFFFFFFFFFFFFFFFFFFFFFFFFF0DFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                     "dz": "0300000000"}})",
            QStringLiteral("relays.json"));
        QVERIFY(!state.isEmpty());
        QVERIFY(startSim({"--build", "53", "--state", state}));
        const Run run = runApp({"--port", m_port, "--read-page", "500", "--read-page", "501",
                                "--write-page", "501", "--write-page", "500", "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        // Reads of the states and records, and writes of the same df0 and dz values, must all
        // appear.
        for (const char *c : {"+df0", "+dz", "+dr02E6", "+dr0311", "+dz0=03",
                              "+df0=050100020300000000000000000000000000"})
            QVERIFY2(sent.contains(QString::fromLatin1(c)), c);
        // What was read is written back unchanged, twice: by the relay page and the overview.
        const QString alarm4 =
            "+dr02FB=FFFFFFFFFFFFFFFFFFFFFFFFFF0DFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
        // Exact counts: a third write or a lost one both fail, as the existing comment explains.
        QCOMPARE(sent.count(alarm4), 2);
        QCOMPARE(sent.filter(QRegularExpression(QStringLiteral("^\\+dr02E6="))).size(), 2);
    }

    // On the default build 53 state, reading page 500 first, then page 502, fails with exit 1 and
    // the page number on standard error; nothing of the second relay (+df1=) is written.
    void relayPageOfAbsentRelayRefused()
    {
        QVERIFY(startSim({"--build", "53"}));
        const Run run =
            runApp({"--port", m_port, "--read-page", "500", "--read-page", "502", "--quit"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("502")), qPrintable(run.err));
        QVERIFY(!simCommands().contains(QStringLiteral("+df1=")));
    }

    // Two routes to the same sensor and fob pages; each row runs the whole test with its own
    // simulator, with cleanup() in between.
    void radioDevicePagesByCode_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("pages 12 and 8") << QStringList{"--read-page",  "12", "--read-page",  "8",
                                                       "--write-page", "12", "--write-page", "8"};
        QTest::newRow("read-all and write-all") << QStringList{"--read-all", "--write-all"};
    }

    // Sensors z07 and z09 and fob b03 are seeded; the rest of z01..z20 and b01..b10 are read but
    // must not be written.
    void radioDevicePagesByCode()
    {
        QFETCH(QStringList, steps);
        // Sensor 9 is of a type that has no text: it must come back as it was.
        const QString state = TestFiles::writeState(
            m_dir, R"({"settings": {"z07": "0741031", "z09": "0962000", "b03": "0305"}})",
            QStringLiteral("devices.json"));
        QVERIFY(!state.isEmpty());
        QVERIFY(startSim({"--build", "53", "--state", state}));
        const QString out = m_dir.filePath(QStringLiteral("devices.ini"));
        const Run run =
            runApp(QStringList{"--port", m_port} + steps + QStringList{"--save", out, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        for (const char *command :
             {"+z01", "+z20", "+b01", "+b10", "+z07=0741031", "+z09=0962000", "+b03=0305"})
            QVERIFY2(sent.contains(QString::fromLatin1(command)), command);
        // Only the slots that hold a device are written (write-all writes the fobs
        // again after the partitions).
        QStringList sensorWrites = sent.filter(QRegularExpression("^\\+z..="));
        QStringList fobWrites = sent.filter(QRegularExpression("^\\+b..="));
        // removeDuplicates lets the write-all row pass even though it writes fobs twice; the sets
        // of written lines must then equal the seeded ones exactly.
        sensorWrites.removeDuplicates();
        fobWrites.removeDuplicates();
        QCOMPARE(sensorWrites, QStringList({"+z07=0741031", "+z09=0962000"}));
        QCOMPARE(fobWrites, QStringList({"+b03=0305"}));

        QFile settings(out);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // The file is windows-1251; the expected lines are UTF-8 literals in this source, hence
        // fromUtf8 before comparing the decoded text.
        const QString ini = QStringDecoder("windows-1251").decode(settings.readAll());
        for (const char *line :
             {"[formRadio]\r\n", "etT7=ИК \"Объемник\"\r\n", "btnAdd7=Удалить\r\n",
              "btnAdd9=Удалить\r\n", "[formBibelot]\r\n", "cb031=1\r\n", "btnAdd3=Удалить\r\n"})
            QVERIFY2(ini.contains(QString::fromUtf8(line)), line);
    }

    // Ranges (page 76) and keypads (page 45) on build 54. L1 and L4 are seeded and appear as badd2
    // and badd5 with the "Удалить" label, while the unseeded L0 appears as badd1 with "Добавить".
    void rangesAndKeypadsByCode()
    {
        const QString state = TestFiles::writeState(
            m_dir, R"({"settings": {"Order2": "00C8", "L1": "0", "L4": "3"}})",
            QStringLiteral("ranges.json"));
        QVERIFY(!state.isEmpty());
        QVERIFY(startSim({"--build", "54", "--state", state}));
        const QString out = m_dir.filePath(QStringLiteral("keypads.ini"));
        const Run run =
            runApp({"--port", m_port, "--read-page", "76", "--write-page", "76", "--read-page",
                    "45", "--write-page", "45", "--save", out, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        // What was read is written back, the keypads' write sends nothing.
        for (const char *c :
             {"+Order", "+Order0=0065", "+Order2=00C8", "+Order6=0000", "+L0=?", "+L5=?"})
            QVERIFY2(sent.contains(QString::fromLatin1(c)), c);
        // Six "+L" lines in total, all "=?" queries from +L0 to +L5, so writing the keypad page
        // sent none.
        QCOMPARE(sent.filter(QRegularExpression(QStringLiteral("^\\+L"))).size(), 6);

        QFile settings(out);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QString ini = QStringDecoder("windows-1251").decode(settings.readAll());
        QVERIFY(ini.contains(QStringLiteral("[Form6]\r\n")));
        QVERIFY(ini.contains(QStringLiteral("badd2=Удалить\r\n")));
        QVERIFY(ini.contains(QStringLiteral("badd5=Удалить\r\n")));
        QVERIFY(ini.contains(QStringLiteral("badd1=Добавить\r\n")));
    }

    // The simulator holds 40 history records and replays the receptions in the timetable; each
    // line is a time, a code and a level.
    void historyAndOnlineLog()
    {
        // A ring of 40 records, and receptions every second while the run listens.
        const QString state =
            TestFiles::writeState(m_dir, R"({"history": {"pointer": 40, "generate": 40}})",
                                  QStringLiteral("history.json"));
        QVERIFY(!state.isEmpty());
        QFile timetable(m_dir.filePath(QStringLiteral("receptions.txt")));
        QVERIFY(timetable.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written with Truncate, so an earlier timetable cannot leave lines behind.
        timetable.write("0.2 01B0501 -75\n0.4 01Z0711 -90:5\n");
        timetable.close();
        QVERIFY(startSim({"--build", "53", "--state", state, "--receptions", timetable.fileName(),
                          "--receptions-repeat", "1"}));
        const QString text = m_dir.filePath(QStringLiteral("history.txt"));
        const QString session = m_dir.filePath(QStringLiteral("session.xls"));
        const QString online = m_dir.filePath(QStringLiteral("online.xls"));
        // Page 15 is read, the history is written to text and exported, then the run listens for 3
        // seconds and exports what arrived.
        const Run run = runApp({"--port", m_port, "--read-page", "15", "--history-to-file", text,
                                "--export-history", session, "--listen", "3", "--export-online",
                                online, "--quit"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList sent = simCommands();
        QVERIFY(sent.contains(QStringLiteral("+fer0027")));
        QVERIFY(sent.contains(QStringLiteral("+fer0008")));
        QVERIFY(sent.contains(QStringLiteral("+fer0000")));

        QFile lines(text);
        QVERIFY(lines.open(QIODevice::ReadOnly));
        const QList<QByteArray> all = lines.readAll().split('\n');
        // 40 records of two lines each give 80 newline-ended lines; splitting on '\n' yields 81
        // pieces, the last one empty.
        QCOMPARE(all.size(), 81); // 40 records, two lines each, and nothing after the last
        // The text file starts with record 39.
        QVERIFY(all.first().startsWith("39 "));
        // The session holds what the page read and what the file job read.
        QVERIFY2(
            run.out.contains(
                QStringLiteral("История сеанса сохранена в файл %1 (40 записей)").arg(session)),
            qPrintable(run.out));
        // A size over 512 bytes only shows the exports are not near-empty.
        QVERIFY(QFileInfo(session).size() > 512);
        QVERIFY(QFileInfo(online).size() > 512);
    }

    // Without --port there is no session: the history step fails with exit 1 and a no-connection
    // message, and the output file is not created.
    void eventVerbsNeedASession()
    {
        const Run run =
            runApp({"--history-to-file", m_dir.filePath(QStringLiteral("h.txt")), "--quit"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Нет соединения с панелью")), qPrintable(run.err));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("h.txt"))));
    }

    // Rows give simulator arguments, app arguments and a text standard error must contain.
    // "STATE:json" becomes a state file; "PORT" becomes the simulator's terminal.
    void failedStepsExitNonZero_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("appArgs"); // "PORT" stands for the pty
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong master key")
            << QStringList{"--key", "1234"} << QStringList{"--key", "7486", "--port", "PORT"}
            << "Неверный мастер-ключ!";
        // The simulator still starts but is not used: the app is sent to a path that does not
        // open.
        QTest::newRow("port that does not open")
            << QStringList{} << QStringList{"--port", "/dev/velmar-no-such-port"}
            << "Ошибка при открытии COM порта: /dev/velmar-no-such-port";
        QTest::newRow("old firmware line")
            << QStringList{"--version-text", "14.003.053"} << QStringList{"--port", "PORT"}
            << "ОШИБКА при проверки версии!";
        // Build 30 lacks page 45, so reading it fails and the message contains the page number.
        QTest::newRow("page the panel has not")
            << QStringList{"--build", "30"} << QStringList{"--port", "PORT", "--read-page", "45"}
            << "45";
        QTest::newRow("read without a session")
            << QStringList{} << QStringList{"--read-all"} << "Нет соединения";
        // A value the page cannot take ("ZZ") makes the page 16 read end in its own error.
        QTest::newRow("page read that ends in its error")
            << QStringList{"--state", "STATE:{\"settings\": {\"n\": \"ZZ\"}}"}
            << QStringList{"--port", "PORT", "--read-page", "16"}
            << "Ошибка при чтении страницы с кодом 16";
        QTest::newRow("radio system read that ends in its error")
            << QStringList{"--state", "STATE:{\"settings\": {\"Rt\": \"ZZ\"}}"}
            << QStringList{"--port", "PORT", "--read-page", "2"}
            << "Ошибка при чтении страницы с кодом 2";
        QTest::newRow("read-all with a failing page")
            << QStringList{"--state", "STATE:{\"settings\": {\"n\": \"ZZ\"}}"}
            << QStringList{"--port", "PORT", "--read-all"}
            << "Ошибка при чтении всех параметров! Не прочитано: «Общие настройки».";
        QTest::newRow("settings file missing")
            << QStringList{} << QStringList{"--load", "missing.ini", "--port", "PORT"}
            << "Файл не найден";
    }
    // --log is added to each row, and the log must exist even though the run failed.
    void failedStepsExitNonZero()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, appArgs);
        QFETCH(QString, message);
        // "STATE:json" stands for a state file holding that text.
        for (QString &a : simArgs)
            if (a.startsWith(QLatin1String("STATE:"))) {
                QFile f(m_dir.filePath(QStringLiteral("state.json")));
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(a.mid(6).toUtf8());
                a = f.fileName();
            }
        QVERIFY(startSim(simArgs));
        appArgs.replaceInStrings(QStringLiteral("PORT"), m_port);
        const QString log = m_dir.filePath(QStringLiteral("failed.txt"));
        // Removing the log first makes the exists() check below prove that this run wrote it.
        QFile::remove(log);
        const Run run = runApp(appArgs + QStringList{"--log", log, "--quit"});
        // Any nonzero code passes except -1, which is ruled out as well.
        QVERIFY2(run.exitCode != 0 && run.exitCode != -1, qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(QFile::exists(log));
        // Steps after the failed one did not run: no session was left to reboot twice.
        QVERIFY(simCommands().count(QStringLiteral("+rb")) <= 1);
    }

    // A failed read or write says why on standard error, as the window does:
    // its message, the pages done and not, the log's line of what failed.
    void failedStepsSayWhy_data()
    {
        // Each row lists several lines, and every one of them must appear on standard error.
        QTest::addColumn<QStringList>("simArgs"); // "STATE:json" stands for a state file
        QTest::addColumn<QStringList>("appArgs"); // "PORT" stands for the pty
        QTest::addColumn<QStringList>("says");
        // q "7" is a value the period list cannot show, so the write of page 2 stops with the page
        // error and the write summary.
        QTest::newRow("page write leaves out a period the list cannot show")
            << QStringList{"--state", "STATE:{\"settings\": {\"q\": \"7\"}}"}
            << QStringList{"--port", "PORT", "--read-page", "2", "--write-page", "2"}
            << QStringList{"Ошибка при записи страницы с кодом 2",
                           "Ошибка при записи: «Характеристики радиосистемы».",
                           "Ошибка при записи характеристик радиосистемы! Не записан период "
                           "формирования повторной тревоги: значение панели нельзя показать в "
                           "списке."};
        // The simulator refuses one relay record read; the relay page error reports it by event
        // number.
        QTest::newRow("relay overview read without one record")
            << QStringList{"--build", "53", "--state",
                           "STATE:{\"settings\": {\"read.refuse\": \"+dr0316\"}}"}
            << QStringList{"--port", "PORT", "--read-page", "500"}
            << QStringList{"Ошибка при чтении страницы с кодом 500",
                           "Ошибка при чтении: «Радиореле».", "Ошибка чтения события #790"};
        QTest::newRow("read-all with a failing page")
            << QStringList{"--state", "STATE:{\"settings\": {\"n\": \"ZZ\"}}"}
            << QStringList{"--port", "PORT", "--read-all"}
            << QStringList{"Ошибка при чтении всех параметров! Не прочитано: «Общие настройки».",
                           "Ошибка при чтении общих настроек!"};
        // The simulator closes the line after a count of commands set by --die-after; read-all
        // then reports which pages were read and which were not.
        QTest::newRow("read-all over a line that closes")
            << QStringList{"--die-after", "30", "--die-mode", "close"}
            << QStringList{"--port", "PORT", "--read-all"}
            << QStringList{"Связь с панелью потеряна",
                           "Связь с панелью потеряна во время чтения. Не прочитаны: "
                           "«Характеристики радиосистемы», «Настройка разделов»",
                           "Прочитаны: «Общие настройки», «Системные события»."};
        // Writing page 13 covers four pages here: two are reported written and two not written
        // when the line closes.
        QTest::newRow("page write over a line that closes")
            << QStringList{"--die-after", "31", "--die-mode", "close"}
            << QStringList{"--port", "PORT", "--write-page", "13"}
            << QStringList{"Связь с панелью потеряна",
                           "Связь с панелью потеряна во время записи. Не записаны: «Настройка "
                           "шлейфов», «Коды».",
                           "Записаны: «Настройка радиодатчиков», «Настройка разделов»."};
    }
    // Same STATE substitution as failedStepsExitNonZero, but with no --log, an exit code of
    // exactly 1, and a failure message that shows the expected line above the whole of standard
    // error.
    void failedStepsSayWhy()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, appArgs);
        QFETCH(QStringList, says);
        for (QString &a : simArgs)
            if (a.startsWith(QLatin1String("STATE:"))) {
                QFile f(m_dir.filePath(QStringLiteral("state.json")));
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(a.mid(6).toUtf8());
                a = f.fileName();
            }
        QVERIFY(startSim(simArgs));
        appArgs.replaceInStrings(QStringLiteral("PORT"), m_port);
        const Run run = runApp(appArgs + QStringList{"--quit"});
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        for (const QString &line : says)
            QVERIFY2(run.err.contains(line),
                     qPrintable(line + QStringLiteral("\n---\n") + run.err));
    }

    // Each row gives the file content, the expected exit code and a text for standard error.
    void loadRefusesForeignFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QByteArray junk;
        // Fixed bytes, not random: (i*37+11)&0xFF gives 11 for i=0, 48 for i=1, and so on for 1024
        // bytes.
        for (int i = 0; i < 1024; ++i)
            junk.append(char((i * 37 + 11) & 0xFF));
        QTest::newRow("random bytes") << junk << 1 << "не является файлом настроек";
        QTest::newRow("text") << QByteArray("just some notes\n") << 1
                              << "не является файлом настроек";
        QTest::newRow("another program's INI")
            << QByteArray("[Window]\r\nLeft=10\r\n") << 1 << "не является файлом настроек";
        // An empty file is loaded as defaults with exit 0, and standard error mentions that it is
        // empty.
        QTest::newRow("empty file: defaults, and a word about it") << QByteArray() << 0 << "пуст";
    }
    // No port is given: loading is checked on its own, before any connection.
    void loadRefusesForeignFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QFile f(m_dir.filePath(QStringLiteral("load.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const Run run = runApp({"--load", f.fileName(), "--quit"});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }

    // QProcess is used directly to control the environment: with DISPLAY, WAYLAND_DISPLAY and
    // QT_QPA_PLATFORM removed, a GUI could not start, so a normal exit with code 0 and the help
    // text shows --help needs none.
    void helpNeedsNoDisplay()
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(APP_BINARY), {QStringLiteral("--help")});
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(app.readAllStandardOutput())
                    .contains(QStringLiteral("--read-all")));
    }

    // The schema listing starts no GUI: without any display a QApplication
    // could not even start.
    void settingsSchemaNeedsNoDisplay()
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(APP_BINARY), {QStringLiteral("--settings-schema")});
        // 20 seconds for the process to finish; NormalExit rules out a crash.
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QJsonParseError error;
        const QJsonObject root =
            QJsonDocument::fromJson(app.readAllStandardOutput(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Indexed by id: a repeated id would overwrite an entry and make the size check below
        // fail.
        QHash<QString, QJsonObject> byId;
        for (const QJsonValue &v : root.value("settings").toArray())
            byId.insert(v.toObject().value("id").toString(), v.toObject());
        // The number of listed settings is compared with the number of rows in gprsSchema().
        QCOMPARE(byId.size(), gprsSchema().rows.size());
        // One full entry is checked field by field: page, title, kind, commands, default, caption,
        // length limit and file key.
        const QJsonObject apn = byId.value("etSIM1ADDR");
        QCOMPARE(apn.value("page").toInt(), 17);
        QCOMPARE(apn.value("pageTitle").toString(), QStringLiteral("Настройка GPRS"));
        QCOMPARE(apn.value("kind").toString(), "edit");
        QCOMPARE(apn.value("commands").toArray(), QJsonArray{"+GN"});
        QCOMPARE(apn.value("default").toString(), "internet");
        QCOMPARE(apn.value("caption").toString(), QStringLiteral("Точка доступа GPRS"));
        QCOMPARE(apn.value("limits").toObject().value("maxLength").toInt(), 32);
        QCOMPARE(apn.value("fileKey").toString(), "etSIM1ADDR");
        QVERIFY(!apn.value("secret").toBool());
        // The password entry is marked secret while the APN is not; Edit1 carries a build gate
        // whose minimum build is 52.
        QVERIFY(byId.value("etSIM1SPSWD").value("secret").toBool());
        QCOMPARE(byId.value("Edit1").value("buildGate").toObject().value("minBuild").toInt(), 52);
    }

    // A bare connect and quit: the progress dialog's texts go to standard error one per line.
    void connectProgressOnStderr()
    {
        QVERIFY(startSim({}));
        const Run run = runApp({"--port", m_port, "--quit"});
        QCOMPARE(run.exitCode, 0);
        // Each text of the progress dialog on a line of its own, in order.
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        const qsizetype checking = lines.indexOf(QStringLiteral("Идёт проверка версии!"));
        QVERIFY2(checking >= 0, qPrintable(run.err));
        // indexOf needs exact whole lines. A result above "checking" proves both that the line is
        // present and that it comes after the version check.
        QVERIFY2(lines.indexOf(QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО")) > checking,
                 qPrintable(run.err));
    }
};

// Generates main() to run the test slots; the .moc include below is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestBatch)
#include "test_batch.moc"

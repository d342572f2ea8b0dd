// Golden outputs: what the panel receives, in order, and every file the
// program saves, for the whole-panel operations and every page's read and
// write, over a factory panel and a fully set-up one at builds 53 and 35.
// Each scenario is one run of velmar-config in batch mode, as a script runs
// it, against a fresh simulated panel; its outputs must equal the recorded
// ones in outputs/ byte for byte. GOLDEN_RECORD=1 records them anew.
#include "GoldenNormalise.h"
#include "GoldenOutput.h"
#include "common/Files.h"
#include "common/Programs.h"
#include "sim/PanelSim.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

namespace {

const QString kOutputs = QStringLiteral(GOLDEN_DIR);

bool recording()
{
    return qEnvironmentVariableIntValue("GOLDEN_RECORD") == 1;
}

// GOLDEN_SCENARIOS=<regular expression> runs only the scenarios it finds in their names.
bool chosen(const QString &scenario)
{
    const QString only = qEnvironmentVariable("GOLDEN_SCENARIOS");
    return only.isEmpty() || QRegularExpression(only).match(scenario).hasMatch();
}

struct Scenario
{
    QString name;
    bool full = false; // the fully set-up panel, else the factory one
    int build = 0;
    // Run between "--port" and "--quit". "%save" is a file in the settings
    // folder; "%from:<scenario>" is the settings file that scenario saved.
    QStringList args;
};

// The pages a page command reaches at a build; a relay page is selectable
// once the relay overview (500) read a relay there, and a factory panel has none.
QList<int> pageCodes(int build, bool full)
{
    QList<int> codes{16, 20, 2, 13, 12, 1, 8, 14, 10, 17, 21, 22};
    if (build > 32)
        codes << 45;
    if (build > 37)
        codes << 500;
    if (build > 37 && full)
        codes << 501 << 502 << 503 << 504 << 505;
    return codes;
}

QString panelName(bool full)
{
    return full ? QStringLiteral("full") : QStringLiteral("factory");
}

// A scenario that loads a file loads the other panel's: the program then
// has every setting to send, and a comparison something to find. The
// verified write sends the fully set-up panel's file to both.
QList<Scenario> scenarios()
{
    QList<Scenario> out;
    for (int build : {53, 35}) {
        const auto name = [build](bool full, const QString &what) {
            return QStringLiteral("%1-%2-%3").arg(panelName(full)).arg(build).arg(what);
        };
        for (bool full : {false, true}) {
            out.append({name(full, QStringLiteral("read-all")), full, build, {"--read-all"}});
            out.append({name(full, QStringLiteral("read-all-save")),
                        full,
                        build,
                        {"--read-all", "--save", "%save"}});
        }
        for (bool full : {false, true}) {
            const QString other =
                QStringLiteral("%from:") + name(!full, QStringLiteral("read-all-save"));
            out.append({name(full, QStringLiteral("load-write-all")),
                        full,
                        build,
                        {"--load", other, "--write-all"}});
            out.append({name(full, QStringLiteral("read-all-write-all")),
                        full,
                        build,
                        {"--read-all", "--write-all"}});
            out.append({name(full, QStringLiteral("compare")),
                        full,
                        build,
                        {"--load", other, "--compare"}});
            out.append(
                {name(full, QStringLiteral("write-all-verify")),
                 full,
                 build,
                 {"--load", QStringLiteral("%from:") + name(true, QStringLiteral("read-all-save")),
                  "--write-all", "--verify"}});
            for (int code : pageCodes(build, full)) {
                QStringList args;
                if (code > 500)
                    args << "--read-page"
                         << "500";
                args << "--read-page" << QString::number(code) << "--write-page"
                     << QString::number(code);
                out.append({name(full, QStringLiteral("page-%1").arg(code)), full, build, args});
            }
        }
    }
    return out;
}

QString goldenPath(const QString &scenario)
{
    return QDir(kOutputs).filePath(scenario + QStringLiteral(".golden"));
}

// Every file under dir, by its name relative to dir.
QList<Golden::SavedFile> filesUnder(const QString &dir)
{
    QList<Golden::SavedFile> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.append({QDir(dir).relativeFilePath(path), TestFiles::readAll(path)});
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    return out;
}

QString text(const QByteArray &cp1251)
{
    QStringDecoder dec("windows-1251");
    return dec.decode(cp1251);
}

// The first line where two texts part, readable.
QString firstDifference(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i, "<end>");
        const QByteArray y = b.value(i, "<end>");
        if (x != y)
            return QStringLiteral("line %1\n    recorded: %2\n    now:      %3")
                .arg(i + 1)
                .arg(text(x), text(y));
    }
    return QStringLiteral("no line differs");
}

// Every part of the output that differs, each with where it starts to: a
// file gone from every run shows beside a command that changed.
QStringList differences(const Golden::Output &was, const Golden::Output &now)
{
    QStringList out;
    if (was.exitCode != now.exitCode)
        out << QStringLiteral("exit code %1, now %2").arg(was.exitCode).arg(now.exitCode);
    if (was.out != now.out)
        out << QStringLiteral("standard output, ") +
                   firstDifference(was.out.split('\n'), now.out.split('\n'));
    if (was.commands != now.commands)
        out << QStringLiteral("commands (%1, now %2), ")
                       .arg(was.commands.size())
                       .arg(now.commands.size()) +
                   firstDifference(was.commands, now.commands);
    QMap<QString, QPair<QByteArray, QByteArray>> files;
    for (const Golden::SavedFile &f : was.files)
        files[f.name].first = f.bytes;
    for (const Golden::SavedFile &f : now.files)
        files[f.name].second = f.bytes;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const bool before = std::any_of(was.files.cbegin(), was.files.cend(),
                                        [&](const auto &f) { return f.name == it.key(); });
        const bool after = std::any_of(now.files.cbegin(), now.files.cend(),
                                       [&](const auto &f) { return f.name == it.key(); });
        if (!after)
            out << QStringLiteral("file %1 no longer saved").arg(it.key());
        else if (!before)
            out << QStringLiteral("file %1 saved, never before").arg(it.key());
        else if (it->first != it->second)
            out << QStringLiteral("file %1, ").arg(it.key()) +
                       firstDifference(it->first.split('\n'), it->second.split('\n'));
    }
    return out;
}

struct Result
{
    QString error; // the run could not be made or recorded
    QString said;  // exit code and what the program printed, for a failure
    Golden::Output output;
    QByteArray actual;      // the output encoded, as a recording holds it
    bool unreached = false; // the program did not get through to the panel
};

struct Data
{
    QString smsSample;
    QString fullPanel;
};

// One scenario: a fresh settings folder and panel, one run of the program
// to its "--quit", the outputs normalised. Recording, it keeps them.
Result runScenario(const Scenario &s, const Data &data)
{
    Result r;
    QTemporaryDir root;
    const QString config = QDir(root.path()).filePath(QStringLiteral("config"));
    // The SMS texts come from the working template of the settings folder.
    if (!root.isValid() || !QDir().mkpath(config) ||
        !QFile::copy(data.smsSample, QDir(config).filePath(QStringLiteral("sms_new.txt")))) {
        r.error = QStringLiteral("no settings folder");
        return r;
    }
    sim::PanelSim panel;
    if (!panel.start() || (s.full && !panel.loadState(data.fullPanel))) {
        r.error = QStringLiteral("the panel did not start: ") + panel.errorString();
        return r;
    }
    panel.setBuild(s.build);

    QStringList run{QStringLiteral("--port"), panel.portPath()};
    for (const QString &a : s.args) {
        if (a == u"%save") {
            run << QDir(config).filePath(QStringLiteral("site.ini"));
        } else if (a.startsWith(u"%from:")) {
            const QString from = a.mid(6);
            const auto file =
                Golden::fileOf(TestFiles::readAll(goldenPath(from)), QStringLiteral("site.ini"));
            const QString input = QDir(root.path()).filePath(QStringLiteral("input.ini"));
            QByteArray bytes = file.value_or(QByteArray());
            bytes.replace("<port>", panel.portPath().toLatin1());
            if (!file || !TestFiles::writeAll(input, bytes)) {
                r.error = QStringLiteral("no settings file recorded by ") + from;
                return r;
            }
            run << input;
        } else {
            run << a;
        }
    }
    run << QStringLiteral("--quit");

    // A busy machine may hold an answer back for seconds: the program waits
    // five times its own patience before it takes the panel for silent, so
    // a slow answer never changes what it sends.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("VELMAR_TIMEOUT_SCALE")))
        env.insert(QStringLiteral("VELMAR_TIMEOUT_SCALE"), QStringLiteral("5"));
    const TestPrograms::Run app =
        TestPrograms::runApp(QStringLiteral(APP_BINARY), config, run, 300000, env);
    r.said = QStringLiteral("exit %1\n%2%3").arg(app.exitCode).arg(app.out, app.err);
    // The program waits for the panel's answers: one that connected has been
    // heard before it ended. One that never was could not open the port,
    // such as when another program on the machine still held its number.
    if (panel.commands().isEmpty() || r.said.contains(QStringLiteral("занят другой программой"))) {
        r.unreached = true;
        r.error = QStringLiteral("the program never reached the panel\n") + r.said;
        return r;
    }
    // "--quit" reboots the panel last: once it arrived, every command did.
    if (!panel.waitForCommand(QStringLiteral("+rb"), 30000)) {
        r.error = QStringLiteral("the session never ended\n") + r.said;
        return r;
    }
    panel.stop();

    Golden::Output raw;
    raw.exitCode = app.exitCode;
    raw.out = Golden::cp1251(app.out);
    for (const QString &c : panel.commands())
        raw.commands << Golden::cp1251(c);
    raw.files = filesUnder(config);
    r.output = Golden::normalise(raw, {panel.portPath(), root.path()});
    r.actual = Golden::encode(r.output);

    if (recording()) {
        // Only a run that did what it was asked for is worth keeping.
        const bool compared = app.exitCode == 3 && s.args.contains(u"--compare");
        if (app.exitCode != 0 && !compared)
            r.error = QStringLiteral("not recorded: ") + r.said;
        else if (!QDir().mkpath(kOutputs) || !TestFiles::writeAll(goldenPath(s.name), r.actual))
            r.error = QStringLiteral("could not write ") + goldenPath(s.name);
    }
    return r;
}

} // namespace

class TestGolden : public QObject
{
    Q_OBJECT

    QHash<QString, Result> m_results;

private Q_SLOTS:
    // Every scenario runs first, a few at a time: a run mostly waits on the
    // line, and each has a panel and a folder of its own. Those that load
    // another's settings file go once that one is done.
    void initTestCase()
    {
        const Data data{QFINDTESTDATA("../../sim/samples/sms_sample.txt"),
                        QFINDTESTDATA("../app/full_panel.json")};
        QVERIFY(!data.smsSample.isEmpty() && !data.fullPanel.isEmpty());
        QList<Scenario> first, then;
        for (const Scenario &s : scenarios())
            if (chosen(s.name))
                (s.args.filter(QStringLiteral("%from:")).isEmpty() ? first : then).append(s);
        QMutex lock;
        for (const QList<Scenario> &wave : {first, then}) {
            QThreadPool pool;
            pool.setMaxThreadCount(3);
            for (const Scenario &s : wave)
                pool.start([&, s] {
                    // A pty number is the machine's: a port held by another
                    // program gets a fresh panel on another number.
                    Result r = runScenario(s, data);
                    for (int again = 0; again < 2 && r.unreached; ++again)
                        r = runScenario(s, data);
                    QMutexLocker locked(&lock);
                    m_results.insert(s.name, std::move(r));
                });
            pool.waitForDone();
        }
    }

    // The normalisation replaces what varies run to run and nothing that a
    // change of the program could move.
    void normaliseTouchesOnlyWhatVaries_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        const auto row = [](const char *name, const char *in, const char *out) {
            QTest::newRow(name) << QByteArray(in) << QByteArray(out);
        };
        row("clock set", "+AS=12:34:56 28/02/26", "+AS=<clock>");
        row("clock in a file", "etTime=01:02:03 04/05/06\r\n", "etTime=<clock>\r\n");
        row("clock not quite", "+AS=12:34:56 28/02/2026", "+AS=12:34:56 28/02/2026");
        row("own number time", "+GETPH=+79001234567,235959", "+GETPH=+79001234567,<hhmmss>");
        row("six digits elsewhere", "+GETPH=+79001234567", "+GETPH=+79001234567");
        row("a setting's digits", "+o=123456", "+o=123456");
        row("port", "ComPort=/dev/pts/3\r\n", "ComPort=<port>\r\n");
        row("another port", "ComPort=/dev/pts/31\r\n", "ComPort=/dev/pts/31\r\n");
        row("folder", "/tmp/run-x/config/snapshots", "<dir>/config/snapshots");
        row("snapshot name", "snapshots/obj0123_20260228-123456-789.ini",
            "snapshots/obj0123_<stamp>.ini");
        row("loop level shown", "etKOMtsn1=6.97\r\netKOMts2n1=\xee\r\n",
            "etKOMtsn1=<level>\r\netKOMts2n1=<level>\r\n");
        row("loop zone edges", "etKZn1=1.00\r\netKOMtsn2=1\r\n", "etKZn1=1.00\r\netKOMtsn2=1\r\n");
        row("Windows-1251 bytes", "lb=\xc2\xea\xeb\r\n", "lb=\xc2\xea\xeb\r\n");
    }
    void normaliseTouchesOnlyWhatVaries()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const Golden::Varying v{QStringLiteral("/dev/pts/3"), QStringLiteral("/tmp/run-x")};
        QCOMPARE(Golden::normaliseText(in, v), out);
        // The same in every part of an output.
        Golden::Output raw;
        raw.out = in;
        raw.commands = {in};
        raw.files = {{QStringLiteral("a"), in}};
        const Golden::Output o = Golden::normalise(raw, v);
        QCOMPARE(o.out, out);
        QCOMPARE(o.commands, QList<QByteArray>{out});
        QCOMPARE(o.files.value(0).bytes, out);
    }

    // Only the loop level polls leave the commands; nothing moves in order.
    void normaliseLeavesOutTheLevelPolls()
    {
        Golden::Output raw;
        raw.commands = {"+v", "+c1", "+c1=1", "+c10", "+o", "+c1"};
        QCOMPARE(Golden::normalise(raw, {}).commands,
                 (QList<QByteArray>{"+v", "+c1=1", "+c10", "+o"}));
    }

    // A recording reads back as written, whatever the output, the commands
    // and the files hold; one cut short does not read.
    void recordingReadsBack()
    {
        Golden::Output o;
        o.exitCode = -1;
        o.out = "== file a.ini 2\n== commands 0";
        o.commands = {"+v", "== file a.ini 3", "+n=\xc2"};
        o.files = {{QStringLiteral("a.ini"), "x\n== file b.ini 1\n"},
                   {QStringLiteral("snapshots/b c.ini"), "\r\n"}};
        const QByteArray encoded = Golden::encode(o);
        const auto back = Golden::decode(encoded);
        QVERIFY(back);
        QCOMPARE(back->exitCode, o.exitCode);
        QCOMPARE(back->out, o.out);
        QCOMPARE(back->commands, o.commands);
        QCOMPARE(back->files.size(), 2);
        QCOMPARE(Golden::fileOf(encoded, QStringLiteral("a.ini")),
                 std::optional<QByteArray>("x\n== file b.ini 1\n"));
        QCOMPARE(Golden::fileOf(encoded, QStringLiteral("snapshots/b c.ini")),
                 std::optional<QByteArray>("\r\n"));
        QVERIFY(!Golden::fileOf(encoded, QStringLiteral("c.ini")));
        QVERIFY(!Golden::decode(encoded.chopped(2)));
        QVERIFY(!Golden::decode(encoded.left(encoded.indexOf("+v"))));
    }

    void scenario_data()
    {
        QTest::addColumn<QString>("name");
        for (const Scenario &s : scenarios())
            QTest::newRow(qPrintable(s.name)) << s.name;
    }
    void scenario()
    {
        QFETCH(QString, name);
        if (!chosen(name))
            QSKIP("not among GOLDEN_SCENARIOS");
        QVERIFY2(m_results.contains(name), "the scenario did not run");
        const Result &r = m_results[name];
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        if (recording())
            return;
        const QByteArray expected = TestFiles::readAll(goldenPath(name));
        QVERIFY2(
            !expected.isEmpty(),
            qPrintable(goldenPath(name) + QStringLiteral(" missing: GOLDEN_RECORD=1 records it")));
        if (r.actual != expected) {
            const QString kept = QDir::current().filePath(name + QStringLiteral(".golden.now"));
            TestFiles::writeAll(kept, r.actual);
            const auto was = Golden::decode(expected);
            const QStringList parts =
                was ? differences(*was, r.output)
                    : QStringList{QStringLiteral("the recording is out of shape")};
            QFAIL(qPrintable(QStringLiteral("%1 differs from its recording:\n  %2\n"
                                            "today's output: %3\n%4")
                                 .arg(name, parts.join(QStringLiteral("\n  ")), kept, r.said)));
        }
    }

    // A scenario renamed or dropped leaves no recording behind that nothing checks.
    void everyRecordingHasItsScenario()
    {
        QStringList names;
        for (const Scenario &s : scenarios())
            names << s.name + QStringLiteral(".golden");
        QStringList orphans = QDir(kOutputs).entryList({QStringLiteral("*.golden")}, QDir::Files);
        orphans.removeIf([&](const QString &f) { return names.contains(f); });
        QVERIFY2(orphans.isEmpty(), qPrintable(orphans.join(u' ')));
    }
};

QTEST_MAIN(TestGolden)
#include "test_golden.moc"

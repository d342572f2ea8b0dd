// The register in batch mode: velmar-config against velmar-panel-sim, as an
// installer's script runs it.
#include "app/BatchMode.h"
#include "common/Programs.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using TestPrograms::Run;

namespace {
// Settings the panel changes by itself, and the partitions' state character.
bool liveSetting(const QString &name)
{
    // The pattern is anchored, so a name must match whole: z, then a or s, then two hex digits; or
    // szTick; or AC. For example, "za0F" matches but "za0F1" does not.
    static const QRegularExpression live(QStringLiteral("^(z[as][0-9A-F]{2}|szTick|AC)$"));
    return live.match(name).hasMatch();
}

// A partition's first character is its armed state: a write arms what it does not show.
QJsonValue comparable(const QString &name, const QJsonValue &value)
{
    static const QRegularExpression partition(QStringLiteral("^p[0-5]$"));
    // Names p0 to p5 are compared without their first character. So "1xyz" before and "0xyz" after
    // count as the same.
    return partition.match(name).hasMatch() ? QJsonValue(value.toString().mid(1)) : value;
}

// Returns the "settings" object of a saved simulator state. An unreadable file or a missing key
// gives an empty object.
QJsonObject panelSettings(const QString &stateFile)
{
    QFile f(stateFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll())
        .object()
        .value(QStringLiteral("settings"))
        .toObject();
}

// An unreadable file reads as empty bytes, so checks on its content fail instead of throwing.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSiteBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The panel simulator runs for one test and is stopped in cleanup(). m_port holds the port it
    // reported, and is empty when it failed to start.
    QProcess m_sim;
    QString m_port;
    QString m_db;
    // This is the passphrase file. Runs that pass it can seal and unseal secrets; runs without it
    // cannot.
    QString m_pass;

    // Every simulator run logs into the test folder. A start with no reported port counts as
    // failure.
    bool startSim(const QStringList &args)
    {
        m_port = TestPrograms::startSim(
            m_sim, QStringLiteral(SIM_BINARY),
            args + QStringList{QStringLiteral("--log"), m_dir.filePath(QStringLiteral("sim.log"))});
        return !m_port.isEmpty();
    }
    Run runApp(const QStringList &args)
    {
        // Every run uses the same register file and ends with --quit. Each run may take up to
        // 180000 ms.
        return TestPrograms::runApp(QStringLiteral(APP_BINARY), m_dir.path(),
                                    QStringList{QStringLiteral("--sites-db"), m_db} + args +
                                        QStringList{QStringLiteral("--quit")},
                                    180000);
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Test slots run in declaration order and all share one register file. That is why the site
    // listing in roundTripThroughTheRegister sees only its own two sites: "Офис" is created later,
    // in historyStoredOnce.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = file(QStringLiteral("sites.db"));
        m_pass = file(QStringLiteral("pass.txt"));
        QFile p(m_pass);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write("correct horse battery\n");
    }
    // This runs after every test, even one that failed while the simulator was still up.
    void cleanup() { TestPrograms::stopSim(m_sim); }

    void parseErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("version without save")
            << QStringList{"--site-version", "3"} << QStringLiteral("--save FILE");
        QTest::newRow("version not a number")
            << QStringList{"--site-version", "x", "--save", "a.ini"}
            << QStringLiteral("номер версии");
        QTest::newRow("empty site")
            << QStringList{"--site", " "} << QStringLiteral("не указано название");
    }
    void parseErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        BatchOptions options;
        QString message;
        // Only option parsing is checked here; no process is started.
        QCOMPARE(BatchMode::parse(QStringList{"velmar-config"} + args, options, &message),
                 BatchMode::Parse::Error);
        QVERIFY2(message.contains(says), qPrintable(message));
    }

    // Read, stored as a version, taken out of the register and written back:
    // the panel is as it was, and the version written matches the one read.
    void roundTripThroughTheRegister()
    {
        const QString before = file(QStringLiteral("before.json"));
        // The simulator writes its state into before.json when it stops. That file is both the
        // baseline and the start state for the write-back.
        QVERIFY(startSim({"--state", QStringLiteral(FULL_PANEL), "--save-state", before}));
        Run run = runApp(
            {"--sites-passphrase-file", m_pass, "--site", "Склад", "--port", m_port, "--read-all"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Версия 1 сохранена в объекте «Склад»")),
                 qPrintable(run.err));
        TestPrograms::stopSim(m_sim);

        run = runApp({"--site-versions", "Склад"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The version listing is one tab-separated line per version, with six fields. The number
        // is first and the operation fourth.
        QStringList fields = run.out.trimmed().split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields[0], QStringLiteral("1"));
        QCOMPARE(fields[3], QStringLiteral("чтение"));

        const QString whole = file(QStringLiteral("v1.ini"));
        // With the passphrase, the saved file includes etKey, so it can be written back to the
        // panel unchanged.
        run = runApp({"--sites-passphrase-file", m_pass, "--site-version", "1", "--save", whole});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QByteArray ini = bytesOf(whole);
        QVERIFY(ini.contains("\r\netKey="));

        // Without the passphrase the version comes out without its secrets.
        const QString bare = file(QStringLiteral("bare.ini"));
        run = runApp({"--site-version", "1", "--save", bare});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("без секретов")));
        QVERIFY(!bytesOf(bare).contains("etKey="));
        QVERIFY(bytesOf(bare).contains("etO="));

        // Written back to the panel as it was read; storing needs no passphrase.
        const QString after = file(QStringLiteral("after.json"));
        // The panel restarts from the state saved after the read, so any difference afterwards
        // comes from the write.
        QVERIFY(startSim({"--state", before, "--save-state", after}));
        run = runApp(
            {"--site", "Склад", "--port", m_port, "--load", whole, "--write-all", "--verify"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        TestPrograms::stopSim(m_sim);
        const QJsonObject was = panelSettings(before);
        const QJsonObject now = panelSettings(after);
        // This guards against both states being empty, which would let the comparison pass with
        // nothing compared.
        QVERIFY(was.size() > 100);
        QStringList moved;
        // The union of keys is used, so a setting present on only one side also counts as moved.
        // Keys present on both sides appear twice, hence removeDuplicates.
        for (const QString &k : was.keys() + now.keys())
            if (!liveSetting(k) && comparable(k, was.value(k)) != comparable(k, now.value(k)))
                moved << k;
        moved.removeDuplicates();
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char(' '))));

        run = runApp({"--site-versions", "Склад"});
        const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
        // The write-back stored a second version, with "запись" as its operation.
        QCOMPARE(lines.size(), 2);
        fields = lines[1].split(QLatin1Char('\t'));
        QCOMPARE(fields[3], QStringLiteral("запись"));

        // Import: a folder of files becomes sites; what is not a settings file is named.
        const QString folder = file(QStringLiteral("import"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(whole, folder + QStringLiteral("/Магазин на Мира.ini")));
        QFile junk(folder + QStringLiteral("/readme.ini"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("just text\r\n");
        junk.close();
        run = runApp({"--sites-import", folder});
        // The exit code is 1 because one file was refused. The listing below shows the real
        // settings file was still imported.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("readme.ini: не файл настроек")),
                 qPrintable(run.err));
        run = runApp({"--sites"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The imported site takes the same 0123 as "Склад". Its next field is empty, where "Склад"
        // has the number that came from the panel it was read from.
        QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("2\tМагазин на Мира\t0123\t\t"),
                              QStringLiteral("1\tСклад\t0123\t356938035643809\t")}));
    }

    // The history read twice lands once; a run that reads more adds only the new.
    void historyStoredOnce()
    {
        const QString state = file(QStringLiteral("history.json"));
        QFile f(state);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The simulator starts with 40 history records, and its pointer is at 40.
        f.write(R"({"history": {"pointer": 40, "generate": 40}})");
        f.close();
        QVERIFY(startSim({"--build", "53", "--state", state}));
        const QString text = file(QStringLiteral("history.txt"));
        // The first run reads one page of history and reports how many records were new.
        Run run = runApp({"--site", "Офис", "--port", m_port, "--read-page", "15"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QRegularExpression added(QStringLiteral("новых записей истории: (\\d+)"));
        const int first = added.match(run.err).captured(1).toInt();
        QVERIFY2(first > 0, qPrintable(run.err));
        run = runApp(
            {"--site", "Офис", "--port", m_port, "--read-page", "15", "--history-to-file", text});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QList<int> counts;
        for (auto it = added.globalMatch(run.err); it.hasNext();)
            counts << it.next().captured(1).toInt();
        // The page again: nothing new; the whole ring: the 40 less what the page had.
        QCOMPARE(counts, (QList<int>{0, 40 - first}));
    }

    void foreignRegisterRefused()
    {
        const QString path = file(QStringLiteral("foreign.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is not a database, so the register must refuse it and leave it as it was.
        f.write("not a database at all");
        f.close();
        const Run run = TestPrograms::runApp(QStringLiteral(APP_BINARY), m_dir.path(),
                                             {"--sites-db", path, "--sites", "--quit"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("не является реестром объектов")),
                 qPrintable(run.err));
        // Refusing must not touch the file at all.
        QCOMPARE(bytesOf(path), QByteArray("not a database at all"));
    }
};

QTEST_MAIN(TestSiteBatch)
#include "test_site_batch.moc"

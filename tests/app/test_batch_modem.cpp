// Batch mode through a GSM modem: velmar-config dials velmar-panel-sim --modem
// and reads everything, with the real timings of the modem link.
#include "common/Files.h"
#include "common/Programs.h"

#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray settings; // the saved settings file
    QString log;         // the saved exchange log
    QStringList heard;   // what the panel received
};

// The settings file without its "[Connect]" section, which tells how the
// panel was reached.
QByteArray withoutConnect(const QByteArray &ini)
{
    QByteArray out;
    bool skip = false;
    for (const QByteArray &line : ini.split('\n')) {
        if (line.startsWith('['))
            skip = line.startsWith("[Connect]");
        if (!skip)
            out += line + '\n';
    }
    return out;
}

// One run of the program against a fresh simulator, in a folder of its own.
Run runAgainstSim(const QStringList &simArgs, const QStringList &appArgs)
{
    Run run;
    QTemporaryDir dir;
    QProcess sim;
    const QString port = TestPrograms::startSim(
        sim, QStringLiteral(SIM_BINARY),
        simArgs + QStringList{QStringLiteral("--log"), dir.filePath("sim.log")});
    if (port.isEmpty())
        return run;
    const TestPrograms::Run app = TestPrograms::runApp(
        QStringLiteral(APP_BINARY), dir.path(),
        QStringList{"--port", port} + appArgs +
            QStringList{"--read-all", "--save", dir.filePath("out.ini"), "--log",
                        dir.filePath("log.txt"), "--quit"});
    run.exitCode = app.exitCode;
    run.out = app.out;
    run.err = app.err;
    TestPrograms::stopSim(sim);

    run.settings = TestFiles::readAll(dir.filePath("out.ini"));
    run.log = QStringDecoder("windows-1251").decode(TestFiles::readAll(dir.filePath("log.txt")));
    run.heard = QString::fromUtf8(TestFiles::readAll(dir.filePath("sim.log")))
                    .split('\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

class TestBatchModem : public QObject
{
    Q_OBJECT

    Run m_cable;

private Q_SLOTS:
    void initTestCase()
    {
        m_cable = runAgainstSim({}, {});
        QVERIFY2(m_cable.exitCode == 0, qPrintable(m_cable.err));
    }

    void readAllThroughModem_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("bearer");
        QTest::newRow("v32") << "v32"
                             << "AT+CBST=7,0,1";
        QTest::newRow("v110") << "v110"
                              << "AT+CBST=71,0,1";
    }

    void readAllThroughModem()
    {
        QFETCH(QString, mode);
        QFETCH(QString, bearer);

        const Run run =
            runAgainstSim({"--modem"}, {"--mode", mode, "--phone", "+7 (900) 123-45-67"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("Чтение всех параметров завершено!")));

        // Set up, dialled with the typed number cleaned, hung up at the end.
        QStringList steps{"-> com: AT\r",
                          "-> com: ATZ",
                          "-> com: " + bearer,
                          "-> com: ATD +79001234567",
                          " # Цифровое соединение успешно установленно",
                          "-> com: +v",
                          "-> com: ATH"};
        qsizetype at = 0;
        for (const QString &step : steps) {
            at = run.log.indexOf(step, at);
            QVERIFY2(at >= 0, qPrintable(step));
        }
        // The panel heard what it hears over a cable, and the pages got the same.
        QCOMPARE(run.heard, m_cable.heard);
        QCOMPARE(withoutConnect(run.settings), withoutConnect(m_cable.settings));
        QVERIFY(run.settings.contains("ConnectMode="));
    }
};

QTEST_GUILESS_MAIN(TestBatchModem)
#include "test_batch_modem.moc"

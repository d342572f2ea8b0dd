// The line dies at points of a batch read-all and write-all (the first
// command, the first of the job, the middle, the last), by falling silent or
// by closing: the program must end with exit 1, never claim that the job was
// done, and stop in bounded time. Timeouts run at a tenth of their length.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kScale = QStringLiteral("0.1");
// A silent line: one request's attempts (18 s) and the session's end, scaled,
// plus the start and end of two processes on a loaded machine.
constexpr qint64 kSilentBoundMs = 4500 + 15000;
// A closed line is noticed at once.
constexpr qint64 kClosedBoundMs = 500 + 15000;

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};
} // namespace

class TestLineSweep : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_sim;
    QString m_port;

    QString simLog() const { return m_dir.filePath(QStringLiteral("sim.log")); }

    bool startSim(const QStringList &args)
    {
        stopSim();
        QFile::remove(simLog());
        m_sim.setProgram(QStringLiteral(SIM_BINARY));
        m_sim.setArguments(QStringList{QStringLiteral("--build"), QStringLiteral("53"),
                                       QStringLiteral("--log"), simLog()} +
                           args);
        m_sim.start();
        if (!m_sim.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!m_sim.canReadLine() && clock.elapsed() < 5000)
            m_sim.waitForReadyRead(100);
        m_port = QString::fromLocal8Bit(m_sim.readLine()).trimmed();
        return !m_port.isEmpty();
    }

    void stopSim()
    {
        if (m_sim.state() == QProcess::NotRunning)
            return;
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
        m_sim.waitForFinished(2000);
    }

    Run runApp(const QString &job)
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMAR_TIMEOUT_SCALE"), kScale);
        app.setProcessEnvironment(env);
        app.setProgram(QStringLiteral(APP_BINARY));
        app.setArguments({QStringLiteral("--config-dir"), m_dir.path(), QStringLiteral("--port"),
                          m_port, job, QStringLiteral("--quit"), QStringLiteral("-platform"),
                          QStringLiteral("offscreen")});
        app.setWorkingDirectory(m_dir.path());
        Run run;
        QElapsedTimer clock;
        clock.start();
        app.start();
        if (!app.waitForFinished(120000)) {
            app.kill();
            app.waitForFinished(5000);
            run.err = QStringLiteral("timed out");
        } else {
            run.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
        }
        run.ms = clock.elapsed();
        run.out = QString::fromLocal8Bit(app.readAllStandardOutput());
        run.err += QString::fromLocal8Bit(app.readAllStandardError());
        return run;
    }

    QStringList simCommands() const
    {
        QFile f(simLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void cleanup() { stopSim(); }

    void sweep_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("done"); // the words a finished job shows
        QTest::newRow("read-all") << "--read-all"
                                  << "Чтение всех параметров завершено!";
        QTest::newRow("write-all") << "--write-all"
                                   << "Запись всех параметров завершена!";
    }

    void sweep()
    {
        QFETCH(QString, job);
        QFETCH(QString, done);

        // A healthy line first: where the job's commands stand.
        QVERIFY(startSim({}));
        const Run healthy = runApp(job);
        QVERIFY2(healthy.exitCode == 0, qPrintable(healthy.err));
        QVERIFY(healthy.out.contains(done));
        const QStringList commands = simCommands();
        const int jobStart = int(commands.indexOf(QStringLiteral("+vd"))) + 1;
        const int jobEnd = int(commands.lastIndexOf(QStringLiteral("+rb")));
        QVERIFY2(jobStart > 0 && jobEnd > jobStart + 2, qPrintable(commands.join(u' ')));

        QList<int> points{jobStart, (jobStart + jobEnd) / 2, jobEnd - 1};
        if (job == QLatin1String("--read-all"))
            points.prepend(0); // the connect's first command
        for (const QString &mode : {QStringLiteral("silent"), QStringLiteral("close")}) {
            for (int after : points) {
                const QString where = QStringLiteral("%1 after %2 of %3 commands, %4")
                                          .arg(job)
                                          .arg(after)
                                          .arg(jobEnd)
                                          .arg(mode);
                QVERIFY2(startSim({QStringLiteral("--die-after"), QString::number(after),
                                   QStringLiteral("--die-mode"), mode}),
                         qPrintable(where));
                const Run run = runApp(job);
                const QString said =
                    where + QStringLiteral(": exit %1 in %2 ms\n").arg(run.exitCode).arg(run.ms) +
                    run.err;
                qInfo("%s: %lld ms", qPrintable(where), run.ms);
                QVERIFY2(run.exitCode == 1, qPrintable(said));
                QVERIFY2(!run.out.contains(done) && !run.err.contains(done), qPrintable(said));
                QVERIFY2(run.ms < (mode == u"silent" ? kSilentBoundMs : kClosedBoundMs),
                         qPrintable(said));
                if (mode == u"silent")
                    QVERIFY2(run.err.contains(QStringLiteral("Нет ответа от панели")),
                             qPrintable(said));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLineSweep)
#include "test_line_sweep.moc"

// The line dies at points of a batch read-all and write-all (the first
// command, the first of the job, the middle, the last), by falling silent or
// by closing: the program must end with exit 1, never claim that the job was
// done, and stop in bounded time. Timeouts run at a tenth of their length.
#include "common/Programs.h"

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
} // namespace

using TestPrograms::Run;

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
        m_port = TestPrograms::startSim(m_sim, QStringLiteral(SIM_BINARY),
                                        QStringList{QStringLiteral("--build"), QStringLiteral("53"),
                                                    QStringLiteral("--log"), simLog()} +
                                            args);
        return !m_port.isEmpty();
    }

    void stopSim() { TestPrograms::stopSim(m_sim); }

    Run runApp(const QString &job)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMAR_TIMEOUT_SCALE"), kScale);
        return TestPrograms::runApp(
            QStringLiteral(APP_BINARY), m_dir.path(),
            {QStringLiteral("--port"), m_port, job, QStringLiteral("--quit")}, 120000, env);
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

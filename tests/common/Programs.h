#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// The real programs for the batch and line tests: the panel simulator on a
// pty of its own, and the configurator run to its end as a script runs it.
namespace TestPrograms {

struct Run
{
    int exitCode = -1; // -1: it crashed or was killed
    QString out;
    QString err;
    qint64 ms = 0;
};

// Starts the simulator; its first line names its pty. Empty when it did not come up.
inline QString startSim(QProcess &sim, const QString &program, const QStringList &args)
{
    sim.setProgram(program);
    sim.setArguments(args);
    sim.start();
    if (!sim.waitForStarted(5000))
        return {};
    const QDeadlineTimer deadline(5000);
    while (!sim.canReadLine() && !deadline.hasExpired())
        sim.waitForReadyRead(100);
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

inline void stopSim(QProcess &sim, int graceMs = 5000)
{
    if (sim.state() == QProcess::NotRunning)
        return;
    sim.terminate();
    if (!sim.waitForFinished(graceMs))
        sim.kill();
    sim.waitForFinished(2000);
}

// The configurator with its own settings folder and no screen; killed once
// timeoutMs ran out (err then says "timed out").
inline Run runApp(const QString &program, const QString &configDir, const QStringList &args,
                  int timeoutMs = 60000,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProgram(program);
    app.setArguments(QStringList{QStringLiteral("--config-dir"), configDir} + args +
                     QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")});
    app.setWorkingDirectory(configDir);
    Run run;
    QElapsedTimer clock;
    clock.start();
    app.start();
    if (!app.waitForFinished(timeoutMs)) {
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

} // namespace TestPrograms

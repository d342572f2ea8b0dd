// Ending a session's worker: the one join routine, and the check that a
// worker is never destroyed while its thread runs.
#include "common/Rig.h"
#include "link/WorkerJoin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <atomic>

namespace {
// Set in the environment of the child that destroys a running worker.
constexpr const char *kDestroyRunning = "VELMAR_TEST_DESTROY_RUNNING_WORKER";

int destroyRunningWorker()
{
    Rig rig;
    rig.startSession();
    if (!rig.sessionUp())
        return 2;
    rig.modem.reset(); // not joined: must abort, not hang and not go on
    return 0;
}
} // namespace

class WorkerJoinTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void joinServesWorkerWaitingForMain_data()
    {
        QTest::addColumn<bool>("reboot");
        QTest::newRow("stop") << false;
        QTest::newRow("stop with reboot") << true;
    }

    void joinServesWorkerWaitingForMain()
    {
        QFETCH(bool, reboot);
        Rig rig;
        rig.startSession();
        QVERIFY(rig.sessionUp());
        std::atomic_bool asking{false};
        std::atomic_bool answered{false};
        rig.dev.registerCommand(99, [&] {
            asking = true;
            // Nobody serves the call until the join does (or the stop abandons it).
            rig.dev.runOnMain([] {});
            answered = true;
        });
        rig.panel.clearCommands();
        rig.modem->SetCommand(99);
        QElapsedTimer clock;
        clock.start();
        while (!asking && clock.elapsed() < 5000)
            QThread::yieldCurrentThread();
        QVERIFY(asking);
        if (reboot)
            rig.modem->StopWithReboot();
        JoinWorker(*rig.modem, rig.queue);
        QVERIFY(rig.modem->isFinished());
        QVERIFY(answered);
        QCOMPARE(rig.panel.commands(), reboot ? QStringList{"+rb"} : QStringList{});
        // The worker's closing click was applied by the join's last drain.
        QCOMPARE(rig.disconnectClicks, 1);
    }

    void destroyingRunningWorkerAborts()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDestroyRunning), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(child.readAllStandardError().contains("TModem destroyed while its thread runs"));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kDestroyRunning))
        return destroyRunningWorker();
    WorkerJoinTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_worker_join.moc"

// A line that answers nothing is a dead line: the job and the session end
// within the dead-line time, whatever request or wait was running. Timeouts
// run at a twentieth of their real length.
#include "common/Rig.h"
#include "link/Timeouts.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

using sim::Chunk;

namespace {
constexpr double kScale = 0.05;
// The dead-line time at this scale, and a generous bound for a loaded machine.
const int kDeadMs = int(Timeouts::DeadLineMs * kScale);
constexpr int kBoundMs = 5000;

using Call = std::function<void(TDevVelmar &)>;
} // namespace

Q_DECLARE_METATYPE(Call)

class DeadLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Timeouts::setScale(kScale); }
    void cleanupTestCase() { Timeouts::setScale(1.0); }
    void scaledTimeouts();
    void silentRequestEndsSession_data();
    void silentRequestEndsSession();
    void answersAreNotSilence_data();
    void answersAreNotSilence();
    void patientWaitIsExempt();
    void silentProbeAsksTheLine_data();
    void silentProbeAsksTheLine();
    void lineDiesDuringConnect_data();
    void lineDiesDuringConnect();
    void garbledThenSilent_data();
    void garbledThenSilent();
    void silentJobTellsTheUser();
};

void DeadLineTest::scaledTimeouts()
{
    QCOMPARE(Timeouts::scaled(6000), 300);
    QCOMPARE(Timeouts::scaled(1), 1);
    QCOMPARE(Timeouts::scaled(0), 0);
    QCOMPARE(Timeouts::scaled(-1), -1);
}

void DeadLineTest::silentRequestEndsSession_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("sent"); // commands the silent panel receives

    QTest::newRow("request, 3 attempts of 6 s") << Call([](TDevVelmar &d) {
        QString p;
        d.Request("+e", p);
    }) << 3;
    QTest::newRow("retried request: its first pass ends it") << Call([](TDevVelmar &d) {
        QString p;
        d.RequestRetried("+e", p);
    }) << 3;
    QTest::newRow("checked send: three single passes")
        << Call([](TDevVelmar &d) { d.SendChecked("+e"); }) << 3;
    QTest::newRow("long request: cut inside its first 30 s wait") << Call([](TDevVelmar &d) {
        QString p;
        d.RequestLong("+e", p);
    }) << 1;
    QTest::newRow("single requests in a row") << Call([](TDevVelmar &d) {
        QString p;
        for (int i = 0; i < 10 && !d.stopping(); ++i)
            d.Request("+e", p, {.attempts = 1});
    }) << 3;
    QTest::newRow("wait without its own limit") << Call([](TDevVelmar &d) {
        d.worker()->SendLine("+wz");
        QString text;
        d.worker()->WaitForAnyMarker(text, {"OK", "ERR"}, 1000 * 1000 * 1000);
    }) << 1;
}

void DeadLineTest::silentRequestEndsSession()
{
    QFETCH(Call, call);
    QFETCH(int, sent);
    Rig rig;
    rig.panel.setDieAfter(0, sim::PanelSim::DieMode::Silent);
    TModem &m = rig.openHere();
    QElapsedTimer t;
    t.start();
    call(rig.dev);
    const qint64 took = t.elapsed();
    QVERIFY(m.stopRequested());
    QVERIFY(m.lineDead());
    QVERIFY2(took >= kDeadMs - 20 && took < kDeadMs + kBoundMs, qPrintable(QString::number(took)));
    QCOMPARE(rig.panel.commands().size(), sent);
    QVERIFY(rig.log().contains(" # !!! Нет ответа от панели"));
}

void DeadLineTest::answersAreNotSilence_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("ERR without OK") << QByteArray("+e\r\nERR\r\n");
    QTest::newRow("garbled") << QByteArray("\x01\xfe#");
    QTest::newRow("echo only") << QByteArray("+e\r");
}

void DeadLineTest::answersAreNotSilence()
{
    QFETCH(QByteArray, answer);
    Rig rig;
    for (int i = 0; i < 6; ++i)
        rig.panel.expect("+e", {Chunk{answer, 0}});
    TModem &m = rig.openHere();
    QString p;
    // Twice the dead-line time of answers that are no good: the line lives.
    QVERIFY(!rig.dev.Request("+e", p));
    QVERIFY(!rig.dev.Request("+e", p));
    QVERIFY(!m.stopRequested());
    QVERIFY(!m.lineDead());
    rig.panel.setSetting("e", "57");
    QVERIFY(rig.dev.Request("+e", p, {.attempts = 1}));
    QCOMPARE(p, "57");
}

void DeadLineTest::patientWaitIsExempt()
{
    Rig rig;
    rig.panel.expect("+rs", {}); // a search: the panel waits for a person
    TModem &m = rig.openHere();
    {
        TModem::PatientWait patient(m);
        m.SendLine("+rs");
        QString text;
        QElapsedTimer t;
        t.start();
        QVERIFY(!m.WaitForAnyMarker(text, {"OK"}, 60000)); // 3 s at this scale
        QVERIFY(t.elapsed() >= 2 * kDeadMs);
    }
    QVERIFY(!m.stopRequested());
    // Silence counts again from the end of the search, not from its start.
    rig.panel.expect("+e", {});
    QString p;
    QVERIFY(!rig.dev.Request("+e", p, {.attempts = 1}));
    QVERIFY(!m.stopRequested());
    rig.panel.setSetting("e", "57");
    QVERIFY(rig.dev.Request("+e", p, {.attempts = 1}));
}

void DeadLineTest::silentProbeAsksTheLine_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QByteArray>("answer"); // empty: silence, once
    QTest::addColumn<QStringList>("sent");  // from "+vp" on
    QTest::addColumn<QString>("chip");      // status panel 3
    const QByteArray none;
    // A probe the panel does not answer is skipped like one it refuses: "+l"
    // shows the line alive and the connect goes on. "+dk", "+IMEI" and "+vd"
    // belong to an answered "+vp".
    QTest::newRow("+vp silent") << "+vp" << none << QStringList{"+vp", "+l"} << "";
    QTest::newRow("+dk silent") << "+dk" << none << QStringList{"+vp", "+dk", "+l", "+IMEI", "+vd"}
                                << "pic18f6722";
    QTest::newRow("+IMEI silent") << "+IMEI" << none
                                  << QStringList{"+vp", "+dk", "+IMEI", "+l", "+vd"}
                                  << "pic18f6722";
    QTest::newRow("+vd silent") << "+vd" << none << QStringList{"+vp", "+dk", "+IMEI", "+vd", "+l"}
                                << "pic18f6722";
    QTest::newRow("+dk unknown: ERR") << "+dk" << QByteArray("+dk\r\nERR\r\n")
                                      << QStringList{"+vp", "+dk", "+IMEI", "+vd"} << "pic18f6722";
    QTest::newRow("+IMEI unknown: ERR")
        << "+IMEI" << QByteArray("+IMEI\r\nERR\r\n") << QStringList{"+vp", "+dk", "+IMEI", "+vd"}
        << "pic18f6722";
}

void DeadLineTest::silentProbeAsksTheLine()
{
    QFETCH(QString, probe);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, sent);
    QFETCH(QString, chip);
    Rig rig;
    rig.panel.expect(probe, answer.isEmpty() ? QList<Chunk>{} : QList<Chunk>{Chunk{answer, 0}});
    rig.startSession();
    QVERIFY(rig.sessionUp(kBoundMs));
    const QStringList commands = rig.panel.commands();
    const QStringList probes = commands.mid(commands.indexOf("+vp"));
    QCOMPARE(probes.mid(0, sent.size()), sent);
    for (const QString &later : probes.mid(sent.size()))
        QCOMPARE(later, "+l"); // at most a keep-alive poll
    QCOMPARE(rig.status(3), chip);
    QCOMPARE(rig.status(4), "Рабочий");
    QVERIFY(!rig.modem->lineDead());
}

void DeadLineTest::lineDiesDuringConnect_data()
{
    QTest::addColumn<int>("after"); // commands answered before the line dies
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    const int silent = int(sim::PanelSim::DieMode::Silent);
    const int close = int(sim::PanelSim::DieMode::Close);
    // "+v", "+id=", "+l", then the probes "+vp", "+dk", "+IMEI", "+vd".
    QTest::newRow("silent at +v") << 0 << silent << "Нет ответа от панели";
    QTest::newRow("silent at +l") << 2 << silent << "Нет ответа от панели";
    // A silent probe, then a silent "+l": the dead-line time counts from the probe.
    QTest::newRow("silent at +vp") << 3 << silent << "Нет ответа от панели";
    QTest::newRow("silent at +IMEI") << 5 << silent << "Нет ответа от панели";
    QTest::newRow("silent at +vd") << 6 << silent << "Нет ответа от панели";
    QTest::newRow("closed at +v") << 0 << close << "ОШИБКА! Сбой соединения!";
    QTest::newRow("closed at +vp") << 3 << close << "ОШИБКА! Сбой соединения!";
    QTest::newRow("closed at +vd") << 6 << close << "ОШИБКА! Сбой соединения!";
}

void DeadLineTest::lineDiesDuringConnect()
{
    QFETCH(int, after);
    QFETCH(int, mode);
    QFETCH(QString, message);
    Rig rig;
    rig.panel.setDieAfter(after, sim::PanelSim::DieMode(mode));
    QElapsedTimer t;
    t.start();
    rig.startSession();
    QVERIFY(!rig.sessionUp(kDeadMs + kBoundMs));
    QVERIFY(t.elapsed() < kDeadMs + kBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.splashText(), message, kBoundMs);
    // After a silent probe only "+l" asks whether the line still lives.
    if (mode == int(sim::PanelSim::DieMode::Silent) && after >= 3)
        for (const QString &c : rig.panel.commands().mid(after + 1))
            QCOMPARE(c, "+l");
}

void DeadLineTest::garbledThenSilent_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("after"); // commands answered, the garbled one the last
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("+v") << "+v" << 1 << QByteArray("+v\r\n14.01\xb0.053\r\nOK\r\n");
    QTest::newRow("+IMEI") << "+IMEI" << 6 << QByteArray("+IMEI\r\n35693803564p809\r\nOK\r\n");
}

void DeadLineTest::garbledThenSilent()
{
    // Asking again after a garbled answer keeps the dead-line time.
    QFETCH(QString, command);
    QFETCH(int, after);
    QFETCH(QByteArray, answer);
    Rig rig;
    rig.panel.expect(command, {Chunk{answer, 0}});
    rig.panel.setDieAfter(after, sim::PanelSim::DieMode::Silent);
    QElapsedTimer t;
    t.start();
    rig.startSession();
    QVERIFY(!rig.sessionUp(kDeadMs + kBoundMs));
    QVERIFY(t.elapsed() < kDeadMs + kBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.splashText(), "Нет ответа от панели", kBoundMs);
    QVERIFY(rig.panel.commands().count(command) >= 2); // asked again, then the attempts
}

void DeadLineTest::silentJobTellsTheUser()
{
    Rig rig;
    QStringList messages;
    rig.queue.sinks().message = [&messages](const QString &m) { messages << m; };
    rig.startSession();
    QVERIFY(rig.sessionUp());
    rig.dev.registerCommand(99, [&rig] {
        QString p;
        while (!rig.dev.stopping())
            rig.dev.Request("+e", p, {.attempts = 1});
    });
    rig.panel.setDieAfter(rig.panel.commands().size(), sim::PanelSim::DieMode::Silent);
    rig.modem->SetCommand(99);
    QVERIFY(QTest::qWaitFor([&] { return rig.modem->isFinished(); }, kDeadMs + kBoundMs));
    rig.queue.DrainQueue();
    QCOMPARE(messages, QStringList{"Нет ответа от панели"});
    QCOMPARE(rig.disconnectClicks, 1);
}

QTEST_MAIN(DeadLineTest)
#include "test_deadline.moc"

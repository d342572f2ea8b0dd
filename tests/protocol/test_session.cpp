// Connecting, authorizing, keeping alive and controlling a simulated panel.
#include "common/Rig.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using sim::Chunk;

// Drives a Rig, which is a simulated panel on the far end of a modem worker thread, through whole
// sessions. Each test checks what the panel was sent, what the splash dialog and status panels
// show, and what dev records. Data rows script the panel's version text, its answers or line
// noise; the test then calls startSession and waits on sessionUp before reading commands() and
// status(n). Several tests register a command number on dev, trigger it with modem->SetCommand,
// and watch the panel's commands to see what the worker did and when. Tests that end the session
// wait for modem->isFinished, and some then drain rig.queue so the worker's queued calls, such as
// the disconnect click, reach the main thread.
class SessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void versions_data();
    void versions();
    void garbledIdentification_data();
    void garbledIdentification();
    void noisyLineIdentifies_data();
    void noisyLineIdentifies();
    void boardVariant_data();
    void boardVariant();
    void authorization_data();
    void authorization();
    void silentPanelAfterSixSeconds();
    void keepAlivePollsOnlyAfterSilence();
    void stopPanel();
    void rebootCommandEndsSession();
    void disconnectRebootsAfterRunningExchange();
    void commandStartsWithoutWaitingForTimer();
};

void SessionTest::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QStringList>("probes");
    QTest::addColumn<QString>("message");

    // The full probe set; each row lists which of these the session must send for its version, and
    // the test checks every probe both ways.
    const QStringList all{"+vp", "+dk", "+IMEI", "+vd"};
    QTest::newRow("14.010.053 with every probe") << "14.010.053" << true << all << "";
    // Build 29 sends no probe, so the device keeps its default chip and board kinds of 1 and
    // status panel 3 stays empty.
    QTest::newRow("build 29 skips every probe") << "14.010.029" << true << QStringList() << "";
    QTest::newRow("build 36 stops before IMEI")
        << "14.010.036" << true << QStringList{"+vp", "+dk"} << "";
    // Versions outside the accepted line fail the connect with the version error, and the worker
    // ends without sending the key.
    QTest::newRow("1.001.x forced to line 3")
        << "1.001.050" << false << QStringList() << "ОШИБКА при проверки версии!";
    QTest::newRow("no version in the text")
        << "VELMAR" << false << QStringList() << "ОШИБКА при проверки версии!";
    QTest::newRow("line 11") << "14.011.053" << false << QStringList()
                             << "ОШИБКА при проверки версии!";
}

void SessionTest::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, connects);
    QFETCH(QStringList, probes);
    QFETCH(QString, message);

    Rig rig;
    rig.panel.setVersionText(version);
    rig.startSession();
    // sessionUp waits up to 8 s and reports whether the session came up; a rejected version must
    // report false within that time.
    QCOMPARE(rig.sessionUp(8000), connects);
    if (!connects) {
        QTRY_COMPARE(rig.splashText(), message);
        // The worker must end on its own, and +id=7486 must never go out, so authorization never
        // follows a rejected version.
        QTRY_VERIFY(rig.modem->isFinished());
        QVERIFY(!rig.panel.commands().contains("+id=7486"));
        return;
    }
    const QStringList sent = rig.panel.commands();
    for (const char *p : {"+vp", "+dk", "+IMEI", "+vd"})
        QCOMPARE(sent.contains(p), probes.contains(p));
    QCOMPARE(rig.status(2), version);
    // Without probes nothing fills status 3 and the id keeps kind 1 for both chip and board; with
    // probes, the chip answer fills status 3.
    if (probes.isEmpty()) {
        QVERIFY(rig.status(3).isEmpty());
        QCOMPARE(rig.dev.id.ChipKind, 1);
        QCOMPARE(rig.dev.id.BoardKind, 1);
    } else {
        QCOMPARE(rig.status(3), "pic18f6722");
    }
    // Status 4 shows the mode label that the default panel's mode produces.
    QCOMPARE(rig.status(4), "Рабочий");
}

void SessionTest::garbledIdentification_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QByteArray>>("answers"); // scripted, in order; then the panel's own
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("message"); // the progress dialog's last text
    QTest::addColumn<int>("panel");       // a status panel the connect fills ...
    QTest::addColumn<QString>("shown");   // ... and what it shows

    const QString up = "СОЕДИНЕНИЕ УСТАНОВЛЕНО";
    const QString versionError = "ОШИБКА при проверки версии!";
    // A version answer whose middle line is out of shape, used for several rows below.
    const QByteArray v = "+v\r\n14.01\xb0.053\r\nOK\r\n";
    // One garble is followed by the panel's own good answer, so +v is asked twice and status 2
    // shows the real version.
    QTest::newRow("+v garbled once")
        << "+v" << QList<QByteArray>{v} << 2 << up << 2 << "14.010.053";
    // The same garble twice in a row is taken as what the panel really says; it then fails the
    // version check, and status 2 shows it as received.
    QTest::newRow("+v the same garble twice")
        << "+v" << QList<QByteArray>{v, v} << 2 << versionError << 2 << "14.01\u00b0.053";
    // A well-formed answer is asked once and not retried, even when its line is rejected.
    QTest::newRow("+v well-formed, another line")
        << "+v" << QList<QByteArray>{"+v\r\n14.011.053\r\nOK\r\n"} << 1 << versionError << 2
        << "14.011.053";
    // A version that lost a digit counts as garbled: asked again, then the good answer connects.
    QTest::newRow("+v that lost its first digit")
        << "+v" << QList<QByteArray>{"+v\r\n4.010.053\r\nOK\r\n"} << 2 << up << 2 << "14.010.053";
    // Four answers that differ each time: after the fourth ask the session gives up with the
    // link-failure message and status 2 empty.
    QTest::newRow("+v garbled its own way every time")
        << "+v"
        << QList<QByteArray>{v, "+v\r\n14.010.0\r\nOK\r\n", "+v\r\n1\x04.010.053\r\nOK\r\n",
                             "+v\r\n14.010.05s\r\nOK\r\n"}
        << 4 << "ОШИБКА! Сбой соединения!" << 2 << "";

    const QByteArray vp = "+vp\r\n0000p000\r\nOK\r\n";
    QTest::newRow("+vp garbled once")
        << "+vp" << QList<QByteArray>{vp} << 2 << up << 3 << "pic18f6722";
    // Two identical +vp answers are accepted, and status 3 still shows pic18f6722.
    QTest::newRow("+vp the same answer twice is the panel's")
        << "+vp" << QList<QByteArray>{vp, vp} << 2 << up << 3 << "pic18f6722";

    const QByteArray dk = "+dk\r\nq\r\nOK\r\n";
    QTest::newRow("+dk garbled once")
        << "+dk" << QList<QByteArray>{dk} << 2 << up << 3 << "pic18f6722";
    // A repeated +dk garble fails the connect with the version error and leaves status 3 empty.
    QTest::newRow("+dk the same garble twice")
        << "+dk" << QList<QByteArray>{dk, dk} << 2 << versionError << 3 << "";

    const QByteArray imei = "+IMEI\r\n35693803564380\r\nOK\r\n";
    // The 14-digit first answer is retried; the panel's own 15-digit IMEI then fills status 6.
    QTest::newRow("+IMEI garbled once")
        << "+IMEI" << QList<QByteArray>{imei} << 2 << up << 6 << "IMEI: 356938035643809";
    // Repeated identically, the 14-digit IMEI is accepted and shown as it is.
    QTest::newRow("+IMEI the same answer twice is the panel's")
        << "+IMEI" << QList<QByteArray>{imei, imei} << 2 << up << 6 << "IMEI: 35693803564380";
    // No "OK" at all: asked again after the answer's time, not skipped.
    QTest::newRow("+IMEI with its OK garbled")
        << "+IMEI" << QList<QByteArray>{"+IMEI\r\n356938035643809\r\nOJ\r\n"} << 2 << up << 6
        << "IMEI: 356938035643809";
}

void SessionTest::garbledIdentification()
{
    QFETCH(QString, command);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, asked);
    QFETCH(QString, message);
    QFETCH(int, panel);
    QFETCH(QString, shown);

    Rig rig;
    for (const QByteArray &a : answers)
        rig.panel.expect(command, {Chunk{a, 0}});
    rig.startSession();
    // Only the established-connection text counts as success; every other message is a failed
    // connect.
    const bool connects = message == "СОЕДИНЕНИЕ УСТАНОВЛЕНО";
    // The 15 s allow for the retries that garbled answers cause.
    QCOMPARE(rig.sessionUp(15000), connects);
    QTRY_COMPARE_WITH_TIMEOUT(rig.splashText(), message, 5000);
    if (!connects)
        QTRY_VERIFY(rig.modem->isFinished());
    const QStringList sent = rig.panel.commands();
    QCOMPARE(sent.count(command), asked);
    // Only a failed +v stops the connect before authorization; for the other probes the key is
    // expected even when the connect then fails, as with the repeated +dk garble.
    QCOMPARE(sent.contains("+id=7486"), command != "+v" || connects);
    QCOMPARE(rig.status(panel), shown);
}

void SessionTest::noisyLineIdentifies_data()
{
    QTest::addColumn<quint32>("seed");
    // At 2 % of the bytes flipped or dropped both ways, these lines garble
    // an identification answer ("+v" or "+dk") out of shape.
    for (const quint32 seed : {2u, 6u, 42u, 53u})
        QTest::addRow("seed %u", seed) << seed;
}

void SessionTest::noisyLineIdentifies()
{
    QFETCH(quint32, seed);
    Rig rig;
    // 2 % noise; a fixed seed makes each run garble the same bytes.
    rig.panel.setNoise(0.02, seed);
    rig.startSession();
    // 30 s leaves room for the retries the noise forces.
    QVERIFY(rig.sessionUp(30000));
    QCOMPARE(rig.dev.id.FirmwareText, "14.010.053");
    QCOMPARE(rig.dev.id.FirmwareBuild, 53);
    QCOMPARE(rig.dev.id.ChipName, "pic18f6722");
    QCOMPARE(rig.dev.id.DkKind, 1);
    QCOMPARE(rig.dev.id.Imei, "356938035643809");
    // The garble note proves that a retry happened, rather than a lucky clean run.
    QVERIFY(rig.log().contains(" # Искажение на линии: ответ на "));
}

void SessionTest::boardVariant_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("board");
    QTest::newRow("build 33 takes the variant") << 33 << 2;
    QTest::newRow("build 32 does not") << 32 << 1;
}

void SessionTest::boardVariant()
{
    QFETCH(int, build);
    QFETCH(int, board);
    Rig rig;
    // The panel reports board 2 and chip 67k22; only the board kind depends on the build, with 33
    // accepting the variant and 32 keeping 1.
    rig.panel.setBuild(build);
    rig.panel.setBoard(2);
    rig.panel.setChip("67k22");
    rig.startSession();
    QVERIFY(rig.sessionUp());
    QCOMPARE(rig.dev.id.BoardKind, board);
    QCOMPARE(rig.dev.id.ChipKind, 2);
    QCOMPARE(rig.status(3), "pic18f67k22");
}

void SessionTest::authorization_data()
{
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");

    // A key that contains letters is replaced by 7486 instead of being sent.
    QTest::newRow("key with letters falls back to 7486")
        << "12AB"
        << "+id=7486" << QByteArray("OK\r\n") << "СОЕДИНЕНИЕ УСТАНОВЛЕНО";
    // A short key is left-padded with zeros to four digits: "12" goes out as +id=0012.
    QTest::newRow("short key padded")
        << "12"
        << "+id=0012" << QByteArray("OK\r\n") << "СОЕДИНЕНИЕ УСТАНОВЛЕНО";
    // The panel's ERR answer gives the wrong-key message and IGN the one-minute-ignore message.
    QTest::newRow("wrong key") << "1111"
                               << "+id=1111" << QByteArray("ERR\r\n") << "Неверный мастер-ключ!";
    QTest::newRow("ignored for a minute")
        << "1111"
        << "+id=1111" << QByteArray("IGN\r\n") << "Команды будут игнорироваться минуту!";
}

void SessionTest::authorization()
{
    QFETCH(QString, fieldText);
    QFETCH(QString, sent);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);

    Rig rig;
    rig.masterKey = fieldText;
    rig.panel.expect(sent, {Chunk{answer, 0}});
    rig.startSession();
    QTRY_COMPARE_WITH_TIMEOUT(rig.splashText(), message, 5000);
    QVERIFY(rig.panel.commands().contains(sent));
    // The key is a secret: the log shows it masked.
    const QString log = rig.log();
    QVERIFY(log.contains("Авторизация: +id=****"));
    // The full command, digits included, must never reach the log.
    QVERIFY(!log.contains(sent));
}

void SessionTest::silentPanelAfterSixSeconds()
{
    Rig rig;
    // In Silent mode the panel never answers +id.
    rig.panel.setAuthMode(sim::PanelModel::AuthMode::Silent);
    QElapsedTimer t;
    t.start();
    rig.startSession();
    QTRY_COMPARE_WITH_TIMEOUT(rig.splashText(), "Нет ответа от панели", 9000);
    // 5900 ms rather than 6000 leaves slack for timer jitter, but the session must not give up
    // early.
    QVERIFY(t.elapsed() >= 5900);
    QTRY_VERIFY(rig.modem->isFinished());
}

void SessionTest::keepAlivePollsOnlyAfterSilence()
{
    Rig rig;
    // The line must be silent for 1000 ms before a keep-alive poll is allowed.
    rig.dev.keepAliveSilenceMs = 1000;
    rig.startSession();
    QVERIFY(rig.sessionUp());
    rig.dev.KeepAliveInterval = 1;
    // Command 99 makes one +e request with a single attempt, producing real traffic on the line.
    rig.dev.registerCommand(99, [&rig] {
        QString p;
        rig.dev.Request("+e", p, {.timeoutMs = 1000, .attempts = 1});
    });
    rig.panel.setSetting("e", "57");
    // Only commands sent from here on count.
    rig.panel.clearCommands();
    // Traffic every 300 ms: the line never falls silent long enough.
    QElapsedTimer t;
    t.start();
    // A request every 300 ms for 3.5 s keeps each gap under the 1000 ms silence, so no +l may
    // appear.
    while (t.elapsed() < 3500) {
        rig.modem->SetCommand(99);
        QTest::qWait(300);
    }
    QVERIFY(!rig.panel.commands().contains("+l"));
    QVERIFY(rig.panel.commands().contains("+e"));
    // Then silence: one poll comes.
    QVERIFY(rig.panel.waitForCommand("+l", 4000));
    // The poll must not end the session.
    QVERIFY(rig.disconnectClicks == 0);
}

void SessionTest::stopPanel()
{
    {
        // With a phone number, StopPanel must send nothing; the +e written afterwards is the only
        // command the panel sees.
        Rig rig("+79001234567");
        rig.openHere();
        rig.dev.StopPanel();
        // Whatever StopPanel sent would be on the line before this marker.
        rig.modem->WriteRaw("+e\r");
        QVERIFY(rig.panel.waitForCommand("+e", 2000));
        QCOMPARE(rig.panel.commands(), QStringList{"+e"});
    }
    Rig rig;
    rig.openHere();
    rig.dev.StopPanel();
    // Without a phone number, StopPanel sends three "[" and then +sp, in that order.
    QCOMPARE(rig.panel.commands(), QStringList({"[", "[", "[", "+sp"}));
}

void SessionTest::rebootCommandEndsSession()
{
    Rig rig;
    rig.startSession();
    QVERIFY(rig.sessionUp());
    // Command 25 must send +rb and then end the worker by itself.
    rig.modem->SetCommand(25);
    QVERIFY(rig.panel.waitForCommand("+rb", 2000));
    QTRY_VERIFY(rig.modem->isFinished());
    // The worker's disconnect click is queued; draining applies it, and exactly one is expected.
    rig.queue.DrainQueue();
    QCOMPARE(rig.disconnectClicks, 1);
}

void SessionTest::disconnectRebootsAfterRunningExchange()
{
    Rig rig;
    rig.startSession();
    QVERIFY(rig.sessionUp());
    rig.dev.registerCommand(99, [&rig] {
        for (int i = 0; i < 5; ++i) {
            QString p;
            rig.dev.Request("+l", p, {.timeoutMs = 3000, .attempts = 1});
        }
    });
    sim::LineBehaviour slow;
    // Each reply is delayed 300 ms, so the five-request exchange is still running when the stop
    // arrives.
    slow.replyDelayMs = 300;
    rig.panel.setBehaviour(slow);
    rig.panel.clearCommands();
    rig.modem->SetCommand(99);
    QVERIFY(rig.panel.waitForCommand("+l", 2000));
    // The stop is requested while the exchange is still in progress.
    rig.modem->StopWithReboot();
    QElapsedTimer t;
    t.start();
    // Draining between 10 ms waits serves any call the worker is waiting on the main thread for.
    while (!rig.modem->wait(10))
        rig.queue.DrainQueue();
    // Five full 3 s timeouts would take 15 s; the stop must cut the exchange short.
    QVERIFY(t.elapsed() < 3000);
    const QStringList sent = rig.panel.commands();
    // +rb must be the last command and sent only once.
    QCOMPARE(sent.last(), "+rb");
    QCOMPARE(sent.count("+rb"), 1);
    // The reboot got its own answer, not the tail of the one the stop cut short.
    const QString log = rig.log();
    const qsizetype rb = log.indexOf("-> com: +rb");
    // rb > 0 also requires that other log lines come before the reboot.
    QVERIFY(rb > 0);
    QVERIFY(log.indexOf("<- com:  ", rb) > rb);
}

void SessionTest::commandStartsWithoutWaitingForTimer()
{
    // Idle turns far apart: a command that waited for one would be seconds late.
    constexpr int kIdleTurnMs = 10000;
    Rig rig;
    // Idle turns 10 s apart, so any command that waits for a turn shows up as seconds of delay.
    rig.modem->setIdleTurnMs(kIdleTurnMs);
    rig.startSession();
    QVERIFY(rig.sessionUp());
    int worst = 0;
    for (int i = 0; i < 3; ++i) {
        rig.panel.clearCommands();
        QElapsedTimer t;
        t.start();
        // Command 26 sends +t; the time is measured from SetCommand to the panel seeing +t.
        rig.modem->SetCommand(26);
        QVERIFY(rig.panel.waitForCommand("+t", kIdleTurnMs));
        worst = qMax(worst, int(t.elapsed()));
        // Waiting for the command to clear keeps the next round from queueing behind this one.
        QTRY_COMPARE(rig.modem->CurrentCommand(), quint8(0));
    }
    // The limit is a quarter of an idle turn, i.e. 2500 ms; on failure the message prints the
    // worst time.
    QVERIFY2(worst < kIdleTurnMs / 4, qPrintable(QString::number(worst)));
}

QTEST_MAIN(SessionTest)
#include "test_session.moc"

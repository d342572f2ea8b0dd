// A session over a GSM data call: dialling outcomes, the session and its
// hang-up, a dropped call, cancelling, and a whole read-all over the call.
#include "app/Pages.h"
#include "modem_fixture.h"
#include "ui/PageBase.h"

#include <QElapsedTimer>
#include <QTest>

using Dial = sim::ModemFront::Dial;

namespace {
const QString kPhone = QString::fromLatin1(ModemRig::Phone);
const QString kDial = QStringLiteral("ATD ") + kPhone;
const QString kCantDial = QStringLiteral("Не могу дозвониться до: ") + kPhone;
const QString kNoPort = QStringLiteral("ОШИБКА! Com - порт не ответил!");
const QString kNoCall = QStringLiteral("ОШИБКА! Не могу установить цифровое соединение!");
const QString kBroken = QStringLiteral("ОШИБКА! Цифровое соединение разорвано!");
} // namespace

class ModemCallTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialFailures_data();
    void dialFailures();
    void remoteSession();
    void callDropped();
    void hangUpKeepsTheGuardTime();
    void bearerAnsweredInOnePiece();
    void lostCallEndsRetriedRequest_data();
    void lostCallEndsRetriedRequest();
    void cancelWhileConnecting_data();
    void cancelWhileConnecting();
    void readAllOverTheCall();
};

void ModemCallTest::dialFailures_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("notLogged");

    QTest::newRow("NO CARRIER") << int(Dial::NoCarrier) << true << kNoCall << kNoPort;
    QTest::newRow("BUSY") << int(Dial::Busy) << true << kNoCall << kNoPort;
    QTest::newRow("ERROR") << int(Dial::Error) << true << kNoCall << kNoPort;
    QTest::newRow("echo, then no CONNECT in time")
        << int(Dial::Silent) << true << kNoCall << kNoPort;
    QTest::newRow("no answer at all") << int(Dial::Silent) << false << kNoPort << kNoCall;
}

void ModemCallTest::dialFailures()
{
    QFETCH(int, outcome);
    QFETCH(bool, echo);
    QFETCH(QString, logged);
    QFETCH(QString, notLogged);

    ModemRig m;
    m.modem->setEcho(echo);
    m.modem->setDial(Dial(outcome), 50);
    m.rig.startSession();
    QVERIFY(m.finished(8000));

    QCOMPARE(m.progressText(), kCantDial);
    QVERIFY(m.progressTexts.contains("Набор номера: " + kPhone));
    const QString log = m.rig.log();
    QVERIFY(log.contains(logged));
    QVERIFY(!log.contains(notLogged));
    QVERIFY(!log.contains("Цифровое соединение успешно установленно"));
    // No call: nothing to hang up, nothing reached the panel.
    QCOMPARE(m.modem->commands().last(), kDial);
    QVERIFY(m.rig.panel.commands().isEmpty());
    QCOMPARE(m.rig.disconnectClicks, 1);
}

void ModemCallTest::remoteSession()
{
    ModemRig m;
    m.rig.startSession();
    QVERIFY(m.connected(8000));

    const QStringList steps{"Инициализация модема: AT",
                            "Инициализация модема: ATZ",
                            "Инициализация модема: AT+CBST=7,0,1",
                            "Набор номера: " + kPhone,
                            "Цифровое соединение успешно установленно",
                            "Идёт проверка версии!"};
    QCOMPARE(m.progressTexts.mid(m.progressTexts.indexOf(steps.first()), steps.size()), steps);
    QCOMPARE(m.progressText(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    QVERIFY(m.rig.log().contains(" # Цифровое соединение успешно установленно"));
    QCOMPARE(m.rig.panel.commands().mid(0, 3), QStringList({"+v", "+id=7486", "+l"}));
    QVERIFY(m.modem->dataMode());

    // Stopping the panel is for the cable only.
    m.rig.panel.clearCommands();
    m.rig.modem->SetCommand(22);
    QTRY_COMPARE_WITH_TIMEOUT(m.rig.modem->CurrentCommand(), quint8(0), 2000);
    QVERIFY(m.rig.panel.commands().isEmpty());

    // Disconnect: the reboot goes through the call, then the modem hangs up.
    m.rig.modem->StopWithReboot();
    QVERIFY(m.finished(8000));
    QCOMPARE(m.rig.panel.commands(), QStringList{"+rb"});
    QCOMPARE(m.modem->commands(),
             QStringList({"AT", "ATZ", "AT+CBST=7,0,1", kDial, "+++", "ATH", "ATZ"}));
    QVERIFY(!m.modem->inCall());
    QVERIFY(!m.rig.modem->remoteLinkUp());
}

void ModemCallTest::callDropped()
{
    ModemRig m;
    m.rig.startSession();
    QVERIFY(m.connected(8000));
    m.modem->dropCall();
    QVERIFY(m.finished(5000));

    QCOMPARE(m.rig.log().count(kBroken), 1);
    // The worker still hangs up: it cannot know the modem noticed.
    QCOMPARE(m.modem->commands().mid(m.modem->commands().size() - 2), QStringList({"ATH", "ATZ"}));
    QVERIFY(!m.modem->inCall());
    QCOMPARE(m.rig.disconnectClicks, 1);
}

void ModemCallTest::hangUpKeepsTheGuardTime()
{
    ModemRig m;
    // A real modem's guard time of a second on both sides of "+++", on a
    // clock that runs four times as fast: the worker's 500 ms are 2 s to it.
    QElapsedTimer real;
    real.start();
    m.modem->setClock([real] { return real.elapsed() * 4; });
    m.modem->setGuardTimes(1000, 1000);
    m.modem->setCpinDelayMs(4 * 700); // after the worker's first listening, as in the rig
    m.rig.modem->setRemoteTimings(
        {.initPauseMs = 50, .dialTimeoutMs = 600, .guardMs = 500, .escapeOkMs = 2000});
    m.rig.startSession();
    QVERIFY2(m.connected(8000), qPrintable(m.rig.log()));
    m.rig.panel.clearCommands();
    m.rig.modem->StopWithReboot();
    QVERIFY(m.finished(8000));
    // "ATH" went to the modem, not through the call to the panel.
    QCOMPARE(m.rig.panel.commands(), QStringList{"+rb"});
    const QStringList heard = m.modem->commands();
    QCOMPARE(heard.mid(heard.size() - 3), QStringList({"+++", "ATH", "ATZ"}));
    QVERIFY(!m.modem->inCall());
}

void ModemCallTest::bearerAnsweredInOnePiece()
{
    // Echo and "OK" in one read: the bearer is set, no registration poll.
    ModemRig m;
    m.modem->setAnswerDelayMs(0);
    m.rig.startSession();
    QVERIFY(m.connected(8000));
    QCOMPARE(m.count("AT+CREG?"), 0);
    QCOMPARE(m.count("AT+CBST=7,0,1"), 1);
}

void ModemCallTest::lostCallEndsRetriedRequest_data()
{
    QTest::addColumn<int>("attempts");
    QTest::newRow("one attempt") << 1;
    // A retry would talk to the modem, and its answer would hide the loss.
    QTest::newRow("three attempts") << 3;
}

void ModemCallTest::lostCallEndsRetriedRequest()
{
    QFETCH(int, attempts);
    Rig rig(kPhone);
    rig.panel.linkLossInNextReply();
    TModem &m = rig.openHere();
    QString payload;
    QVERIFY(!rig.dev.Request("+l", payload, {.timeoutMs = 300, .attempts = attempts}));
    QCOMPARE(rig.panel.commands(), QStringList{"+l"});
    QVERIFY(m.stopRequested());
    QCOMPARE(rig.log().count(kBroken), 1);
}

void ModemCallTest::cancelWhileConnecting_data()
{
    QTest::addColumn<QString>("waitFor"); // the command the cancel comes after
    QTest::addColumn<bool>("hungUp");

    QTest::newRow("while waiting for the OK to AT") << "AT" << false;
    QTest::newRow("while the number is dialled") << kDial << false;
    QTest::newRow("after CONNECT, before the panel answered") << "+v" << true;
}

void ModemCallTest::cancelWhileConnecting()
{
    QFETCH(QString, waitFor);
    QFETCH(bool, hungUp);

    ModemRig m;
    m.rig.modem->setRemoteTimings({.initPauseMs = 50}); // the real dial wait
    if (waitFor == "AT")
        m.modem->setAnswer("AT", {}); // the echo only: the worker waits for more
    m.modem->setDial(hungUp ? Dial::Connect : Dial::Silent, 50);
    m.rig.panel.expect("+v", {}); // a panel that keeps quiet
    m.rig.startSession();
    if (hungUp)
        QVERIFY(m.rig.panel.waitForCommand(waitFor, 8000));
    else
        QVERIFY(m.modem->waitForCommand(waitFor, 8000));
    QElapsedTimer clock;
    clock.start();
    m.rig.modem->Stop(); // "Отмена" in the progress dialog
    QVERIFY(m.finished(5000));
    QVERIFY(clock.elapsed() < (hungUp ? 4000 : 1000));

    QCOMPARE(m.modem->commands().contains("ATH"), hungUp);
    QCOMPARE(m.modem->commands().contains("+++"), hungUp);
    QVERIFY(!m.modem->inCall());
    // Cancelled, not failed.
    QVERIFY(!m.rig.log().contains(kNoPort));
    QVERIFY(!m.progressTexts.contains(kCantDial));
    QVERIFY(!m.progressTexts.contains("ОШИБКА инициализации модема: AT"));
}

void ModemCallTest::readAllOverTheCall()
{
    // The same read-all over a cable and over the call: the panel must hear
    // the same commands and the pages report the same.
    QStringList heard[2];
    QStringList messages[2];
    for (int remote = 0; remote < 2; ++remote) {
        std::unique_ptr<ModemRig> modemRig;
        std::unique_ptr<Rig> cableRig;
        Rig *rig;
        if (remote) {
            modemRig = std::make_unique<ModemRig>();
            rig = &modemRig->rig;
        } else {
            cableRig = std::make_unique<Rig>();
            rig = cableRig.get();
        }
        QWidget host; // never shown: the pages stay off the screen
        const QList<TPageBase *> pages = createPages();
        for (TPageBase *p : pages) {
            p->setParent(&host);
            p->attachDevice(&rig->dev);
            rig->dev.registerPage(p);
        }
        rig->queue.sinks().message = [&messages, remote](const QString &t) {
            messages[remote] << t;
        };
        rig->startSession();
        QVERIFY(remote ? modemRig->connected(8000) : rig->sessionUp(5000));
        rig->panel.clearCommands();
        rig->modem->SetCommand(5);
        QTRY_VERIFY_WITH_TIMEOUT((rig->queue.DrainQueue(), !messages[remote].isEmpty()), 60000);
        QVERIFY(rig->modem->isRunning());
        heard[remote] = rig->panel.commands();
        rig->stopSession();
        modemRig.reset();
        cableRig.reset();
    }
    QCOMPARE(messages[1], messages[0]);
    QCOMPARE(messages[1].last(), "Чтение всех параметров завершено!");
    QCOMPARE(heard[1], heard[0]);
}

QTEST_MAIN(ModemCallTest)
#include "test_modem_call.moc"

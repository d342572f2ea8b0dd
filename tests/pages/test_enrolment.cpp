// Registration and deletion of the four radio device kinds against the
// simulated panel: what the panel received, what the search dialog shows and
// what the device pages were told.
#include "common/Rig.h"
#include "link/PageRegistry.h"
#include "link/PanelPage.h"
#include "link/Timeouts.h"
#include "link/WorkerCommand.h"
#include "pages/radio/RadioDevicePage.h"
#include "pages/radio/RadioEnrolment.h"
#include "pages/radio/RelayMemory.h"
#include "pages/radio/SearchMessageDialog.h"
#include "settings/IniFile.h"
#include "sim/RadioDevices.h"

#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

// Drives RadioEnrolment's add and remove calls through a Rig connected to the simulated panel,
// then checks the commands the panel received, the SearchMessageDialog's text and buttons, what
// each recording device page was told, the lock history and the values the panel stores. EnrolRig
// holds the Rig, four FakeDevicePage objects registered with the device, and enrolment settings
// shortened for tests. A test builds it, calls connect() to open a session and empty the command
// log, starts an add or remove, then waits with waitFor or waitIdle, which keep draining the
// main-thread queue while the worker talks to the panel. Panel settings such as enrol.outcome and
// scripted replies given to panel.expect pick the case under test. The metatype declaration lets
// RadioDevice be a data column read back with QFETCH.
Q_DECLARE_METATYPE(RadioDevice)

namespace {

// Relay payload that the relay rows expect after "+L1=" and in the log; it is used as an opaque
// value and never parsed here.
const QString kRelayData = QString("80").repeated(18);

// Stands in for a device page: records what the enrolment told it.
class FakeDevicePage : public QWidget, public TPanelPage, public IRadioDevicePage
{
public:
    explicit FakeDevicePage(int code)
        : m_code(code)
    {}
    int pageCode() const override { return m_code; }
    void radioDeviceDeleted(TDevVelmar &, RadioDevice, int number) override
    {
        // The list is appended under the mutex, and calls() copies it under the same mutex, so a
        // reader never sees it half-appended.
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("deleted %1:%2").arg(m_code).arg(number);
    }
    void radioDeviceAdded(TDevVelmar &, RadioDevice, int number, QChar typeCode) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("added %1:%2:%3")
                       .arg(m_code)
                       .arg(number)
                       .arg(typeCode.isNull() ? QString() : QString(typeCode));
    }
    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    int m_code;
    QMutex m_mutex;
    QStringList m_calls;
};

// One rig per test function, built fresh for each data row, so settings, spies and the command log
// never carry over between rows.
struct EnrolRig
{
    Rig rig;
    FakeDevicePage sensors{PageCode::RadioSensors};
    FakeDevicePage fobs{PageCode::KeyFobs};
    FakeDevicePage keypads{PageCode::Keypads};
    FakeDevicePage relays{PageCode::RelayAll};
    QMutex lockMutex;
    QList<bool> locks;

    EnrolRig()
    {
        // Attach must come before settings(): an unattached device has no settings
        // (nothingWithoutSession expects null), so s below would be null.
        RadioEnrolment::attach(&rig.dev);
        // As the relay pages do in the program: the memory is made on the
        // main thread before any worker asks for it.
        RelayMemory::of(rig.dev);
        RadioEnrolment::Settings *s = RadioEnrolment::settings(rig.dev);
        // Shortened timings keep rows fast; relayTimeoutMs bounds how long a relay search waits.
        s->foundPauseMs = 50;
        s->relayTimeoutMs = 1500;
        s->shownMode = [this] { return rig.status(4); };
        for (FakeDevicePage *p : pages())
            rig.dev.registerPage(p);
        // Every lock and unlock the enrolment posts is recorded in order; the tests expect exactly
        // one lock followed by one unlock, {true, false}, for each add or remove that reached the
        // panel.
        rig.dev.ui().postLock = [this](bool locked) {
            QMutexLocker lock(&lockMutex);
            locks << locked;
        };
        // Simulated panel setting read by the panel itself, not by the enrolment.
        rig.panel.setSetting("enrol.waitMs", "200");
    }

    QList<FakeDevicePage *> pages() { return {&sensors, &fobs, &keypads, &relays}; }
    // Relay and any value the switch does not list both fall through to the relay page.
    FakeDevicePage &pageOf(RadioDevice kind)
    {
        switch (kind) {
        case RadioDevice::Sensor:
            return sensors;
        case RadioDevice::KeyFob:
            return fobs;
        case RadioDevice::Keypad:
            return keypads;
        case RadioDevice::Relay:
            break;
        }
        return relays;
    }
    // Pages are concatenated in the fixed order of pages(), so expected call lists follow that
    // order across pages.
    QStringList calls()
    {
        QStringList out;
        for (FakeDevicePage *p : pages())
            out += p->calls();
        return out;
    }
    QList<bool> lockHistory()
    {
        QMutexLocker lock(&lockMutex);
        return locks;
    }

    // Clearing the command log after the session is up leaves only the enrolment's own commands
    // for sent() to report.
    bool connect()
    {
        rig.startSession();
        if (!rig.sessionUp())
            return false;
        rig.panel.clearCommands();
        return true;
    }
    SearchMessageDialog *dialog() { return RadioEnrolment::dialog(rig.dev); }
    // Poll commands are left out, so expected lists hold just the enrolment's commands.
    QStringList sent() const { return rig.commandsWithoutPolls(); }

    // Serves the main thread until the condition holds.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000)
    {
        // The condition is checked after each drain, so it sees the effect of any dialog or page
        // update the worker has just queued.
        return QTest::qWaitFor(
            [&] {
                rig.queue.DrainQueue();
                return condition();
            },
            timeoutMs);
    }
    bool waitIdle(int timeoutMs = 15000)
    {
        // CurrentCommand() returning 0 is taken as the modem being idle, as checked right after
        // connect() in notFoundGoesOnUntilStopped.
        const bool idle = waitFor([this] { return rig.modem->CurrentCommand() == 0; }, timeoutMs);
        // One more drain picks up work queued by the worker's last step before it went idle.
        rig.queue.DrainQueue();
        return idle;
    }
    // Returns the named delete question on the page once it is visible, or null if it was never
    // created or did not show within two seconds.
    QMessageBox *question(QWidget *page)
    {
        auto *box = page->findChild<QMessageBox *>("enrolDeleteQuestion");
        return box && QTest::qWaitFor([box] { return box->isVisible(); }, 2000) ? box : nullptr;
    }
    // A command that shows the line is free: nothing else arrives with it.
    QStringList afterMarker()
    {
        // Tests compare the result with exactly {"+qt"}; any command still pending from the
        // enrolment would appear beside it.
        rig.panel.clearCommands();
        rig.runCommand(WorkerCommand::StartPanel);
        return sent();
    }
};

// Partition, delay and mask default to 0; only the fields for the kind under test matter in each
// row.
RadioEnrolment::Request request(RadioDevice kind, int number, int partition = 0, int delay = 0,
                                quint8 mask = 0)
{
    RadioEnrolment::Request r;
    r.kind = kind;
    r.number = number;
    r.partitionIndex = partition;
    r.delayIndex = delay;
    r.fobMask = mask;
    return r;
}

} // namespace

// Each _data slot fills the rows for the test slot of the same name; QtTest runs the test once per
// row.
class TestEnrolment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchEnds_data();
    void searchEnds();
    void notFoundGoesOnUntilStopped_data();
    void notFoundGoesOnUntilStopped();
    void stopClosesTheDialog_data();
    void stopClosesTheDialog();
    void closingTheDialogCancels_data();
    void closingTheDialogCancels();
    void customPeriod_data();
    void customPeriod();
    void periodEdit();
    void relayWrongAcknowledgement();
    void refusedRegistration();
    void modeRefused_data();
    void modeRefused();
    void deletions_data();
    void deletions();
    void deletionNotConfirmed();
    void searchOutlivesDeadLine();
    void silentDeletionEndsSession();
    void deletionNotOfferedDuringSearch();
    void nothingWithoutSession();
    void numbersTheKindHasNot();
};

void TestEnrolment::searchEnds_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("partition");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("presentAt");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("calls");
    // Split at '=' into a name and a value, so the value itself must not contain '='.
    QTest::addColumn<QString>("stored"); // name=value in the panel, or empty

    const auto S = RadioDevice::Sensor;
    const auto F = RadioDevice::KeyFob;
    const auto K = RadioDevice::Keypad;
    const auto R = RadioDevice::Relay;
    // Partition 2 is entry 1, "8 сек" entry 2.
    QTest::newRow("sensor 10 found")
        << S << 10 << 1 << 2 << 0 << "found"
        << "" << QStringList{"+l=1", "+L0A=0AF20A0", "+l=0"} << "Радиодатчик №10 успешно найден"
        << "OK" << QStringList{"added 12:10:1"} << "z0A=0A12020";
    // presentAt is what the simulated panel reports as the slot already holding the device: "05"
    // reads as 5 here and "0C" as 12 in the fob row, and the page is told that number rather than
    // the one requested.
    QTest::newRow("sensor 10 already as 5") << S << 10 << 1 << 2 << 0 << "present"
                                            << "05" << QStringList{"+l=1", "+L0A=0AF20A0", "+l=0"}
                                            << "Этот датчик уже есть в памяти панели под номером 5"
                                            << "OK" << QStringList{"added 12:5:"} << "";
    QTest::newRow("fob 3 found") << F << 3 << 0 << 0 << 0x05 << "found"
                                 << "" << QStringList{"+l=3", "+L03=0305", "+l=0"}
                                 << "Брелок №3 успешно найден"
                                 << "OK" << QStringList{"added 8:3:"} << "b03=0305";
    QTest::newRow("fob 3 already as 12") << F << 3 << 0 << 0 << 0x05 << "present"
                                         << "0C" << QStringList{"+l=3", "+L03=0305", "+l=0"}
                                         << "Этот брелок уже есть в памяти панели под номером 12"
                                         << "OK" << QStringList{"added 8:12:"} << "";
    QTest::newRow("keypad 1 found")
        << K << 1 << 0 << 0 << 0 << "found"
        << "" << QStringList{"+l=6", "+L0=0", "+l=0"} << "Клавиатура №1 успешно найдена"
        << "OK" << QStringList{"added 45:1:"} << "L0=0";
    QTest::newRow("keypad 4 found")
        << K << 4 << 0 << 0 << 0 << "found"
        << "" << QStringList{"+l=6", "+L3=3", "+l=0"} << "Клавиатура №4 успешно найдена"
        << "OK" << QStringList{"added 45:4:"} << "L3=0";
    // For keypads the reported slot is zero-based: "2" gives number 3, matching keypad 4 being
    // sent as "+L3".
    QTest::newRow("keypad 4 already as 3")
        << K << 4 << 0 << 0 << 0 << "present"
        << "2" << QStringList{"+l=6", "+L3=3", "+l=0"}
        << "Эта клавиатура уже есть в памяти панели под номером 3"
        << "OK" << QStringList{"added 45:3:"} << "";
    // A relay add starts with "+dl1" for relay 2, one below the number, and the relay page is told
    // that slot was deleted before any outcome; dl1 is preset to 1 for these rows in searchEnds.
    QTest::newRow("relay 2 found")
        << R << 2 << 0 << 0 << 0 << "found"
        << "" << QStringList{"+dl1", "+l=5", "+L1=" + kRelayData, "+l=0"}
        << "Радиореле успешно добавлено"
        << "Ok" << QStringList{"deleted 500:1", "added 500:2:"} << "dl1=1";
    // Here the search ends with the cancel caption and only the deletion call, and dl1 reads 0
    // afterwards.
    QTest::newRow("relay 2 already present")
        << R << 2 << 0 << 0 << 0 << "present"
        << "" << QStringList{"+dl1", "+l=5", "+L1=" + kRelayData, "+l=0"}
        << "Радиореле уже присутствует в системе"
        << "Отмена" << QStringList{"deleted 500:1"} << "dl1=0";
}

void TestEnrolment::searchEnds()
{
    QFETCH(RadioDevice, kind);
    QFETCH(int, number);
    QFETCH(int, partition);
    QFETCH(int, delay);
    QFETCH(int, mask);
    QFETCH(QString, outcome);
    QFETCH(QString, presentAt);
    QFETCH(QStringList, sent);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QStringList, calls);
    QFETCH(QString, stored);

    EnrolRig t;
    t.rig.panel.setSetting("enrol.outcome", outcome);
    t.rig.panel.setSetting("enrol.presentAt", presentAt);
    // Only relay rows need the slot held beforehand, so the leading "+dl1" has something to
    // delete.
    if (kind == RadioDevice::Relay)
        t.rig.panel.setSetting("dl1", "1");
    QVERIFY(t.connect());

    FakeDevicePage &page = t.pageOf(kind);
    RadioEnrolment::add(t.rig.dev, &page, request(kind, number, partition, delay, quint8(mask)));
    // The dialog exists as soon as add() returns, before the worker has sent anything.
    QVERIFY(t.dialog());
    QVERIFY(t.waitIdle());

    QCOMPARE(t.sent(), sent);
    QVERIFY(t.dialog()->isVisible());
    QCOMPARE(t.dialog()->lbMessage->text(), message);
    QCOMPARE(t.dialog()->lbType->text(), QString());
    // Captions are compared exactly; the rows expect "OK" for the other kinds but "Ok" for a found
    // relay.
    QCOMPARE(t.dialog()->btnOKCancel->text(), caption);
    QCOMPARE(t.calls(), calls);
    QCOMPARE(t.lockHistory(), (QList<bool>{true, false}));
    if (!stored.isEmpty()) {
        const QStringList nv = stored.split('=');
        QCOMPARE(t.rig.panel.setting(nv[0]), nv[1]);
    }
    // Every piece the panel sent is in the exchange log.
    if (kind == RadioDevice::Relay && outcome == "found")
        QVERIFY(t.rig.log().contains("r01" + kRelayData));
    else if (kind == RadioDevice::Sensor && outcome == "found")
        QVERIFY(t.rig.log().contains("z0A12020"));
}

void TestEnrolment::notFoundGoesOnUntilStopped_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("sensor 10") << RadioDevice::Sensor << 10 << "Радиодатчик №10 не найден"
                               << QStringList{"+l=1", "+L0A=0AF1000", "+l=0"};
    QTest::newRow("fob 3") << RadioDevice::KeyFob << 3 << "Брелок №3 не найден"
                           << QStringList{"+l=3", "+L03=0300", "+l=0"};
    QTest::newRow("keypad 4") << RadioDevice::Keypad << 4 << "Клавиатура №4 не найдена"
                              << QStringList{"+l=6", "+L3=3", "+l=0"};
}

void TestEnrolment::notFoundGoesOnUntilStopped()
{
    QFETCH(RadioDevice, kind);
    QFETCH(int, number);
    QFETCH(QString, message);
    QFETCH(QStringList, sent);

    EnrolRig t;
    t.rig.panel.setSetting("enrol.outcome", "notfound");
    QVERIFY(t.connect());
    // The modem is idle after connect(), which waitIdle relies on as its end condition.
    const quint8 code = t.rig.modem->CurrentCommand();
    QCOMPARE(code, quint8(0));
    RadioEnrolment::add(t.rig.dev, &t.pageOf(kind), request(kind, number));
    SearchMessageDialog *d = t.dialog();
    // Waiting on the message text rather than idleness, since a not-found search keeps the modem
    // busy until stopped.
    QVERIFY(t.waitFor([d, message] { return d->lbMessage->text() == message; }));
    QCOMPARE(d->btnOKCancel->text(), QString("Ok"));

    // "Ok" only closes the dialog: the panel goes on listening.
    d->btnOKCancel->click();
    QVERIFY(!d->isVisible());
    QVERIFY(!t.rig.dev.CancelRequested);
    // The command is still running after the dialog closed.
    QVERIFY(t.rig.modem->CurrentCommand() != 0);

    // The stop button ends it.
    t.rig.dev.CancelRequested = true;
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), sent);
    // A search that found nothing tells no page anything.
    QCOMPARE(t.calls(), QStringList());
    QCOMPARE(t.lockHistory(), (QList<bool>{true, false}));
}

void TestEnrolment::stopClosesTheDialog_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<int>("number");
    QTest::newRow("sensor 10") << RadioDevice::Sensor << 10;
    QTest::newRow("fob 3") << RadioDevice::KeyFob << 3;
    QTest::newRow("keypad 4") << RadioDevice::Keypad << 4;
    QTest::newRow("relay 2") << RadioDevice::Relay << 2;
}

void TestEnrolment::stopClosesTheDialog()
{
    QFETCH(RadioDevice, kind);
    QFETCH(int, number);
    EnrolRig t;
    t.rig.panel.setSetting("enrol.outcome", "silent");
    QVERIFY(t.connect());
    RadioEnrolment::add(t.rig.dev, &t.pageOf(kind), request(kind, number));
    QVERIFY(t.waitFor([&t] { return t.dialog() && t.dialog()->isVisible(); }));
    // A silent panel leaves the search running, so the button still offers cancel.
    QCOMPARE(t.dialog()->btnOKCancel->text(), QString("Отмена"));

    t.rig.dev.CancelRequested = true; // the main window's "Стоп"
    QVERIFY(t.waitIdle());
    // Drains once more for the dialog hide queued after the modem went idle.
    t.rig.queue.DrainQueue();
    QVERIFY(!t.dialog()->isVisible());
}

void TestEnrolment::closingTheDialogCancels_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("sensor, Отмена")
        << RadioDevice::Sensor << true << QStringList{"+l=1", "+L0A=0AF1000", "+l=0"};
    QTest::newRow("sensor, title bar")
        << RadioDevice::Sensor << false << QStringList{"+l=1", "+L0A=0AF1000", "+l=0"};
    QTest::newRow("keypad, Отмена")
        << RadioDevice::Keypad << true << QStringList{"+l=6", "+L9=9", "+l=0"};
    QTest::newRow("relay, Отмена")
        << RadioDevice::Relay << true << QStringList{"+dl9", "+l=5", "+L9=" + kRelayData, "+l=0"};
}

void TestEnrolment::closingTheDialogCancels()
{
    QFETCH(RadioDevice, kind);
    QFETCH(bool, byButton);
    QFETCH(QStringList, sent);
    // Each kind gets a number valid for it; the '9' in each expected command is replaced by number
    // - 1. Keypad 4 turns "+L9=9" into "+L3=3" and relay 2 turns "+dl9" and "+L9=" into "+dl1" and
    // "+L1="; the sensor strings hold no '9' and stay as written.
    const int number = kind == RadioDevice::Sensor ? 10 : kind == RadioDevice::Keypad ? 4 : 2;
    for (QString &c : sent)
        c.replace('9', QString::number(number - 1));

    EnrolRig t;
    t.rig.panel.setSetting("enrol.outcome", "silent");
    QVERIFY(t.connect());
    RadioEnrolment::add(t.rig.dev, &t.pageOf(kind), request(kind, number));
    // sent[size - 2] is the registration command just before "+l=0"; waiting for it means
    // cancelling interrupts the search, not the mode change.
    QVERIFY(t.rig.panel.waitForCommand(sent.at(sent.size() - 2), 10000));
    SearchMessageDialog *d = t.dialog();
    QVERIFY(t.waitFor([d] { return d->isVisible(); }));
    QCOMPARE(d->btnOKCancel->text(), QString("Отмена"));
    if (byButton)
        d->btnOKCancel->click();
    else
        d->close();
    // Both the button and the title-bar close hide the dialog at once, and the search still ends
    // with "+l=0".
    QVERIFY(!d->isVisible());
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), sent);
    QCOMPARE(t.lockHistory(), (QList<bool>{true, false}));
    // Even a cancelled relay search has already deleted its slot, so the relay page gets that
    // call.
    const QStringList calls =
        kind == RadioDevice::Relay ? QStringList{"deleted 500:1"} : QStringList();
    QCOMPARE(t.calls(), calls);
}

void TestEnrolment::customPeriod_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("sent");
    // In both custom rows "+Rn=" carries twice the seconds in hex: 5 gives 0A and 17 gives 22; the
    // standard row sends no "+Rn" at all.
    QTest::newRow("5 s") << true << "" << QStringList{"+Rn=0A", "+l=1", "+L0A=0AF20A0", "+l=0"};
    QTest::newRow("17 s") << true << "17" << QStringList{"+Rn=22", "+l=1", "+L0A=0AF20A0", "+l=0"};
    QTest::newRow("standard") << false << "" << QStringList{"+l=1", "+L0A=0AF20A0", "+l=0"};
}

void TestEnrolment::customPeriod()
{
    QFETCH(bool, custom);
    QFETCH(QString, typed);
    QFETCH(QStringList, sent);

    EnrolRig t;
    IniFile config;
    // The config is set before the session so every later add can read it.
    RadioEnrolment::settings(t.rig.dev)->config = &config;
    QVERIFY(t.connect());
    // "current.ini" is asked at each add, not once at start.
    config.setValue("formMessage", "advanceAdd", "true");
    RadioEnrolment::add(t.rig.dev, &t.sensors, request(RadioDevice::Sensor, 10, 1, 2));
    SearchMessageDialog *d = t.dialog();
    QVERIFY(d->isVisible());
    // With advanceAdd on, add() first shows the choice panel RzPanel1 with an OK caption.
    QVERIFY(d->RzPanel1->isVisible());
    QVERIFY(!d->RzPanel2->isVisible());
    QCOMPARE(d->btnOKCancel->text(), QString("OK"));
    // The choice comes first: nothing went to the panel.
    QCOMPARE(t.afterMarker(), QStringList{"+qt"});
    t.rig.panel.clearCommands();

    // Button2 opens the period edit, which starts at 5; Button1 picks the standard search and
    // sends no period.
    if (custom) {
        d->Button2->click();
        QVERIFY(!d->RzPanel1->isVisible());
        QVERIFY(d->RzPanel2->isVisible());
        QCOMPARE(d->Edit1->text(), QString("5"));
        if (!typed.isEmpty()) {
            d->Edit1->clear();
            QTest::keyClicks(d->Edit1, typed);
        }
        d->btnOKCancel->click();
        QVERIFY(!d->RzPanel2->isVisible());
    } else {
        d->Button1->click();
        QVERIFY(!d->RzPanel1->isVisible());
    }
    QCOMPARE(d->btnOKCancel->text(), QString("Отмена"));
    // The caption is back to OK once the search has finished.
    QVERIFY(t.waitFor([d] { return d->btnOKCancel->text() == "OK"; }));
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), sent);
    QCOMPARE(d->lbMessage->text(), QString("Радиодатчик №10 успешно найден"));
    if (custom)
        QCOMPARE(t.rig.panel.setting("enrol.period"), sent.first().mid(4));

    // Switched off meanwhile: the next add searches at once.
    config.setValue("formMessage", "advanceAdd", "false");
    t.rig.panel.clearCommands();
    RadioEnrolment::add(t.rig.dev, &t.sensors, request(RadioDevice::Sensor, 11, 1, 2));
    QVERIFY(!d->RzPanel1->isVisible());
    QCOMPARE(d->btnOKCancel->text(), QString("Отмена"));
    QVERIFY(t.waitIdle());
    // Sensor 11 is sent as "0B" and no period precedes it, because advanceAdd was read again at
    // this add.
    QCOMPARE(t.sent(), QStringList({"+l=1", "+L0B=0BF20A0", "+l=0"}));
}

void TestEnrolment::periodEdit()
{
    // The dialog is used on its own here, without a rig, to test the edit and the signals alone.
    SearchMessageDialog d;
    d.openChoice("Идет поиск радиодатчика...");
    d.Button2->click();
    QCOMPARE(d.Edit1->text(), QString("5"));
    // Only digits; a value above 60 becomes 60 as it is typed.
    d.Edit1->clear();
    // The letter is refused and "70" is above 60, so the edit ends as "60".
    QTest::keyClicks(d.Edit1, "7a0");
    QCOMPARE(d.Edit1->text(), QString("60"));
    // Below 5 (or nothing) becomes 5 once the edit is left.
    d.Edit1->clear();
    QTest::keyClicks(d.Edit1, "3");
    QCOMPARE(d.Edit1->text(), QString("3"));
    // keyClicks does not move focus away, so editingFinished is emitted by hand to apply the lower
    // bound.
    Q_EMIT d.Edit1->editingFinished();
    QCOMPARE(d.Edit1->text(), QString("5"));
    d.Edit1->clear();
    Q_EMIT d.Edit1->editingFinished();
    QCOMPARE(d.Edit1->text(), QString("5"));
    // The choice made, closing the dialog is the search's cancel.
    QSignalSpy cancelled(&d, &SearchMessageDialog::cancelRequested);
    QSignalSpy chosen(&d, &SearchMessageDialog::searchChosen);
    d.btnOKCancel->click();
    QCOMPARE(chosen.count(), 1);
    // The first click after Button2 reports the choice with true and cancels nothing; the second
    // click, during the search, cancels.
    QCOMPARE(chosen.at(0).at(0).toBool(), true);
    QCOMPARE(cancelled.count(), 0);
    d.btnOKCancel->click();
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!d.isVisible());
    // Closing the choice itself ("OK") cancels nothing.
    d.openChoice("Идет поиск радиодатчика...");
    d.btnOKCancel->click();
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!d.isVisible());
}

void TestEnrolment::relayWrongAcknowledgement()
{
    EnrolRig t;
    QVERIFY(t.connect());
    // The simulated panel answers the relay data with "r02" and a stray line, while the found row
    // logs "r01"; the stray text appears in parentheses in the alarm shown and logged.
    t.rig.panel.expect("+L1=" + kRelayData, {{"r02\r\nnoise\r\n", 0}});
    RadioEnrolment::add(t.rig.dev, &t.relays, request(RadioDevice::Relay, 2));
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), (QStringList{"+dl1", "+l=5", "+L1=" + kRelayData, "+l=0"}));
    const QString alarm = "АЛАРМА!!!! Что-то пошло не так (noise)";
    QCOMPARE(t.dialog()->lbMessage->text(), alarm);
    QCOMPARE(t.dialog()->btnOKCancel->text(), QString("Отмена"));
    QVERIFY(t.rig.log().contains(alarm));
    // The slot deleted at the start stays reported; nothing is added.
    QCOMPARE(t.calls(), QStringList{"deleted 500:1"});
}

void TestEnrolment::refusedRegistration()
{
    // The panel refuses a registration outside its adding mode: the search
    // ends with the kind's failure instead of waiting for a person.
    EnrolRig t;
    QVERIFY(t.connect());
    // Scripted replies: the mode command is accepted, the registration answered with ERR.
    t.rig.panel.expect("+l=3", {{"+l=3\r\nOK\r\n", 0}});
    t.rig.panel.expect("+L03=0301", {{"+L03=0301\r\nERR\r\n", 0}});
    // Mask 0x01 ends the fob command in "01", where the rows with mask 0x05 send "05".
    RadioEnrolment::add(t.rig.dev, &t.fobs, request(RadioDevice::KeyFob, 3, 0, 0, 0x01));
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), (QStringList{"+l=3", "+L03=0301", "+l=0"}));
    QCOMPARE(t.dialog()->lbMessage->text(), QString("Ошибка при добавлении брелка!"));
    QCOMPARE(t.dialog()->btnOKCancel->text(), QString("Ok"));
    QCOMPARE(t.calls(), QStringList());
}

void TestEnrolment::modeRefused_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("message");
    QTest::newRow("sensor: back to work all the same")
        << RadioDevice::Sensor << QStringList{"+l=1", "+l=1", "+l=1", "+l=0"}
        << "Ошибка при добавлении!";
    QTest::newRow("fob: back to work all the same")
        << RadioDevice::KeyFob << QStringList{"+l=3", "+l=3", "+l=3", "+l=0"}
        << "Ошибка при добавлении брелка!";
    // The keypad row expects no "+l=0" after the three refusals, while sensor and fob rows still
    // send one.
    QTest::newRow("keypad") << RadioDevice::Keypad << QStringList{"+l=6", "+l=6", "+l=6"}
                            << "Ошибка при добавлении!";
    QTest::newRow("relay") << RadioDevice::Relay << QStringList{"+dl1", "+l=5", "+l=5", "+l=5"}
                           << "Не удалось перейти в режим добавления радиореле";
}

void TestEnrolment::modeRefused()
{
    QFETCH(RadioDevice, kind);
    QFETCH(QStringList, sent);
    QFETCH(QString, message);
    // Each refused "+l=" costs a whole answer timeout: shortened here.
    Timeouts::setScale(0.1);
    // Restores the scale in its destructor, so a failing QVERIFY that returns early still leaves
    // later tests at full timing.
    struct Restore
    {
        ~Restore() { Timeouts::setScale(1); }
    } restore;
    EnrolRig t;
    QVERIFY(t.connect());
    // The relay's first command is "+dl1", so its mode command is the second entry.
    const QString mode = sent.at(kind == RadioDevice::Relay ? 1 : 0);
    // Three ERR replies queued, one for each mode attempt the rows expect.
    for (int i = 0; i < 3; ++i)
        t.rig.panel.expect(mode, {{(mode + "\r\nERR\r\n").toLatin1(), 0}});
    RadioEnrolment::add(t.rig.dev, &t.pageOf(kind), request(kind, 2));
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), sent);
    QVERIFY(t.dialog()->isVisible());
    QCOMPARE(t.dialog()->lbMessage->text(), message);
    QCOMPARE(t.dialog()->btnOKCancel->text(), QString("Ok"));
    QVERIFY(t.rig.log().contains(message));
    QCOMPARE(t.lockHistory(), (QList<bool>{true, false}));
}

void TestEnrolment::deletions_data()
{
    QTest::addColumn<RadioDevice>("kind");
    QTest::addColumn<int>("number");
    // Held is preset in the panel before connecting; left is read back afterwards.
    QTest::addColumn<QString>("held");    // name=value the panel holds
    QTest::addColumn<QString>("refusal"); // the command the panel refuses, if any
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("left"); // name=value afterwards
    QTest::addColumn<QString>("logged");

    const QString sure = "Вы уверены, что хотите удалить ";
    QTest::newRow("sensor 7") << RadioDevice::Sensor << 7 << "z07=0741031"
                              << "" << sure + "радиодатчик?" << QStringList{"+z07=07FFFFF", "+l=0"}
                              << QStringList{"deleted 12:7"} << "z07=07FFFFF"
                              << "";
    QTest::newRow("sensor 7 refused")
        << RadioDevice::Sensor << 7 << "z07=0741031"
        << "+z07=07FFFFF" << sure + "радиодатчик?" << QStringList{"+z07=07FFFFF", "+l=0"}
        << QStringList() << "z07=0741031"
        << "Ошибка при удалении!";
    QTest::newRow("fob 3") << RadioDevice::KeyFob << 3 << "b03=0305"
                           << "" << sure + "брелок № 3" << QStringList{"+b03=03FF", "+l=0"}
                           << QStringList{"deleted 8:3"} << "b03=03FF"
                           << "";
    QTest::newRow("fob 3 refused")
        << RadioDevice::KeyFob << 3 << "b03=0305"
        << "+b03=03FF" << sure + "брелок № 3" << QStringList{"+b03=03FF", "+l=0"} << QStringList()
        << "b03=0305"
        << "Ошибка при удалении брелка!";
    QTest::newRow("keypad 4") << RadioDevice::Keypad << 4 << "L3=0"
                              << "" << sure + "клавиатуру?" << QStringList{"+L3=6"}
                              << QStringList{"deleted 45:3"} << "L3=6"
                              << "";
    // The panel's answer decides, not the sending of the command.
    QTest::newRow("keypad 4 refused")
        << RadioDevice::Keypad << 4 << "L3=0"
        << "+L3=6" << sure + "клавиатуру?" << QStringList{"+L3=6"} << QStringList() << "L3=0"
        << "Ошибка при удалении!";
    QTest::newRow("relay 2") << RadioDevice::Relay << 2 << "dl1=1"
                             << ""
                             << "Вы действительно хотите удалить радиореле?" << QStringList{"+dl1"}
                             << QStringList{"deleted 500:1"} << "dl1=0"
                             << "Радиореле успешно удалено";
    // A refused relay deletion is sent three times, as listed, and dl1 keeps its value.
    QTest::newRow("relay 2 refused")
        << RadioDevice::Relay << 2 << "dl1=1"
        << "+dl1"
        << "Вы действительно хотите удалить радиореле?" << QStringList{"+dl1", "+dl1", "+dl1"}
        << QStringList() << "dl1=1"
        << "Радиореле не было удалено";
}

void TestEnrolment::deletions()
{
    QFETCH(RadioDevice, kind);
    QFETCH(int, number);
    QFETCH(QString, held);
    QFETCH(QString, refusal);
    QFETCH(QString, question);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, calls);
    QFETCH(QString, left);
    QFETCH(QString, logged);

    EnrolRig t;
    t.rig.panel.setSetting(held.section('=', 0, 0), held.section('=', 1));
    QVERIFY(t.connect());
    if (!refusal.isEmpty()) {
        // One ERR reply per time the row expects the refused command to be sent, three for the
        // relay.
        for (int i = 0; i < sent.count(refusal); ++i)
            t.rig.panel.expect(refusal, {{(refusal + "\r\nERR\r\n").toLatin1(), 0}});
    }
    FakeDevicePage &page = t.pageOf(kind);
    RadioEnrolment::remove(t.rig.dev, &page, request(kind, number));
    // The question is a child of the page that asked; remove() sends nothing until it is answered.
    QMessageBox *box = t.question(&page);
    QVERIFY(box);
    QCOMPARE(box->text(), question);
    box->button(QMessageBox::Yes)->click();
    // Waits for the first command before waitIdle, since the modem is idle until Yes has been
    // handled.
    QVERIFY(t.waitFor([&] { return !t.rig.panel.commands().isEmpty(); }));
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), sent);
    QCOMPARE(t.calls(), calls);
    QCOMPARE(t.rig.panel.setting(left.section('=', 0, 0)), left.section('=', 1));
    QCOMPARE(t.lockHistory(), (QList<bool>{true, false}));
    if (!logged.isEmpty())
        QVERIFY2(t.rig.log().contains(logged), qPrintable(t.rig.log()));
}

void TestEnrolment::deletionNotConfirmed()
{
    EnrolRig t;
    t.rig.panel.setSetting("z07", "0741031");
    QVERIFY(t.connect());
    RadioEnrolment::remove(t.rig.dev, &t.sensors, request(RadioDevice::Sensor, 7));
    QMessageBox *box = t.question(&t.sensors);
    QVERIFY(box);
    // Answering No sends nothing: the marker arrives alone and the slot keeps its value.
    box->button(QMessageBox::No)->click();
    QCOMPARE(t.afterMarker(), QStringList{"+qt"});
    QCOMPARE(t.rig.panel.setting("z07"), QString("0741031"));
    QCOMPARE(t.calls(), QStringList());
}

void TestEnrolment::searchOutlivesDeadLine()
{
    // A panel that waits for a person sends nothing, not even the echo: the
    // dead-line rule that ends a silent line must not end the search.
    Timeouts::setScale(0.05);
    struct Restore
    {
        ~Restore() { Timeouts::setScale(1); }
    } restore;
    EnrolRig t;
    QVERIFY(t.connect());
    // An empty reply list makes the simulated panel stay silent after this command.
    t.rig.panel.expect("+L0A=0AF1000", {});
    RadioEnrolment::add(t.rig.dev, &t.sensors, request(RadioDevice::Sensor, 10));
    QVERIFY(t.rig.panel.waitForCommand("+L0A=0AF1000", 10000));
    // Three dead-line times of silence.
    QTest::qWait(3 * Timeouts::scaled(Timeouts::DeadLineMs));
    // The line is not considered dead and the sensor add is still the current command.
    QVERIFY(!t.rig.modem->lineDead());
    QCOMPARE(t.rig.modem->CurrentCommand(), quint8(WorkerCommand::AddSensor));
    // The cancel ends the search normally, and the modem thread keeps running afterwards.
    t.dialog()->btnOKCancel->click();
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), (QStringList{"+l=1", "+L0A=0AF1000", "+l=0"}));
    QVERIFY(t.rig.modem->isRunning());
}

void TestEnrolment::silentDeletionEndsSession()
{
    EnrolRig t;
    // The enrolment's own dead-line time, shortened so the silent deletion gives up quickly.
    RadioEnrolment::settings(t.rig.dev)->deadLineMs = 300;
    t.rig.panel.setSetting("b03", "0305");
    QVERIFY(t.connect());
    t.rig.panel.expect("+b03=03FF", {});
    RadioEnrolment::remove(t.rig.dev, &t.fobs, request(RadioDevice::KeyFob, 3));
    QMessageBox *box = t.question(&t.fobs);
    QVERIFY(box);
    box->button(QMessageBox::Yes)->click();
    // Giving up on a silent panel presses disconnect once; the log holds both the fob deletion
    // failure and the no-answer message.
    QVERIFY(t.waitFor([&] { return t.rig.disconnectClicks == 1; }));
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), QStringList{"+b03=03FF"});
    const QString log = t.rig.log();
    QVERIFY(log.contains("Ошибка при удалении брелка!"));
    QVERIFY(log.contains("Панель не отвечает"));
    QCOMPARE(t.calls(), QStringList());
    QCOMPARE(t.lockHistory(), (QList<bool>{true, false}));
}

void TestEnrolment::deletionNotOfferedDuringSearch()
{
    EnrolRig t;
    t.rig.panel.setSetting("enrol.outcome", "silent");
    QVERIFY(t.connect());
    RadioEnrolment::add(t.rig.dev, &t.sensors, request(RadioDevice::Sensor, 10));
    QVERIFY(t.rig.panel.waitForCommand("+L0A=0AF1000", 10000));
    // The slot's other button while the dialog shows: no question, nothing sent.
    for (RadioDevice kind : {RadioDevice::Sensor, RadioDevice::KeyFob, RadioDevice::Keypad}) {
        RadioEnrolment::remove(t.rig.dev, &t.pageOf(kind), request(kind, 1));
        QVERIFY(!t.pageOf(kind).findChild<QMessageBox *>());
    }
    t.dialog()->btnOKCancel->click();
    QVERIFY(t.waitIdle());
    QCOMPARE(t.sent(), (QStringList{"+l=1", "+L0A=0AF1000", "+l=0"}));
}

void TestEnrolment::nothingWithoutSession()
{
    // No connect(): without a session, add and remove neither open the dialog nor ask.
    EnrolRig t;
    RadioEnrolment::add(t.rig.dev, &t.sensors, request(RadioDevice::Sensor, 10));
    RadioEnrolment::remove(t.rig.dev, &t.fobs, request(RadioDevice::KeyFob, 3));
    QVERIFY(!t.dialog());
    QVERIFY(!t.fobs.findChild<QMessageBox *>());
    // A device object that was never attached takes the calls too.
    TOutArray queue;
    TDevVelmar bare(&queue);
    // The bare device gets no dialog and no settings, and the simulated panel never saw a command.
    RadioEnrolment::add(bare, &t.sensors, request(RadioDevice::Sensor, 1));
    QVERIFY(!RadioEnrolment::dialog(bare));
    QVERIFY(!RadioEnrolment::settings(bare));
    QVERIFY(t.rig.panel.commands().isEmpty());
}

void TestEnrolment::numbersTheKindHasNot()
{
    EnrolRig t;
    QVERIFY(t.connect());
    // Numbers the tests treat as outside each kind's slots; none of them may open the dialog, show
    // a question or send anything.
    const QList<QPair<RadioDevice, int>> wrong{{RadioDevice::Sensor, 33},
                                               {RadioDevice::Sensor, 0},
                                               {RadioDevice::KeyFob, 17},
                                               {RadioDevice::Keypad, 7},
                                               {RadioDevice::Relay, 6}};
    for (const auto &[kind, number] : wrong) {
        RadioEnrolment::add(t.rig.dev, &t.pageOf(kind), request(kind, number));
        RadioEnrolment::remove(t.rig.dev, &t.pageOf(kind), request(kind, number));
        QVERIFY(!t.pageOf(kind).findChild<QMessageBox *>());
    }
    QVERIFY(!t.dialog());
    // The marker arrives alone, so no command was sent for any of them.
    QCOMPARE(t.afterMarker(), QStringList{"+qt"});
}

// Creates the application that the dialogs and queued work need and runs every slot with its data
// rows.
QTEST_MAIN(TestEnrolment)
#include "test_enrolment.moc"

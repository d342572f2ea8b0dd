/*
 * Builds one cable session's whole path for a test. The constructor starts the simulated panel and
 * points the queue's log, status and message sinks at local widgets and fields. It gives the
 * device its splash, button and master-key hooks and creates the worker on the panel's port. A
 * test either opens the port on its own thread with openHere, or starts the worker with
 * startSession, waits for sessionUp and then drives commands with runCommand. The waits drain the
 * queue, so what the worker posts reaches memo, splash and the status table.
 */
#include "Rig.h"

#include "link/WorkerJoin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

Rig::Rig(const QString &phone)
    : m_phone(phone)
{
    if (!panel.start())
        qFatal("simulator: %s", qPrintable(panel.errorString()));
    queue.sinks().logMemo = &memo;
    queue.sinks().status = [this](int p, const QString &t) { m_status[p] = t; };
    queue.sinks().message = [](const QString &) {};
    splash.setProperty("velmarKind", QStringLiteral("panel"));
    splashOk.hide();
    dev.ui().splashStatus = &splash;
    dev.ui().splashOk = &splashOk;
    dev.ui().disconnectButton = &disconnect;
    dev.ui().masterKeyText = [this] { return masterKey; };
    dev.eventSink = [this](const QString &e) { events << e; };
    QObject::connect(&disconnect, &QPushButton::clicked, [this] { ++disconnectClicks; });
    modem = std::make_unique<TModem>(panel.portPath(), true, true, &dev, &queue, m_phone);
    dev.attach(modem.get());
}

Rig::~Rig()
{
    // A zero deadline only asks whether the thread has ended, so a live worker is stopped and
    // joined first. The worker object is released before the panel it talks to is stopped.
    if (modem && !modem->wait(QDeadlineTimer(0)))
        stopSession();
    modem.reset();
    panel.stop();
}

TModem &Rig::openHere()
{
    if (!modem->OpenPort())
        qFatal("cannot open %s", qPrintable(panel.portPath()));
    return *modem;
}

void Rig::startSession()
{
    modem->start();
}

void Rig::stopSession()
{
    JoinWorker(*modem, queue);
}

bool Rig::workerEnded(int timeoutMs)
{
    QDeadlineTimer t(timeoutMs);
    while (!modem->wait(10)) {
        queue.DrainQueue();
        if (t.hasExpired())
            return false;
    }
    queue.DrainQueue();
    return true;
}

bool Rig::sessionUp(int timeoutMs)
{
    QDeadlineTimer t(timeoutMs);
    while (!t.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        queue.DrainQueue();
        // The splash reading "СОЕДИНЕНИЕ УСТАНОВЛЕНО" (connection established) means success. A
        // worker thread that finished before that means the connection failed, so the loop gives
        // up early.
        if (splash.text() == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
            return true;
        if (!modem->isRunning() && modem->isFinished())
            return false;
        QTest::qWait(5);
    }
    return false;
}

bool Rig::runCommand(quint8 code, int timeoutMs)
{
    modem->SetCommand(code);
    QDeadlineTimer deadline(timeoutMs);
    // The command counts as done once CurrentCommand reads 0 again. On timeout the queue is left
    // undrained.
    while (modem->CurrentCommand() != 0) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    queue.DrainQueue();
    return true;
}

QStringList Rig::commandsWithoutPolls() const
{
    QStringList out = panel.commands();
    out.removeAll(QStringLiteral("+l"));
    return out;
}

QString Rig::log()
{
    queue.DrainQueue();
    return memo.toPlainText();
}

QString Rig::splashText()
{
    queue.DrainQueue();
    return splash.text();
}

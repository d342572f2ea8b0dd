#include "modem_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

ModemRig::ModemRig()
    : rig(QString::fromLatin1(Phone))
    , modem(std::make_shared<sim::ModemFront>())
{
    // After the 500 ms the worker listens first, as a modem powered up by RTS would.
    modem->setCpinDelayMs(700);
    modem->setDial(sim::ModemFront::Dial::Connect, 50);
    // Shorter guard times than a real modem's, on both sides; the worker
    // keeps more, so a late thread on a loaded machine cannot turn the
    // escape into data. The real guard time is the hang-up test's own.
    modem->setGuardTimes(400, 400);
    rig.panel.setFront(modem);
    rig.modem->setRemoteTimings(
        {.initPauseMs = 50, .dialTimeoutMs = 600, .guardMs = 700, .escapeOkMs = 1000});
    QObject::connect(&m_progress, &QLineEdit::textChanged,
                     [this](const QString &t) { progressTexts << t; });
    rig.dev.ui().splashStatus = &m_progress;
}

bool ModemRig::connected(int timeoutMs)
{
    QDeadlineTimer t(timeoutMs);
    while (!t.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        rig.queue.DrainQueue();
        if (progressText() == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
            return true;
        if (rig.modem->isFinished())
            return false;
        QTest::qWait(5);
    }
    return false;
}

bool ModemRig::finished(int timeoutMs)
{
    const bool ended = rig.workerEnded(timeoutMs);
    QCoreApplication::processEvents();
    return ended;
}

int ModemRig::count(const QString &command) const
{
    return int(modem->commands().count(command));
}

#pragma once

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "sim/PanelSim.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

// A simulated panel on a pty, the queue, the device object and a worker on
// that pty: the same code a cable session runs.
class Rig
{
public:
    explicit Rig(const QString &phone = {});
    ~Rig();

    // The worker's port opened on the calling thread, for exchange tests.
    TModem &openHere();
    // The worker thread started: it opens the port and connects.
    void startSession();
    // Stops the worker and joins it while serving the queue.
    void stopSession();
    bool sessionUp(int timeoutMs = 5000);
    // Serves the queue until the worker thread has ended on its own.
    bool workerEnded(int timeoutMs = 10000);
    // Runs a worker command to its end, serving the main thread meanwhile.
    bool runCommand(quint8 code, int timeoutMs = 10000);
    // What the panel received, without keep-alive polls.
    QStringList commandsWithoutPolls() const;

    QString log();
    QString splashText();
    QString status(int panel) const { return m_status.value(panel); }

    sim::PanelSim panel;
    TOutArray queue;
    TDevVelmar dev{&queue};
    std::unique_ptr<TModem> modem;
    QPlainTextEdit memo;
    QLabel splash;
    QPushButton splashOk;
    QPushButton disconnect;
    QString masterKey = QStringLiteral("7486");
    QStringList events;
    int disconnectClicks = 0;

private:
    QString m_phone;
    QHash<int, QString> m_status;
};

#pragma once

#include "PanelSim.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <functional>

namespace sim {

// A GSM modem between the serial line and the panel. In command mode it
// echoes what it gets and answers AT commands with V.250 result codes; "ATD"
// places a data call to the panel, after which bytes pass both ways until the
// call drops or the "+++" escape brings the modem back to command mode.
// A client opening the port powers it up: "+CPIN: READY" follows after a
// while and the network registers after a delay. Closing the port drops the
// call. Settings apply from the next command (or power-up); all public
// members are thread-safe.
class ModemFront : public Front
{
public:
    // How a dialled number answers.
    enum class Dial { Connect, NoCarrier, Busy, Error, Silent };

    ModemFront();

    void setEcho(bool on); // also ATE0 / ATE1; power-up turns it on
    // Pause between the echo of a command and its result code; 0 (the
    // default) sends both in one piece.
    void setAnswerDelayMs(int ms);
    // "+CPIN: READY" this long after power-up; -1 never.
    void setCpinDelayMs(int ms);
    // Registered this long after power-up (-1 never); stat 5 when roaming.
    void setRegistration(int delayMs, bool roaming = false);
    // What follows the echo of this command instead of the usual answer (its
    // effects still happen, but an "ATD" answered so places no call); empty
    // text answers nothing. Case does not matter.
    void setAnswer(const QString &command, const QByteArray &text, int delayMs = 0);
    // The outcome of "ATD" and how long the call takes to reach it.
    void setDial(Dial outcome, int delayMs = 100);
    // Silence needed before "+++" and at most between its characters; after
    // the third "+" the line must stay quiet postGuardMs more. Both 1 s by
    // default, as a modem's S12 register says.
    void setGuardTimes(int guardMs, int postGuardMs);

    // Milliseconds since some fixed start; empty restores the modem's own
    // steady clock. A test that sets a clock it moves by hand makes every
    // delay and guard time exact, however late the threads run.
    void setClock(std::function<qint64()> nowMs);
    qint64 nowMs() const;
    // Bytes the modem has taken from the client so far, and a wait for them.
    qint64 bytesFromClient() const;
    bool waitForBytesFromClient(qint64 count, int timeoutMs) const;

    // Drops the call now: "NO CARRIER" and back to command mode.
    void dropCall();
    // Drops the call instead of passing this panel command line to the panel.
    void dropCallOn(const QString &panelCommand);

    bool inCall() const;
    bool dataMode() const;
    // Command lines received in command mode, without the line end, and "+++"
    // for each escape taken.
    QStringList commands() const;
    void clearCommands();
    bool waitForCommand(const QString &command, int timeoutMs) const;

    // Front
    QByteArray fromClient(const QByteArray &bytes, QByteArray &reply) override;
    QByteArray toClient(const QByteArray &bytes) override;
    QByteArray tick() override;
    void clientChanged(bool present) override;

private:
    struct Pending
    {
        QByteArray bytes;
        qint64 dueMs;
    };
    struct Answer
    {
        QByteArray text;
        int delayMs;
    };

    qint64 now() const { return m_nowMs ? m_nowMs() : m_clock.elapsed(); }
    void powerUp();
    void endCall();
    // Command mode: echo, collect the line, answer it.
    void commandBytes(const QByteArray &bytes, QByteArray &reply);
    void commandLine(const QByteArray &line, QByteArray &reply);
    // Data mode: pass to the panel, watching for the escape.
    QByteArray dataBytes(const QByteArray &bytes, QByteArray &reply);
    void escape(QByteArray &reply);
    void answer(const QString &command, const QByteArray &result, QByteArray &reply);
    void queue(const QByteArray &bytes, int delayMs, QByteArray &reply);
    bool registered() const;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    QElapsedTimer m_clock;
    std::function<qint64()> m_nowMs;
    qint64 m_bytesIn = 0;

    // Settings.
    bool m_echoDefault = true;
    int m_answerDelayMs = 0; // echo and result code in one piece, as modems send them
    int m_cpinDelayMs = 800;
    int m_registerDelayMs = 0;
    bool m_roaming = false;
    QHash<QString, Answer> m_answers;
    Dial m_dial = Dial::Connect;
    int m_dialDelayMs = 100;
    int m_guardMs = 1000;
    int m_postGuardMs = 1000; // S12: a second of quiet after "+++"
    QString m_dropOn;

    // State since power-up.
    bool m_echo = true;
    qint64 m_powerUpMs = -1;
    qint64 m_cpinDueMs = -1;
    QByteArray m_line;
    QList<Pending> m_pending;
    bool m_dialling = false;
    qint64 m_dialDueMs = 0;
    bool m_callUp = false;
    bool m_data = false;
    bool m_dropNow = false;
    QByteArray m_panelLine;
    qint64 m_lastInputMs = -1000000;
    int m_pluses = 0;
    qint64 m_lastPlusMs = 0;
    QByteArray m_carry; // pluses that turned out to be data
    QStringList m_commands;
};

} // namespace sim

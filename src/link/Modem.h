#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class QSerialPort;
class TDevVelmar;
class TOutArray;

// The worker of one session: owns the serial port, runs one worker command at
// a time and offers the exchange primitives every request is built on.
// Text crosses the port as Windows-1251.
class TModem : public QThread
{
    Q_OBJECT
public:
    enum class Check { Init, Dial, Link, Other };

    TModem(const QString &portName, bool raiseRtsOnInit, bool toneDial, TDevVelmar *device,
           TOutArray *queue, const QString &phoneNumber = {});
    ~TModem() override;

    // Any thread. Clears the device's cancel flag and wakes the loop at once.
    void SetCommand(quint8 code);
    // Any thread: end the session, rebooting the panel ("+rb") as the worker's
    // last exchange, after whatever runs now has unwound.
    void StopWithReboot();
    quint8 CurrentCommand() const { return m_commandCode.load(); }
    // Back to idle, unless a newer command was posted while this one ran.
    void finishCommand(quint8 code);

    // The toolkit's terminate request: any thread may ask, the worker unwinds.
    void Stop();
    bool stopRequested() const { return m_stop.load(); }
    // Asked to stop and not hanging up: nothing more goes to the panel.
    bool isStopping() const { return m_stop.load() && !m_hangingUp.load(); }
    const std::atomic_bool *stopFlag() const { return &m_stop; }

    void LogLine(const QString &text, bool visible = true, bool stamped = true);
    void WriteRaw(const QString &text);
    void SendLine(const QString &command);
    // Returns failed (true) or ok (false).
    bool Exchange(const QString &command, QString &reply, int attempts, int timeoutMs,
                  const QString &endMarker, bool strict, bool logged = true);
    // Settings ("+p2=") a corrupted command may have set on the panel that no
    // later write put right; taking them forgets them.
    QStringList takeStrayKeys();
    bool WaitForMarker(QString &text, int timeoutMs, const QString &marker);
    bool WaitForAnyMarker(QString &text, const QStringList &markers, int timeoutMs);
    bool WaitForData(QString &text, int timeoutMs);
    bool WaitForMarkerQuick(QString &text, int timeoutMs, const QString &marker);
    void DrainInput();
    bool CheckReply(bool failed, const QString &text, int &code, Check kind);
    // Hands each whole reception in text to the event decoding and logs it;
    // returns the rest. What is not whole yet goes to held, or stays at the
    // end of the rest when held is null.
    QString ExtractEventLines(const QString &text, QString *held = nullptr);
    void SetRts();
    void ClearRts();
    bool OpenPort();
    void ClosePort();
    bool isPortOpen() const;
    bool DialRemote(int bearer);
    void HangUp();

    // Fixed waits of the modem link; the defaults are the real ones, tests shorten them.
    struct RemoteTimings
    {
        int initPauseMs = 3000;    // before the first AT command
        int dialTimeoutMs = 40000; // for CONNECT after ATD
        // Silence before and after "+++" (a modem's S12 is 1 s); a property
        // of the modem, so not shortened by the timeout scale.
        int guardMs = 1100;
        int escapeOkMs = 2000; // the modem's "OK" to the escape, after the guard time
    };
    void setRemoteTimings(const RemoteTimings &t) { m_remoteTimings = t; }
    // The rhythm of idle turns (keep-alive, online log); a posted command
    // never waits for it. Tests lengthen it to show that.
    void setIdleTurnMs(int ms) { m_idleTurnMs = ms; }

    QString portName() const { return m_portName; }
    QString phoneNumber() const { return m_phoneNumber; }
    bool isRemote() const { return !m_phoneNumber.isEmpty(); }
    bool remoteLinkUp() const { return m_remoteLinkUp; }
    bool raiseRtsOnInit() const { return m_raiseRtsOnInit; }
    // Milliseconds since the last write to the port (large before any write).
    qint64 msSinceLastSend() const;

    // What the person can do about a port that would not open (empty when
    // the system's own text says it all); error is a QSerialPort error.
    static QString openFailureAdvice(int error, const QString &portName);
    static QString portLostMessage(const QString &portName);

    // Keeps only the characters a modem dials: digits, W/w, '+', ',' and ';'.
    static QString filterPhone(const QString &text);

    // While one lives, silence after a command is not a dead line: the panel
    // (or the modem) waits for a person or the network, as in a radio-device
    // search. Worker thread only.
    class PatientWait
    {
    public:
        explicit PatientWait(TModem &modem);
        ~PatientWait();
        PatientWait(const PatientWait &) = delete;
        PatientWait &operator=(const PatientWait &) = delete;

    private:
        TModem &m_modem;
    };
    // While one lives, a reply must hold its command's echo as a line of its
    // own, byte for byte, or the command goes again, as a settings write
    // does: for reads only, which the panel may answer twice to no harm; a
    // read whose echo came garbled may carry a garbled answer. Worker
    // thread only.
    class EchoChecked
    {
    public:
        explicit EchoChecked(TModem &modem);
        ~EchoChecked();
        EchoChecked(const EchoChecked &) = delete;
        EchoChecked &operator=(const EchoChecked &) = delete;

    private:
        TModem &m_modem;
    };
    // Something was sent that got no byte back yet (the last command may be
    // unanswered on a line that went silent).
    bool awaitingAnswer() const { return m_unanswered.isValid(); }
    // The session ended because a command got no byte back for the dead-line time.
    bool lineDead() const { return m_lineDead.load(); }
    // The session ended on an error of the port (closed, unplugged).
    bool portFailed() const { return m_portFailed.load(); }

protected:
    void run() override;

private:
    enum class StopCheck { None, Stopping, AnyStop };
    // Appends what the port holds now; false on a port error (logged, stops).
    bool readPending(QString &text);
    // Blocks until input arrives or ms pass; false on a port error.
    bool waitReadable(int ms);
    bool writeBytes(const QString &text);
    bool waitLoop(QString &text, int timeoutMs, bool extract, StopCheck stop,
                  const std::function<bool(const QString &)> &done, bool keepText = false);
    void portError(const QString &prefix);
    void waitForCommand(int ms);
    // After a stop cut an answer short: waits for that answer to come and the
    // line to fall quiet after it (bounded).
    void settleLine();
    // Milliseconds until silence makes the line dead; -1 when no limit runs.
    qint64 msUntilDead() const;
    void declareLineDead();

    QString m_portName;
    QString m_phoneNumber;
    bool m_raiseRtsOnInit;
    bool m_toneDial;
    TDevVelmar *m_device;
    TOutArray *m_queue;
    std::unique_ptr<QSerialPort> m_port;
    std::atomic_bool m_rebootOnStop{false};
    // Something was written and its answer not yet waited out.
    bool m_awaitingReply = false;
    // A stop ended a wait for an answer: the panel may still be talking.
    bool m_replyCutShort = false;
    // The beginning of a reception whose end has not come yet: it goes
    // before the next input that is searched for receptions.
    QString m_heldInput;

    std::atomic<quint8> m_commandCode{0};
    std::atomic_bool m_stop{false};
    std::atomic_bool m_hangingUp{false};
    bool m_remoteLinkUp = false;
    RemoteTimings m_remoteTimings;
    std::atomic<int> m_idleTurnMs{250};
    QElapsedTimer m_lastSend;
    QElapsedTimer m_unanswered; // since the first write no byte has answered
    int m_patient = 0;
    int m_echoChecked = 0;
    // The last command of each setting the panel echoed whole, by its key:
    // what to send again when a corrupted command hits that setting instead.
    QHash<QString, QString> m_confirmed;
    QStringList m_strayKeys;
    bool m_puttingRight = false;
    // Sends again the last confirmed value of each setting in strays; the
    // ones it cannot go to the stray keys. Returns failed.
    bool putRight(const QStringList &strays, int attempts, int timeoutMs, const QString &endMarker,
                  bool strict, bool logged);
    std::atomic_bool m_lineDead{false};
    std::atomic_bool m_portFailed{false};
    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    bool m_woken = false;
};

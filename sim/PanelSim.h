#pragma once

#include "Framing.h"
#include "PanelModel.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace sim {

// Something standing between the serial line and the panel, such as a GSM
// modem. Called on the serving thread only.
class Front
{
public:
    virtual ~Front() = default;
    // Bytes the client wrote; returns what the panel receives. Its own
    // answers go to reply (sent before anything the panel says).
    virtual QByteArray fromClient(const QByteArray &bytes, QByteArray &reply) = 0;
    // What the panel sends; returns what reaches the client.
    virtual QByteArray toClient(const QByteArray &bytes) { return bytes; }
    // Called at least every 50 ms; returns bytes to send unasked.
    virtual QByteArray tick() { return {}; }
    // A client opened the port (true) or closed it (false).
    virtual void clientChanged(bool /*present*/) {}
};

// The simulated panel behind the master side of a pty. The configurator opens
// portPath() like a serial port. All public members are thread-safe.
class PanelSim
{
public:
    PanelSim();
    ~PanelSim();
    PanelSim(const PanelSim &) = delete;
    PanelSim &operator=(const PanelSim &) = delete;

    // Opens the pty (raw mode) and starts serving it; false with errorString().
    bool start();
    QString portPath() const { return m_slavePath; }
    void stop();
    // False once stopped, after the pty was closed on purpose, or after the
    // client went away with exitOnClientClose set.
    bool isRunning() const { return m_running.load(); }
    bool waitForFinished(int timeoutMs);
    QString errorString() const;

    // Identity and session.
    void setVersionText(const QString &text);
    QString versionText() const;
    void setBuild(int build); // "14.010.0NN"
    void setBoard(int board); // 1 standard, 2 dry-contact variant
    int board() const;
    bool setChip(const QString &chip); // "6722" or "67k22"
    QString chip() const;
    void setMasterKey(const QString &key);
    QString masterKey() const;
    void setAuthMode(PanelModel::AuthMode mode);
    void setLockoutMs(int ms); // how long "IGN" lasts after three wrong keys
    bool isAuthorized() const;
    void setMode(int mode);
    int mode() const;
    void setImei(const QString &imei);
    void setDk(int dk);
    void setLoopLevel(int level);
    int loopLevel() const;
    void setLoopLevelDrift(int maxStep); // 0: steady

    // Settings store and extension points.
    QString setting(const QString &name) const;
    void setSetting(const QString &name, const QString &value);
    void registerSetting(const QString &name, const QString &defaultValue,
                         const Validation &validation = {});
    void registerHandler(const QString &prefix, Handler handler);
    // Runs f on the model under the lock.
    void withModel(const std::function<void(PanelModel &)> &f);

    // Every non-empty line received, in order, without its line end.
    QStringList commands() const;
    void clearCommands();
    // True once cmd is among the recorded commands (also if it already was).
    bool waitForCommand(const QString &cmd, int timeoutMs);
    // True once at least n commands are recorded.
    bool waitForCommandCount(int n, int timeoutMs);
    // True once every reply and injected line so far has left the simulator
    // (or was dropped for want of a client).
    bool waitForIdle(int timeoutMs);

    // Unsolicited lines. injectEvent sends at once (a reply under way is
    // finished first) and is lost when no client holds the port; CR LF is added.
    void injectEvent(const QString &line);
    // Goes after the echo of the next reply that has one. Mind that the client
    // takes a following line holding "-" for the event's companion value.
    void injectEventInNextReply(const QString &line);
    void injectLinkLoss(const QString &word = QStringLiteral("NO CARRIER"));
    void linkLossInNextReply(const QString &word = QStringLiteral("NO CARRIER"));
    void closeInNextReply(); // the pty closes halfway through the next reply
    // A line that dies after n commands (counted from the start, every line
    // received): later commands get no answer at all (Silent), or the pty
    // closes when the next one arrives (Close). n < 0 keeps the line alive.
    enum class DieMode { Silent, Close };
    void setDieAfter(int n, DieMode mode);

    void setBehaviour(const LineBehaviour &b);
    LineBehaviour behaviour() const;
    // At the real line rate both ways: replies leave one byte per ByteTimeUs
    // and the client's bytes are acted on only after their own line time.
    void setPace(bool on);
    // A noisy line: each byte, either way, is flipped (one bit) or dropped
    // with this probability; the seed makes a run repeatable. 0 is a clean line.
    void setNoise(double rate, quint32 seed);
    // Bytes the noise flipped or dropped so far.
    qint64 noiseHits() const { return m_noiseHits.load(); }
    // The next answer to command (as received, without its line end) that
    // carries a payload has one character of it turned into another of its
    // kind (a digit into a digit, a letter into a letter), as a hit on the
    // line may: no decoder can tell. Once; the panel's value stays as it is.
    // Each later garbled answer to the same command differs from the ones
    // before.
    void garbleNextAnswer(const QString &command);
    // Bytes that crossed the line each way since start or the last reset.
    qint64 bytesReceived() const { return m_bytesIn.load(); }
    qint64 bytesSent() const { return m_bytesOut.load(); }
    void resetByteCounts();

    // Script mode: when command arrives, send exactly these chunks instead of
    // the model's answer (even when the line is silent); the command is still
    // recorded. Expectations are used once, in the order given; an empty list
    // answers nothing.
    void expect(const QString &command, const QList<Chunk> &chunks);
    int pendingExpectations() const;
    void clearExpectations();

    void setFront(std::shared_ptr<Front> front);
    void setExitOnClientClose(bool on);
    // Appends each received command to the file (UTF-8, one per line,
    // flushed); the key of "+id=" is masked.
    bool setCommandLog(const QString &path);

    bool loadState(const QString &path);
    bool saveState(const QString &path) const;

private:
    void serve();
    void handleInput(const QByteArray &bytes);
    void handleLine(const QByteArray &line);
    // Writes to the client unless it is absent; paced if asked. False when stopping.
    bool send(const QByteArray &bytes, bool pace);
    bool sendChunks(const QList<Chunk> &chunks, bool pace, bool closeHalfway);
    // Sleeps up to ms, returning early (false) when stopping.
    bool pause(int ms);
    void flushInjected();
    bool clientHoldsPort() const;
    void closeMaster();
    void setClientPresent(bool present);
    void recordCommand(const QString &cmd);
    void wake();
    void setError(const QString &text) const;
    // The line's noise applied to bytes on their way (serving thread).
    QByteArray noisy(const QByteArray &bytes);

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    PanelModel m_model;
    LineBehaviour m_behaviour;
    QStringList m_commands;
    QList<QPair<QString, QList<Chunk>>> m_expectations;
    QList<QByteArray> m_injectNow;
    QByteArray m_injectNext;
    QByteArray m_linkLossNext;
    bool m_closeNext = false;
    int m_dieAfter = -1;
    DieMode m_dieMode = DieMode::Silent;
    int m_received = 0;
    bool m_busy = false;
    bool m_exitOnClose = false;
    std::shared_ptr<Front> m_front;
    QFile m_log;
    mutable QString m_error;

    int m_master = -1;
    int m_wake[2] = {-1, -1};
    QString m_slavePath;
    QByteArray m_lineBuffer;
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    std::atomic_bool m_running{false};
    std::atomic<qint64> m_bytesIn{0};
    std::atomic<qint64> m_bytesOut{0};
    double m_noise = 0;
    std::mt19937 m_rng;
    std::atomic<qint64> m_noiseHits{0};
    QStringList m_garbleNext;
    QHash<QString, int> m_garbled; // answers garbled so far, by command
    bool m_clientPresent = false;
};

} // namespace sim

#pragma once

#include "Device.h"
#include "PageRegistry.h"
#include "StatusPanels.h"
#include "WorkerCommand.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <utility>

class TModem;
class TOutArray;
class TPanelPage;

// What a page read or write, a read-all or a write-all went through, for the
// window to tell the installer.
struct OperationReport
{
    bool write = false;
    bool bulk = false;
    int page = 0;           // the page asked for (single operations)
    QList<int> planned;     // pages it was to run, in order
    QList<int> done;        // pages that ran to a good end
    QList<int> failed;      // pages that ran and failed
    bool cancelled = false; // ended early by a cancel (Stop or a refused exchange)
    bool linkLost = false;  // the session ended under it
    bool verified = false;  // what was written was read back and matched
    bool refused = false;   // the read-back found settings the panel did not take (said already)
    QStringList reasons;    // why pages failed, as the exchange log says it, in order
};

// What the session learnt about the connected panel.
struct PanelIdentity
{
    QString FirmwareText;
    quint16 FirmwareLine = 0;
    quint16 FirmwareBuild = 0;
    QString ChipName;
    int ChipKind = 1;
    int BoardKind = 1;
    int DkKind = 1;
    QString Imei; // the "+IMEI" answer; empty when the panel gave none
};

// How a request waits for its answer. The defaults are those of a plain
// settings read; a call names only what differs:
// Request(cmd, payload, {.endMarker = "OK\r", .attempts = 1}).
struct RequestOptions
{
    QString endMarker = QStringLiteral("OK"); // empty: the line after the echo
    int timeoutMs = 6000;                     // each attempt
    int attempts = 3;
    bool keepBlanks = false; // the payload keeps the blanks around it (ExtractText)
};

// The window-side things the session drives. The main window fills these in;
// everything left empty is simply skipped, so tests can use a bare device.
struct TSessionUi
{
    QPointer<QObject> splashStatus;     // progress dialog status line
    QPointer<QObject> splashOk;         // its hidden OK button
    QPointer<QObject> disconnectButton; // clicked when the session ends
    QPointer<QObject> tree;             // page tree (selection "*code")
    // Main thread, called through RunOnMain:
    std::function<QString()> masterKeyText;
    std::function<void()> adaptToPanel;
    std::function<void(bool remote)> afterConnect; // firmware-update bookkeeping
    std::function<bool(int code)> treeHasPage;
    // Worker side, posts through the queue:
    std::function<void(bool locked)> postLock;
    std::function<void(int value)> loopLevel; // live "+c1" value while the loops page shows
};

// The device-protocol object: one for the program's lifetime; the worker of
// the current session is attached to it before it starts.
class TDevVelmar : public QObject, public TDevice
{
    Q_OBJECT
public:
    static constexpr const char *DefaultMasterKey = "7486";
    // Shown when a command got no byte back for the dead-line time.
    static const QString NoAnswerMessage;

    explicit TDevVelmar(TOutArray *queue, QObject *parent = nullptr);
    ~TDevVelmar() override;

    void attach(TModem *worker) { m_worker = worker; }
    TModem *worker() const { return m_worker; }
    TOutArray *queue() const { return m_queue; }
    TSessionUi &ui() { return m_ui; }

    // The key sent when the key field is not a number; a setting, 7486 unless changed.
    QString masterKeyFallback() const { return m_masterKeyFallback; }
    void setMasterKeyFallback(const QString &key) { m_masterKeyFallback = key; }

    // Pages announce themselves once; codes route reads and writes.
    void registerPage(TPanelPage *page);
    TPanelPage *page(int code) const { return m_pages.value(code); }
    // What several pages of this device show (models of shared settings):
    // one object of each class, made on first use on the main thread and
    // owned by the device. A page takes them in
    // attachDevice instead of reaching into another page; shadow pages of
    // a comparison have a device, and so models, of their own.
    template <class T> T *shared()
    {
        QObject *&o = m_shared[&T::staticMetaObject];
        if (!o)
            o = new T(this);
        return static_cast<T *>(o);
    }

    // The panel's operating mode as the status bar shows it ("Рабочий", ...);
    // empty without a session. Main thread; it changes with the label.
    QString mode() const { return m_mode; }
    void setMode(const QString &text);

    // Worker command codes owned by pages (clock, history blocks, ...). A code
    // the session or another page already owns is refused (false).
    bool registerCommand(quint8 code, std::function<void()> handler);

    // TDevice
    void ReadPage() override;
    void WritePage() override;
    void ReadAll() override;
    void WriteAll() override;
    void RunCommand(quint8 code) override;

    // Session
    void Connect();
    bool Authorize(const QString &keyText, QString &message);
    void KeepAlive();
    // Worker: a page that talks to the panel on its own rhythm counts as the
    // keep-alive, so no poll runs between its exchanges.
    void postponeKeepAlive() { m_lastKeepAlive.restart(); }
    bool ReadLoopLevel(int &value);
    void StartPanel();
    void StopPanel();
    void RebootPanel();
    void LampTest();
    int ChipTest() const;
    // The panel's answer to "+vp": chip and board variant.
    void applyHardwareProbe(const QString &payload);
    int ImageChoice(int fallback) const;
    static QString modeText(const QString &answer);
    static QString keyToSend(const QString &keyText, const QString &fallback);

    // Requests (worker only). Each returns immediately with failure and an
    // empty payload once the worker is stopping. A command that gets no byte
    // back for Timeouts::DeadLineMs ends the job and the session; a wait where
    // the panel waits for a person (radio-device search) holds a
    // TModem::PatientWait on worker() while it runs.
    bool Request(const QString &command, QString &payload, const RequestOptions &options = {});
    // linkFailed, when given, says whether any pass failed the link check.
    bool RequestRetried(const QString &command, QString &payload, bool *linkFailed = nullptr,
                        int timeoutMs = 6000);
    bool SendChecked(const QString &command);
    bool RequestLong(const QString &command, QString &payload);
    bool RequestNoError(const QString &command);
    QString WriteMarked(const QString &command, QObject *control, bool *error = nullptr);
    // The edit texts are snapshots taken on the main thread by the caller.
    void WriteDecimal(const QString &prefix, const QString &editText, int digits, QObject *label);
    void WriteHex(const QString &prefix, QObject *edit, const QString &editText, bool masked,
                  int digits, QObject *control);

    // Status colours of the write feedback.
    static QColor windowTextColor();
    static QColor okColor() { return QColor(0, 0, 255); }
    static QColor failColor() { return QColor(255, 0, 0); }

    // Worker helpers for pages.
    bool stopping() const;
    // A pause the panel needs after a command (for example after "+p"); ends
    // early once the worker stops. Counted in panelPauseMs, apart from line time.
    void PanelPause(int ms);
    std::atomic<qint64> panelPauseMs{0};
    void log(const QString &text, bool visible = true, bool stamped = true);
    // A log line that says why a page failed (a setting left out, a record
    // not read); the operation's report carries it too.
    void logFailure(const QString &why);
    bool runOnMain(const std::function<void()> &fn);
    void setCurrentPage(TPanelPage *page) { m_currentPage.store(page); }
    TPanelPage *currentPage() const { return m_currentPage.load(); }
    void LockUi();
    void UnlockUi();
    // The window stays locked while one lives, however the worker run ends
    // (a return, a stop, an exception), or until unlock() when the window
    // must be free before the run tells its outcome.
    class UiLock
    {
    public:
        explicit UiLock(TDevVelmar &dev)
            : m_dev(dev)
        {
            m_dev.LockUi();
        }
        ~UiLock() { unlock(); }
        void unlock()
        {
            if (std::exchange(m_locked, false))
                m_dev.UnlockUi();
        }
        UiLock(const UiLock &) = delete;
        UiLock &operator=(const UiLock &) = delete;

    private:
        TDevVelmar &m_dev;
        bool m_locked = true;
    };

    // Received "Get:" lines (event text CR LF companion) go here.
    std::function<void(const QString &)> eventSink;

    // Worker-side hooks around the page operations; empty ones are skipped.
    // A non-idle command is starting (whatever it may change on the panel).
    std::function<void(quint8 code)> commandStarting;
    // Before a write-all writes anything; false ends it unwritten.
    std::function<bool()> beforeWriteAll;
    // A read-all read every page.
    std::function<void()> afterReadAll;
    // Every page routine of a write (page or all) went through: the pages
    // written, in order. Returns the message to show instead of the usual
    // one when the panel did not take everything (empty: all is well).
    std::function<QString(const QList<int> &written)> afterWrite;
    // Worker: a page operation or a bulk run starts, a bulk run moves on to
    // its next page (index from 0 of count), an operation has ended.
    std::function<void(bool write, bool bulk)> operationStarting;
    // Set by afterWrite when it read everything back and the panel held it.
    std::atomic_bool writeVerified{false};
    std::function<void(int index, int count, int code, bool write)> bulkStep;
    std::function<void(const OperationReport &)> operationEnded;

    PanelIdentity id;
    std::atomic_bool CancelRequested{false};
    std::atomic_bool BulkRunning{false};
    std::atomic_bool UpdateRunning{false};
    std::atomic_bool radioFilter{false};
    // Reads that must leave the panel as it is (a comparison's shadow pages):
    // no page sends its write-back after reading.
    std::atomic_bool readOnly{false};
    // The online event log listens: idle turns wait on the line for events.
    // Set by that page on the main thread, read by the worker every turn.
    std::atomic_bool onlineListening{false};
    // Whether the last read/write of a page, read-all or write-all ran every
    // page routine to a good end (batch mode reports it in its exit status).
    std::atomic_bool lastOperationOk{true};
    std::atomic<int> KeepAliveInterval{5};
    // Silence on the line before a keep-alive poll; tests shorten it.
    qint64 keepAliveSilenceMs = 25000;
    // Bearer of the modem call: 0 V.32, 1 V.110 (the connection dialog's mode).
    std::atomic<int> modemBearer{0};

    // Build and line of the connected panel for pages that need them; 999 before any panel.
    static std::atomic<int> programBuild;
    static std::atomic<int> programLine;

    // The connection progress dialog's status line.
    void postToSplash(const QString &text);

Q_SIGNALS:
    void modeChanged(const QString &text);

private:
    // Worker: the mode label and the mode value, from the panel's "+l" answer.
    void postMode(const QString &answer);
    // Read or write the current page: the UI is locked unless a bulk run holds it.
    void pageOperation(bool write);
    void readPageRoutine(int code);
    void writePageRoutine(int code);
    void runPage(int code, bool write);
    void bulk(bool write);
    // Write-all's write of one page: a page that failed goes once more.
    void writePageTwice(int code);
    // What afterWrite says of the pages written (empty when all is well).
    QString checkWritten();
    // Settings a command the line corrupted may have set that no write put
    // right: the message for the installer, or nothing.
    QString strayWrites();
    void showPage(int code);
    bool linkOk(const QString &reply);
    // How an identification request ended (Connect).
    enum class Identity { Taken, Refused, Silent, Garbled };
    Identity askIdentity(const QString &command, const RequestOptions &options, QString &payload);
    bool repeatedRequest(const QString &command, QString &payload, int attempts, int timeoutMs,
                         bool *linkFailed = nullptr);
    void writeFeedback(const QString &command, bool strict, const QString &endMarker,
                       QObject *control, QString *payload, bool *error);

    TOutArray *m_queue;
    TModem *m_worker = nullptr;
    TSessionUi m_ui;
    QString m_masterKeyFallback = DefaultMasterKey;
    QHash<int, TPanelPage *> m_pages;
    QHash<int, std::function<void()>> m_commands;
    QHash<const QMetaObject *, QObject *> m_shared;
    QString m_mode;
    std::atomic<TPanelPage *> m_currentPage{nullptr};
    QElapsedTimer m_lastKeepAlive;
    QElapsedTimer m_lastLoopRead;
    int m_loopLevel = 0;
    bool m_operationOk = true;
    // Pages whose routine failed during the current operation, in order.
    QList<int> m_failedPages;
    QList<int> m_writtenPages;
    QList<int> m_donePages;
    QList<int> m_plannedPages;
    QStringList m_reasons;
    bool m_verified = false;
    bool m_refused = false;
    void reportEnd(bool write, bool bulk, int page);
};

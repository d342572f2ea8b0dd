#pragma once

#include "UiCommand.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QPlainTextEdit;
class QThread;
class QWidget;

// One queued UI update. The worker creates it, the main thread applies it.
class TOutElement
{
public:
    enum Kind : quint8 {
        Memo = 1,
        Control = 2,
        Call = 3,
        TriSlider = 6,
        Msg = 9,
        Status = 10,
        GridCell = 11,
        Color = 12,
        GridRow = 13,
    };
    explicit TOutElement(Kind kind)
        : m_kind(kind)
    {}
    virtual ~TOutElement() = default;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The icon of a message box: a failure warns, a lost line is critical.
enum class MessageIcon { Information, Warning, Critical };

// Where the few window-level elements land; the main window fills these in.
struct TOutSinks
{
    QPointer<QPlainTextEdit> logMemo;                       // kind 1
    std::function<void(int panel, const QString &)> status; // kind 10
    std::function<void(const QString &)> message;           // kind 9 (modal box by default)
    // kind 6: the loops page draws its own sliders
    std::function<void(QObject *slider, int number, const QString &text)> slider;
};

// Fixed ring of UI updates: one producer (the worker), one consumer (the
// main thread's 100 ms timer). A full ring blocks the worker until the drain
// frees a slot; the main thread never blocks on it (it drains first).
//
// Grids (QTableWidget) are addressed as the panel pages count them: row 0 is
// the horizontal header, data rows start at 1 (Qt row 0).
// Colours: an invalid QColor means "back to the normal colour".
class TOutArray : public QObject
{
    Q_OBJECT
public:
    static constexpr int Slots = 1024;

    explicit TOutArray(QObject *parent = nullptr);
    ~TOutArray() override;

    TOutSinks &sinks() { return m_sinks; }

    void PostLog(const QString &text, bool visible, bool stamped);
    void PostCommand(QObject *control, UiCommand command, const QString &text = {}, int number = 0,
                     int row = 0);
    // A page's value for a control, as the page kit and the settings files
    // hold it: "true"/"false" for check boxes and radio buttons, an index for
    // combo boxes and radio groups, a number for spin boxes, speed buttons and
    // progress bars, a colour name for shapes, the caption for buttons, the
    // text for everything else.
    void PostValue(QObject *control, const QString &value);
    void PostText(QObject *control, const QString &text);
    void PostChecked(QObject *control, bool checked);
    void PostIndex(QObject *control, int index);
    void PostNumber(QObject *control, int value);
    void PostEnabled(QObject *control, bool enabled);
    void PostCaption(QObject *control, const QString &caption);
    void PostClick(QObject *control);
    void PostShow(QObject *control);
    void PostColor(QObject *control, const QColor &color);
    // Runs fn on the main thread in its turn among the updates; nobody waits for it.
    void PostCall(std::function<void()> fn);
    void PostStatus(const QString &text, int panel);
    void PostGridCell(QObject *grid, const QString &text, int column, int row);
    void PostGridRow(QObject *grid, const QString &text);
    void PostSlider(QObject *slider, int number, const QString &text);
    // Most messages report a failure; a success says so with Information.
    void PostMessage(const QString &text, MessageIcon icon = MessageIcon::Warning);

    bool isEmpty() const;
    int pending() const;
    // Threads waiting for room in a full ring, and run-on-main calls not yet served.
    int blockedPosters() const { return m_blockedPosters.load(); }
    int waitingCalls() const;

    // Main thread: apply everything pending, in posting order.
    void DrainQueue();

    // Starts the 100 ms drain timer (main thread).
    void startTimer();

    // Runs fn on the main thread and waits for it; the queue is drained first
    // so fn sees every update posted before. Returns false, without running
    // fn, once abandon becomes true (the worker is being stopped). Called on
    // the main thread it runs fn at once.
    bool RunOnMain(const std::function<void()> &fn, const std::atomic_bool *abandon = nullptr);

    // Main thread: waits for a stopping thread while keeping a worker that is
    // blocked on a full ring going. Set the worker's stop flag first, so its
    // RunOnMain calls give up. False when the timeout (ms, -1 = none) ran out.
    bool joinThread(QThread *thread, int timeoutMs = -1);

    // Applies one control command to a widget by its class (kind 2).
    static void applyControlCommand(QObject *control, UiCommand command, const QString &text = {},
                                    int number = 0, int row = 0);
    // A page's value (PostValue) set on the main thread at once.
    static void applyValue(QObject *control, const QString &value);
    static void applyColor(QObject *control, const QColor &color);
    static QString stampNow();

    // Control commands as the drain applies them: also emits the signals
    // below and routes the tree's error message through the sinks.
    void applyCommand(QObject *control, UiCommand command, const QString &text, int number,
                      int row);

Q_SIGNALS:
    // A page form was told "Show"; the main window switches to it.
    void formShowRequested(QWidget *form);
    // Relay page n (1..5) refreshes its display.
    void relayRefreshRequested(int relay);
    // A text or value was set on a control (after the control took it).
    void controlApplied(QObject *control, const QString &text);

private:
    struct MainCall;

    void post(std::unique_ptr<TOutElement> element);
    void apply(TOutElement &element);
    void applyOne(TOutElement *element);
    // Serves the run-on-main calls waiting, oldest first.
    void serveCalls();
    void serveCall(const std::shared_ptr<MainCall> &call);
    void showMessage(const QString &text, MessageIcon icon);
    // The log lines this drain collected, appended to the memo in one go.
    void flushMemo();
    void wakeProducers();
    bool onMainThread() const;
    bool ringFull() const;

    std::array<TOutElement *, Slots> m_ring{};
    std::atomic<int> m_read{0};
    std::atomic<int> m_write{0};
    // Serialises producers; the consumer takes it only to wake them and to
    // empty the overflow.
    mutable std::mutex m_fullMutex;
    std::condition_variable m_freed;
    std::atomic<int> m_blockedPosters{0};
    // Posts from the main thread while a drain is running and the ring is
    // full; applied right after the ring, so the order holds.
    std::deque<TOutElement *> m_overflow;
    std::atomic<int> m_overflowCount{0};
    bool m_draining = false;
    // One append lays the memo out once for many lines.
    QStringList m_memoLines;
    mutable std::mutex m_callsMutex;
    std::deque<std::shared_ptr<MainCall>> m_calls;
    QTimer m_timer;
    TOutSinks m_sinks;
};

#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QPlainTextEdit;

// One queued UI update. The worker creates it, the main thread applies it.
class TOutElement
{
public:
    enum Kind : quint8 {
        Memo = 1,
        Control = 2,
        Comp = 3,
        TriSlider = 6,
        Msg = 9,
        Status = 10,
        GridCell = 11,
        Color = 12,
        GridRow = 13,
    };
    explicit TOutElement(Kind kind) : m_kind(kind) {}
    virtual ~TOutElement() = default;
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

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
class TOutArray : public QObject
{
    Q_OBJECT
public:
    static constexpr int Slots = 1024;

    explicit TOutArray(QObject *parent = nullptr);
    ~TOutArray() override;

    TOutSinks &sinks() { return m_sinks; }

    void PostLog(const QString &text, bool visible, bool stamped);
    void PostControl(QObject *control, const QString &command);
    void PostChecked(QObject *control, bool checked);
    void PostNumber(QObject *control, int value);
    void PostColor(QObject *control, const QColor &color);
    void PostMenu(QObject *component, const QString &text);
    void PostStatus(const QString &text, int panel);
    void PostGridCell(QObject *grid, const QString &text, int column, int row);
    void PostGridRow(QObject *grid, const QString &text);
    void PostSlider(QObject *slider, int number, const QString &text);
    void PostMessage(const QString &text);

    bool isEmpty() const;
    int pending() const;

    // Main thread: apply everything pending, in posting order.
    void DrainQueue();

    // Starts the 100 ms drain timer (main thread).
    void startTimer();

    // Runs fn on the main thread and waits for it; the queue is drained first
    // so fn sees every update posted before. Returns false, without running
    // fn, once abandon becomes true (the worker is being stopped). Called on
    // the main thread it runs fn at once.
    bool RunOnMain(const std::function<void()> &fn, const std::atomic_bool *abandon = nullptr);

    // Applies one control command to a widget by its class (kind 2).
    static void applyControlCommand(QObject *control, const QString &text);
    static void applyColor(QObject *control, const QColor &color);
    static QString stampNow();

private:
    void post(std::unique_ptr<TOutElement> element);
    void apply(TOutElement &element);

    std::array<TOutElement *, Slots> m_ring{};
    std::atomic<int> m_read{0};
    std::atomic<int> m_write{0};
    std::mutex m_fullMutex;
    std::condition_variable m_freed;
    QTimer m_timer;
    TOutSinks m_sinks;
};

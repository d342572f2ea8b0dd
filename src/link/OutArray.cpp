/*
 * Queues UI updates made on other threads and applies them on the main thread in the order they
 * were posted. Each Post method wraps its arguments in an element tagged with a kind and hands it
 * to post, which stores the pointer in a fixed ring of Slots entries; a non-main thread that finds
 * the ring full, or anything parked in the overflow, waits until the drain frees room. A
 * main-thread post never waits: it drains first, or parks in the overflow while a drain runs. The
 * 100 ms timer calls DrainQueue, which applies each element through apply and deletes it, collects
 * memo lines and appends them in one go.
 */
#include "OutArray.h"

#include "ControlCommands.h"
#include "ProgramName.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QThread>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A log line for the memo; apply keeps it only when visible is set and a memo sink exists.
class TMemoOut : public TOutElement
{
public:
    TMemoOut(const QString &text, bool visible)
        : TOutElement(Memo)
        , text(text)
        , visible(visible)
    {}
    QString text;
    bool visible;
};

// Kind 2 (command) and kind 12 (colour).
class TControlOut : public TOutElement
{
public:
    // number and row mean whatever the command gives them; they reach ControlCommands::apply
    // unchanged.
    TControlOut(QObject *control, UiCommand command, const QString &text, int number, int row)
        : TOutElement(Control)
        , control(control)
        , command(command)
        , text(text)
        , number(number)
        , row(row)
    {}
    // The kind Color sends this element to applyColor; command, text, number and row stay at their
    // defaults.
    TControlOut(QObject *control, const QColor &color)
        : TOutElement(Color)
        , control(control)
        , color(color)
    {}
    // A QPointer turns null when the control is destroyed before the drain, and apply then skips
    // the element.
    QPointer<QObject> control;
    UiCommand command = UiCommand::SetText;
    QString text;
    int number = 0;
    int row = 0;
    QColor color;
};

// A function for the main thread, run in its place among the updates.
class TCallOut : public TOutElement
{
public:
    explicit TCallOut(std::function<void()> fn)
        : TOutElement(Call)
        , fn(std::move(fn))
    {}
    std::function<void()> fn;
};

class TTriSliderOut : public TOutElement
{
public:
    TTriSliderOut(QObject *slider, int number, const QString &text)
        : TOutElement(TriSlider)
        , slider(slider)
        , number(number)
        , text(text)
    {}
    // The element is dropped when the slider is gone or no slider sink is set.
    QPointer<QObject> slider;
    int number;
    QString text;
};

// Shown through showMessage, which may open a modal box and so hold up the drain until it is
// closed.
class TMsgOut : public TOutElement
{
public:
    TMsgOut(const QString &text, MessageIcon icon)
        : TOutElement(Msg)
        , text(text)
        , icon(icon)
    {}
    QString text;
    MessageIcon icon;
};

// panel is handed to the status sink as its first argument.
class TStatusOut : public TOutElement
{
public:
    TStatusOut(const QString &text, int panel)
        : TOutElement(Status)
        , text(text)
        , panel(panel)
    {}
    QString text;
    int panel;
};

// Kind 11 (one cell) and kind 13 (a numbered row appended).
class TOutStringGrid : public TOutElement
{
public:
    // Builds a GridCell element; the second constructor builds a GridRow element and leaves column
    // and row at 0.
    TOutStringGrid(QObject *grid, const QString &text, int column, int row)
        : TOutElement(GridCell)
        , grid(grid)
        , text(text)
        , column(column)
        , row(row)
    {}
    TOutStringGrid(QObject *grid, const QString &text)
        : TOutElement(GridRow)
        , grid(grid)
        , text(text)
    {}
    QPointer<QObject> grid;
    QString text;
    int column = 0;
    int row = 0;
};

// Any icon other than Information or Critical shows as Warning; exec blocks in a nested event loop
// until the box is closed.
void plainMessageBox(const QString &text, MessageIcon icon)
{
    const QMessageBox::Icon shown = icon == MessageIcon::Information ? QMessageBox::Information
                                    : icon == MessageIcon::Critical  ? QMessageBox::Critical
                                                                     : QMessageBox::Warning;
    QMessageBox box(shown, programName(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

// A control's message command reports what went wrong with it.
void controlMessageBox(const QString &text)
{
    plainMessageBox(text, MessageIcon::Warning);
}

} // namespace

// The interval is set here, but the timer runs only after startTimer.
TOutArray::TOutArray(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Stopped while the drain runs so a nested event loop from a message box cannot fire it
        // again; restarting after means the 100 ms count from the end of each drain.
        m_timer.stop();
        if (!isEmpty())
            DrainQueue();
        m_timer.start();
    });
}

// Deletes every element still queued, in the ring and in the overflow.
TOutArray::~TOutArray()
{
    m_timer.stop();
    for (TOutElement *&e : m_ring) {
        delete e;
        e = nullptr;
    }
    for (TOutElement *e : m_overflow)
        delete e;
}

bool TOutArray::onMainThread() const
{
    return QThread::currentThread() == thread();
}

bool TOutArray::ringFull() const
{
    // One slot always stays empty so full differs from empty: with 1024 slots, write 1023 and read
    // 0 give (1023 + 1) % 1024 = 0 = read, full at 1023 elements.
    return (m_write.load() + 1) % Slots == m_read.load();
}

void TOutArray::post(std::unique_ptr<TOutElement> element)
{
    if (onMainThread()) {
        // The main thread must never wait for itself: make room by draining,
        // or, inside a drain, park the element right behind the ring.
        if (ringFull() && !m_draining)
            DrainQueue();
        std::lock_guard lock(m_fullMutex);
        // Once anything is parked, later posts park behind it even if the ring has room, since the
        // drain applies the ring before the overflow and would otherwise let them overtake.
        if (ringFull() || !m_overflow.empty()) {
            m_overflow.push_back(element.release());
            m_overflowCount.fetch_add(1);
            return;
        }
        const int w = m_write.load();
        m_ring[w] = element.release();
        m_write.store((w + 1) % Slots);
        return;
    }

    std::unique_lock lock(m_fullMutex);
    if (ringFull() || !m_overflow.empty()) {
        m_blockedPosters.fetch_add(1);
        // Waits in 50 ms slices, so a wake-up that slips past is made up for by the next check;
        // the count lets wakeProducers skip the notify when nobody waits.
        while (ringFull() || !m_overflow.empty())
            m_freed.wait_for(lock, 50ms);
        m_blockedPosters.fetch_sub(1);
    }
    const int w = m_write.load();
    m_ring[w] = element.release(); // the slot is filled before the index publishes it
    // Storing the index after the slot is what lets the drain read the slot only once it is
    // filled.
    m_write.store((w + 1) % Slots);
}

void TOutArray::wakeProducers()
{
    if (m_blockedPosters.load() == 0)
        return;
    {
        // Taking and releasing the mutex means a producer that has checked the ring under the lock
        // is already inside wait before the notify, so the wake-up cannot be lost.
        std::lock_guard lock(m_fullMutex);
    }
    m_freed.notify_all();
}

void TOutArray::PostLog(const QString &text, bool visible, bool stamped)
{
    // The stamp is the time of posting, not of the drain that shows the line.
    post(
        std::make_unique<TMemoOut>(stamped ? stampNow() + QLatin1Char(' ') + text : text, visible));
}

void TOutArray::PostCommand(QObject *control, UiCommand command, const QString &text, int number,
                            int row)
{
    post(std::make_unique<TControlOut>(control, command, text, number, row));
}

void TOutArray::PostValue(QObject *control, const QString &value)
{
    PostCommand(control, UiCommand::SetValue, value);
}

void TOutArray::PostText(QObject *control, const QString &text)
{
    PostCommand(control, UiCommand::SetText, text);
}

void TOutArray::PostChecked(QObject *control, bool checked)
{
    // The check state travels in number as 1 or 0, as does the enabled state below.
    PostCommand(control, UiCommand::SetChecked, {}, checked ? 1 : 0);
}

void TOutArray::PostIndex(QObject *control, int index)
{
    PostCommand(control, UiCommand::SetIndex, {}, index);
}

void TOutArray::PostNumber(QObject *control, int value)
{
    PostCommand(control, UiCommand::SetNumber, {}, value);
}

void TOutArray::PostEnabled(QObject *control, bool enabled)
{
    PostCommand(control, UiCommand::SetEnabled, {}, enabled ? 1 : 0);
}

void TOutArray::PostCaption(QObject *control, const QString &caption)
{
    PostCommand(control, UiCommand::SetCaption, caption);
}

void TOutArray::PostClick(QObject *control)
{
    PostCommand(control, UiCommand::Click);
}

void TOutArray::PostShow(QObject *control)
{
    PostCommand(control, UiCommand::Show);
}

void TOutArray::PostColor(QObject *control, const QColor &color)
{
    post(std::make_unique<TControlOut>(control, color));
}

void TOutArray::PostCall(std::function<void()> fn)
{
    post(std::make_unique<TCallOut>(std::move(fn)));
}

void TOutArray::PostStatus(const QString &text, int panel)
{
    post(std::make_unique<TStatusOut>(text, panel));
}

void TOutArray::PostGridCell(QObject *grid, const QString &text, int column, int row)
{
    post(std::make_unique<TOutStringGrid>(grid, text, column, row));
}

void TOutArray::PostGridRow(QObject *grid, const QString &text)
{
    post(std::make_unique<TOutStringGrid>(grid, text));
}

void TOutArray::PostSlider(QObject *slider, int number, const QString &text)
{
    post(std::make_unique<TTriSliderOut>(slider, number, text));
}

void TOutArray::PostMessage(const QString &text, MessageIcon icon)
{
    post(std::make_unique<TMsgOut>(text, icon));
}

bool TOutArray::isEmpty() const
{
    // Both counters are atomics, so this can be read from any thread without the mutex.
    return m_read.load() == m_write.load() && m_overflowCount.load() == 0;
}

int TOutArray::pending() const
{
    // Adding Slots before the modulo keeps a wrapped ring positive: write 3 and read 1020 give (3
    // - 1020 + 1024) % 1024 = 7.
    return (m_write.load() - m_read.load() + Slots) % Slots + m_overflowCount.load();
}

void TOutArray::applyOne(TOutElement *element)
{
    // Takes ownership: the element is deleted whether apply returned or threw.
    try {
        apply(*element);
    } catch (...) {
        // A failed update must not stop the ones behind it.
    }
    delete element;
}

void TOutArray::DrainQueue()
{
    // A modal box opened by an element runs a nested event loop; the elements
    // behind it wait until it is closed.
    if (m_draining || !onMainThread())
        return;
    m_draining = true;
    for (;;) {
        for (;;) {
            // The read index moves on before the element is applied, so a waiting producer can
            // fill the freed slot meanwhile.
            const int r = m_read.load();
            if (r == m_write.load())
                break;
            TOutElement *element = m_ring[r];
            m_ring[r] = nullptr;
            m_read.store((r + 1) % Slots);
            wakeProducers();
            applyOne(element);
        }
        // The overflow is swapped out under the lock and applied outside it, because an element
        // that posts from the main thread takes the same mutex; the outer loop repeats since
        // applying may queue more.
        std::deque<TOutElement *> parked;
        {
            std::lock_guard lock(m_fullMutex);
            if (m_overflow.empty())
                break;
            parked.swap(m_overflow);
            m_overflowCount.store(0);
        }
        wakeProducers();
        for (TOutElement *element : parked)
            applyOne(element);
    }
    flushMemo();
    m_draining = false;
}

void TOutArray::flushMemo()
{
    if (m_memoLines.isEmpty())
        return;
    // Joined with newlines into one append; the lines are dropped when no memo sink is set.
    const QString text = m_memoLines.join(QLatin1Char('\n'));
    m_memoLines.clear();
    if (m_sinks.logMemo)
        m_sinks.logMemo->appendPlainText(text);
}

void TOutArray::startTimer()
{
    m_timer.start();
}

void TOutArray::showMessage(const QString &text, MessageIcon icon)
{
    // The message sink gets only the text; the icon matters only to the default box.
    if (m_sinks.message)
        m_sinks.message(text);
    else
        plainMessageBox(text, icon);
}

void TOutArray::applyCommand(QObject *control, UiCommand command, const QString &text, int number,
                             int row)
{
    // Errors from the command go through the sinks as warnings; the signal follows only text and
    // value commands.
    ControlCommands::apply(control, command, text, number, row, this,
                           [this](const QString &m) { showMessage(m, MessageIcon::Warning); });
    if (command == UiCommand::SetText || command == UiCommand::SetValue)
        Q_EMIT controlApplied(control, text);
}

void TOutArray::applyControlCommand(QObject *control, UiCommand command, const QString &text,
                                    int number, int row)
{
    // The static form passes no owner and always uses a plain warning box, and emits no signal.
    ControlCommands::apply(control, command, text, number, row, nullptr, controlMessageBox);
}

void TOutArray::applyValue(QObject *control, const QString &value)
{
    ControlCommands::applyValue(control, value);
}

void TOutArray::applyColor(QObject *control, const QColor &color)
{
    ControlCommands::applyColor(control, color);
}

QString TOutArray::stampNow()
{
    // The program speaks Russian whatever the system's language: 13.12.2026 16:05:09.
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale.toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void TOutArray::apply(TOutElement &element)
{
    // Whatever may look at the memo or stop the drain (a call, a message
    // box, a command to the memo itself) sees every line posted before it.
    const TOutElement::Kind kind = element.kind();
    if (kind == TOutElement::Call || kind == TOutElement::Msg ||
        (kind == TOutElement::Control &&
         static_cast<TControlOut &>(element).control == m_sinks.logMemo.data()))
        flushMemo();
    switch (kind) {
    case TOutElement::Memo: {
        const auto &e = static_cast<TMemoOut &>(element);
        // Lines are collected here and reach the memo only at flushMemo.
        if (e.visible && m_sinks.logMemo)
            m_memoLines.append(e.text);
        break;
    }
    case TOutElement::Control: {
        const auto &e = static_cast<TControlOut &>(element);
        if (e.control)
            applyCommand(e.control, e.command, e.text, e.number, e.row);
        break;
    }
    case TOutElement::Color: {
        const auto &e = static_cast<TControlOut &>(element);
        if (e.control)
            applyColor(e.control, e.color);
        break;
    }
    case TOutElement::Call:
        static_cast<TCallOut &>(element).fn();
        break;
    case TOutElement::TriSlider: {
        const auto &e = static_cast<TTriSliderOut &>(element);
        if (e.slider && m_sinks.slider)
            m_sinks.slider(e.slider, e.number, e.text);
        break;
    }
    case TOutElement::Msg:
        showMessage(static_cast<TMsgOut &>(element).text, static_cast<TMsgOut &>(element).icon);
        break;
    case TOutElement::Status: {
        const auto &e = static_cast<TStatusOut &>(element);
        if (m_sinks.status)
            m_sinks.status(e.panel, e.text);
        break;
    }
    case TOutElement::GridCell: {
        const auto &e = static_cast<TOutStringGrid &>(element);
        // An element whose grid was destroyed or is no QTableWidget is ignored; after a cell is
        // set, showLastRow runs on the grid.
        if (auto *grid = qobject_cast<QTableWidget *>(e.grid.data())) {
            ControlCommands::setGridCell(grid, e.column, e.row, e.text);
            ControlCommands::showLastRow(grid);
        }
        break;
    }
    case TOutElement::GridRow: {
        const auto &e = static_cast<TOutStringGrid &>(element);
        if (auto *grid = qobject_cast<QTableWidget *>(e.grid.data()))
            ControlCommands::appendGridRow(grid, e.text);
        break;
    }
    }
}

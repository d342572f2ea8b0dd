#include "OutArray.h"

#include "ControlKind.h"
#include "MainCallGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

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
    TControlOut(QObject *control, UiCommand command, const QString &text, int number, int row)
        : TOutElement(Control)
        , control(control)
        , command(command)
        , text(text)
        , number(number)
        , row(row)
    {}
    TControlOut(QObject *control, const QColor &color)
        : TOutElement(Color)
        , control(control)
        , color(color)
    {}
    QPointer<QObject> control;
    UiCommand command = UiCommand::SetText;
    QString text;
    int number = 0;
    int row = 0;
    QColor color;
};

class TCompOut : public TOutElement
{
public:
    TCompOut(QObject *component, const QString &text)
        : TOutElement(Comp)
        , component(component)
        , text(text)
    {}
    QPointer<QObject> component;
    QString text;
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
    QPointer<QObject> slider;
    int number;
    QString text;
};

class TMsgOut : public TOutElement
{
public:
    explicit TMsgOut(const QString &text)
        : TOutElement(Msg)
        , text(text)
    {}
    QString text;
};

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

// The texts read as decimal integers; a text that is not one changes nothing.
std::optional<int> toInteger(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// "true"/"false" in any case, or a number (non-zero is true).
std::optional<bool> toBoolean(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v != 0.0;
}

bool isKind(const QObject *o, const char *kind)
{
    return ControlKind::is(o, kind);
}

// The colour a widget shows when nobody coloured it: remembered before the
// first colouring, so "back to normal" does not depend on the parent chain.
QPalette normalPalette(QWidget *w)
{
    static constexpr const char *Saved = "velmarNormalPalette";
    const QVariant v = w->property(Saved);
    if (v.isValid())
        return v.value<QPalette>();
    const QPalette p = w->palette();
    w->setProperty(Saved, QVariant::fromValue(p));
    return p;
}

void setRoles(QWidget *w, std::initializer_list<QPalette::ColorRole> roles, const QColor &color)
{
    const QPalette normal = normalPalette(w);
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : roles)
            p.setColor(group, role, color.isValid() ? color : normal.color(group, role));
    }
    w->setPalette(p);
}

void setFontColor(QWidget *w, const QColor &color)
{
    setRoles(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, color);
}

// All nodes, parents before their children, collapsed or not.
QTreeWidgetItem *treeNodeAt(QTreeWidget *tree, int index)
{
    if (index < 0)
        return nullptr;
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i) {
        if (i == index)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *treeNodeWithCode(QTreeWidget *tree, int code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QVariant v = (*it)->data(0, Qt::UserRole);
        if (v.isValid() && v.toInt() == code)
            return *it;
    }
    return nullptr;
}

// Row r of the pages' numbering: 0 is the header, data rows from 1.
void setGridText(QTableWidget *grid, int column, int row, const QString &text)
{
    if (column < 0 || column >= grid->columnCount() || row < 0 || row > grid->rowCount())
        return;
    if (row == 0) {
        QTableWidgetItem *h = grid->horizontalHeaderItem(column);
        if (!h)
            grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        else
            h->setText(text);
        return;
    }
    QTableWidgetItem *item = grid->item(row - 1, column);
    if (!item)
        grid->setItem(row - 1, column, new QTableWidgetItem(text));
    else
        item->setText(text);
}

QString gridText(const QTableWidget *grid, int qtRow, int column)
{
    const QTableWidgetItem *item = grid->item(qtRow, column);
    return item ? item->text() : QString();
}

// When the rows do not all fit, the last one is scrolled into view and selected.
void showLastRow(QTableWidget *grid)
{
    const int last = grid->rowCount() - 1;
    if (last < 0)
        return;
    if (grid->verticalHeader()->length() <= grid->viewport()->height())
        return;
    grid->scrollToBottom();
    grid->selectRow(last);
}

void appendGridRow(QTableWidget *grid, const QString &text)
{
    const int rows = grid->rowCount(); // the header is not counted here
    int target;
    if (rows == 1 && gridText(grid, 0, 0).isEmpty()) {
        target = 0;
    } else {
        grid->setRowCount(rows + 1);
        target = rows;
    }
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.prepend(QString::number(target + 1));
    for (int c = 0; c < grid->columnCount(); ++c)
        setGridText(grid, c, target + 1, c < lines.size() ? lines.at(c) : QString());
    showLastRow(grid);
}

void setShapeColor(QWidget *w, const QString &name)
{
    const QColor c = QColor::fromString(name);
    if (!c.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    if (isKind(label, "panel"))
        return;
    if (text == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
        setFontColor(label, Qt::green);
    else if (text == QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"))
        setFontColor(label, Qt::red);
}

void setComboIndex(QComboBox *combo, int n)
{
    if (isKind(combo, "checkedCombo")) {
        auto *model = qobject_cast<QStandardItemModel *>(combo->model());
        if (!model)
            return;
        if (n == -1) {
            for (int i = 0; i < model->rowCount(); ++i)
                model->item(i)->setCheckState(Qt::Unchecked);
        } else if (n >= 0 && n < model->rowCount()) {
            model->item(n)->setCheckState(Qt::Checked);
        }
    } else if (n >= -1 && n < combo->count()) {
        combo->setCurrentIndex(n);
    }
}

void setGroupIndex(QGroupBox *group, int n)
{
    const auto buttons = group->findChildren<QRadioButton *>();
    if (n >= 0 && n < buttons.size()) {
        buttons.at(n)->setChecked(true);
    } else if (n == -1) {
        for (QRadioButton *b : buttons) {
            const bool exclusive = b->autoExclusive();
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(exclusive);
        }
    }
}

void setChecked(QObject *control, bool on)
{
    if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        if (isKind(control, "extRadio")) {
            if (on)
                radio->click();
        } else {
            radio->setChecked(on);
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setChecked(on);
    } else if (auto *action = qobject_cast<QAction *>(control)) {
        action->setChecked(on);
    }
}

void setNumber(QObject *control, int n)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(n);
    else if (auto *bar = qobject_cast<QProgressBar *>(control))
        bar->setValue(n);
    else
        control->setProperty("tag", n);
}

void selectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node,
                    const std::function<void(const QString &)> &message)
{
    if (node)
        tree->setCurrentItem(node);
    else
        message(QStringLiteral("Ошибка доступа к дереву закладок!"));
}

// A page's value in the control's own terms; what does not fit changes nothing.
void applyValueTo(QObject *control, const QString &value)
{
    if (isKind(control, "shape")) {
        if (auto *w = qobject_cast<QWidget *>(control))
            setShapeColor(w, value);
    } else if (isKind(control, "speed")) {
        if (const auto n = toInteger(value))
            control->setProperty("tag", *n);
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        setLabelText(label, value);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value);
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            check->setChecked(value == QLatin1String("true"));
    } else if (qobject_cast<QRadioButton *>(control)) {
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            setChecked(control, value == QLatin1String("true"));
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        button->setText(value);
    } else if (auto *group = qobject_cast<QGroupBox *>(control);
               group && isKind(control, "radioGroup")) {
        if (const auto n = toInteger(value))
            setGroupIndex(group, *n);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (const auto n = toInteger(value))
            setComboIndex(combo, *n);
    } else if (qobject_cast<QSpinBox *>(control) || qobject_cast<QProgressBar *>(control)) {
        if (const auto n = toInteger(value))
            setNumber(control, *n);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setPlainText(value);
    }
}

// One command for one control; owner may be null (no signals, plain message box).
void applyControl(QObject *control, UiCommand command, const QString &text, int number, int row,
                  TOutArray *owner, const std::function<void(const QString &)> &message)
{
    if (!control)
        return;
    auto *widget = qobject_cast<QWidget *>(control);
    auto *action = qobject_cast<QAction *>(control);
    switch (command) {
    case UiCommand::SetValue:
        applyValueTo(control, text);
        return;
    case UiCommand::SetText:
        if (auto *label = qobject_cast<QLabel *>(control))
            setLabelText(label, text);
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->isEditable() ? combo->setEditText(text) : combo->setCurrentText(text);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->setPlainText(text);
        else if (auto *group = qobject_cast<QGroupBox *>(control))
            group->setTitle(text);
        else if (action)
            action->setText(text);
        return;
    case UiCommand::SetChecked:
        setChecked(control, number != 0);
        return;
    case UiCommand::SetIndex:
        if (auto *combo = qobject_cast<QComboBox *>(control))
            setComboIndex(combo, number);
        else if (auto *group = qobject_cast<QGroupBox *>(control))
            setGroupIndex(group, number);
        else if (auto *tree = qobject_cast<QTreeWidget *>(control))
            selectTreeNode(tree, treeNodeAt(tree, number), message);
        return;
    case UiCommand::SetNumber:
        setNumber(control, number);
        return;
    case UiCommand::SetEnabled:
        if (widget)
            widget->setEnabled(number != 0);
        else if (action)
            action->setEnabled(number != 0);
        return;
    case UiCommand::SetCaption:
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(text);
        else if (auto *group = qobject_cast<QGroupBox *>(control))
            group->setTitle(text);
        return;
    case UiCommand::SetTag:
        control->setProperty("tag", number);
        return;
    case UiCommand::SetColor:
        if (widget)
            setShapeColor(widget, text);
        return;
    case UiCommand::Click:
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->click();
        else if (action)
            action->trigger();
        return;
    case UiCommand::Show:
        if (widget && isKind(control, "form") && owner)
            Q_EMIT owner->formShowRequested(widget);
        if (widget)
            widget->show();
        else if (action)
            action->setVisible(true);
        return;
    case UiCommand::Hide:
        // A dialog closes as its own Cancel would close it.
        if (auto *dialog = qobject_cast<QDialog *>(control))
            dialog->reject();
        else if (widget)
            widget->hide();
        else if (action)
            action->setVisible(false);
        return;
    case UiCommand::Repaint:
        if (widget)
            widget->repaint();
        return;
    case UiCommand::SelectPage:
        if (auto *tree = qobject_cast<QTreeWidget *>(control)) {
            // An unknown code is no error: the page may not be in this panel's tree.
            if (QTreeWidgetItem *node = treeNodeWithCode(tree, number))
                tree->setCurrentItem(node);
        }
        return;
    case UiCommand::GridText:
        if (auto *grid = qobject_cast<QTableWidget *>(control))
            setGridText(grid, number, row, text);
        return;
    case UiCommand::GridRefresh:
        if (auto *grid = qobject_cast<QTableWidget *>(control))
            grid->viewport()->update();
        return;
    case UiCommand::GridMarkRow:
        if (auto *grid = qobject_cast<QTableWidget *>(control)) {
            if (number >= 1 && number <= grid->rowCount() && grid->columnCount() > 1) {
                QTableWidgetItem *item = grid->item(number - 1, 1);
                if (!item) {
                    item = new QTableWidgetItem;
                    grid->setItem(number - 1, 1, item);
                }
                item->setBackground(Qt::red);
            }
        }
        return;
    case UiCommand::AppendLine:
        if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->appendPlainText(text);
        return;
    case UiCommand::RefreshRelay:
        if (owner)
            Q_EMIT owner->relayRefreshRequested(number);
        return;
    case UiCommand::RepaintStatusBar:
        if (auto *mw = qobject_cast<QMainWindow *>(control))
            mw->statusBar()->repaint();
        return;
    }
}

// Timer, tree or menu item (kind 3); errors are ignored here.
void applyComponent(QObject *component, const QString &text)
{
    if (auto *timer = qobject_cast<QTimer *>(component)) {
        if (text == QLatin1String("true"))
            timer->start();
        else
            timer->stop();
    } else if (auto *tree = qobject_cast<QTreeWidget *>(component)) {
        if (text == QLatin1String("true")) {
            tree->setEnabled(true);
        } else if (text == QLatin1String("false")) {
            tree->setEnabled(false);
        } else if (const auto n = toInteger(text)) {
            if (QTreeWidgetItem *node = treeNodeAt(tree, *n))
                tree->setCurrentItem(node);
        }
    } else if (auto *action = qobject_cast<QAction *>(component)) {
        action->setEnabled(toBoolean(text).value_or(false));
    } else if (auto *w = qobject_cast<QWidget *>(component)) {
        w->setEnabled(toBoolean(text).value_or(false));
    }
}

void plainMessageBox(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

struct TOutArray::MainCall
{
    enum State { Queued, Running, Done, Abandoned };
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> fn;
    State state = Queued;
    bool ok = false;
};

TOutArray::TOutArray(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timer.stop();
        if (!isEmpty())
            DrainQueue();
        m_timer.start();
    });
}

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
        while (ringFull() || !m_overflow.empty())
            m_freed.wait_for(lock, 50ms);
        m_blockedPosters.fetch_sub(1);
    }
    const int w = m_write.load();
    m_ring[w] = element.release(); // the slot is filled before the index publishes it
    m_write.store((w + 1) % Slots);
}

void TOutArray::wakeProducers()
{
    if (m_blockedPosters.load() == 0)
        return;
    {
        std::lock_guard lock(m_fullMutex);
    }
    m_freed.notify_all();
}

void TOutArray::PostLog(const QString &text, bool visible, bool stamped)
{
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

void TOutArray::PostMenu(QObject *component, const QString &text)
{
    post(std::make_unique<TCompOut>(component, text));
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

void TOutArray::PostMessage(const QString &text)
{
    post(std::make_unique<TMsgOut>(text));
}

bool TOutArray::isEmpty() const
{
    return m_read.load() == m_write.load() && m_overflowCount.load() == 0;
}

int TOutArray::pending() const
{
    return (m_write.load() - m_read.load() + Slots) % Slots + m_overflowCount.load();
}

void TOutArray::applyOne(TOutElement *element)
{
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
            const int r = m_read.load();
            if (r == m_write.load())
                break;
            TOutElement *element = m_ring[r];
            m_ring[r] = nullptr;
            m_read.store((r + 1) % Slots);
            wakeProducers();
            applyOne(element);
        }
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
    m_draining = false;
}

void TOutArray::startTimer()
{
    m_timer.start();
}

void TOutArray::showMessage(const QString &text)
{
    if (m_sinks.message)
        m_sinks.message(text);
    else
        plainMessageBox(text);
}

void TOutArray::applyCommand(QObject *control, UiCommand command, const QString &text, int number,
                             int row)
{
    applyControl(control, command, text, number, row, this,
                 [this](const QString &m) { showMessage(m); });
    if (command == UiCommand::SetText || command == UiCommand::SetValue)
        Q_EMIT controlApplied(control, text);
}

void TOutArray::applyControlCommand(QObject *control, UiCommand command, const QString &text,
                                    int number, int row)
{
    applyControl(control, command, text, number, row, nullptr, plainMessageBox);
}

void TOutArray::applyValue(QObject *control, const QString &value)
{
    if (control)
        applyValueTo(control, value);
}

void TOutArray::applyColor(QObject *control, const QColor &color)
{
    auto *w = qobject_cast<QWidget *>(control);
    if (!w)
        return;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w))
        setRoles(w, {QPalette::Base}, color);
    else if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w) ||
             qobject_cast<QRadioButton *>(w))
        setFontColor(w, color);
}

QString TOutArray::stampNow()
{
    // The program speaks Russian whatever the system's language: 13.12.2026 16:05:09.
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale.toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void TOutArray::apply(TOutElement &element)
{
    switch (element.kind()) {
    case TOutElement::Memo: {
        const auto &e = static_cast<TMemoOut &>(element);
        if (e.visible && m_sinks.logMemo)
            m_sinks.logMemo->appendPlainText(e.text);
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
    case TOutElement::Comp: {
        const auto &e = static_cast<TCompOut &>(element);
        if (e.component)
            applyComponent(e.component, e.text);
        break;
    }
    case TOutElement::TriSlider: {
        const auto &e = static_cast<TTriSliderOut &>(element);
        if (e.slider && m_sinks.slider)
            m_sinks.slider(e.slider, e.number, e.text);
        break;
    }
    case TOutElement::Msg:
        showMessage(static_cast<TMsgOut &>(element).text);
        break;
    case TOutElement::Status: {
        const auto &e = static_cast<TStatusOut &>(element);
        if (m_sinks.status)
            m_sinks.status(e.panel, e.text);
        break;
    }
    case TOutElement::GridCell: {
        const auto &e = static_cast<TOutStringGrid &>(element);
        if (auto *grid = qobject_cast<QTableWidget *>(e.grid.data())) {
            setGridText(grid, e.column, e.row, e.text);
            showLastRow(grid);
        }
        break;
    }
    case TOutElement::GridRow: {
        const auto &e = static_cast<TOutStringGrid &>(element);
        if (auto *grid = qobject_cast<QTableWidget *>(e.grid.data()))
            appendGridRow(grid, e.text);
        break;
    }
    }
}

int TOutArray::waitingCalls() const
{
    std::lock_guard lock(m_callsMutex);
    return int(m_calls.size());
}

void TOutArray::serveCalls()
{
    if (m_draining) {
        // Inside a drain (a message box is open): the updates behind it are
        // not applied yet, so come back once the drain is over.
        QTimer::singleShot(10, this, [this] { serveCalls(); });
        return;
    }
    for (;;) {
        std::shared_ptr<MainCall> call;
        {
            std::lock_guard lock(m_callsMutex);
            if (m_calls.empty())
                return;
            call = m_calls.front();
            m_calls.pop_front();
        }
        serveCall(call);
    }
}

void TOutArray::serveCall(const std::shared_ptr<MainCall> &call)
{
    {
        std::lock_guard lock(call->mutex);
        if (call->state == MainCall::Abandoned)
            return;
    }
    DrainQueue();
    {
        std::lock_guard lock(call->mutex);
        if (call->state == MainCall::Abandoned)
            return;
        call->state = MainCall::Running;
    }
    bool ok = true;
    try {
        MainCallGuard::Scope scope;
        call->fn();
    } catch (...) {
        ok = false;
    }
    {
        std::lock_guard lock(call->mutex);
        call->state = MainCall::Done;
        call->ok = ok;
    }
    call->changed.notify_all();
}

bool TOutArray::RunOnMain(const std::function<void()> &fn, const std::atomic_bool *abandon)
{
    if (onMainThread()) {
        DrainQueue();
        try {
            fn();
        } catch (...) {
            return false;
        }
        return true;
    }

    auto call = std::make_shared<MainCall>();
    call->fn = fn;
    {
        std::lock_guard lock(m_callsMutex);
        m_calls.push_back(call);
    }
    QMetaObject::invokeMethod(
        this, [this] { serveCalls(); }, Qt::QueuedConnection);

    std::unique_lock lock(call->mutex);
    for (;;) {
        if (call->state == MainCall::Done)
            return call->ok;
        // Once fn runs it may use the caller's stack: wait for it to finish.
        if (call->state == MainCall::Queued && abandon && abandon->load()) {
            call->state = MainCall::Abandoned;
            return false;
        }
        call->changed.wait_for(lock, 20ms);
    }
}

bool TOutArray::joinThread(QThread *thread, int timeoutMs)
{
    if (!thread)
        return true;
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                          : QDeadlineTimer(timeoutMs));
    while (!thread->wait(QDeadlineTimer(20))) {
        // Drain only for a poster stuck on a full ring; anything else waits
        // for the timer, so no click handler runs in the middle of a join.
        if (m_blockedPosters.load() > 0)
            DrainQueue();
        // A call the thread waits for would never come back otherwise.
        if (!m_draining)
            serveCalls();
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

/*
 * Applies queued UI commands to Qt controls. apply switches on the command, then on the control's
 * class through qobject_cast. Value writes go through applyValueTo, which refuses text that does
 * not fit the control's kind before calling ControlValue::write. Grid helpers use the pages'
 * numbering, where row 0 is the header. The colour helpers store a widget's first palette in a
 * dynamic property, so that an invalid colour restores it.
 */
#include "ControlCommands.h"

#include "ControlKind.h"
#include "ControlValue.h"
#include "OutArray.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <optional>

namespace ControlCommands {

namespace {

// The texts read as decimal integers; a text that is not one changes nothing.
std::optional<int> toInteger(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are allowed: " 12 " gives 12, while "1.5" or "" gives nullopt.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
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
    // Later calls return the stored palette, so a palette that has already been coloured is never
    // taken as the normal one.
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
    // Only the Active and Inactive groups are set; the Disabled group keeps its own colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : roles)
            p.setColor(group, role, color.isValid() ? color : normal.color(group, role));
    }
    w->setPalette(p);
}

void setFontColor(QWidget *w, const QColor &color)
{
    // These three roles cover label text, edit contents and button captions.
    setRoles(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, color);
}

// All nodes, parents before their children, collapsed or not.
QTreeWidgetItem *treeNodeAt(QTreeWidget *tree, int index)
{
    if (index < 0)
        return nullptr;
    int i = 0;
    // The iterator walks in pre-order, including collapsed nodes; index 0 is the first top-level
    // node.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i) {
        if (i == index)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *treeNodeWithCode(QTreeWidget *tree, int code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The page code is kept in column 0 under Qt::UserRole; nodes without one are passed over.
        const QVariant v = (*it)->data(0, Qt::UserRole);
        if (v.isValid() && v.toInt() == code)
            return *it;
    }
    return nullptr;
}

// Row r of the pages' numbering: 0 is the header, data rows from 1.
void setGridTextAt(QTableWidget *grid, int column, int row, const QString &text)
{
    // A row equal to rowCount is allowed because page rows are 1-based: with 3 data rows, valid
    // rows are 0..3.
    if (column < 0 || column >= grid->columnCount() || row < 0 || row > grid->rowCount())
        return;
    if (row == 0) {
        QTableWidgetItem *h = grid->horizontalHeaderItem(column);
        // The header item is created on first use.
        if (!h)
            grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        else
            h->setText(text);
        return;
    }
    // Page row r is Qt row r - 1.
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

void scrollToLastRow(QTableWidget *grid)
{
    const int last = grid->rowCount() - 1;
    if (last < 0)
        return;
    // When all rows fit in the viewport, nothing is scrolled or selected.
    if (grid->verticalHeader()->length() <= grid->viewport()->height())
        return;
    grid->scrollToBottom();
    grid->selectRow(last);
}

// The newest row is in view: the grid is scrolled to its end (or needs no
// scrolling). Read from the header, which follows new rows at once.
bool lastRowInView(const QTableWidget *grid)
{
    const QHeaderView *header = grid->verticalHeader();
    // One default row height of slack, so a grid scrolled to within one row of its end still
    // counts as following.
    const int slack = header->defaultSectionSize();
    // length minus offset is the height from the top of the view to the end of the rows.
    return header->length() - header->offset() <= grid->viewport()->height() + slack;
}

void appendRow(QTableWidget *grid, const QString &text)
{
    // Someone reading older rows keeps their place; only a grid that shows
    // its newest row follows the new one.
    const bool follow = lastRowInView(grid);
    const int rows = grid->rowCount(); // the header is not counted here
    int target;
    // A single row with an empty first cell is treated as a blank placeholder and reused, so the
    // first append fills Qt row 0 instead of adding a second row.
    if (rows == 1 && gridText(grid, 0, 0).isEmpty()) {
        target = 0;
    } else {
        grid->setRowCount(rows + 1);
        target = rows;
    }
    // Accepts CR LF, CR or LF. A trailing line break leaves an empty last piece, which is dropped.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Column 0 gets the 1-based row number; for example, target 4 shows "5", and the lines fill
    // columns 1 onward.
    lines.prepend(QString::number(target + 1));
    for (int c = 0; c < grid->columnCount(); ++c)
        setGridTextAt(grid, c, target + 1, c < lines.size() ? lines.at(c) : QString());
    if (follow)
        scrollToLastRow(grid);
}

void setShapeColor(QWidget *w, const QString &name)
{
    const QColor c = QColor::fromString(name);
    // An unparsable colour name leaves the widget unchanged.
    if (!c.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without auto-fill, the Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
}

// The connection's state line is green while connected, red once the line is gone.
void markConnection(QLabel *label, const QString &text)
{
    // A "panel" label's text is a caption, not a connection state, so it is never coloured.
    if (isKind(label, "panel"))
        return;
    if (text == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
        setFontColor(label, Qt::green);
    else if (text == QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"))
        setFontColor(label, Qt::red);
}

void setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    markConnection(label, text);
}

void setComboIndex(QComboBox *combo, int n)
{
    // For checked combos, -1 unchecks every item, while n checks item n and leaves the others as
    // they are; any other value is ignored.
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
    // Buttons are indexed in the order findChildren returns them.
    const auto buttons = group->findChildren<QRadioButton *>();
    if (n >= 0 && n < buttons.size()) {
        buttons.at(n)->setChecked(true);
    } else if (n == -1) {
        for (QRadioButton *b : buttons) {
            // A checked auto-exclusive radio button cannot be unchecked by setChecked(false), so
            // exclusivity is turned off for the call and then restored.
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
        // Extended radio buttons are clicked so their page reacts to the click; "off" does nothing
        // for them.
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

void selectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node, const MessageSink &message)
{
    if (node)
        tree->setCurrentItem(node);
    else
        message(QStringLiteral("Ошибка доступа к дереву закладок!"));
}

// The control-value module writes the value; the queue only refuses what
// does not fit the control (it then changes nothing) and serves the controls
// that hold no setting: shapes (a colour), memos, checked lists and extended
// radio buttons (clicked, so their page reacts).
void applyValueTo(QObject *control, const QString &value)
{
    using ControlValue::Kind;
    // Shapes and memos are handled before any kind check.
    if (isKind(control, "shape")) {
        if (auto *w = qobject_cast<QWidget *>(control))
            setShapeColor(w, value);
        return;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setPlainText(value);
        return;
    }
    // Only the exact texts "true" and "false" count as a flag.
    const bool flag = value == QLatin1String("true") || value == QLatin1String("false");
    const std::optional<int> n = toInteger(value);
    // Accepts -1 (no selection) through count - 1; for example, count 3 allows -1..2.
    const auto inRange = [&n](int count) { return n && *n >= -1 && *n < count; };
    const Kind kind = ControlValue::kindOf(control);
    switch (kind) {
    case Kind::CheckBox:
        if (!flag)
            return;
        break;
    case Kind::RadioButton:
        if (!flag)
            return;
        if (isKind(control, "extRadio")) {
            setChecked(control, value == QLatin1String("true"));
            return;
        }
        break;
    case Kind::List:
    case Kind::ExtList:
        if (!inRange(static_cast<QComboBox *>(control)->count()))
            return;
        break;
    case Kind::CheckedList:
        // A checked list bypasses ControlValue::write; any integer is passed on, and setComboIndex
        // ignores values out of range.
        if (n)
            setComboIndex(static_cast<QComboBox *>(control), *n);
        return;
    case Kind::RadioGroup:
        // The bound is the number of radio buttons inside the group.
        if (!inRange(int(control->findChildren<QRadioButton *>().size())))
            return;
        break;
    case Kind::SpinEdit:
    case Kind::Legend:
    case Kind::Progress:
        // Numeric kinds need integer text.
        if (!n)
            return;
        break;
    default:
        // Other kinds go to write without a check.
        break;
    }
    ControlValue::write(control, value);
    // Labels written this way are also coloured when they show a connection state.
    if (kind == Kind::Label || kind == Kind::ExtLabel)
        markConnection(static_cast<QLabel *>(control), value);
}

} // namespace

void apply(QObject *control, UiCommand command, const QString &text, int number, int row,
           TOutArray *owner, const MessageSink &message)
{
    // A null control does nothing.
    if (!control)
        return;
    // Either cast may be null; the branches below test them.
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
        // Page forms are announced to the owner before being shown, and only when there is an
        // owner.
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
            setGridTextAt(grid, number, row, text);
        return;
    case UiCommand::GridRefresh:
        if (auto *grid = qobject_cast<QTableWidget *>(control))
            grid->viewport()->update();
        return;
    case UiCommand::GridMarkRow:
        if (auto *grid = qobject_cast<QTableWidget *>(control)) {
            // number is a 1-based page data row. Its column 1 cell is coloured red and created if
            // missing, which needs at least two columns.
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
        // Without an owner, there is nobody to refresh, and the command is dropped.
        if (owner)
            Q_EMIT owner->relayRefreshRequested(number);
        return;
    case UiCommand::RepaintStatusBar:
        if (auto *mw = qobject_cast<QMainWindow *>(control))
            mw->statusBar()->repaint();
        return;
    }
}

void applyValue(QObject *control, const QString &value)
{
    if (control)
        applyValueTo(control, value);
}

void applyColor(QObject *control, const QColor &color)
{
    auto *w = qobject_cast<QWidget *>(control);
    if (!w)
        return;
    // Edits and spin boxes get the colour as background; labels, check boxes and radio buttons get
    // it as text colour; other widgets are left unchanged.
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w))
        setRoles(w, {QPalette::Base}, color);
    else if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w) ||
             qobject_cast<QRadioButton *>(w))
        setFontColor(w, color);
}

void setGridCell(QTableWidget *grid, int column, int row, const QString &text)
{
    setGridTextAt(grid, column, row, text);
}

void appendGridRow(QTableWidget *grid, const QString &text)
{
    appendRow(grid, text);
}

void showLastRow(QTableWidget *grid)
{
    scrollToLastRow(grid);
}

} // namespace ControlCommands

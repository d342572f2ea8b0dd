/*
 * Turns the controls of a settings page into named values and readable captions for the audit.
 * walk lists a page's controls through ControlValue::forEach and keeps only those kindOf counts as
 * settings. dump reads each one into a SettingValue and then lets the page's auditValues drop
 * entries or rewrite them; assign writes values back, matched by object name. captionOf builds a
 * diff's caption from sources tried in a fixed order: the kNamed table, a button's own text, a
 * table cell's headings, a buddy label, the accessible name, the label to the left or above, and
 * the tooltip or object name last. The result is prefixed with the group box title and, where
 * needed, the tab title.
 */
#include "ControlValues.h"

#include "link/ControlValue.h"
#include "link/PageRegistry.h"
#include "ui/PageBase.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

namespace {

// None means the control holds no setting. Caption is a button whose text counts as a setting, and
// only on pages that load button captions.
enum class Kind { None, Edit, Spin, Flag, Radio, List, Caption, Legend };

// What of the control counts as a setting.
Kind kindOf(QWidget *w, ControlValue::Kind kind, bool captions)
{
    using K = ControlValue::Kind;
    switch (kind) {
    case K::Edit:
    case K::MaskEdit:
        // The cast relies on Edit and MaskEdit controls being line edits; read-only ones show
        // values and are not settings.
        return static_cast<QLineEdit *>(w)->isReadOnly() ? Kind::None : Kind::Edit;
    case K::SpinEdit:
        return Kind::Spin;
    case K::CheckBox:
        return Kind::Flag;
    case K::RadioButton:
        return Kind::Radio;
    case K::List:
    case K::ExtList:
    case K::CheckedList:
        return Kind::List;
    case K::Button:
        return captions ? Kind::Caption : Kind::None;
    case K::Legend:
        return Kind::Legend;
    default:
        return Kind::None;
    }
}

// Both dump and assign go through this walk, so they see the same controls for the same captions
// flag.
void walk(QWidget *page, bool captions, const std::function<void(QWidget *, Kind)> &visit)
{
    ControlValue::forEach(page, [&](QWidget *w, ControlValue::Kind kind) {
        if (const Kind k = kindOf(w, kind, captions); k != Kind::None)
            visit(w, k);
    });
}

// Example: "&Номер::" loses the '&' and both colons to give "Номер", and "Время :" becomes "Время
// " and then "Время" through the final trim.
QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// Null when there is no item, the item is not a label, or the label's text is only '&', spaces or
// colons.
QLabel *textLabel(QLayoutItem *item)
{
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label && !plain(label->text()).isEmpty() ? label : nullptr;
}

// A tab page's parent is the tab widget's internal stack, so the tab widget itself is the
// grandparent. Empty when p is not a tab page.
QString tabText(QWidget *p)
{
    auto *tabs =
        qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
    const int i = tabs ? tabs->indexOf(p) : -1;
    return i >= 0 ? plain(tabs->tabText(i)) : QString();
}

// Declared ahead because groupTitle needs it.
bool repeatedOnTabs(QWidget *tabPage, const QString &title);

// The group's title, with the tab it stands on in front: pages that repeat
// a group on each tab (one per relay output) name the tab too.
QString groupTitle(QWidget *w)
{
    // Climbs from the control up to its page. Only the innermost group box that has a title is
    // kept; outer ones are passed over.
    QString group;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<TPageBase *>(p))
            break;
        if (auto *g = qobject_cast<QGroupBox *>(p); g && group.isEmpty() && !g->title().isEmpty()) {
            group = plain(g->title());
            continue;
        }
        // Example: group "Выход" on tab "Реле 1", with the same group on tab "Реле 2", gives "Реле
        // 1: Выход". A group found on no other tab stays "Выход", and with no group the tab title
        // alone is used.
        if (const QString tab = tabText(p); !tab.isEmpty())
            return group.isEmpty() || (group != tab && !repeatedOnTabs(p, group))
                       ? (group.isEmpty() ? tab : group)
                       : tab + QStringLiteral(": ") + group;
    }
    // No tab was found on the way up: the group title, or empty.
    return group;
}

// A group title that another tab of the same tab widget repeats.
bool repeatedOnTabs(QWidget *tabPage, const QString &title)
{
    // Called only after tabText found a tab here, so the grandparent exists and is the tab widget.
    auto *tabs = qobject_cast<QTabWidget *>(tabPage->parentWidget()->parentWidget());
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->widget(i) == tabPage)
            continue;
        for (QGroupBox *g : tabs->widget(i)->findChildren<QGroupBox *>())
            if (plain(g->title()) == title)
                return true;
    }
    return false;
}

// Searches the whole page, or the top widget when there is no page, for a label whose buddy is w;
// the first one found wins.
QString buddyText(QWidget *w)
{
    QWidget *page = w;
    while (page->parentWidget() && !qobject_cast<TPageBase *>(page))
        page = page->parentWidget();
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->buddy() == w)
            return plain(l->text());
    return {};
}

// Hidden by the page (a column, another build's option), not merely on a
// tab or stack page that is not the current one.
bool hiddenOnPurpose(QWidget *w, QWidget *page)
{
    // isHidden is true only for an explicit hide. A stack hides the pages that are not current,
    // and tab pages sit in one too, so a hidden widget directly under a stack is not counted.
    for (QWidget *p = w; p && p != page; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<QStackedWidget *>(p->parentWidget()))
            return true;
    return false;
}

// Searches nested layouts in depth order. It returns the layout that directly holds w only when
// that layout is a grid, and then sets *at to w's index in it; otherwise it returns null.
QGridLayout *gridHolding(QLayout *layout, QWidget *w, int *at)
{
    if (!layout)
        return nullptr;
    if (const int i = layout->indexOf(w); i >= 0) {
        *at = i;
        return qobject_cast<QGridLayout *>(layout);
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QGridLayout *g = gridHolding(layout->itemAt(i)->layout(), w, at))
            return g;
    return nullptr;
}

// The text label of a grid that covers the cell (a row may also hold a
// background frame under its labels).
QLabel *labelCovering(QGridLayout *grid, int row, int col)
{
    // Spans count: a label spanning columns 1 to 3 covers column 2. Frames without text fail
    // textLabel, so a background frame does not hide the label on top of it.
    for (int i = 0; i < grid->count(); ++i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        if (row >= r && row < r + rs && col >= c && col < c + cs)
            if (QLabel *l = textLabel(grid->itemAt(i)))
                return l;
    }
    return nullptr;
}

// The leading rows of a grid that hold only labels: its headings.
int headingRows(QGridLayout *grid)
{
    // Counts rows from the top and stops at the first row that holds a non-label item, or no label
    // with text, or nothing at all. Example: labels "Вход" and "Тип" in row 0, then a label and a
    // combo in row 1, give 1.
    int rows = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        bool text = false;
        for (int i = 0; i < grid->count(); ++i) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            if (row < r || row >= r + rs)
                continue;
            QLayoutItem *item = grid->itemAt(i);
            if (!qobject_cast<QLabel *>(item->widget()))
                return rows;
            text = text || textLabel(item);
        }
        if (!text)
            return rows;
        rows = row + 1;
    }
    return rows;
}

// The label right after a button in its row: the caption of a box that has
// no text of its own.
QLabel *labelAfter(QWidget *w)
{
    // In a grid this is the cell just past the button's column span. In a box layout it is the
    // next item; in any other layout there is none.
    QWidget *parent = w->parentWidget();
    int at = -1;
    if (QGridLayout *grid = parent ? gridHolding(parent->layout(), w, &at) : nullptr) {
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        return textLabel(grid->itemAtPosition(row, col + cs));
    }
    std::function<QLabel *(QLayout *)> search = [&](QLayout *layout) -> QLabel * {
        if (!layout)
            return nullptr;
        if (const int i = layout->indexOf(w); i >= 0)
            return qobject_cast<QBoxLayout *>(layout) ? textLabel(layout->itemAt(i + 1)) : nullptr;
        for (int i = 0; i < layout->count(); ++i)
            if (QLabel *l = search(layout->itemAt(i)->layout()))
                return l;
        return nullptr;
    };
    return parent ? search(parent->layout()) : nullptr;
}

// The label right above a control in its grid column.
QString labelAbove(QWidget *w)
{
    // Uses the row above the control's top-left cell, so a label spanning down into that row still
    // counts.
    int at = -1;
    QGridLayout *grid =
        w->parentWidget() ? gridHolding(w->parentWidget()->layout(), w, &at) : nullptr;
    if (!grid)
        return {};
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(at, &row, &col, &rs, &cs);
    const QLabel *l = row > 0 ? labelCovering(grid, row - 1, col) : nullptr;
    return l ? plain(l->text()) : QString();
}

// The heading of the column of cells a control stands in: the first label
// of a vertical box that holds the control (or its cell) further down.
QString columnHeading(QWidget *w)
{
    // Looks only at the layout of each ancestor's own parent, never at nested sublayouts. The
    // climb stops at a group box or the page.
    for (QWidget *a = w; a && a->parentWidget(); a = a->parentWidget()) {
        QWidget *parent = a->parentWidget();
        if (qobject_cast<QGroupBox *>(a) || qobject_cast<TPageBase *>(a))
            break;
        auto *box = qobject_cast<QVBoxLayout *>(parent->layout());
        if (box && box->indexOf(a) > 0)
            if (QLabel *head = textLabel(box->itemAt(0)))
                return plain(head->text());
    }
    return {};
}

TPageBase *pageOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *page = qobject_cast<TPageBase *>(p))
            return page;
    return nullptr;
}

// Captions the page's layout cannot give: the partition a table cell is
// for, and values split over several lists or spelled out in a note.
struct Named
{
    // The page code the entry applies to; entries for other pages are skipped.
    int page;
    const char *pattern;
    const char *caption;       // %1: the number in the name; {column}: the column's heading
    bool whole;                // without the group's title in front
    // Non-null only for the Partitions entry. It marks names that namedCell treats as table cells,
    // with the captured number as the row.
    const char *row = nullptr; // a table by number: the rows' heading
};
// Checked in order within each page, and the first matching pattern wins.
const Named kNamed[] = {
    {PageCode::Partitions,
     "^(?:cbQuick1|cbQuick2|cbEmpty|cbSiren|ko|cb24h|Showcase|pp|cbFire|meIN|cbR)([1-6])$",
     "Раздел %1: {column}", true, "Раздел"},
    {PageCode::SystemEvents, "^cbH([1-3])$", "Автотест %1, часы", false},
    {PageCode::SystemEvents, "^cbM([1-3])$", "Автотест %1, минуты", false},
    {PageCode::SystemEvents, "^DeltaHours$", "часы", false},
    {PageCode::SystemEvents, "^DeltaMinuts$", "минуты", false},
    {PageCode::SystemEvents, "^cbRstEvent$", "событие \"Перезагрузка\"", false},
    {PageCode::SystemEvents, "^cbVosst$",
     "события \"Восстановление 220 V\" и \"Неисправность 220 V\"", false},
    {PageCode::SystemEvents, "^ewi$", "Неисправность и восстановление 220 V, мин.", false},
    {PageCode::General, "^RzComboBox1$", "Время блокировки", false},
    {PageCode::RadioSystem, "^HBox$", "Сообщать о разряде батареи датчика в указанное время, часы",
     false},
    {PageCode::RadioSystem, "^MBox$",
     "Сообщать о разряде батареи датчика в указанное время, минуты", false},
};

// Compiles each pattern on every call. Example: "cbFire3" on the Partitions page matches with "3"
// captured.
const Named *namedEntry(QWidget *w, QRegularExpressionMatch *match)
{
    const TPageBase *page = pageOf(w);
    if (!page)
        return nullptr;
    for (const Named &n : kNamed) {
        if (n.page != page->pageCode())
            continue;
        const QRegularExpression re(QString::fromUtf8(n.pattern));
        if (QRegularExpressionMatch m = re.match(w->objectName()); m.hasMatch()) {
            *match = m;
            return &n;
        }
    }
    return nullptr;
}

// A cell of a table built of columns (a heading, then one cell per row):
// the row is the number in its name.
bool namedCell(QWidget *w, ControlValues::Cell *cell)
{
    // Entries without a row heading give no cell, and tableCell then tries the page's grids.
    QRegularExpressionMatch m;
    const Named *n = namedEntry(w, &m);
    if (!n || !n->row)
        return false;
    QWidget *column = nullptr;
    QGroupBox *table = nullptr;
    // At each level the column check comes before the group box check. The column is the first
    // ancestor placed below a text heading in a vertical box, and the table is the nearest group
    // box at or above w.
    for (QWidget *a = w; a && !table; a = a->parentWidget()) {
        if (!column) {
            auto *box = a->parentWidget() ? qobject_cast<QVBoxLayout *>(a->parentWidget()->layout())
                                          : nullptr;
            if (box && box->indexOf(a) > 0 && textLabel(box->itemAt(0)))
                column = a->parentWidget();
        }
        table = qobject_cast<QGroupBox *>(a);
    }
    if (!column || !table)
        return false;
    cell->table = table;
    // "cbFire3" gives row 3 and rowText "3", and with the row heading "Раздел" cellCaption makes
    // "Раздел 3, " followed by the column heading.
    cell->row = m.captured(1).toInt();
    // The column's position among all widgets inside the group box, not a grid column number.
    cell->column = int(table->findChildren<QWidget *>().indexOf(column));
    cell->rowText = m.captured(1);
    cell->rowHeading = QString::fromUtf8(n->row);
    cell->heading = QStringList{columnHeading(w)};
    return true;
}

// Same lookup as namedEntry. %1 is filled only when the pattern has a capture group, so "^ewi$"
// keeps its caption as written, and {column} becomes empty when there is no heading.
QString namedCaption(QWidget *w, bool *whole)
{
    const TPageBase *page = pageOf(w);
    if (!page)
        return {};
    for (const Named &n : kNamed) {
        if (n.page != page->pageCode())
            continue;
        const QRegularExpression re(QString::fromUtf8(n.pattern));
        const QRegularExpressionMatch m = re.match(w->objectName());
        if (!m.hasMatch())
            continue;
        QString text = QString::fromUtf8(n.caption);
        if (re.captureCount() > 0)
            text = text.arg(m.captured(1));
        text.replace(QStringLiteral("{column}"), columnHeading(w));
        *whole = n.whole;
        return text;
    }
    return {};
}

} // namespace

namespace ControlValues {

// In a grid this is the nearest text label to the left in the control's top row; in a form, the
// row's label; in a box layout, only the item just before. Only the parent's layout tree is
// searched.
QLabel *rowLabel(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    if (!parent)
        return nullptr;
    std::function<QLabel *(QLayout *)> search = [&](QLayout *layout) -> QLabel * {
        if (!layout)
            return nullptr;
        const int at = layout->indexOf(w);
        if (at >= 0) {
            if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(at, &row, &col, &rs, &cs);
                for (int c = col - 1; c >= 0; --c)
                    if (QLabel *l = textLabel(grid->itemAtPosition(row, c)))
                        return l;
                return nullptr;
            }
            if (auto *form = qobject_cast<QFormLayout *>(layout)) {
                int row = 0;
                QFormLayout::ItemRole role;
                form->getItemPosition(at, &row, &role);
                return textLabel(form->itemAt(row, QFormLayout::LabelRole));
            }
            if (qobject_cast<QBoxLayout *>(layout) && at > 0)
                return textLabel(layout->itemAt(at - 1));
            return nullptr;
        }
        for (int i = 0; i < layout->count(); ++i)
            if (QLabel *l = search(layout->itemAt(i)->layout()))
                return l;
        return nullptr;
    };
    return search(parent->layout());
}

// Named cells are tried first. Otherwise the climb passes through plain panels until some ancestor
// sits in a grid. It gives up at a group box or page, or when an ancestor sits in a layout that is
// not a grid.
bool tableCell(QWidget *w, Cell *cell)
{
    if (Cell named; namedCell(w, &named)) {
        if (cell)
            *cell = named;
        return true;
    }
    // The control itself or the plain panel that carries it (a pair of
    // radio buttons) sits in the grid.
    for (QWidget *a = w; a && a->parentWidget(); a = a->parentWidget()) {
        if (a != w && (qobject_cast<QGroupBox *>(a) || qobject_cast<TPageBase *>(a)))
            return false;
        int at = -1;
        QGridLayout *grid = gridHolding(a->parentWidget()->layout(), a, &at);
        if (!grid) {
            if (a != w && a->parentWidget()->layout() &&
                a->parentWidget()->layout()->indexOf(a) >= 0)
                return false; // in a row or column of its own, not a table
            continue;
        }
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        const int heads = headingRows(grid);
        // Only a control below the heading rows counts as a cell.
        if (heads == 0 || row < heads)
            return false;
        Cell c;
        c.table = grid;
        c.row = row;
        c.column = col;
        // Each heading row adds its label over this column, without repeats.
        for (int r = 0; r < heads; ++r)
            if (QLabel *l = labelCovering(grid, r, col))
                if (const QString t = plain(l->text()); !c.heading.contains(t))
                    c.heading << t;
        // The row's text is the first text label left of the control, and its heading is the
        // heading over that label's column. Example: "Выход" over column 0, "Режим" over column 2,
        // and a row with label "2" and a combo gives "Выход 2, Режим".
        for (int k = 0; k < col; ++k)
            if (QLabel *l = labelCovering(grid, row, k)) {
                c.rowText = plain(l->text());
                for (int r = 0; r < heads; ++r)
                    if (QLabel *h = labelCovering(grid, r, k)) {
                        c.rowHeading = plain(h->text());
                        break;
                    }
                break;
            }
        if (c.heading.isEmpty() || c.rowText.isEmpty())
            return false;
        if (cell)
            *cell = c;
        return true;
    }
    return false;
}

// The row heading goes in front only when the row text is an integer, so "Зона А" with heading
// "Режим" gives "Зона А, Режим".
QString cellCaption(const Cell &c)
{
    bool number = false;
    c.rowText.toInt(&number);
    const QString row =
        number && !c.rowHeading.isEmpty() ? c.rowHeading + QLatin1Char(' ') + c.rowText : c.rowText;
    return row + QStringLiteral(", ") + c.heading.join(QLatin1Char(' '));
}

// An explicit button group gives its buttons. Otherwise the result is the auto-exclusive radio
// siblings under the same parent, just the button itself when it is not auto-exclusive or has no
// parent, and nothing for a non-radio.
QList<QAbstractButton *> radioGroup(QWidget *w)
{
    auto *radio = qobject_cast<QRadioButton *>(w);
    if (!radio)
        return {};
    if (QButtonGroup *g = radio->group())
        return g->buttons();
    QList<QAbstractButton *> out;
    if (!radio->autoExclusive() || !radio->parentWidget())
        return {radio};
    for (QRadioButton *b :
         radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (b->autoExclusive())
            out << b;
    return out;
}

// An accessible name equal to the object name is skipped; the object name itself is the last
// resort.
QString choiceText(QWidget *w)
{
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (!b)
        return {};
    if (QString t = plain(b->text()); !t.isEmpty())
        return t;
    if (QString t = plain(b->accessibleName()); !t.isEmpty() && t != b->objectName())
        return t;
    if (QLabel *l = labelAfter(b))
        return plain(l->text());
    return b->objectName();
}

// Captions the radio group as a whole; joined leaves out the group title when it is empty or
// repeats the caption.
QString groupCaption(QWidget *w)
{
    const QString group = groupTitle(w);
    const auto joined = [&](const QString &own) {
        return group.isEmpty() || own.isEmpty() || own == group
                   ? (own.isEmpty() ? group : own)
                   : group + QStringLiteral(": ") + own;
    };
    QWidget *holder = w->parentWidget();
    // A column of choices under its own heading.
    if (holder && !qobject_cast<QGroupBox *>(holder) && !qobject_cast<TPageBase *>(holder))
        if (const QString head = columnHeading(w); !head.isEmpty())
            return joined(head);
    Cell cell;
    if (tableCell(w, &cell))
        return joined(cellCaption(cell));
    // A plain panel of choices beside its label.
    if (holder && !qobject_cast<QGroupBox *>(holder) && !qobject_cast<TPageBase *>(holder))
        if (QLabel *l = rowLabel(holder))
            return joined(plain(l->text()));
    if (!group.isEmpty())
        return group;
    return w->objectName();
}

QString captionOf(QWidget *w)
{
    // Only a real choice among two or more buttons is captioned as "group: choice".
    if (radioGroup(w).size() > 1)
        return groupCaption(w) + QStringLiteral(": ") + choiceText(w);
    const QString group = groupTitle(w);
    const auto joined = [&](const QString &own) {
        return group.isEmpty() || group == own ? own : group + QStringLiteral(": ") + own;
    };
    bool whole = false;
    if (const QString named = namedCaption(w, &whole); !named.isEmpty())
        return whole ? named : joined(named);
    QString own;
    auto *button = qobject_cast<QAbstractButton *>(w);
    const bool action = qobject_cast<QToolButton *>(w) || qobject_cast<QPushButton *>(w);
    if (button && !action) {
        // A check box: its text, the name it carries, or the caption beside it.
        own = choiceText(w);
        // An object name from choiceText is dropped so that the steps below can find a real
        // caption.
        if (own == w->objectName())
            own.clear();
    }
    Cell cell;
    // Non-buttons try the table cell early; buttons reach it only after the buddy and accessible
    // name steps, further down.
    if (own.isEmpty() && !button && tableCell(w, &cell))
        own = cellCaption(cell);
    if (own.isEmpty())
        own = buddyText(w);
    // An empty accessible name leaves own empty here, and one equal to the object name is ignored.
    if (own.isEmpty() && !action)
        if (const QString t = plain(w->accessibleName()); t != w->objectName())
            own = t;
    if (own.isEmpty() && tableCell(w, &cell))
        own = cellCaption(cell);
    if (own.isEmpty())
        if (const QLabel *l = rowLabel(w))
            own = plain(l->text());
    if (own.isEmpty())
        own = labelAbove(w);
    // The tooltip is the last readable source; action buttons always fall back to the object name.
    if (own.isEmpty())
        own = w->toolTip().isEmpty() || action ? w->objectName() : plain(w->toolTip());
    return joined(own);
}

// With whole set, every control the walk finds is returned. Otherwise the page's auditValues gets
// a map from name to value: names it removes are dropped, and changed values replace the read ones
// with shown cleared, because shown described the old value.
SettingsDump dump(TPageBase *page, bool whole)
{
    SettingsDump out;
    if (!page)
        return out;
    const int code = page->pageCode();
    const QStringList secrets = page->secretControls();
    const QStringList sent = page->sentWhileInactive();
    walk(page, page->loadsButtonCaptions(), [&](QWidget *w, Kind kind) {
        SettingValue v;
        v.page = code;
        v.control = w->objectName();
        // A control counts as on screen when it is enabled relative to the page and not
        // deliberately hidden; it counts as active also when the page lists it as sent while
        // inactive.
        v.onScreen = w->isEnabledTo(page) && !hiddenOnPurpose(w, page);
        v.active = v.onScreen || sent.contains(v.control);
        v.secret = secrets.contains(v.control);
        v.value = ControlValue::read(w);
        // shown is a readable form for check boxes, radios, lists and legends only; for every
        // other kind it stays empty.
        if (kind == Kind::Flag || kind == Kind::Radio)
            v.shown = flagShown(v.value == QLatin1String("true"));
        else if (kind == Kind::List)
            v.shown = static_cast<QComboBox *>(w)->currentText();
        else if (kind == Kind::Legend)
            v.shown = w->accessibleName(); // the reaction's name
        out.append(v);
    });
    if (whole)
        return out;
    // The page's own view of what counts.
    QHash<QString, QString> values;
    for (const SettingValue &v : out)
        values.insert(v.control, v.value);
    page->auditValues(values);
    SettingsDump kept;
    for (SettingValue &v : out) {
        const auto it = values.constFind(v.control);
        if (it == values.constEnd())
            continue;
        if (*it != v.value) {
            v.value = *it;
            v.shown = QString();
        }
        kept.append(v);
    }
    return kept;
}

// Only values for this page are used. Controls with no value keep their content, and for a
// repeated name the last value wins in the hash.
void assign(TPageBase *page, const SettingsDump &values)
{
    if (!page)
        return;
    QHash<QString, QString> byName;
    for (const SettingValue &v : values)
        if (v.page == page->pageCode())
            byName.insert(v.control, v.value);
    walk(page, page->loadsButtonCaptions(), [&](QWidget *w, Kind) {
        const auto it = byName.constFind(w->objectName());
        if (it == byName.constEnd())
            return;
        ControlValue::write(w, *it);
    });
}

} // namespace ControlValues

namespace ControlValues {

// Fills only diffs of this page that have no caption yet. When the control is not found, its name
// serves as the caption.
void addCaptions(TPageBase *page, QList<SettingDiff> &diffs)
{
    if (!page)
        return;
    for (SettingDiff &d : diffs)
        if (d.page == page->pageCode() && d.caption.isEmpty()) {
            auto *w = page->findChild<QWidget *>(d.control);
            d.caption = w ? captionOf(w) : d.control;
        }
}

} // namespace ControlValues

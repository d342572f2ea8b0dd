/*
 * Sorts Qt widgets into value kinds, walks a page's named controls, and turns each control's value
 * into text and back. kindOf picks a kind from the widget class and refines it with ControlKind
 * markers. read and write switch on that kind, so a widget the classifier does not know reads
 * through its "text" property and refuses writes. forEach, controls and applyDefaults share one
 * walk, so they all see the same widgets in the same order. Defaults come from the mark that
 * ControlKind keeps on a control and mostly go through write, but list marks are range-checked
 * first.
 */
#include "ControlValue.h"

#include "ControlKind.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <optional>

namespace ControlValue {

namespace {

// Dynamic property that holds a legend tool button's index. Merely having it set is what makes
// such a button a Legend.
const char *const TagProperty = "tag";

// Trims, then parses base 10. Text that is empty, not a number or outside int range gives nullopt:
// " 12 " gives 12, while "12a" and "" give nothing.
std::optional<int> toInt(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional(n) : std::nullopt;
}

// The text form for check boxes and radio buttons that read and applyDefault produce; isTrue
// accepts both words back.
QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// A radio group's buttons in creation order, nested holders included.
QList<QRadioButton *> groupButtons(const QObject *group)
{
    // findChildren searches the whole subtree, and a button's position in this list is the index
    // that read returns and write takes. Reordering or nesting buttons differently therefore
    // shifts those indices.
    return group->findChildren<QRadioButton *>();
}

// Combo and spin boxes (any QAbstractSpinBox) hold inner line edits. walk does not descend into
// them, so those parts never show up as controls of their own.
bool isCompound(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// A widget with an empty name or a Qt-internal name such as "qt_scrollarea_viewport" is passed
// through but not reported.
bool isNamed(const QWidget *w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Pre-order recursion over direct children: visit sees a widget before any of its descendants.
void walk(QWidget *parent, const std::function<void(QWidget *, Kind)> &visit)
{
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // A separate window parented to the page is skipped together with everything inside it.
        if (!w || w->isWindow())
            continue;
        if (isNamed(w))
            visit(w, kindOf(w));
        // Tab widgets and scroll areas hold their pages in "qt_..." helpers:
        // the walk goes through them, only their own names do not count.
        if (!isCompound(w))
            walk(w, visit);
    }
}

} // namespace

// The widget class picks the base kind and ControlKind markers refine it. A null object, a tool
// button without the tag property, an unmarked group box, or any class not listed here (a
// QDoubleSpinBox, for one) falls through to None.
Kind kindOf(const QObject *o)
{
    if (!o)
        return Kind::None;
    if (qobject_cast<const QLineEdit *>(o))
        return ControlKind::is(o, "mask") ? Kind::MaskEdit : Kind::Edit;
    if (qobject_cast<const QSpinBox *>(o))
        return Kind::SpinEdit;
    if (qobject_cast<const QCheckBox *>(o))
        return Kind::CheckBox;
    if (qobject_cast<const QRadioButton *>(o))
        return Kind::RadioButton;
    if (qobject_cast<const QComboBox *>(o)) {
        // A combo box carrying both markers counts as ExtList, because this test comes first.
        if (ControlKind::is(o, "extCombo"))
            return Kind::ExtList;
        return ControlKind::is(o, "checkedCombo") ? Kind::CheckedList : Kind::List;
    }
    if (qobject_cast<const QPushButton *>(o))
        return Kind::Button;
    if (qobject_cast<const QToolButton *>(o) && o->property(TagProperty).isValid())
        return Kind::Legend;
    if (qobject_cast<const QLabel *>(o)) {
        if (ControlKind::is(o, "extLabel"))
            return Kind::ExtLabel;
        return ControlKind::is(o, "panel") ? Kind::Panel : Kind::Label;
    }
    if (qobject_cast<const QGroupBox *>(o) && ControlKind::is(o, "radioGroup"))
        return Kind::RadioGroup;
    if (qobject_cast<const QProgressBar *>(o))
        return Kind::Progress;
    return Kind::None;
}

// A null root visits nothing, so controls() then returns an empty list.
void forEach(QWidget *root, const std::function<void(QWidget *, Kind)> &visit)
{
    if (root)
        walk(root, visit);
}

QList<QWidget *> controls(QWidget *root)
{
    QList<QWidget *> out;
    forEach(root, [&](QWidget *w, Kind) { out.append(w); });
    return out;
}

QString read(const QObject *o)
{
    // Whatever the kind, the branch casts to the class that kindOf already matched, so each
    // static_cast below fits the object.
    switch (kindOf(o)) {
    case Kind::Label:
    case Kind::ExtLabel:
    case Kind::Panel:
        return static_cast<const QLabel *>(o)->text();
    case Kind::Edit:
    case Kind::MaskEdit:
        return static_cast<const QLineEdit *>(o)->text();
    case Kind::SpinEdit:
        // Reads the bare value() in decimal, without the box's prefix or suffix text.
        return QString::number(static_cast<const QSpinBox *>(o)->value());
    case Kind::CheckBox:
    case Kind::RadioButton:
        return flag(static_cast<const QAbstractButton *>(o)->isChecked());
    case Kind::List:
    case Kind::ExtList:
    case Kind::CheckedList: {
        auto *c = static_cast<const QComboBox *>(o);
        // An editable list holds any text; a fixed one only its items.
        return c->isEditable() ? c->currentText() : QString::number(c->currentIndex());
    }
    case Kind::RadioGroup: {
        const QList<QRadioButton *> buttons = groupButtons(o);
        // Returns the index of the first checked button in groupButtons order; when none is
        // checked it reads "-1".
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                return QString::number(i);
        return QStringLiteral("-1");
    }
    case Kind::Button:
        return static_cast<const QPushButton *>(o)->text();
    case Kind::Legend:
        // A tag that does not convert to int reads as "0".
        return QString::number(o->property(TagProperty).toInt());
    case Kind::Progress:
        return QString::number(static_cast<const QProgressBar *>(o)->value());
    case Kind::None:
        break;
    }
    // An unclassified object without a "text" property yields an empty string, just like a null
    // object.
    return o ? o->property("text").toString() : QString();
}

bool write(QObject *o, const QString &value)
{
    const Kind kind = kindOf(o);
    switch (kind) {
    case Kind::Label:
    case Kind::ExtLabel:
    case Kind::Panel:
        static_cast<QLabel *>(o)->setText(value);
        return true;
    case Kind::Edit:
    case Kind::MaskEdit:
        static_cast<QLineEdit *>(o)->setText(value);
        return true;
    case Kind::SpinEdit:
    case Kind::Legend:
    case Kind::Progress: {
        // Spin boxes, legends and progress bars all take whole decimal numbers; any other text
        // returns false and leaves the control untouched. QSpinBox::setValue clamps to its range,
        // so "999" on a box limited to 100 shows 100.
        const auto n = toInt(value);
        if (!n)
            return false;
        if (kind == Kind::SpinEdit)
            static_cast<QSpinBox *>(o)->setValue(*n);
        else if (kind == Kind::Progress)
            static_cast<QProgressBar *>(o)->setValue(*n);
        else
            o->setProperty(TagProperty, *n);
        return true;
    }
    case Kind::CheckBox:
    case Kind::RadioButton:
        // isTrue decides the state, so "false", "0", "", "yes" and any other non-true text all
        // uncheck, through setChecked so that exclusive groups allow it.
        setChecked(static_cast<QAbstractButton *>(o), isTrue(value));
        return true;
    case Kind::List:
    case Kind::ExtList: {
        auto *c = static_cast<QComboBox *>(o);
        // For an editable list, an exact item match is selected first and then the edit text is
        // set regardless. With items "a" and "b", writing "x" keeps the current index but shows
        // "x".
        if (c->isEditable()) {
            if (const int i = c->findText(value, Qt::MatchExactly); i >= 0)
                c->setCurrentIndex(i);
            c->setEditText(value);
            return true;
        }
        const auto n = toInt(value);
        if (!n)
            return false;
        // With 3 items, "2" selects the third item, while "3" or "-5" sets index -1 and still
        // returns true.
        c->setCurrentIndex(*n >= 0 && *n < c->count() ? *n : -1);
        return true;
    }
    // Unchecks every other button first, then checks button n only if it exists. So "-1", or "4"
    // for a group of 3, leaves the whole group unchecked.
    case Kind::RadioGroup: {
        const auto n = toInt(value);
        if (!n)
            return false;
        const QList<QRadioButton *> buttons = groupButtons(o);
        for (int i = 0; i < buttons.size(); ++i)
            if (i != *n)
                setChecked(buttons[i], false);
        if (*n >= 0 && *n < buttons.size())
            buttons[*n]->setChecked(true);
        return true;
    }
    case Kind::Button:
        static_cast<QPushButton *>(o)->setText(value);
        return true;
    case Kind::CheckedList:
    case Kind::None:
        break;
    }
    return false;
}

// Examples: " TRUE " and "-1" are true; "0", "false", "on" and "" are false. Numbers are parsed
// base 10 as long long.
bool isTrue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, 10);
    return ok && n != 0;
}

void setChecked(QAbstractButton *b, bool checked)
{
    if (!b)
        return;
    // Checking a button, or unchecking one that is already unchecked, needs no workaround; only
    // unchecking a checked button does.
    if (checked || !b->isChecked()) {
        b->setChecked(checked);
        return;
    }
    // A QButtonGroup's exclusivity is tried before the button's own autoExclusive. Each is
    // switched back on right after the uncheck, so later user clicks still behave exclusively.
    if (QButtonGroup *g = b->group(); g && g->exclusive()) {
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
    } else if (b->autoExclusive()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    } else {
        b->setChecked(false);
    }
}

bool hasDefault(const QObject *o)
{
    // The property only has to be set: an empty mark still counts as a default.
    return o && o->property(ControlKind::DefaultMarkProperty).isValid();
}

// Labels, push buttons, legends, progress bars and checked lists refuse defaults here. A check-box
// mark such as "1" goes through isTrue and flag, so it becomes "true" before write sees it.
bool applyDefault(QObject *o)
{
    if (!hasDefault(o))
        return false;
    const QString mark = ControlKind::defaultMark(o);
    switch (kindOf(o)) {
    case Kind::Edit:
    case Kind::MaskEdit:
    case Kind::SpinEdit:
    case Kind::RadioGroup:
        return write(o, mark);
    case Kind::CheckBox:
    case Kind::RadioButton:
        return write(o, flag(isTrue(mark)));
    case Kind::List:
    case Kind::ExtList: {
        // A mark that names no item leaves the list as it is.
        const auto n = toInt(mark);
        // Range -1 to count-1: with 3 items, "-1" clears the selection and "2" selects the third,
        // while "3" or "x" returns false. An editable list also takes its default as an index, not
        // as text.
        if (!n || *n < -1 || *n >= static_cast<QComboBox *>(o)->count())
            return false;
        static_cast<QComboBox *>(o)->setCurrentIndex(*n);
        return true;
    }
    default:
        return false;
    }
}

void applyDefaults(QWidget *root)
{
    // Return values are ignored: controls without a default, or that refuse their mark, keep their
    // current values.
    forEach(root, [](QWidget *w, Kind) { applyDefault(w); });
}

} // namespace ControlValue

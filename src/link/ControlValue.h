#pragma once

#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

// The one place that knows what kind a page control is, which controls a page
// has and how a control's value reads and writes as text. The settings files,
// the clear before a read, the reset of marks, the defaults, the page kit's
// snapshot and the audit all go through it, so they agree on every control.
// Main thread only.
//
// A value as text: an edit's text, a spin box's number, "true"/"false" for a
// check box or radio button, a list's item index (an editable list: its
// text), the index of a radio group's checked button, a caption for labels
// and push buttons, a relay legend's index, a progress bar's position.
namespace ControlValue {

enum class Kind {
    None,        // a container or a widget that holds no value
    Label,       // caption
    ExtLabel,    // label marked "extLabel": a caption the settings files keep
    Panel,       // label marked "panel": a status caption, never cleared
    Edit,        // line edit
    MaskEdit,    // line edit marked "mask"
    SpinEdit,    // spin box
    CheckBox,    // check box
    RadioButton, // radio button (also marked "extRadio")
    List,        // combo box
    ExtList,     // combo box marked "extCombo"
    CheckedList, // combo box marked "checkedCombo": its checks are not a value
    RadioGroup,  // group box marked "radioGroup": the index of its checked button
    Button,      // push button: its caption
    Legend,      // tool button with a "tag": a relay page's legend index
    Progress,    // progress bar
};

Kind kindOf(const QObject *o);

// Every named control below root in creation order (pre-order), tab pages and
// scroll areas included. The inner parts of lists and spin boxes, Qt's own
// helper widgets ("qt_..."), and windows the page owns (dialogs keep their
// own values) are not the page's controls.
void forEach(QWidget *root, const std::function<void(QWidget *, Kind)> &visit);
QList<QWidget *> controls(QWidget *root);

QString read(const QObject *o);
// False when the control takes no such value (it is then left as it was). A
// list index out of range leaves the list without a selection.
bool write(QObject *o, const QString &value);

// "true" in any case or a non-zero number.
bool isTrue(const QString &text);
// Qt refuses to uncheck the checked button of an exclusive group; a default,
// a file or a copy may ask for every button of a group unchecked.
void setChecked(QAbstractButton *button, bool checked);

// A control has a default when it carries a default mark. The mark is the
// value as text (a list's item index; a flag "true"/"false" or a number).
bool hasDefault(const QObject *o);
// False when the control has no default or refuses it (a list index out of
// range, a spin box mark that is not a number).
bool applyDefault(QObject *o);
void applyDefaults(QWidget *root);

} // namespace ControlValue

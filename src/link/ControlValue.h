#pragma once

#include "model/ValueKind.h"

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

using Kind = ValueKind;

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

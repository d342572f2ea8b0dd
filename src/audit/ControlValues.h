#pragma once

class QLabel;

#include "audit/SettingsDiff.h"

#include <QList>

class QWidget;
class TPageBase;

// The settings a page holds, read from and put into its controls (main
// thread). A setting is a control the installer sets and the panel keeps:
// edits that are not read-only, spin boxes, check boxes, radio buttons,
// lists, the relay reaction buttons (their legend), and the add/delete
// captions of the pages that keep device presence in them. Labels, progress
// bars and read-only edits show the panel's state, not its settings. The
// page has the last word (TPageBase::auditValues).
namespace ControlValues {

// whole: every setting control as it is, for copying to another page;
// otherwise as a comparison sees them (the page's auditValues applied).
SettingsDump dump(TPageBase *page, bool whole = false);
// Puts the values into the controls of the same names; unknown names are
// skipped.
void assign(TPageBase *page, const SettingsDump &values);
// The text an installer reads for the control: its own text, its buddy
// label, the label before it in its row, with the group's title in front.
QString captionOf(QWidget *control);
// The label with text before the control in the layout row that holds it.
QLabel *rowLabel(QWidget *control);
// Fills the captions of the page's differences from its controls.
void addCaptions(TPageBase *page, QList<SettingDiff> &diffs);

} // namespace ControlValues

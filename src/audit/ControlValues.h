#pragma once

class QAbstractButton;
class QObject;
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
// label, its row and column headings in a table, the label before it in its
// row, with the group's title in front. A radio button reads as its group's
// caption and its own choice.
QString captionOf(QWidget *control);
// The label with text before the control in the layout row that holds it.
QLabel *rowLabel(QWidget *control);

// A control in a table of rows and columns: a grid whose leading rows hold
// only labels (the column headings) and whose rows start with a label, or a
// page's table built of columns of cells.
struct Cell
{
    QObject *table = nullptr;
    int row = 0;
    int column = 0;
    QString rowText;     // the row's first label ("3", "Канал 1")
    QString rowHeading;  // the heading above that label ("№ датчика")
    QStringList heading; // the column's headings, top down
};
bool tableCell(QWidget *control, Cell *cell);
QString cellCaption(const Cell &cell);

// The radio buttons one choice is made among (the button alone, or none
// for another control), the choice's caption and one choice's text.
QList<QAbstractButton *> radioGroup(QWidget *radio);
QString groupCaption(QWidget *radio);
QString choiceText(QWidget *radio);
// Fills the captions of the page's differences from its controls.
void addCaptions(TPageBase *page, QList<SettingDiff> &diffs);

} // namespace ControlValues

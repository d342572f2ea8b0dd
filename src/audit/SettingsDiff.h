#pragma once

#include <QList>
#include <QString>

// One setting as a page holds it, in a form two pages can be compared by.
struct SettingValue
{
    int page = 0;     // page code
    QString control;  // the control's object name
    QString caption;  // what the installer reads beside it
    QString value;    // compared: edit text, "true"/"false", list index, legend
    QString shown;    // as the installer sees it: the list item's text, "да"/"нет"
    // Shown and enabled: the installer's to set. A hidden or greyed control
    // is not (another build's option, an empty device slot, a column the
    // view leaves out).
    bool onScreen = true;
    // Judged by a comparison and the read-back: on screen, or sent by the
    // page's write all the same (TPageBase::sentWhileInactive).
    bool active = true;
    bool secret = false; // a key, code or password: shown as "****"
};
using SettingsDump = QList<SettingValue>;

// A setting whose value differs between the program and the panel; a value
// missing on one side is shown as a dash.
struct SettingDiff
{
    int page = 0;
    QString control;
    QString caption;
    QString program;
    QString panel;
    // The panel's value as read, to tell two reads apart (a secret's shown
    // value is "****" either way); never shown or logged.
    QString panelValue = {};
};

// The settings of program whose values differ in panel, in program's order,
// then those only the panel holds. Matched by page code and control name;
// a setting counts only where it is active on every side that holds it.
QList<SettingDiff> diffSettings(const SettingsDump &program, const SettingsDump &panel);

// Tab-separated: page caption, control name, caption, program value, panel
// value. Tabs and line breaks inside a value become blanks.
QString differenceLine(const SettingDiff &diff);

// «page», caption: записано «program», в панели «panel».
QString refusedLine(const SettingDiff &diff);

// A message naming every setting the panel did not take, at most limit of
// them and how many more after (the log names them all).
QString refusedText(const QList<SettingDiff> &diffs, int limit = 40);

// "да"/"нет" for a flag.
QString flagShown(bool on);

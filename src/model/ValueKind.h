#pragma once

// The one vocabulary of what kind of value a control or a setting holds. A
// settings schema row names one of these; ControlValue tells it for a widget
// from its class and marks, so the two can be checked against each other.
enum class ValueKind {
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

// The name a schema listing uses ("edit", "checkBox", ...).
const char *valueKindName(ValueKind kind);

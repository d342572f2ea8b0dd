#pragma once

#include <QtGlobal>

// What a queued control update does (kind 2). The value travels beside the
// command, never inside it: no text a user typed or the panel sent can act
// as a command.
enum class UiCommand : quint8 {
    SetValue,   // a page's value in the control's own terms (see TOutArray::PostValue)
    SetText,    // edit, label, panel, button text, combo edit text, memo contents
    SetChecked, // check box, radio button; an extended radio button is clicked
    SetIndex,   // combo box, radio group, checked combo (-1: none), tree node
    SetNumber,  // spin box, progress bar; a speed button's tag
    SetEnabled,
    SetCaption, // button, label
    SetTag,     // extended button
    SetColor,   // shape: the colour it is filled with (text: the colour's name)
    Click,
    Show,
    Hide,
    Repaint,
    SelectPage, // tree: the node of this page code
    GridText,   // string grid: cell (number, row) := text
    GridRefresh,
    GridMarkRow,      // string grid: the row's second cell turns red
    AppendLine,       // memo
    RefreshRelay,     // the radio relay page (number 1..5) refreshes its display
    RepaintStatusBar, // main window
};

#pragma once

#include <QColor>
#include <QString>

// The radio keypads as the panel reports them: six slots, numbered 1..6 on
// the page and 0..5 by the panel.
namespace KeypadCodec {

inline constexpr int Slots = 6;

// "+L" + panel number as one hex digit + "=?".
QString readCommand(int slot);
// The state digit ends the answer; "6" (or no digit at all) is an empty slot.
bool present(const QString &payload);

// What one slot shows for a presence.
struct SlotView
{
    QString button; // both buttons of the slot
    QString state;  // the state text
    bool stateEnabled = false;
    QColor indicator;
};
SlotView slotView(bool present);
// The caption a registered slot's buttons carry (settings files keep it).
QString presentCaption();

// Control names of slot 1..6.
struct SlotNames
{
    QString number, state, tableButton, indicator, title, panelButton;
};
SlotNames slotNames(int slot);

} // namespace KeypadCodec

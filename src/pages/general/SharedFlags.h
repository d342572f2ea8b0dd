#pragma once

#include "ui/PageSteps.h"

#include <QString>

#include <optional>

class TDevVelmar;

// The panel flags byte "+dt", shared by three pages:
//   bit 0 = 0: the device tamper event is off  (system events, CheckBox1 checked)
//   bit 1 = 1: arming without a link on direction 1 (partitions, CheckBox7 checked)
//   bit 2 = 0: the switch-type loop is a panic button (wired loops, KTSCheckBox checked)
namespace SharedFlags {

enum Bit : int {
    TamperBit = 0,
    ArmBit = 1,
    PanicBit = 2,
};

// The three check boxes as the byte sets them.
struct Boxes
{
    bool tamperOff = false;      // CheckBox1 of the system events page
    bool armWithoutLink = false; // CheckBox7 of the partitions page
    bool panicLoop = false;      // KTSCheckBox of the wired loops page

    bool box(int bit) const;
    void setBox(int bit, bool checked);
    bool operator==(const Boxes &) const = default;
};

// A "+dt" payload: hexadecimal, 0..FF.
std::optional<int> parseByte(const QString &payload);
Boxes boxesFromByte(int byte);
int byteFromBoxes(const Boxes &boxes);
// "+dt=" + two upper-case hexadecimal digits.
QString writeCommand(const Boxes &boxes);

// Worker side. The check boxes and their status labels are found on the
// pages registered with the device (CheckBox1/Label4 on page 20,
// CheckBox7/Label11 on page 13, KTSCheckBox/Label3 on page 1); a page that
// lacks them is passed over.

// Reads the byte ("+dt", retried) into all three check boxes and turns their
// labels blue; when the panel gave no byte the boxes are unchecked.
// Returns false in that case.
bool readFlags(TDevVelmar &dev);

// Writes the byte with the check box of ownBit as shown and the other two bits
// refreshed from the panel first (their boxes follow the panel). When the
// refresh fails nothing is written: the panel's other bits are unknown and
// would be overwritten. The labels turn blue on success, red on failure.
bool writeFlags(TDevVelmar &dev, int ownBit);

// The kit step of the page that owns ownBit: readFlags, or writeFlags. A
// failure fails the page without its error line (the labels tell) and the
// sequence goes on.
PageKit::Step step(bool write, int ownBit, const PageKit::Gate &gate = {});

} // namespace SharedFlags

#pragma once

#include "ui/PageSteps.h"

#include <QString>

#include <functional>
#include <optional>

class TDevVelmar;

// Device writes whose answer the panel gives when it is done (a deletion of
// a sensor, fob or keypad): the wait has no time limit of its own. It ends
// when the panel says "OK" (or "ERR"), when the user stops the exchange, when
// the session stops, or when the line stays silent as a dead line does.
namespace RadioDeletion {

enum class Outcome {
    Confirmed, // "OK"
    Refused,   // "ERR": the panel answered, the device is unchanged
    Cancelled, // the stop button or the end of the session
    Silent,    // not a byte for the dead-line time
};

struct Wait
{
    // Checked at least every Slice ms besides the worker's stop.
    std::function<bool()> cancelled;
    int deadLineMs = 18000;
    static constexpr int SliceMs = 50;
};

// Sends the command with SendLine and collects the answer, logging each piece.
Outcome sendAndWait(TDevVelmar &dev, const QString &command, const Wait &wait);

// "+dl" n: true when the panel answers "OK". Logs the outcome.
bool deleteRelay(TDevVelmar &dev, int number, int timeoutMs);

// Sends +l=0 when the mode the status bar shows is the working one: a device
// command may have left the panel in another mode.
void backToWorkingMode(TDevVelmar &dev, const std::function<QString()> &shownMode);
inline const QString WorkingModeText = QStringLiteral("Рабочий");

// The steps of the radio device pages, on the kit's slot loop.
// The record writes of a page's slots, one at a time, each with a setting
// write's echo check and attempts; a slot without a command (nothing there)
// is passed over. A refusal or no answer after those attempts fails the page;
// a stop ends the loop.
PageKit::Step slotWrites(int count,
                         std::function<std::optional<QString>(PageKit::Run &, int slot)> command,
                         QStringList controls = {});
// The last step of a radio page's read or write, after a stop too: the panel
// back to working mode (unless the session is ending), then the page's own
// follow-up, if any.
PageKit::Step workingModeAgain(std::function<QString()> shownMode,
                               std::function<void(PageKit::Run &)> then = {});

} // namespace RadioDeletion

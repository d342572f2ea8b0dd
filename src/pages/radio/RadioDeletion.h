#pragma once

#include <QString>

#include <functional>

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

// Waits 100 ms, then sends +l=0 when the mode the status bar shows is the
// working one: a device command may have left the panel in another mode.
void backToWorkingMode(TDevVelmar &dev, const std::function<QString()> &shownMode);
inline const QString WorkingModeText = QStringLiteral("Рабочий");

} // namespace RadioDeletion

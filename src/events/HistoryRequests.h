#pragma once

#include "HistoryPager.h"

#include <optional>

class TDevVelmar;

// The history commands as the worker sends them.
namespace HistoryRequests {

// "+FP": up to three requests while the payload is unusable; a lost link
// sets CancelRequested and ends the repetition.
std::optional<quint16> readPointer(TDevVelmar &dev);
// "+fer" with the index in four hex digits, one attempt of 9.5 s.
RecordRequest recordRequest(TDevVelmar &dev);
// "+FH": erase the history.
bool erase(TDevVelmar &dev);

} // namespace HistoryRequests

#pragma once

#include <QString>

#include <functional>
#include <optional>

class TDevVelmar;

// A read that a write builds on (a byte shared by pages, states the write
// keeps). A hit on the line may turn one valid answer into another; the
// write would then send it, and its own read-back would agree with it. So
// such a read is asked until two answers agree, four times at most, and
// each disagreement is logged as line noise.
namespace AgreedRead {

struct Asked
{
    std::optional<QString> text; // a decoded answer as it came
    bool answered = false;       // without text: garbled (asked again) or none (the end)
};

// The agreed text, or nothing (no answer, or no two alike).
std::optional<QString> ask(TDevVelmar &dev, const QString &command,
                           const std::function<Asked()> &once);

} // namespace AgreedRead

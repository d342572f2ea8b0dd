#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The first numbers under which the panel reports each kind of device
// ("+Order"): seven values, each with its default and the span its end
// edit shows.
namespace RangeCodec {

inline constexpr int Count = 7;
inline constexpr int Highest = 999;

struct Row
{
    const char *start; // start edit
    const char *end;   // end edit, nullptr for none
    const char *caption;
    int defaultStart;
    int span;
};
const std::array<Row, Count> &rows();
// The status label of row i, shared by the page and its steps.
QString labelName(int i);

QString readCommand();
// Seven hex numbers separated by commas; anything less is refused.
std::optional<QList<int>> decode(const QString &payload);
// "+Order" + index + "=" + four hex digits. A text that is no number sends
// the default; 1000 and more are sent as 999.
QString writeCommand(int index, const QString &startText);
// The end edit's text for a start text, empty when the start is no number.
std::optional<int> endFor(int index, const QString &startText);

} // namespace RangeCodec

#pragma once

#include <QList>
#include <QString>

// Radio receptions the panel sends unasked ("Get:" and the body, then the
// signal level on a line of its own), taken out of the input. Text reaches
// the worker in whatever pieces the line makes, so a reception is taken only
// once it is whole: its own line and the line after it (the level, or
// whatever follows) have their line ends. What is not whole yet is held and
// goes before the next input.
namespace EventLines {

struct Reception
{
    QString body;  // after "Get:", at most 255 characters
    QString level; // the next line when it holds "-" ("-" alone is "0"), else "0"
};

struct Split
{
    QString rest;                // the input without the receptions taken
    QString held;                // from the start of an unfinished reception on
    QList<Reception> receptions; // in the order they came
};

// text: what was held before followed by what was read since. A line holding
// "GET" in any letter case is a reception when the text holds "Get:"; a last
// unfinished line that may still become one ("G", "Ge", "Get") is held too.
// Complete lines of the rest end in CR; an unfinished last one keeps its bytes.
Split split(const QString &text);

} // namespace EventLines

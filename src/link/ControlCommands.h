#pragma once

#include "UiCommand.h"

#include <QString>

#include <functional>

class QColor;
class QObject;
class QTableWidget;
class TOutArray;

// The queue's typed control commands as they land on widgets, chosen by the
// widget's class (main thread). A page's value goes through the control-value
// module, the one reader and writer of values, so what the queue sets reads
// back the same.
//
// Grids are addressed as the panel pages count them: row 0 is the
// horizontal header, data rows start at 1 (Qt row 0).
namespace ControlCommands {

using MessageSink = std::function<void(const QString &)>;

// One command for one control; owner may be null (no signals are emitted).
void apply(QObject *control, UiCommand command, const QString &text, int number, int row,
           TOutArray *owner, const MessageSink &message);
// A page's value in the control's own terms; what does not fit changes nothing.
void applyValue(QObject *control, const QString &value);
// An invalid colour means "back to the normal colour".
void applyColor(QObject *control, const QColor &color);

void setGridCell(QTableWidget *grid, int column, int row, const QString &text);
// The text's lines fill the row's cells after its number.
void appendGridRow(QTableWidget *grid, const QString &text);
// When the rows do not all fit, the last one is scrolled into view and selected.
void showLastRow(QTableWidget *grid);

} // namespace ControlCommands

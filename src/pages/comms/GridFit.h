#pragma once

#include <QList>
#include <QStringList>

class QAbstractScrollArea;
class QTableWidget;
class QWidget;

// The page area is as tall as the tallest page, so a grid that stretches
// would run below what the area shows and hide its newest rows. This keeps
// the grid's bottom inside the visible area: on every resize of the area's
// viewport (and when the page is shown) the grid's height is capped.
namespace GridFit {
void keepVisible(QWidget *page, QWidget *grid);

// Column widths are kept in the pixels of the panel program's small font;
// the grid's own font is wider, so they are shown scaled by the digit width.
double widthScale(const QWidget *grid);
int shownWidth(const QWidget *grid, int storedWidth);
int storedWidth(const QWidget *grid, int shownWidth);

// The grid's texts as an export writes them: the header row, then every row.
QList<QStringList> texts(const QTableWidget &grid);
} // namespace GridFit

#pragma once

#include <QString>

class QAbstractItemView;
class QHeaderView;
class QModelIndex;
class QWidget;

// Grid texts that must not be lost: a cell or header section too narrow for
// its text shows the whole text as its tool tip, and a header may break its
// labels at blanks. The fit rules here are the ones the window tests check.
namespace TextFit {

// Every item view under root (and root itself, when it is one) shows an
// elided cell's or header section's whole text as its tool tip, unless the
// item has a tip of its own.
void tipElided(QWidget *root);
bool tipsElided(const QAbstractItemView *view);

// Labels drawn on up to `lines` lines, broken at blanks; the header is made
// tall enough for them.
void wrapHeader(QHeaderView *header, int lines = 2);
bool wraps(const QHeaderView *header);

// The width a header section needs to show its label whole: on one line, or
// its widest word where the header wraps.
int sectionWidth(const QHeaderView *header, const QString &label);
bool sectionFits(const QHeaderView *header, int logical);

// The width a cell needs for its text (and icon) in its font.
int cellWidth(const QAbstractItemView *view, const QModelIndex &index);
bool cellFits(const QAbstractItemView *view, const QModelIndex &index);

} // namespace TextFit

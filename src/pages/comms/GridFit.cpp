/*
 * Caps a grid's height so that its bottom stays inside the enclosing scroll area's viewport. Also
 * scales stored column widths by the font's digit width, and copies a table's texts for export.
 * keepVisible creates a Fitter owned by the page. The Fitter filters the page's events and, once
 * the page is shown or reparented, also the viewport of the nearest enclosing QScrollArea. It
 * refits on show, resize and layout requests.
 */
#include "GridFit.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollArea>
#include <QTableWidget>

namespace {

class Fitter : public QObject
{
public:
    Fitter(QWidget *page, QWidget *grid)
        : QObject(page)
        , m_page(page)
        , m_grid(grid)
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // Searching again on reparenting keeps the filter on the viewport of whichever scroll area
        // now holds the page.
        if (watched == m_page && (t == QEvent::Show || t == QEvent::ParentChange))
            attach();
        if (t == QEvent::Show || t == QEvent::Resize || t == QEvent::LayoutRequest)
            fit();
        return false;
    }

private:
    void attach()
    {
        QWidget *w = m_page->parentWidget();
        while (w && !qobject_cast<QScrollArea *>(w))
            w = w->parentWidget();
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area == m_area)
            return;
        if (m_area && m_area->viewport())
            m_area->viewport()->removeEventFilter(this);
        m_area = area;
        if (m_area)
            m_area->viewport()->installEventFilter(this);
    }

    void fit()
    {
        if (!m_grid || !m_page->isVisible())
            return;
        if (!m_area) {
            // With no scroll area above the page, the cap is lifted rather than left at an old
            // value.
            m_grid->setMaximumHeight(QWIDGETSIZE_MAX);
            return;
        }
        // Where the grid starts inside the visible area, and what is left below.
        const int top = m_grid->mapTo(m_area->widget(), QPoint(0, 0)).y();
        // Room is the viewport height minus the grid's top within the area's widget, less a
        // 6-pixel margin. For example, a 600 px viewport with the grid at 150 leaves 444.
        const int room = m_area->viewport()->height() - top - 6;
        // The cap never goes below the grid's minimum size hint, however short the viewport.
        const int cap = qMax(m_grid->minimumSizeHint().height(), room);
        if (m_grid->maximumHeight() != cap)
            m_grid->setMaximumHeight(cap);
    }

    QWidget *m_page;
    QPointer<QWidget> m_grid;
    QPointer<QScrollArea> m_area;
};

} // namespace

void GridFit::keepVisible(QWidget *page, QWidget *grid)
{
    new Fitter(page, grid);
}

// Ten digits are measured against 55 pixels, never giving less than 1. Digits spanning 66 px give
// 1.2, so a stored 100 shows as 120 and a dragged 120 is stored as 100.
double GridFit::widthScale(const QWidget *grid)
{
    // The widths were chosen for digits about 5.5 pixels wide.
    return qMax(1.0, grid->fontMetrics().horizontalAdvance(QStringLiteral("0123456789")) / 55.0);
}

int GridFit::shownWidth(const QWidget *grid, int storedWidth)
{
    return qRound(storedWidth * widthScale(grid));
}

int GridFit::storedWidth(const QWidget *grid, int shownWidth)
{
    return qRound(shownWidth / widthScale(grid));
}

QList<QStringList> GridFit::texts(const QTableWidget &grid)
{
    QList<QStringList> out;
    out.reserve(grid.rowCount() + 1);
    QStringList header;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem *h = grid.horizontalHeaderItem(c);
        header << (h ? h->text() : QString());
    }
    out << header;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QTableWidgetItem *item = grid.item(r, c);
            row << (item ? item->text() : QString());
        }
        out << row;
    }
    return out;
}

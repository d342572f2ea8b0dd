/*
 * Decides whether a header label or a cell's display text fits its section or cell, and shows the
 * whole text as a tool tip when it does not. tipElided marks each item view once with a dynamic
 * property and parents a Tips event filter to it. The filter watches the view's viewport and, for
 * a table, both header viewports, and asks sectionFits or cellFits on every tool-tip event.
 * wrapHeader sets a second property that sectionWidth and sectionFits read, so they switch from
 * one-line measuring to two-line measuring once it has been called.
 */
#include "TextFit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace TextFit {

namespace {

// Dynamic property names on the widgets. They keep the per-view state, so no table of views has to
// be kept here.
const char *const kTipsProperty = "textFitTips";
const char *const kWrapProperty = "textFitWrap";

// Room around a header label: twice the style's header margin plus 2. With a margin of 4 this
// gives 10.
int headerMargin(const QHeaderView *header)
{
    return 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
}

QFontMetrics headerMetrics(const QHeaderView *header)
{
    return QFontMetrics(header->font());
}

// A header without a model has no label, and an empty label always counts as fitting.
QString labelOf(const QHeaderView *header, int logical)
{
    return header->model() ? header->model()->headerData(logical, header->orientation()).toString()
                           : QString();
}

// Shows the whole text of what the pointer is over when it does not fit.
class Tips : public QObject
{
public:
    // The filter is parented to the view, so it is deleted with it. Events reach the view's
    // viewport, not the view itself, so each filter is installed on a viewport.
    explicit Tips(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
        view->viewport()->installEventFilter(this);
        if (auto *table = qobject_cast<QTableView *>(view)) {
            for (QHeaderView *h : {table->horizontalHeader(), table->verticalHeader()})
                h->viewport()->installEventFilter(this);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only tool-tip events are handled. Returning false lets Qt's own handling run for
        // everything else, and also once the view is gone.
        if (event->type() != QEvent::ToolTip || !m_view)
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        auto *viewport = qobject_cast<QWidget *>(watched);
        if (!viewport)
            return false;
        // A header viewport's parent is the header itself. That is how a header's events are told
        // apart from the cells'.
        if (auto *header = qobject_cast<QHeaderView *>(viewport->parentWidget())) {
            const int logical = header->logicalIndexAt(help->pos());
            // A section with its own ToolTipRole data, or one whose label fits, is left to the
            // default handling.
            if (logical < 0 || !header->model() ||
                !header->model()
                     ->headerData(logical, header->orientation(), Qt::ToolTipRole)
                     .isNull() ||
                sectionFits(header, logical))
                return false;
            QToolTip::showText(help->globalPos(), labelOf(header, logical), viewport);
            // Returning true consumes the event, so the default handling does not hide or replace
            // the tip just shown.
            return true;
        }
        // Only the view's own viewport is served past this point.
        if (viewport != m_view->viewport())
            return false;
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || !index.data(Qt::ToolTipRole).isNull() || cellFits(m_view, index))
            return false;
        // Passing the cell's rect hides the tip once the pointer leaves that cell.
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport,
                           m_view->visualRect(index));
        return true;
    }

private:
    // QPointer becomes null if the view is destroyed before this filter.
    QPointer<QAbstractItemView> m_view;
};

void tipView(QAbstractItemView *view)
{
    // A header is a view of its own, served by its table's tips.
    if (qobject_cast<QHeaderView *>(view) || view->property(kTipsProperty).toBool())
        return;
    view->setProperty(kTipsProperty, true);
    new Tips(view);
}

} // namespace

// Covers root itself and every item view below it that exists at the time of the call.
void tipElided(QWidget *root)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(root))
        tipView(view);
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>())
        tipView(view);
}

bool tipsElided(const QAbstractItemView *view)
{
    return view && view->property(kTipsProperty).toBool();
}

void wrapHeader(QHeaderView *header, int lines)
{
    header->setProperty(kWrapProperty, true);
    // The style draws a header label with its alignment's text flags.
    header->setDefaultAlignment(
        Qt::Alignment(QFlag(int(header->defaultAlignment()) | int(Qt::TextWordWrap))));
    // Elided to one line first, a label would never wrap.
    header->setTextElideMode(Qt::ElideNone);
    const QFontMetrics fm = headerMetrics(header);
    // Height for `lines` lines plus the label margin and 2 more. With 2 lines, a spacing of 16 and
    // a margin of 10, the minimum is 44.
    header->setMinimumHeight(lines * fm.lineSpacing() + headerMargin(header) + 2);
}

bool wraps(const QHeaderView *header)
{
    return header->property(kWrapProperty).toBool();
}

int sectionWidth(const QHeaderView *header, const QString &label)
{
    const QFontMetrics fm = headerMetrics(header);
    int widest = 0;
    if (wraps(header)) {
        // The narrowest width that breaks the label into at most two lines.
        const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        widest = fm.horizontalAdvance(label);
        for (qsizetype k = 1; k < words.size(); ++k)
            widest = qMin(widest, qMax(fm.horizontalAdvance(words.mid(0, k).join(u' ')),
                                       fm.horizontalAdvance(words.mid(k).join(u' '))));
    } else {
        // Without wrapping, each explicit line break is measured separately and the widest line
        // counts.
        for (const QString &line : label.split(QLatin1Char('\n')))
            widest = qMax(widest, fm.horizontalAdvance(line));
    }
    return widest + headerMargin(header);
}

bool sectionFits(const QHeaderView *header, int logical)
{
    const QString label = labelOf(header, logical);
    if (label.isEmpty())
        return true;
    const int size = header->sectionSize(logical);
    // Vertical headers always fit, whatever their size.
    if (header->orientation() == Qt::Vertical)
        return true; // row numbers: never wider than their header
    if (size < sectionWidth(header, label))
        return false;
    if (!wraps(header))
        return true;
    const QFontMetrics fm = headerMetrics(header);
    const int margin = headerMargin(header);
    // The label is laid out in the section's text width with a very tall rect, so only its wrapped
    // height counts. It fits if that height is within the header's height.
    const QRect need = fm.boundingRect(QRect(0, 0, size - margin, 10000),
                                       Qt::TextWordWrap | Qt::AlignCenter, label);
    return need.height() <= header->height();
}

int cellWidth(const QAbstractItemView *view, const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant font = index.data(Qt::FontRole);
    // The cell's own font role is preferred over the view's font.
    const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view->font());
    // Twice the focus frame's horizontal margin plus 1 on each side. A margin of 1 gives 4.
    const int margin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, fm.horizontalAdvance(line));
    // Any decoration adds the view's icon width, or the style's small icon size, plus 4. Text 100
    // wide with a 16-pixel icon and a margin of 4 gives 124.
    if (!index.data(Qt::DecorationRole).isNull())
        width += view->iconSize().isValid()
                     ? view->iconSize().width() + 4
                     : view->style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
    return width + margin;
}

bool cellFits(const QAbstractItemView *view, const QModelIndex &index)
{
    // Empty text always fits.
    if (index.data(Qt::DisplayRole).toString().isEmpty())
        return true;
    return view->visualRect(index).width() >= cellWidth(view, index);
}

} // namespace TextFit

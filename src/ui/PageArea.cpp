#include "PageArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

// Kept on the page itself, so it goes with the page.
constexpr char kScrollPosition[] = "pageAreaScrollPosition";

// A stack as large as its current page; QStackedWidget asks for the largest.
class PageStack : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override
    {
        const QWidget *w = currentWidget();
        return w ? w->sizeHint().expandedTo(w->minimumSizeHint()) : QStackedWidget::sizeHint();
    }
    // The stack's layout answers for its tallest page; the scroll area asks here.
    int heightForWidth(int width) const override
    {
        const QWidget *w = currentWidget();
        if (!w)
            return QStackedWidget::heightForWidth(width);
        return w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    }
    QSize minimumSizeHint() const override
    {
        const QWidget *w = currentWidget();
        return w ? w->minimumSizeHint().expandedTo(w->minimumSize())
                 : QStackedWidget::minimumSizeHint();
    }
};

} // namespace

TPageArea::TPageArea(QWidget *parent)
    : QScrollArea(parent)
    , m_stack(new PageStack)
{
    setObjectName(QStringLiteral("PageArea"));
    m_stack->setObjectName(QStringLiteral("pnlPages"));
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);
    setWidget(m_stack);
    connect(m_stack, &QStackedWidget::currentChanged, this, [this] { fitToCurrent(); });
}

void TPageArea::addPage(QWidget *page)
{
    m_stack->addWidget(page);
    if (!m_shown)
        m_shown = m_stack->currentWidget();
}

QWidget *TPageArea::currentPage() const
{
    return m_stack->currentWidget();
}

void TPageArea::setCurrentPage(QWidget *page)
{
    if (m_stack->indexOf(page) < 0)
        return;
    if (m_shown && m_shown != page)
        m_shown->setProperty(kScrollPosition,
                             QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    m_stack->setCurrentWidget(page);
    fitToCurrent();
    if (m_shown != page) {
        const QPoint at = page->property(kScrollPosition).toPoint();
        horizontalScrollBar()->setValue(at.x());
        verticalScrollBar()->setValue(at.y());
    }
    m_shown = page;
}

int TPageArea::widthForWidestPage() const
{
    int widest = 0;
    for (int i = 0; i < m_stack->count(); ++i) {
        const QWidget *w = m_stack->widget(i);
        widest = qMax(widest, w->minimumSizeHint().expandedTo(w->minimumSize()).width());
    }
    // The frame and a vertical scroll bar beside the page.
    return widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void TPageArea::fitToCurrent()
{
    // The scroll bars' ranges follow the new page before its position is set.
    m_stack->updateGeometry();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

#pragma once

#include <QPointer>
#include <QScrollArea>

class QStackedWidget;

// The page area: the pages in one stack inside a scroll area. The stack
// takes the size of the page shown, not of the largest page, so a page that
// fits shows no scroll bar and a larger one scrolls inside the area. Each
// page keeps its own scroll position; a page opens at its top the first time.
class TPageArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit TPageArea(QWidget *parent = nullptr);

    QStackedWidget *stack() const { return m_stack; }
    void addPage(QWidget *page);
    // Shows page, keeping the scroll position of the page it replaces.
    void setCurrentPage(QWidget *page);
    QWidget *currentPage() const;
    // The width that shows every page without sideways scrolling.
    int widthForWidestPage() const;

private:
    void fitToCurrent();

    QStackedWidget *m_stack;
    QPointer<QWidget> m_shown;
};

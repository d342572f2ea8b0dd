// The page area is as tall as the page shown, not the tallest page, and
// every page keeps its own scroll position, opening at its top at first.
#include "ui/PageArea.h"

#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

QWidget *page(int height)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    auto *body = new QWidget;
    body->setMinimumSize(300, height);
    layout->addWidget(body);
    return w;
}

} // namespace

class TestPageArea : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scrollsOnlyAPageThatDoesNotFit()
    {
        TPageArea area;
        QWidget *small = page(100);
        QWidget *tall = page(2000);
        area.addPage(small);
        area.addPage(tall);
        area.resize(500, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        area.setCurrentPage(small);
        QVERIFY(!area.verticalScrollBar()->isVisible());
        area.setCurrentPage(tall);
        QVERIFY(area.verticalScrollBar()->isVisible());
        QVERIFY(area.verticalScrollBar()->maximum() > 1000);
        area.setCurrentPage(small);
        QVERIFY(!area.verticalScrollBar()->isVisible());
        QCOMPARE(area.stack()->currentWidget(), small);
    }

    void eachPageKeepsItsScrollPosition()
    {
        TPageArea area;
        QWidget *a = page(1500);
        QWidget *b = page(1800);
        QWidget *c = page(1200);
        for (QWidget *w : {a, b, c})
            area.addPage(w);
        area.resize(500, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        area.setCurrentPage(a);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        const int aDown = area.verticalScrollBar()->value();
        QVERIFY(aDown > 500);
        // The other pages open at their top, not where page a was.
        area.setCurrentPage(b);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        area.verticalScrollBar()->setValue(300);
        area.setCurrentPage(c);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        // And come back where they were left.
        area.setCurrentPage(a);
        QCOMPARE(area.verticalScrollBar()->value(), aDown);
        area.setCurrentPage(b);
        QCOMPARE(area.verticalScrollBar()->value(), 300);
    }
};

QTEST_MAIN(TestPageArea)
#include "test_pagearea.moc"

// The real pages in the main window at the laptop size installers carry:
// a page that fits shows no scroll bar, and every page opens at its top
// whatever another page was scrolled to.
#include "app/Pages.h"
#include "common/WindowSession.h"
#include "link/PageRegistry.h"
#include "settings/ConfigPaths.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One window serves every test function (initTestCase and cleanupTestCase), so the page selected
// and the scroll position left by one function carry into the next; m_area is the scroll area
// named "PageArea" that holds the current page.
class TestWindowPages : public QObject, public WindowSession
{
    Q_OBJECT

    QScrollArea *m_area = nullptr;

    // Selects each code of the tree in turn and keeps it only if selection succeeded, the tree
    // really moved to that code and the window shows a page there; a call therefore leaves the
    // last tried code selected.
    QList<int> treePages() const
    {
        QList<int> codes;
        for (int code : m_window->tree()->codes())
            if (m_window->tree()->selectPage(code) && m_window->tree()->currentCode() == code &&
                m_window->isPageOnScreen()) // an absent relay shows a notice, not its page
                codes << code;
        return codes;
    }
    // Being a helper, a failed QVERIFY or QCOMPARE here returns only from show(): the calling test
    // is marked failed but runs on.
    void show(int code)
    {
        QVERIFY(m_window->tree()->selectPage(code));
        QCOMPARE(m_window->currentPage()->pageCode(), code);
        // Lets the scroll area lay out the new page before its sizes or scroll bars are read.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(makeSettingsFolder());
        makeWindow(false);
        m_window->showNormal();
        // The laptop screen: 1366x768 less a panel.
        m_window->setGeometry(0, 0, 1366, 738);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_area = m_window->findChild<QScrollArea *>(QStringLiteral("PageArea"));
        QVERIFY(m_area);
    }
    void cleanupTestCase() { m_window.reset(); }

    void aPageThatFitsShowsNoScrollBar()
    {
        const int room = m_area->viewport()->height();
        // A viewport of 300 px or less would mean the window was never laid out at its size, and
        // the checks below would prove nothing.
        QVERIFY2(room > 300, qPrintable(QString::number(room)));
        int fitting = 0;
        for (int code : treePages()) {
            show(code);
            const TPageBase *p = m_window->currentPage();
            // The height the page needs is its minimum size hint or, for a height-for-width page,
            // the larger of that and its height at the full viewport width; a hint of 400 with a
            // height-for-width of 650 gives 650.
            int height = p->minimumSizeHint().height();
            if (p->hasHeightForWidth())
                height = qMax(height, p->heightForWidth(m_area->maximumViewportSize().width()));
            // maximumViewportSize is the room with no scroll bars, so a page counts as fitting
            // when it fits the area with no bar taking space.
            if (height > m_area->maximumViewportSize().height())
                continue; // a larger page scrolls inside the area
            ++fitting;
            QVERIFY2(!m_area->verticalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("%1 (%2x%3 px, hfw %4) scrolls in %5x%6")
                                    .arg(PageRegistry::caption(code))
                                    .arg(m_window->currentPage()->minimumSizeHint().width())
                                    .arg(height)
                                    .arg(m_window->currentPage()->heightForWidth(
                                        m_area->viewport()->width()))
                                    .arg(m_area->maximumViewportSize().width())
                                    .arg(m_area->maximumViewportSize().height())));
        }
        // At least one page has to fit, otherwise the loop checked nothing.
        QVERIFY(fitting > 0);
    }

    // The export buttons say what the installer knows them by, whole, and
    // fit the window with nothing to scroll sideways.
    void exportButtonsFit_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("history page") << int(PageCode::History) << "Button1"
                                      << "Экспорт в Excel открытой страницы истории";
        QTest::newRow("history of the session")
            << int(PageCode::History) << "Button3"
            << "Экспорт в Excel истории, прочитанной за данный сеанс связи";
        QTest::newRow("online log") << int(PageCode::OnlineLog) << "Button1"
                                    << "Экспорт истории в Excel";
    }
    void exportButtonsFit()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        show(page);
        const auto *b = m_window->currentPage()->findChild<QPushButton *>(button);
        QVERIFY(b && b->isVisible());
        QCOMPARE(b->text(), caption);
        // A width at least the size hint means the caption is shown whole, not cut.
        QVERIFY(b->width() >= b->sizeHint().width());
        // The button's right edge, mapped into viewport coordinates, must lie inside the viewport
        // width, so nothing needs sideways scrolling.
        const QPoint right = b->mapTo(m_area->viewport(), QPoint(b->width(), 0));
        QVERIFY2(right.x() <= m_area->viewport()->width(), qPrintable(QString::number(right.x())));
        QVERIFY(!m_area->horizontalScrollBar()->isVisible());
    }

    void everyPageOpensAtItsTop()
    {
        const QList<int> codes = treePages();
        // More than ten pages must open, so both loops below cover a real share of the tree.
        QVERIFY(codes.size() > 10);
        int scrolled = 0;
        for (int down : codes) {
            show(down);
            QScrollBar *bar = m_area->verticalScrollBar();
            // A page whose scroll bar cannot move is skipped as the one scrolled down, but still
            // serves as "other" for every scrolled page.
            if (bar->maximum() == 0)
                continue;
            ++scrolled;
            bar->setValue(bar->maximum());
            for (int other : codes) {
                if (other == down)
                    continue;
                show(other);
                // Whatever page was left at its bottom, every other page must open with its scroll
                // value at 0.
                QVERIFY2(m_area->verticalScrollBar()->value() == 0,
                         qPrintable(
                             QStringLiteral("«%1» after «%2» scrolled down")
                                 .arg(PageRegistry::caption(other), PageRegistry::caption(down))));
            }
            // Back to the top so the next round starts clean.
            show(down);
            // Coming back shows that the scrolled page itself kept its bottom position; it is then
            // reset to 0 so it does not count as scrolled in later rounds.
            QCOMPARE(m_area->verticalScrollBar()->value(), m_area->verticalScrollBar()->maximum());
            m_area->verticalScrollBar()->setValue(0);
        }
        // At least one page had to be tall enough to scroll, otherwise the test checked nothing.
        QVERIFY(scrolled > 0);
    }
};

QTEST_MAIN(TestWindowPages)
#include "test_window_pages.moc"

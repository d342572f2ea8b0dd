// Every page of the connected window at the two laptop sizes installers
// carry, 1366×768 and 1024×768: no label, button, check box, group title,
// tab or column title cut, no grid cell cut without its whole text as a tip,
// no page that scrolls sideways; the history's event names and the online
// log's event columns whole.
#include "common/TextCuts.h"
#include "common/WindowSession.h"

#include "events/HistoryRecord.h"
#include "events/RadioMessage.h"
#include "link/PageRegistry.h"
#include "pages/comms/HistoryPage.h"
#include "pages/comms/OnlineLogPage.h"
#include "pages/radio/RelaysOverviewPage.h"
#include "sim/PanelModel.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

class TestWindowTextFit : public QObject, public WindowSession
{
    Q_OBJECT

    QScrollArea *m_area = nullptr;

    void resizeTo(int width)
    {
        // The screen less a panel at the bottom.
        m_window->setGeometry(0, 0, width, 738);
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    QList<int> pagesOnScreen() const
    {
        QList<int> codes;
        for (int code : m_window->tree()->codes())
            if (m_window->tree()->selectPage(code) && m_window->tree()->currentCode() == code &&
                m_window->isPageOnScreen())
                codes << code;
        return codes;
    }
    bool show(int code)
    {
        if (!m_window->tree()->selectPage(code) || m_window->currentPage()->pageCode() != code)
            return false;
        QCoreApplication::processEvents();
        return true;
    }
    // The page's cuts with each tab of its tab widgets in front in turn.
    QStringList cutsOfPage(int code)
    {
        QWidget *page = m_window->currentPage();
        QStringList cuts = TextCuts::of(page);
        for (QTabWidget *tabs : page->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            const int was = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                cuts += TextCuts::of(tabs->currentWidget());
            }
            tabs->setCurrentIndex(was);
        }
        if (m_area->horizontalScrollBar()->isVisible())
            cuts << QStringLiteral("the page scrolls sideways: %1 px in %2")
                        .arg(page->minimumSizeHint().width())
                        .arg(m_area->viewport()->width());
        cuts.removeDuplicates();
        for (QString &c : cuts)
            c.prepend(PageRegistry::caption(code) + QStringLiteral(": "));
        return cuts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startPanel());
        // A full history page whose events have long names.
        m_panel->withModel([](sim::PanelModel &m) {
            m.history.pointer = 300;
            m.history.generate(300);
        });
        makeWindow();
        m_window->showNormal();
        resizeTo(1366);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_area = m_window->findChild<QScrollArea *>(QStringLiteral("PageArea"));
        QVERIFY(m_area);
        QVERIFY(connectWindow());
        QVERIFY(readAllDone(120000));
        // The overview lists relay 1 as registered, so its page shows.
        auto *relays = m_window->findChild<RelaysOverviewPage *>();
        QVERIFY(relays);
        relays->AddDelBut[0]->setProperty("tag", 1);
        QVERIFY(relays->childPagePresent(PageCode::Relay1));
        QVERIFY(show(PageCode::History));
        m_window->readPageCommand();
        QVERIFY(idle(60000));
        auto *history = m_window->findChild<HistoryPage *>();
        QVERIFY(history);
        QVERIFY(!history->StringGrid1->item(0, HistoryRecord::Event)->text().isEmpty());

        // Receptions of the online log, as the queue puts them in its grid.
        auto *log = m_window->findChild<OnlineLogPage *>();
        QVERIFY(log);
        QList<QStringList> rows;
        for (const char *message : {"01B0501\r\n-75", "01K03A1\r\n-90", "01R02FF\r\n-101"})
            rows += RadioMessage::decode(QString::fromLatin1(message),
                                         QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)));
        QVERIFY(!rows.isEmpty());
        QTableWidget *grid = log->StringGrid1;
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            for (int c = 0; c < rows.at(r).size(); ++c)
                grid->setItem(r, c + 1, new QTableWidgetItem(rows.at(r).at(c)));
        }
    }
    void cleanupTestCase() { closeSession(); }

    void nothingCut_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366×768") << 1366;
        QTest::newRow("1024×768") << 1024;
    }
    void nothingCut()
    {
        QFETCH(int, width);
        resizeTo(width);
        const QList<int> codes = pagesOnScreen();
        QVERIFY(codes.size() > 10);
        QVERIFY(codes.contains(PageCode::Relay1));
        QStringList cuts;
        for (int code : codes) {
            QVERIFY(show(code));
            cuts += cutsOfPage(code);
        }
        QVERIFY2(cuts.isEmpty(), qPrintable(QLatin1Char('\n') + cuts.join(QLatin1Char('\n'))));
    }

    // The columns named in the installers' complaints, at the small size:
    // the history's event names and the titles after "Раздел" whole, the
    // online log's event columns as wide as their texts.
    void namedColumnsWhole()
    {
        resizeTo(1024);
        QVERIFY(show(PageCode::History));
        const QTableWidget *history = m_window->findChild<HistoryPage *>()->StringGrid1;
        for (int r = 0; r < history->rowCount(); ++r) {
            const QModelIndex index = history->model()->index(r, HistoryRecord::Event);
            QVERIFY2(TextFit::cellFits(history, index),
                     qPrintable(QStringLiteral("%1: %2 of %3 px")
                                    .arg(index.data().toString())
                                    .arg(history->columnWidth(HistoryRecord::Event))
                                    .arg(TextFit::cellWidth(history, index))));
        }
        for (int c = HistoryRecord::Group; c < HistoryRecord::ColumnCount; ++c)
            QVERIFY2(TextFit::sectionFits(history->horizontalHeader(), c),
                     qPrintable(history->horizontalHeaderItem(c)->text()));

        QVERIFY(show(PageCode::OnlineLog));
        const QTableWidget *log = m_window->findChild<OnlineLogPage *>()->StringGrid1;
        for (int c : {4, 5}) {
            QVERIFY2(TextFit::sectionFits(log->horizontalHeader(), c),
                     qPrintable(log->horizontalHeaderItem(c)->text()));
            QVERIFY2(log->columnWidth(c) >= 120, qPrintable(QString::number(log->columnWidth(c))));
        }
    }

    // A cell too narrow for its text shows the whole text as its tip.
    void elidedCellTellsItsText()
    {
        resizeTo(1024);
        QVERIFY(show(PageCode::OnlineLog));
        QTableWidget *log = m_window->findChild<OnlineLogPage *>()->StringGrid1;
        QVERIFY(TextFit::tipsElided(log));
        const QString text =
            QStringLiteral("Очень длинный текст события, которому не хватит места");
        log->item(0, 5)->setText(text);
        const QModelIndex index = log->model()->index(0, 5);
        QVERIFY(!TextFit::cellFits(log, index));
        const QPoint at = log->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, log->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(log->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), text);
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestWindowTextFit)
#include "test_window_text_fit.moc"

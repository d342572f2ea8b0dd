// The online event log offscreen: receptions from the simulated panel while
// listening, inside replies, the duplicate filter, clearing and the export.
#include "common/PageSession.h"
#include "pages/comms/EventFilterBar.h"
#include "pages/comms/OnlineLogPage.h"
#include "sim/Receptions.h"

#include "link/ControlCommands.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct OnlineRig : PageSession<OnlineLogPage>
{
    OnlineRig()
    {
        rig.dev.keepAliveSilenceMs = 600000; // no polls: only the receptions move
        // A worker command that makes one exchange: the marker of these tests.
        rig.dev.registerCommand(99, [this] {
            QString payload;
            rig.dev.Request(u"+e"_s, payload, {.attempts = 1});
        });
        rig.panel.setSetting(u"e"_s, u"57"_s);
    }

    int rows() const
    {
        const QTableWidgetItem *first = page.StringGrid1->item(0, 0);
        return first && !first->text().isEmpty() ? page.StringGrid1->rowCount() : 0;
    }
    QStringList row(int n) const // counted from 1
    {
        QStringList out;
        for (int c = 0; c < OnlineLogPage::Columns; ++c) {
            const QTableWidgetItem *item = page.StringGrid1->item(n - 1, c);
            out << (item ? item->text() : QString());
        }
        return out;
    }
    bool waitRows(int count, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (rows() < count && !deadline.hasExpired()) {
            QTest::qWait(5);
            rig.queue.DrainQueue();
        }
        return rows() == count;
    }
    void send(const QString &body, const QString &level)
    {
        sim::sendReception(rig.panel, body, level);
        QVERIFY(rig.panel.waitForIdle(5000));
    }
};

} // namespace

class TestOnlineLogPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switchFollowsSession();
    void listeningCollects_data();
    void listeningCollects();
    void offWaitsForNextExchange();
    void duplicateFilter();
    void clearRestartsNumbers();
    void exportWritesTheGrid();
    void columnsFitTheWindow();
    void searchHidesRows();
    void scrollKeptWhileReading_data();
    void scrollKeptWhileReading();
};

void TestOnlineLogPage::switchFollowsSession()
{
    OnlineRig r;
    QVERIFY(!r.page.btnCon->isEnabled());
    QCOMPARE(r.page.btnCon->text(), u"Установить связь с панелью"_s);
    QVERIFY(r.connect());
    QVERIFY(r.page.btnCon->isEnabled());
    r.page.btnCon->click();
    QVERIFY(r.rig.dev.onlineListening);
    QCOMPARE(r.page.btnCon->text(), u"Разорвать связь с панелью"_s);
    r.page.btnCon->click();
    QVERIFY(!r.rig.dev.onlineListening);
    r.page.btnCon->click();
    // A new connection starts with listening off.
    r.page.sessionStarting();
    QVERIFY(!r.rig.dev.onlineListening);
    QCOMPARE(r.page.btnCon->text(), u"Установить связь с панелью"_s);
}

void TestOnlineLogPage::listeningCollects_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QList<QStringList>>("rows"); // without the number and the time
    QTest::newRow("key fob arms") << "01B0501"
                                  << "-75"
                                  << QList<QStringList>{{"Брелок", "5", "Нажата кнопка",
                                                         "Постановка под охрану", "-75"}};
    QTest::newRow("sensor alarm and restore")
        << "01Z0711"
        << "-90:5"
        << QList<QStringList>{{"Датчик", "7", "Тревога", "Основной", "-90"},
                              {"Датчик", "7", "Восстановление", "Основной", "-90"}};
    QTest::newRow("relay self-test failed")
        << "01R02FF"
        << "-150"
        << QList<QStringList>{{"Радиореле", "2", "Автотест", "Автотест не прошел", "-50"}};
}

void TestOnlineLogPage::listeningCollects()
{
    QFETCH(QString, body);
    QFETCH(QString, level);
    QFETCH(QList<QStringList>, rows);
    OnlineRig r;
    QVERIFY(r.connect());
    r.page.setListening(true);
    r.send(body, level);
    QVERIFY(r.waitRows(int(rows.size())));
    for (int n = 1; n <= rows.size(); ++n) {
        const QStringList row = r.row(n);
        QCOMPARE(row.at(0), QString::number(n));
        QVERIFY(!row.at(1).isEmpty());
        QCOMPARE(row.mid(2), rows.at(n - 1));
    }
}

void TestOnlineLogPage::offWaitsForNextExchange()
{
    // Not listening and nothing asked: the reception waits in the port until
    // the next exchange takes it out of the reply.
    OnlineRig r;
    QVERIFY(r.connect());
    r.send(u"01K0335"_s, u"-82"_s);
    r.rig.queue.DrainQueue();
    QCOMPARE(r.rows(), 0);
    QVERIFY(r.run(99));
    QVERIFY(r.waitRows(1));
    QCOMPARE(r.row(1).mid(2),
             (QStringList{u"Клавиатура"_s, u"3"_s, u"Нажата кнопка"_s, u"3"_s, u"-82"_s}));
}

void TestOnlineLogPage::duplicateFilter()
{
    // Filter on: the repeat gives nothing; the different one after it is the marker.
    OnlineRig r;
    QVERIFY(r.connect());
    r.rig.dev.radioFilter = true;
    r.page.setListening(true);
    r.send(u"01B0501"_s, u"-75"_s);
    QVERIFY(r.waitRows(1));
    r.send(u"01B0501"_s, u"-75"_s);
    r.send(u"01B0502"_s, u"-75"_s);
    QVERIFY(r.waitRows(2));
    QCOMPARE(r.row(2).at(5), u"Снятие с охраны"_s);
    // Filter off: the same text twice gives two rows.
    r.rig.dev.radioFilter = false;
    r.send(u"01B0502"_s, u"-75"_s);
    QVERIFY(r.waitRows(3));
}

void TestOnlineLogPage::clearRestartsNumbers()
{
    OnlineRig r;
    QVERIFY(r.connect());
    r.page.setListening(true);
    r.send(u"01Z0711"_s, u"-60"_s);
    QVERIFY(r.waitRows(2));
    r.page.btnClear->click();
    QCOMPARE(r.page.StringGrid1->rowCount(), 1);
    QCOMPARE(r.rows(), 0);
    QCOMPARE(r.page.table().first().first(), u"№"_s);
    r.send(u"01B0504"_s, u"-60"_s);
    QVERIFY(r.waitRows(1));
    QCOMPARE(r.row(1).at(0), u"1"_s);
    QCOMPARE(r.row(1).at(5), u"Тревога"_s);
}

void TestOnlineLogPage::exportWritesTheGrid()
{
    // The table handed to the export thread: the headers, then the rows.
    OnlineRig r;
    QVERIFY(r.connect());
    r.page.setListening(true);
    r.send(u"01B0501"_s, u"-75"_s);
    QVERIFY(r.waitRows(1));
    const auto table = r.page.table();
    QCOMPARE(table.size(), 2);
    // The titles are the grid's, with no English unit.
    QCOMPARE(table.at(0).last(), u"Ослабление сигнала, дБм"_s);
    for (const QString &title : table.at(0))
        QVERIFY2(!title.contains(u"dBm"_s), qPrintable(title));
    QCOMPARE(table.at(1).at(2), u"Брелок"_s);

    QTemporaryDir dir;
    bool ended = false, ok = false;
    r.page.exportTo(dir.filePath(u"log.xls"_s), [&](bool good, const QString &) {
        ended = true;
        ok = good;
    });
    QVERIFY(r.page.exporting());
    QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
    QVERIFY(ok);
    QVERIFY(!r.page.exporting());
    QVERIFY(QFileInfo(dir.filePath(u"log.xls"_s)).size() > 512);
    // A folder that does not exist fails and says so.
    ended = false;
    QString why;
    r.page.exportTo(dir.filePath(u"no/such/log.xls"_s), [&](bool good, const QString &error) {
        ended = true;
        ok = good;
        why = error;
    });
    QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
    QVERIFY(!ok);
    QVERIFY(!why.isEmpty());
}

void TestOnlineLogPage::columnsFitTheWindow()
{
    // The event and its details stay in the window; the device number takes
    // what its header needs.
    OnlineLogPage page;
    page.resize(1000, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTableWidget *grid = page.StringGrid1;
    const int room = grid->viewport()->width();
    QVERIFY(grid->columnWidth(3) <
            grid->horizontalHeader()->fontMetrics().horizontalAdvance(u"Номер устройства"_s) + 40);
    for (int c = 0; c < OnlineLogPage::Columns; ++c)
        QVERIFY2(grid->columnViewportPosition(c) + grid->columnWidth(c) <= room + 1,
                 qPrintable(QString::number(c)));
    QVERIFY(grid->columnWidth(4) > 150);
    QVERIFY(grid->columnWidth(5) > 150);
}

void TestOnlineLogPage::searchHidesRows()
{
    OnlineRig r;
    QVERIFY(r.connect());
    r.page.setListening(true);
    r.send(u"01B0501"_s, u"-75"_s); // key fob: arming
    r.send(u"01Z0711"_s, u"-90"_s); // sensor 7: an alarm and a restore
    QVERIFY(r.waitRows(3));
    QTRY_COMPARE(r.page.filterBar->countLabel->text(), u"3 из 3"_s);
    r.page.filterBar->classBox->setCurrentIndex(
        r.page.filterBar->classBox->findData(int(EventFilter::Class::Alarm)));
    QCOMPARE(r.page.shownCount(), 1);
    QCOMPARE(r.page.rowTotal(), 3);
    QCOMPARE(r.page.filterBar->countLabel->text(), u"1 из 3"_s);
    QVERIFY(r.page.StringGrid1->isRowHidden(0));
    QVERIFY(!r.page.StringGrid1->isRowHidden(1));
    QCOMPARE(r.page.table().size(), 4); // hidden, never removed
    QCOMPARE(r.page.shownTable().size(), 2);
    // Rows are coloured by class as the event texts colour them.
    QCOMPARE(r.page.StringGrid1->item(1, 0)->background().color(),
             EventFilter::classColours(EventFilter::Class::Alarm).background);

    // The export writes what is shown.
    QTemporaryDir dir;
    bool ok = false;
    r.page.exportTo(dir.filePath(u"log.csv"_s), [&](bool good, const QString &) { ok = good; });
    QVERIFY(ok);
    QFile f(dir.filePath(u"log.csv"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 3); // header, one row, nothing after the last line end
    QVERIFY(lines.at(1).contains("Тревога"));

    // A row that comes in while the search is on is judged too.
    r.page.filterBar->numberEdit->setText(u"7"_s);
    r.send(u"01B0801"_s, u"-70"_s);
    QVERIFY(r.waitRows(4));
    QTRY_COMPARE(r.page.rowTotal(), 4);
    QCOMPARE(r.page.shownCount(), 1);
    QVERIFY(r.page.StringGrid1->isRowHidden(3));
    r.page.filterBar->resetButton->click();
    QCOMPARE(r.page.shownCount(), 4);
}

void TestOnlineLogPage::scrollKeptWhileReading_data()
{
    QTest::addColumn<QString>("at"); // where the installer scrolled
    QTest::addColumn<bool>("follows");
    QTest::newRow("top") << u"top"_s << false;
    QTest::newRow("middle") << u"middle"_s << false;
    QTest::newRow("newest row in view") << u"bottom"_s << true;
}

void TestOnlineLogPage::scrollKeptWhileReading()
{
    // Rows arrive as the queue appends them; someone reading older rows
    // keeps their place, a grid showing its newest row follows.
    QFETCH(QString, at);
    QFETCH(bool, follows);
    OnlineLogPage page;
    page.resize(1000, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTableWidget *grid = page.StringGrid1;
    const auto append = [&](int n) {
        ControlCommands::appendGridRow(
            grid, QStringLiteral("time\r\nБрелок\r\n%1\r\nНажата кнопка\r\nТревога\r\n-75").arg(n));
        QCoreApplication::processEvents();
    };
    for (int n = 0; n < 80; ++n)
        append(n);
    QScrollBar *bar = grid->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    const int value = at == u"top" ? 0 : at == u"middle" ? bar->maximum() / 2 : bar->maximum();
    // The installer picks a row, then scrolls.
    grid->selectRow(3);
    bar->setValue(value);
    QCoreApplication::processEvents();
    for (int n = 80; n < 85; ++n)
        append(n);
    const int last = grid->rowCount() - 1;
    QCOMPARE(last, 84);
    const bool lastShown =
        grid->rowViewportPosition(last) + grid->rowHeight(last) <= grid->viewport()->height();
    QCOMPARE(lastShown, follows);
    if (follows) {
        QCOMPARE(bar->value(), bar->maximum());
    } else {
        QCOMPARE(bar->value(), value);
        QCOMPARE(grid->currentRow(), 3);
    }
}

QTEST_MAIN(TestOnlineLogPage)
#include "test_online_log_page.moc"

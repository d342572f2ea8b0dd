// The event history page offscreen against the simulated panel's ring.
#include "common/Files.h"
#include "common/PageSession.h"
#include "events/EventFilter.h"
#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"
#include "pages/comms/ChannelsPage.h"
#include "pages/comms/EventFilterBar.h"
#include "pages/comms/HistoryPage.h"
#include "settings/IniFile.h"
#include "sim/HistoryRing.h"
#include "sim/PanelModel.h"

#include "common/TableDump.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Runs a HistoryPage in a session, with a channels page on the same device. pointer is the ring's
// pointer, and records is how many entries generate fills.
struct HistoryRig : PageSession<HistoryPage>
{
    ChannelsPage ways;

    explicit HistoryRig(int pointer, int records = 64)
    {
        // The read names the delivery channels after the channels page.
        ways.attachDevice(&rig.dev);
        rig.dev.registerPage(&ways);
        // Sets the panel's D0 setting before any read.
        rig.panel.setSetting(u"D0"_s, u"01"_s);
        // Long jobs log more lines than the ring holds: drain it as the window does.
        rig.queue.startTimer();
        // The pointer is stored as quint16, so indexes wrap at 65536.
        rig.panel.withModel([=](sim::PanelModel &m) {
            m.history.pointer = quint16(pointer);
            m.history.generate(records);
        });
    }

    // A button that posts a job, and the wait for its end.
    bool press(QPushButton *button, int timeoutMs = 20000)
    {
        // If the click posts nothing, CurrentCommand is 0 at once and the wait loop is skipped.
        button->click();
        QDeadlineTimer deadline(timeoutMs);
        // Waits while a command is current and the worker has not finished. Returns false once the
        // deadline passes, before the queue is drained.
        while (rig.modem->CurrentCommand() != 0 && !rig.modem->isFinished()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(2);
        }
        // Delivers the worker's queued posts to the page before the test checks it.
        rig.queue.DrainQueue();
        return true;
    }

    // Rows count from 1, as the grid shows them, and columns from 0. A missing item reads as an
    // empty string.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = page.StringGrid1->item(row - 1, column);
        return item ? item->text() : QString();
    }
    // Keeps only the "+fer" record reads from the sent commands, in their order.
    QStringList fers() const
    {
        QStringList out;
        for (const QString &c : sent())
            if (c.startsWith(u"+fer"_s))
                out << c;
        return out;
    }
    // Builds "+fer" commands with four upper-case hex digits. quint16 wraps, so range(65514, 32)
    // runs FFEA..FFFF and then 0000..0009.
    static QStringList range(int from, int count)
    {
        QStringList out;
        for (int k = 0; k < count; ++k)
            out << u"+fer"_s + QStringLiteral("%1")
                                   .arg(quint16(from + k), 4, 16, QLatin1Char('0'))
                                   .toUpper();
        return out;
    }
};

// An export read back by an independent reader: xlrd for .xls, csv and
// openpyxl for the others; the rows of the first sheet.
QList<QStringList> readBack(const QString &path)
{
    // .xls goes through XLS_DUMP, whose JSON holds a "sheets" array; only the first sheet is used.
    // Other formats go through TABLE_DUMP.
    const bool xls = path.endsWith(u".xls"_s);
    QProcess p;
    p.start(QStringLiteral(TABLE_PYTHON),
            {xls ? QStringLiteral(XLS_DUMP) : QStringLiteral(TABLE_DUMP), path});
    // A failed run, or one longer than 60 s, logs stderr and returns no rows, so the callers'
    // row-count checks fail.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return tableRowsOf(xls ? o.value(u"sheets"_s).toArray().first().toObject() : o);
}

} // namespace

class TestHistoryPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newestPageWraps();
    void backFromZeroThenForwardFromCache();
    void jumpToIndex();
    void pagingOffUntilRead();
    void rowsDrawnFromMessages();
    void groupInGridAndSessionExport();
    void emptyGridExport();
    void historyFileForPointer3();
    void historyFileKeptWhenPointerFails();
    void historyFileInMissingFolder();
    void historyFileStopped();
    void erase_data();
    void erase();
    void eraseQuestionsKeepByDefault_data();
    void eraseQuestionsKeepByDefault();
    void settingsKeys_data();
    void settingsKeys();
    void backStopsWhereNothingWasWritten();
    void searchAcrossTheSession();
    void fileJobFeedsTheSearch();
    void everyIndexHasItsRow_data();
    void everyIndexHasItsRow();
};

void TestHistoryPage::newestPageWraps()
{
    // P = 10: indexes 65514 .. 9, index 9 in row 1 and 65514 in row 32.
    HistoryRig r(10, 100);
    QVERIFY(r.connect());
    QVERIFY(!r.page.btnBackward->isEnabled());
    QVERIFY(r.read());
    const QStringList sent = r.sent();
    // The channels page is read first, then the pointer.
    QVERIFY(sent.indexOf(u"+FP"_s) > 0);
    QCOMPARE(sent.count(u"+FP"_s), 1);
    // 32 reads from 65514 up to 9, across the wrap: 9 - 31 = -22, which is 65514.
    QCOMPARE(r.fers(), HistoryRig::range(65514, 32));
    QCOMPARE(r.cell(1, 0), u"9"_s);
    QCOMPARE(r.cell(32, 0), u"65514"_s);
    // Collects the channel names the page used, so decoding the sample gives the row text the grid
    // should show.
    ChannelTypeNames types;
    for (int n = 1; n <= 8; ++n)
        types[n - 1] = r.ways.channelShortName(n);
    QVERIFY(!types[0].isEmpty());
    const QStringList nine = HistoryRecord::decode(9, sim::HistoryRing::sample(9), true, types);
    // Compares row 1 with the decoded record of index 9, one listed column at a time.
    for (int c : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11})
        QCOMPARE(r.cell(1, c), nine.at(c));
    // After a read, both paging buttons are on.
    QVERIFY(r.page.btnBackward->isEnabled());
    QVERIFY(r.page.Button2->isEnabled());
}

void TestHistoryPage::backFromZeroThenForwardFromCache()
{
    // Pointer 32: the first page is 31..0, newest in row 1.
    HistoryRig r(32);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    QCOMPARE(r.cell(32, 0), u"0"_s);

    r.rig.panel.clearCommands();
    // Going back from index 0 wraps to 65535..65504.
    QVERIFY(r.press(r.page.btnBackward));
    QCOMPARE(r.fers(), HistoryRig::range(65504, 32));
    QCOMPARE(r.cell(1, 0), u"65535"_s);
    QCOMPARE(r.cell(32, 0), u"65504"_s);

    // Forward again: every record is in the cache, nothing goes to the panel.
    r.rig.panel.clearCommands();
    QVERIFY(r.press(r.page.Button2));
    QCOMPARE(r.sent(), QStringList());
    QCOMPARE(r.cell(1, 0), u"31"_s);
    QCOMPARE(r.cell(32, 0), u"0"_s);
    // The message column holds the sample from character 23 on.
    QCOMPARE(r.cell(1, HistoryRecord::Message), sim::HistoryRing::sample(31).mid(23));
    // The session export holds both pages, newest first: the older page,
    // read after the wrap, joins below index 0.
    const auto table = r.page.sessionTable();
    // A header row plus 64 records.
    QCOMPARE(table.size(), 65);
    QCOMPARE(table.at(1).at(0), u"31"_s);
    QCOMPARE(table.at(32).at(0), u"0"_s);
    QCOMPARE(table.at(33).at(0), u"65535"_s);
    QCOMPARE(table.at(64).at(0), u"65504"_s);
}

void TestHistoryPage::jumpToIndex()
{
    HistoryRig r(64);
    QVERIFY(r.connect());
    QTest::keyClicks(r.page.Edit1, u"2g0"_s); // "g" is refused, "2" "0" stay
    QCOMPARE(r.page.Edit1->text(), u"20"_s);
    // The jump to index 20 reads the 32-record page 0..31 that holds it, newest first.
    QVERIFY(r.press(r.page.Button4));
    QCOMPARE(r.fers(), HistoryRig::range(0, 32));
    QCOMPARE(r.cell(1, 0), u"31"_s);
    // The jump made the pointer known: paging works without a read.
    r.rig.panel.clearCommands();
    QVERIFY(r.press(r.page.Button2));
    // The next page is 32..63.
    QCOMPARE(r.fers(), HistoryRig::range(32, 32));
}

void TestHistoryPage::pagingOffUntilRead()
{
    // Before any read the paging buttons are off and a posted page does nothing.
    HistoryRig r(40);
    QVERIFY(r.connect());
    QVERIFY(!r.page.btnBackward->isEnabled());
    QVERIFY(!r.page.Button2->isEnabled());
    QVERIFY(r.page.btnClear->isEnabled());
    // HistoryBack and HistoryForward, posted straight to the worker, send no "+fer" before a read.
    QVERIFY(r.run(WorkerCommand::HistoryBack));
    QVERIFY(r.run(WorkerCommand::HistoryForward));
    QCOMPARE(r.fers(), QStringList());
    QVERIFY(!r.page.btnBackward->isEnabled());
    QVERIFY(!r.page.Button2->isEnabled());
}

void TestHistoryPage::rowsDrawnFromMessages()
{
    // Sample 0 is a restore of code 130, sample 1 an alarm of code 110.
    HistoryRig r(32);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    const TMsgFile messages = TMsgFile::builtInMessages();
    for (int index : {0, 1}) {
        // Newest first, so index i of the page at pointer 32 sits in row 32 - i.
        const int row = 32 - index;
        const QString code = r.cell(row, HistoryRecord::Code);
        const bool restore = r.cell(row, HistoryRecord::Kind) == u"Восстановление"_s;
        QCOMPARE(restore, index == 0);
        // One key, built from the code and the restore flag, picks the event text and both
        // colours.
        const QString key = TMsgFile::eventKey(code, restore);
        QCOMPARE(r.cell(row, HistoryRecord::Event), messages.text(key));
        const QTableWidgetItem *item = r.page.StringGrid1->item(row - 1, 0);
        QCOMPARE(item->background().color(), TMsgFile::toColor(messages.background(key)));
        QCOMPARE(item->foreground().color(), TMsgFile::toColor(messages.fontColor(key)));
    }
}

void TestHistoryPage::groupInGridAndSessionExport()
{
    // Sample 9 carries group 0A: 10 in the grid, as received in the session export.
    HistoryRig r(10);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    // The raw record holds the group as hex in characters 33-34. The grid shows it in decimal, and
    // the session export keeps the raw digits.
    QCOMPARE(sim::HistoryRing::sample(9).mid(33, 2), u"0A"_s);
    QCOMPARE(r.cell(1, HistoryRecord::Group), u"10"_s);
    const auto table = r.page.sessionTable();
    QCOMPARE(table.first(), HistoryRecord::headers());
    QCOMPARE(table.at(1).at(0), u"9"_s);
    QCOMPARE(table.at(1).at(HistoryRecord::Group), u"0A"_s);
    // The page export is the grid as shown.
    QCOMPARE(r.page.shownGrid().at(1).at(HistoryRecord::Group), u"10"_s);
}

void TestHistoryPage::emptyGridExport()
{
    // Before a read the page export is the headers and 32 empty rows.
    HistoryPage page;
    const auto grid = page.shownGrid();
    // The page's export of an empty grid is the header row plus 32 empty rows of 12 columns.
    QCOMPARE(grid, HistoryGrid::emptyGrid());
    QCOMPARE(grid.size(), 33);
    QCOMPARE(grid.first().size(), 12);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.xls"_s);
    QString error;
    QVERIFY2(page.exportPage(path, &error), qPrintable(error));
    // A floor of ten bytes per cell: a coarse check that the file really holds the grid.
    QVERIFY(QFileInfo(path).size() > 33 * 12 * 10);
}

void TestHistoryPage::historyFileForPointer3()
{
    // Pointer 3: indexes 2, 1, 0, each line followed by the raw record.
    HistoryRig r(3, 3);
    QVERIFY(r.connect());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"История.txt"_s);
    r.page.setHistoryFile(path);
    QVERIFY(r.run(WorkerCommand::HistoryFromStart));
    QVERIFY(r.page.lastFileResult().ok);
    QCOMPARE(r.page.lastFileResult().records, 3);
    // The records are read newest first.
    QCOMPARE(r.fers(), (QStringList{u"+fer0002"_s, u"+fer0001"_s, u"+fer0000"_s}));
    const QByteArray bytes = TestFiles::readAll(path);
    QVERIFY(bytes.endsWith("\r\n"));
    // Drops the final CRLF and splits on '\n', which leaves '\r' on each line. That is why the raw
    // line is trimmed; the startsWith check is not affected.
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    QCOMPARE(lines.size(), 6);
    for (int k = 0; k < 3; ++k) {
        // Each record's line starts with its index and a space.
        QVERIFY(lines.at(2 * k).startsWith(QByteArray::number(2 - k) + ' '));
        QCOMPARE(lines.at(2 * k + 1).trimmed(), sim::HistoryRing::sample(2 - k).toLatin1());
    }
}

void TestHistoryPage::historyFileKeptWhenPointerFails()
{
    // No usable pointer: the old file stays as it was and the job says so.
    HistoryRig r(3, 3);
    QVERIFY(r.connect());
    QTemporaryDir dir;
    const QString path = TestFiles::writeFile(dir, u"История.txt"_s, "old\r\n");
    r.page.setHistoryFile(path);
    for (int k = 0; k < 3; ++k)
        r.rig.panel.expect(u"+FP"_s, {{"+FP\r\nN00003 X0003\r\nOK\r"}});
    QVERIFY(r.run(WorkerCommand::HistoryFromStart, 30000));
    QVERIFY(!r.page.lastFileResult().ok);
    QVERIFY(!r.page.lastFileResult().error.isEmpty());
    // The old contents are left byte for byte.
    QCOMPARE(TestFiles::readAll(path), QByteArray("old\r\n"));
    QCOMPARE(r.fers(), QStringList());
}

void TestHistoryPage::historyFileInMissingFolder()
{
    // A file that cannot be made costs no panel traffic and says why.
    HistoryRig r(3, 3);
    QVERIFY(r.connect());
    QTemporaryDir dir;
    r.page.setHistoryFile(dir.filePath(u"no/such/История.txt"_s));
    QVERIFY(r.run(WorkerCommand::HistoryFromStart));
    QVERIFY(!r.page.lastFileResult().ok);
    // The error names the missing folder.
    QVERIFY(r.page.lastFileResult().error.contains(u"no/such"_s));
    QCOMPARE(r.sent(), QStringList());
}

void TestHistoryPage::historyFileStopped()
{
    // "Стоп" part way: the lines of the records read so far are kept, whole,
    // and the run says it was stopped.
    HistoryRig r(4000, 4000);
    QVERIFY(r.connect());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"История.txt"_s);
    r.page.setHistoryFile(path);
    // Posts the job directly, so the test can stop it while it runs.
    r.rig.modem->SetCommand(WorkerCommand::HistoryFromStart);
    // Waits until at least five records have been read.
    QTRY_VERIFY_WITH_TIMEOUT(r.fers().size() >= 5, 20000);
    // CancelRequested stops the running job.
    r.rig.dev.CancelRequested = true;
    QTRY_COMPARE_WITH_TIMEOUT(int(r.rig.modem->CurrentCommand()), 0, 20000);
    const auto result = r.page.lastFileResult();
    QVERIFY(!result.ok);
    QVERIFY(result.records >= 5 && result.records < 4000);
    QVERIFY2(result.error.contains(u"прервана"_s), qPrintable(result.error));
    const QByteArray bytes = TestFiles::readAll(path);
    // Two CRLF-ended lines per record were written: only whole records are in the file.
    QCOMPARE(int(bytes.count("\r\n")), 2 * result.records);
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestHistoryPage::erase_data()
{
    // One answer per question, indexed 0..2. Any false answer stops the erase.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("erased");
    QTest::newRow("yes, OK, yes") << QList<bool>{true, true, true} << true;
    QTest::newRow("no at the first") << QList<bool>{false, true, true} << false;
    QTest::newRow("cancel at the warning") << QList<bool>{true, false, true} << false;
    QTest::newRow("no at the last") << QList<bool>{true, true, false} << false;
}

void TestHistoryPage::eraseQuestionsKeepByDefault_data()
{
    QTest::addColumn<int>("step");
    // The text of each question's default button.
    QTest::addColumn<QString>("defaultText");
    QTest::newRow("are you sure") << 0 << u"Нет"_s;
    QTest::newRow("cannot be restored") << 1 << u"Отмена"_s;
    QTest::newRow("really") << 2 << u"Нет"_s;
}

void TestHistoryPage::eraseQuestionsKeepByDefault()
{
    // Enter on any of the three questions keeps the history.
    QFETCH(int, step);
    QFETCH(QString, defaultText);
    HistoryPage page;
    QString seenDefault;
    QTimer poll;
    poll.setInterval(10);
    // Polls every 10 ms for the modal box. seenDefault stays null until the first box is seen, so
    // only one Return is pressed.
    connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !seenDefault.isNull())
            return;
        seenDefault = box->defaultButton() ? box->defaultButton()->text() : u""_s;
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    QVERIFY(page.confirmErase);
    // Return on the default button must give false, meaning keep the history.
    QVERIFY(!page.confirmErase(step));
    QCOMPARE(seenDefault, defaultText);
}

void TestHistoryPage::erase()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, erased);
    HistoryRig r(32);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    QList<int> asked;
    // Replaces the dialogs with the row's answers and records each step asked.
    r.page.confirmErase = [&](int step) {
        asked << step;
        return answers.at(step);
    };
    r.rig.panel.clearCommands();
    r.page.btnClear->click();
    QCOMPARE(r.page.sessionTable().size(), 1); // the cache is emptied either way
    QCOMPARE(r.cell(1, 0), QString());
    if (erased) {
        QCOMPARE(asked, (QList<int>{0, 1, 2}));
        // The job ends the session; the worker's end clicks "Отключиться".
        QDeadlineTimer deadline(30000);
        while (!r.rig.modem->isFinished() && !deadline.hasExpired())
            QTest::qWait(5);
        QVERIFY(r.rig.modem->isFinished());
        r.rig.queue.DrainQueue();
        // The worker's end clicked disconnect exactly once.
        QCOMPARE(r.rig.disconnectClicks, 1);
        const QStringList sent = r.sent();
        QCOMPARE(sent.mid(0, 2), (QStringList{u"+FH"_s, u"+rb"_s}));
        // The panel's ring is empty after the erase.
        r.rig.panel.withModel([](sim::PanelModel &m) { QCOMPARE(m.history.records.size(), 0); });
    } else {
        // The questions stop at the first refusal.
        QCOMPARE(asked.last(), int(answers.indexOf(false)));
        // Paging back now asks the panel again; nothing went before it.
        QVERIFY(r.press(r.page.btnBackward));
        // The emptied cache sends paging back to the panel.
        QVERIFY(!r.sent().isEmpty());
        QVERIFY(r.sent().first().startsWith(u"+fer"_s));
        QVERIFY(!r.sent().contains(u"+FH"_s));
    }
}

void TestHistoryPage::settingsKeys_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("jump");
    QTest::addColumn<int>("width0");
    QTest::addColumn<QString>("saved");
    // Without keys: no file button, no jump controls, width0 50, saved flag "0".
    QTest::newRow("nothing set") << QByteArray() << false << false << 50 << "0";
    QTest::newRow("HistoryInFile=1")
        << QByteArray("[formHistory]\r\nHistoryInFile=1\r\n") << true << false << 50 << "1";
    // HistoryInFile=2 is not 1. The start button stays hidden, the flag is saved as 0, and width0
    // comes from the file.
    QTest::newRow("HistoryInFile=2")
        << QByteArray("[formHistory]\r\nHistoryInFile=2\r\nwidth0=77\r\n") << false << false << 77
        << "0";
    // nspoint under FormNSPoint shows the jump controls but is never written back.
    QTest::newRow("nspoint=1") << QByteArray("[FormNSPoint]\r\nnspoint=1\r\n") << false << true
                               << 50 << "0";
    // A width that is not a number falls back to 50.
    QTest::newRow("width not a number")
        << QByteArray("[formHistory]\r\nwidth0=wide\r\n") << false << false << 50 << "0";
}

void TestHistoryPage::settingsKeys()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, start);
    QFETCH(bool, jump);
    QFETCH(int, width0);
    QFETCH(QString, saved);
    HistoryPage page;
    // The page is shown so that isVisible reflects the loaded settings.
    page.show();
    page.loadSettings(IniFile::fromBytes(ini));
    QCOMPARE(page.btnStart->isVisible(), start);
    QCOMPARE(page.Button4->isVisible(), jump);
    QCOMPARE(page.Edit1->isVisible(), jump);
    QCOMPARE(page.columnWidthSetting(0), width0);
    // Column 8's default width is 210 whatever the file says.
    QCOMPARE(page.columnWidthSetting(8), 210);
    IniFile out;
    page.saveSettings(out);
    QCOMPARE(out.value(u"formHistory"_s, u"HistoryInFile"_s), saved);
    QCOMPARE(out.value(u"formHistory"_s, u"width0"_s), QString::number(width0));
    QCOMPARE(out.value(u"formHistory"_s, u"width11"_s), u"40"_s);
    QVERIFY(!out.contains(u"FormNSPoint"_s, u"nspoint"_s));
    // The defaults bring the widths back.
    page.StringGrid1->setColumnWidth(0, 300);
    page.defaults();
    QCOMPARE(page.columnWidthSetting(0), 50);
}

void TestHistoryPage::backStopsWhereNothingWasWritten()
{
    // 40 records, 0..39: the second page reaches the slots never written.
    HistoryRig r(40, 40);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    // The first page holds 39..8.
    QCOMPARE(r.page.rangeLabel->text(), u"записи 8–39"_s);
    QVERIFY(r.page.btnBackward->isEnabled());
    QVERIFY(r.press(r.page.btnBackward));
    // The page back holds 7..0 in rows 1..8, then the slots never written, 65535..65512. Row 32 is
    // 7 - 31 = -24, which wraps to 65512.
    QCOMPARE(r.cell(32, 0), u"65512"_s);
    QCOMPARE(r.cell(8, 0), u"0"_s);
    QCOMPARE(r.page.rangeLabel->text(), u"записи 0–7"_s);
    // Older pages would hold only empty entries: no further back.
    QVERIFY(!r.page.btnBackward->isEnabled());
    QVERIFY(r.page.Button2->isEnabled());
    // Forward comes from the cache and shows 39..8 again.
    QVERIFY(r.press(r.page.Button2));
    QCOMPARE(r.page.rangeLabel->text(), u"записи 8–39"_s);
    QVERIFY(r.page.btnBackward->isEnabled());
}

void TestHistoryPage::searchAcrossTheSession()
{
    HistoryRig r(64);
    QVERIFY(r.connect());
    QVERIFY(r.read());
    QVERIFY(r.press(r.page.btnBackward));
    // A read plus one page back: 64 records in the session.
    QCOMPARE(r.page.sessionCount(), 64);
    QCOMPARE(r.page.filterBar->countLabel->text(), u"64 из 64"_s);

    // The alarms among both pages' records, as the event texts class them.
    QList<int> alarms;
    // The expected alarms, computed from the samples and listed newest first as in the grid.
    for (int i = 63; i >= 0; --i) {
        const QString message = sim::HistoryRing::sample(i).mid(23);
        // The event code is characters 7-9 of the message, and a "3" at character 6 marks a
        // restore.
        if (EventFilter::classifyContactId(message.mid(7, 3), message.mid(6, 1) == u"3"_s) ==
            EventFilter::Class::Alarm)
            alarms << i;
    }
    // The filter must narrow the rows without removing them all.
    QVERIFY(!alarms.isEmpty() && alarms.size() < 64);
    r.rig.panel.clearCommands();
    // Selects the alarm class by its item data.
    r.page.filterBar->classBox->setCurrentIndex(
        r.page.filterBar->classBox->findData(int(EventFilter::Class::Alarm)));
    QVERIFY(r.page.filtering());
    QCOMPARE(r.page.StringGrid1->rowCount(), alarms.size());
    for (int k = 0; k < alarms.size(); ++k)
        QCOMPARE(r.cell(k + 1, 0), QString::number(alarms.at(k)));
    QCOMPARE(r.page.filterBar->countLabel->text(), QStringLiteral("%1 из 64").arg(alarms.size()));
    // The session export writes what the search found; nothing was asked of the panel.
    QCOMPARE(r.page.sessionTable().size(), alarms.size() + 1);
    QCOMPARE(r.sent(), QStringList());

    // Partition on top: only alarms of that group.
    QString group;
    int inGroup = 0;
    // Takes the first numeric group among the alarm rows and counts the rows that have it.
    for (int row = 1; row <= r.page.StringGrid1->rowCount(); ++row) {
        bool number = false;
        r.cell(row, HistoryRecord::Group).toInt(&number);
        if (number && group.isEmpty())
            group = r.cell(row, HistoryRecord::Group);
        inGroup += r.cell(row, HistoryRecord::Group) == group;
    }
    QVERIFY(!group.isEmpty());
    r.page.filterBar->partitionEdit->setText(group);
    // The partition filter applies on top of the class filter.
    QCOMPARE(r.page.StringGrid1->rowCount(), inGroup);
    for (int row = 1; row <= r.page.StringGrid1->rowCount(); ++row)
        QCOMPARE(r.cell(row, HistoryRecord::Group), group);

    // Cleared, the grid is the page again, as it was.
    r.page.filterBar->resetButton->click();
    QVERIFY(!r.page.filtering());
    QCOMPARE(r.page.StringGrid1->rowCount(), 32);
    QCOMPARE(r.cell(1, 0), u"31"_s);
    QCOMPARE(r.cell(32, 0), u"0"_s);
    QCOMPARE(r.page.rangeLabel->text(), u"записи 0–31"_s);
}

void TestHistoryPage::fileJobFeedsTheSearch()
{
    // What the history file job read was read this session.
    HistoryRig r(50, 50);
    QVERIFY(r.connect());
    QTemporaryDir dir;
    r.page.setHistoryFile(dir.filePath(u"h.txt"_s));
    QVERIFY(r.run(WorkerCommand::HistoryFromStart));
    QVERIFY(r.page.lastFileResult().ok);
    // The file job's 50 records joined the session, newest first.
    QCOMPARE(r.page.sessionCount(), 50);
    const auto table = r.page.sessionTable();
    QCOMPARE(table.at(1).at(0), u"49"_s);
    QCOMPARE(table.at(50).at(0), u"0"_s);
}

void TestHistoryPage::everyIndexHasItsRow_data()
{
    // What the panel holds at index 20 of a page of 32, and what the line
    // makes of the first answers to it.
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("garbled"); // answers before the panel's own
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("account");  // "№ объекта" of its row
    QTest::addColumn<QString>("checksum"); // "КС"
    QTest::addColumn<bool>("inSession");   // in the export of the session

    const QString sample = sim::HistoryRing::sample(20);
    // A lower-case check digit is accepted: account 2222, checksum "Да", one read.
    QTest::newRow("lower-case check digit") << u"12:30:45 13/12/26 7F00 222218111001001d"_s
                                            << QStringList() << 1 << u"2222"_s << u"Да"_s << true;
    // An all-F empty entry keeps its row, with empty account and checksum.
    QTest::newRow("empty entry, flags and message all F")
        << u"31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"_s << QStringList() << 1 << QString()
        << QString() << true;
    // The same odd answer twice ends the reads at two. The row stays, with "Ошибка" as its
    // account.
    QTest::newRow("the same odd answer every time")
        << u"12:30:45 13/12/26 7F00 22221811100G001d"_s << QStringList() << 2 << u"Ошибка"_s
        << QString() << true;
    // One garbled answer, then the panel's own: two reads, and the good answer wins.
    QTest::newRow("garbled once by the line")
        << sample << QStringList{sample.left(30) + u'#' + sample.mid(31)} << 2 << sample.mid(23, 4)
        << u"Да"_s << true;
    // Three different garbled answers: three reads. The row shows "Ошибка", and the record is left
    // out of the session export.
    QTest::newRow("garbled differently each time")
        << sample
        << QStringList{sample.left(30) + u'#' + sample.mid(31), sample.left(20),
                       sample.left(30) + u'%' + sample.mid(31)}
        << 3 << u"Ошибка"_s << QString() << false;
}

void TestHistoryPage::everyIndexHasItsRow()
{
    QFETCH(QString, held);
    QFETCH(QStringList, garbled);
    QFETCH(int, asked);
    QFETCH(QString, account);
    QFETCH(QString, checksum);
    QFETCH(bool, inSession);
    HistoryRig r(32, 32);
    // Puts the row's record at index 20 before the read.
    r.rig.panel.withModel([&](sim::PanelModel &m) { m.history.records.insert(20, held); });
    for (const QString &answer : garbled)
        r.rig.panel.expect(u"+fer0014"_s, {{"+fer0014\r\n" + answer.toLatin1() + "\r\nOK\r\n"}});
    QVERIFY(r.connect());
    QVERIFY(r.read());
    QCOMPARE(r.fers().count(u"+fer0014"_s), asked);
    // Every queued reply was used.
    QCOMPARE(r.rig.panel.pendingExpectations(), 0);

    // Grid row 12 holds index 20; every index of the page has its row.
    for (int row = 1; row <= 32; ++row)
        QCOMPARE(r.cell(row, 0), QString::number(32 - row));
    QCOMPARE(r.cell(12, HistoryRecord::Account), account);
    QCOMPARE(r.cell(12, HistoryRecord::Checksum), checksum);

    QTemporaryDir dir;
    // Each format is written and then read back by the external reader.
    for (const char *ext : {"xls", "csv", "xlsx"}) {
        const QString page = dir.filePath(u"page."_s + QLatin1String(ext));
        QString error;
        QVERIFY2(r.page.exportPage(page, &error), qPrintable(error));
        const QList<QStringList> rows = readBack(page);
        QCOMPARE(rows.size(), 33);
        for (int row = 1; row <= 32; ++row)
            QCOMPARE(rows.at(row).value(0), QString::number(32 - row));
        QCOMPARE(rows.at(12).value(HistoryRecord::Account), account);

        // The session export: every record read, newest first.
        const QString session = dir.filePath(u"session."_s + QLatin1String(ext));
        QVERIFY2(r.page.exportSession(session, &error), qPrintable(error));
        QStringList indexes;
        for (const QStringList &row : readBack(session).mid(1))
            indexes << row.value(0);
        QStringList expected;
        // Indexes 31..0, newest first, without 20 when that record is left out of the session.
        for (int i = 31; i >= 0; --i)
            if (i != 20 || inSession)
                expected << QString::number(i);
        QCOMPARE(indexes, expected);
    }
}

QTEST_MAIN(TestHistoryPage)
#include "test_history_page.moc"

/*
 * Tests TOutArray, the queue through which any thread posts UI updates that the main thread later
 * applies in one drain. init() builds a fresh queue for each test and points its log memo and
 * message sink at test-owned objects. Results are then read back from the memo lines and from
 * m_messages. The tests cover the ring itself: it holds 1023 entries, blocks worker posters when
 * full, and is drained by a timer or by joinThread. They also cover how typed commands and plain
 * values apply to each kind of control, grid rows and cells, colours, and RunOnMain. A recurring
 * rule is order: a posted call or message box sees exactly the updates queued before it.
 */
#include "link/ControlKind.h"
#include "link/MainCallGuard.h"
#include "link/OutArray.h"
#include "link/ProgramName.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// An empty memo gives an empty list instead of a single empty string, so size() counts real lines.
QStringList memoLines(const QPlainTextEdit &memo)
{
    const QString text = memo.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Returns an empty string for a cell with no item yet, so untouched cells compare without null
// checks.
QString cell(const QTableWidget &grid, int qtRow, int column)
{
    const QTableWidgetItem *item = grid.item(qtRow, column);
    return item ? item->text() : QString();
}

// A worker that posts count numbered log lines and counts how far it got.
struct Poster
{
    // Incremented only after PostLog returns. While the worker is blocked on a full ring, this
    // stays at the number of entries already accepted.
    std::atomic<int> posted{0};
    std::unique_ptr<QThread> thread;

    void start(TOutArray &queue, int count)
    {
        // The lambda captures this and the queue by reference, so both must outlive the thread.
        // The destructor waits for it.
        thread.reset(QThread::create([this, &queue, count] {
            for (int i = 0; i < count; ++i) {
                queue.PostLog(QString::number(i), true, false);
                posted.fetch_add(1);
            }
        }));
        thread->start();
    }
    // The wait is bounded, so a worker left blocked on a full ring cannot hang the test run.
    ~Poster()
    {
        if (thread)
            thread->wait(5000);
    }
};

} // namespace

class TestOutArray : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // The ring
    void postsKeptInOrderUpTo1023();
    void mainThreadPostOnFullRingDrainsFirst();
    void fullRingBlocksWorkerUntilDrain();
    void joinKeepsBlockedWorkerGoing();
    void timerDrains();
    void destroyedControlIsSkipped();
    void applyErrorsAreSwallowed();
    void messageBlocksDrainUntilClosed();
    void mainPostsOnFullRingInsideDrainKeepOrder();

    // Window-level kinds
    void logLines();
    void logLinesOfOneDrain();
    void statusMessageAndSlider();

    // Control commands
    void buttonCommands_data();
    void buttonCommands();
    void valuesAreNeverCommands_data();
    void valuesAreNeverCommands();
    void checkBoxCommands_data();
    void checkBoxCommands();
    void comboCommands_data();
    void comboCommands();
    void labelCommands();
    void radioCommands();
    void simpleControls();
    void relayRefreshOnly();
    void formShowAndMainWindow();
    void treeCommands_data();
    void treeCommands();
    void treeErrors_data();
    void treeErrors();
    void componentCommands();
    void callsRunInTheirTurn();

    // Grids
    void gridRowAppend();
    void gridRowScrollsToLast();
    void gridCellsAndCommands();

    // Colours
    void colours();
    void editColourVisibleInFusion();

    // Run on main
    void runOnMainSeesEarlierPosts();
    void runOnMainGivesUpWhenAbandoned();
    void runOnMainOnMainThread();
    void runOnMainWaitsOutMessageBox();
    void messageBoxIconAndTitle_data();
    void messageBoxIconAndTitle();
    void nestedLoopInMainCallIsCaught_data();
    void nestedLoopInMainCallIsCaught();
    void joinServesWaitingCall();

private:
    // Rebuilt in each init(). cleanup() destroys it before the memo it writes to.
    std::unique_ptr<TOutArray> m_queue;
    std::unique_ptr<QPlainTextEdit> m_memo;
    // Texts given to the message sink, in order. An empty list is the tests' evidence that no
    // error box was raised.
    QStringList m_messages;
};

void TestOutArray::init()
{
    m_queue = std::make_unique<TOutArray>();
    m_memo = std::make_unique<QPlainTextEdit>();
    m_messages.clear();
    m_queue->sinks().logMemo = m_memo.get();
    // Replacing the message sink keeps real message boxes from opening and lets tests check the
    // text.
    m_queue->sinks().message = [this](const QString &text) { m_messages << text; };
}

void TestOutArray::cleanup()
{
    // The queue goes first because its sinks hold a raw pointer to the memo.
    m_queue.reset();
    m_memo.reset();
}

void TestOutArray::postsKeptInOrderUpTo1023()
{
    // 1023 posts fit without any of them being applied. Nothing reaches the memo until DrainQueue
    // runs on this thread.
    for (int i = 0; i < 1023; ++i)
        m_queue->PostLog(QString::number(i), true, false);
    QCOMPARE(m_queue->pending(), 1023);
    QVERIFY(m_memo->toPlainText().isEmpty()); // nothing applied before the drain

    m_queue->DrainQueue();
    QVERIFY(m_queue->isEmpty());
    const QStringList lines = memoLines(*m_memo);
    QCOMPARE(lines.size(), 1023);
    for (int i = 0; i < 1023; ++i)
        QCOMPARE(lines.at(i), QString::number(i));
}

void TestOutArray::mainThreadPostOnFullRingDrainsFirst()
{
    // The 1024th post from the main thread finds the ring full. It does not block: it drains the
    // first 1023 entries and then queues itself, so the memo has 1023 lines and one entry is
    // pending.
    for (int i = 0; i < 1024; ++i)
        m_queue->PostLog(QString::number(i), true, false);
    QCOMPARE(memoLines(*m_memo).size(), 1023);
    QCOMPARE(m_queue->pending(), 1);
    m_queue->DrainQueue();
    QCOMPARE(memoLines(*m_memo).last(), QStringLiteral("1023"));
}

void TestOutArray::fullRingBlocksWorkerUntilDrain()
{
    Poster poster;
    // 1500 posts from a worker overflow the ring. The worker must stop at 1023 and wait, not
    // overwrite old entries or drain the ring itself.
    poster.start(*m_queue, 1500);
    QTRY_COMPARE_WITH_TIMEOUT(poster.posted.load(), 1023, 5000);
    // blockedPosters reports the worker waiting for room, and posted staying at 1023 confirms that
    // no entry was overwritten.
    QTRY_COMPARE_WITH_TIMEOUT(m_queue->blockedPosters(), 1, 5000);
    QCOMPARE(poster.posted.load(), 1023); // blocked, not overwriting
    QCOMPARE(m_queue->pending(), 1023);

    // Each drain frees the ring; the worker refills it until done.
    QTRY_VERIFY_WITH_TIMEOUT((m_queue->DrainQueue(), poster.thread->isFinished()), 5000);
    // The QTRY above drains on every retry and the worker refills the freed room each time. This
    // last drain applies whatever arrived after the final retry, and all 1500 lines must come out
    // in order.
    m_queue->DrainQueue();
    const QStringList lines = memoLines(*m_memo);
    QCOMPARE(lines.size(), 1500);
    for (int i = 0; i < 1500; ++i)
        QCOMPARE(lines.at(i), QString::number(i));
}

void TestOutArray::joinKeepsBlockedWorkerGoing()
{
    Poster poster;
    // 3000 posts need about three fills of the ring. joinThread must keep draining while it waits,
    // or the blocked worker could never finish and the join would time out.
    poster.start(*m_queue, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(poster.posted.load(), 1023, 5000);
    QVERIFY(m_queue->joinThread(poster.thread.get(), 5000));
    m_queue->DrainQueue();
    QCOMPARE(memoLines(*m_memo).size(), 3000);
    QCOMPARE(memoLines(*m_memo).last(), QStringLiteral("2999"));
}

void TestOutArray::timerDrains()
{
    // startTimer makes the queue drain itself from the event loop. The event processing inside
    // QTRY lets that timer fire.
    m_queue->startTimer();
    m_queue->PostLog(QStringLiteral("tick"), true, false);
    QTRY_COMPARE_WITH_TIMEOUT(memoLines(*m_memo), QStringList{QStringLiteral("tick")}, 2000);
    QVERIFY(m_queue->isEmpty());
}

void TestOutArray::destroyedControlIsSkipped()
{
    // The controls are created with new so they can be deleted while their entries are still
    // queued. The drain must skip entries whose target is gone and still apply the later log line.
    auto *edit = new QLineEdit;
    auto *grid = new QTableWidget(1, 2);
    m_queue->PostText(edit, QStringLiteral("x"));
    m_queue->PostColor(edit, Qt::red);
    m_queue->PostGridRow(grid, QStringLiteral("a"));
    m_queue->PostLog(QStringLiteral("after"), true, false);
    delete edit;
    delete grid;
    m_queue->DrainQueue();
    QCOMPARE(memoLines(*m_memo), QStringList{QStringLiteral("after")});
}

void TestOutArray::applyErrorsAreSwallowed()
{
    // This sink throws. The drain must catch the exception, go on to the log line after it, and
    // still leave the queue empty.
    m_queue->sinks().status = [](int, const QString &) { throw std::runtime_error("boom"); };
    m_queue->PostStatus(QStringLiteral("s"), 0);
    m_queue->PostLog(QStringLiteral("next"), true, false);
    m_queue->DrainQueue();
    QCOMPARE(memoLines(*m_memo), QStringList{QStringLiteral("next")});
    QVERIFY(m_queue->isEmpty());
}

void TestOutArray::messageBlocksDrainUntilClosed()
{
    QStringList seenWhileOpen;
    m_queue->sinks().message = [&](const QString &) {
        // A modal box: a nested loop runs, the timer and other drains come by.
        m_queue->PostLog(QStringLiteral("posted meanwhile"), true, false);
        m_queue->DrainQueue();
        seenWhileOpen = memoLines(*m_memo);
    };
    // Three entries are queued before any drain: a log line, the message, and a line behind the
    // message.
    m_queue->PostLog(QStringLiteral("before"), true, false);
    m_queue->PostMessage(QStringLiteral("box"));
    m_queue->PostLog(QStringLiteral("behind"), true, false);
    m_queue->DrainQueue();
    // The nested drain inside the sink must not apply entries queued behind the message, so it
    // sees only "before".
    QCOMPARE(seenWhileOpen, QStringList{QStringLiteral("before")});
    // Once the message returns, "behind" is applied before "posted meanwhile", because it was
    // queued earlier.
    QCOMPARE(memoLines(*m_memo), (QStringList{QStringLiteral("before"), QStringLiteral("behind"),
                                              QStringLiteral("posted meanwhile")}));
}

void TestOutArray::mainPostsOnFullRingInsideDrainKeepOrder()
{
    // 1100 posts from inside the sink overflow the ring while the main thread is already draining.
    // All of them must still land, in order, and the queue must end up empty.
    m_queue->sinks().message = [&](const QString &) {
        for (int i = 0; i < 1100; ++i)
            m_queue->PostLog(QString::number(i), true, false);
    };
    m_queue->PostMessage(QStringLiteral("box"));
    m_queue->DrainQueue();
    QVERIFY(m_queue->isEmpty());
    const QStringList lines = memoLines(*m_memo);
    QCOMPARE(lines.size(), 1100);
    for (int i = 0; i < 1100; ++i)
        QCOMPARE(lines.at(i), QString::number(i));
}

void TestOutArray::logLines()
{
    // The two stamps bracket the post, so the line may carry either one if a second boundary
    // passes. A stamped line is the stamp, one space, then the text.
    const QString before = TOutArray::stampNow();
    m_queue->PostLog(QStringLiteral("stamped"), true, true);
    const QString after = TOutArray::stampNow();
    // With the second flag false the line never reaches the memo, stamped or not, so only two
    // lines appear.
    m_queue->PostLog(QStringLiteral("hidden"), false, false);
    m_queue->PostLog(QStringLiteral("hidden stamped"), false, true);
    m_queue->PostLog(QStringLiteral("plain"), true, false);
    m_queue->DrainQueue();
    const QStringList lines = memoLines(*m_memo);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0) == before + QStringLiteral(" stamped") ||
                 lines.at(0) == after + QStringLiteral(" stamped"),
             qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("plain"));
    QVERIFY(!before.contains(QLatin1String("UTC"))); // no time zone in the stamp

    // No memo (window closing): nothing happens.
    m_queue->sinks().logMemo = nullptr;
    // With no memo set, the drain must still consume the entry and leave the queue empty.
    m_queue->PostLog(QStringLiteral("lost"), true, false);
    m_queue->DrainQueue();
    QVERIFY(m_queue->isEmpty());
}

void TestOutArray::logLinesOfOneDrain()
{
    // The lines of a drain reach the memo together, yet whatever looks at the
    // memo in its turn (a call, a message box) sees exactly the lines before it.
    QStringList atCall, atMessage;
    m_queue->sinks().message = [&](const QString &) { atMessage = memoLines(*m_memo); };
    // With a four-block limit the memo keeps only its last four lines, and the batched append must
    // trim the same way.
    m_memo->setMaximumBlockCount(4);
    m_queue->PostLog(QStringLiteral("1"), true, false);
    m_queue->PostLog(QStringLiteral("hidden"), false, false);
    // The call sits after "1" and the hidden line, so it must see just "1".
    m_queue->PostCall([&] { atCall = memoLines(*m_memo); });
    // "2\n3" counts as two memo lines. With "1", "4" and "5" that makes five lines, and the limit
    // trims them to "2" through "5" by the time the message sink looks.
    m_queue->PostLog(QStringLiteral("2\n3"), true, false);
    // AppendLine to the memo itself is interleaved with the log lines in posting order.
    m_queue->PostCommand(m_memo.get(), UiCommand::AppendLine, QStringLiteral("4"));
    m_queue->PostLog(QStringLiteral("5"), true, false);
    m_queue->PostMessage(QStringLiteral("Ошибка"));
    // "6" follows the message, so the final memo also drops "2".
    m_queue->PostLog(QStringLiteral("6"), true, false);
    m_queue->DrainQueue();
    QCOMPARE(atCall, QStringList{QStringLiteral("1")});
    QCOMPARE(atMessage, (QStringList{"2", "3", "4", "5"}));
    // The memo's line limit holds as it did line by line.
    QCOMPARE(memoLines(*m_memo), (QStringList{"3", "4", "5", "6"}));
}

void TestOutArray::statusMessageAndSlider()
{
    QList<QPair<int, QString>> statuses;
    m_queue->sinks().status = [&](int panel, const QString &text) {
        statuses.append({panel, text});
    };
    QObject slider;
    QObject *seenSlider = nullptr;
    int seenNumber = 0;
    QString seenText;
    m_queue->sinks().slider = [&](QObject *s, int n, const QString &t) {
        seenSlider = s;
        seenNumber = n;
        seenText = t;
    };
    // The panel index 2 and the slider number 500 must reach the sinks unchanged.
    m_queue->PostStatus(QStringLiteral("Подключено"), 2);
    m_queue->PostMessage(QStringLiteral("Ошибка при чтении общих настроек!"));
    // The slider target is a plain QObject. The queue hands it to the sink without needing a
    // particular widget type.
    m_queue->PostSlider(&slider, 500, QStringLiteral("position"));
    m_queue->DrainQueue();
    QCOMPARE(statuses, (QList<QPair<int, QString>>{{2, QStringLiteral("Подключено")}}));
    QCOMPARE(m_messages, QStringList{QStringLiteral("Ошибка при чтении общих настроек!")});
    QCOMPARE(seenSlider, &slider);
    QCOMPARE(seenNumber, 500);
    QCOMPARE(seenText, QStringLiteral("position"));
}

// Columns are: an optional control kind, the starting enabled state, the command with its text and
// number arguments, then the expected caption, enabled state, click count and "tag" property.
void TestOutArray::buttonCommands_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QVariant>("tag");
    const QString btn = QStringLiteral("btn");
    const int caption = int(UiCommand::SetCaption);
    const int enable = int(UiCommand::SetEnabled);
    const int click = int(UiCommand::Click);
    const int tag = int(UiCommand::SetTag);
    QTest::newRow("caption") << "" << true << caption << "Удалить" << 0 << "Удалить" << true << 0
                             << QVariant();
    // A caption that spells a command word is still only a caption, because commands are typed and
    // not read from the text.
    QTest::newRow("caption that reads as a command")
        << "" << true << caption << "Click" << 0 << "Click" << true << 0 << QVariant();
    QTest::newRow("disable") << "" << true << enable << "" << 0 << btn << false << 0 << QVariant();
    // SetEnabled takes its state from the number argument: 0 disables and 1 enables. The text
    // argument plays no part.
    QTest::newRow("enable") << "" << false << enable << "" << 1 << btn << true << 0 << QVariant();
    QTest::newRow("click") << "" << true << click << "" << 0 << btn << true << 1 << QVariant();
    // SetTag stores the number in the dynamic property "tag". The other rows expect an invalid
    // QVariant, meaning no tag was set.
    QTest::newRow("ext tag") << "extButton" << true << tag << "" << 12 << btn << true << 0
                             << QVariant(12);
    QTest::newRow("ext click") << "extButton" << true << click << "" << 0 << btn << true << 1
                               << QVariant();
}

void TestOutArray::buttonCommands()
{
    QFETCH(QString, kind);
    QFETCH(bool, startEnabled);
    QFETCH(int, command);
    QFETCH(QString, argument);
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    QFETCH(QVariant, tag);

    QPushButton button(QStringLiteral("btn"));
    // setKind gets a temporary Latin-1 copy of the kind, which lives until the call returns.
    if (!kind.isEmpty())
        ControlKind::setKind(&button, kind.toLatin1().constData());
    button.setEnabled(startEnabled);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    m_queue->PostCommand(&button, UiCommand(command), argument, number);
    m_queue->DrainQueue();
    QCOMPARE(button.text(), text);
    QCOMPARE(button.isEnabled(), enabled);
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(button.property("tag"), tag);
}

void TestOutArray::valuesAreNeverCommands_data()
{
    QTest::addColumn<QString>("value");
    // Words the queue once took for commands, as an APN, a login, an SMS
    // text or a phone number may hold them.
    for (const char *v : {"radio",
                          "radio3",
                          "internet.radio.ru",
                          "enabletrue",
                          "enablefalse",
                          "captionOK",
                          "CAPTION",
                          "Click",
                          "click",
                          "Repaint12345",
                          "true",
                          "false",
                          "Show",
                          "show",
                          "hide",
                          "tag5",
                          "*33",
                          "*v002003x",
                          "*r",
                          "t1",
                          "7",
                          "-1",
                          ""})
        QTest::newRow(v) << QString::fromLatin1(v);
}

// Each value goes through PostValue or PostText to several kinds of control. Every control must
// show the value as text and nothing else may happen: no click, no disable or hide, no relay or
// form signal, and no message.
void TestOutArray::valuesAreNeverCommands()
{
    QFETCH(QString, value);
    QSignalSpy relay(m_queue.get(), &TOutArray::relayRefreshRequested);
    QSignalSpy shown(m_queue.get(), &TOutArray::formShowRequested);
    QWidget parent;
    auto *edit = new QLineEdit(QStringLiteral("old"), &parent);
    auto *mask = new QLineEdit(QStringLiteral("old"), &parent);
    ControlKind::setKind(mask, "mask");
    auto *label = new QLabel(QStringLiteral("old"), &parent);
    auto *button = new QPushButton(QStringLiteral("old"), &parent);
    auto *text = new QLineEdit(QStringLiteral("old"), &parent);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The parent is shown so that isVisible can confirm that no value hid a child.
    parent.show();

    m_queue->PostValue(edit, value);
    m_queue->PostValue(mask, value);
    m_queue->PostValue(label, value);
    m_queue->PostValue(button, value);
    m_queue->PostText(text, value);
    m_queue->DrainQueue();

    for (QLineEdit *e : {edit, mask, text})
        QCOMPARE(e->text(), value);
    QCOMPARE(label->text(), value);
    QCOMPARE(button->text(), value);
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(mask),
                       static_cast<QWidget *>(label), static_cast<QWidget *>(button)}) {
        QVERIFY(w->isEnabled());
        QVERIFY(w->isVisible());
    }
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(relay.size(), 0);
    QCOMPARE(shown.size(), 0);
    QVERIFY(m_messages.isEmpty());
}

void TestOutArray::checkBoxCommands_data()
{
    // Through PostValue only the exact strings "true" and "false" change the check state.
    QTest::addColumn<bool>("startChecked");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("true") << false << "true" << true;
    QTest::newRow("false") << true << "false" << false;
    // Anything else is no value for a check box: it stays as it was, and enabled.
    QTest::newRow("enablefalse") << true << "enablefalse" << true;
    QTest::newRow("1") << false << "1" << false;
    QTest::newRow("Click") << false << "Click" << false;
}

void TestOutArray::checkBoxCommands()
{
    QFETCH(bool, startChecked);
    QFETCH(QString, value);
    QFETCH(bool, checked);
    QCheckBox box;
    box.setChecked(startChecked);
    m_queue->PostValue(&box, value);
    m_queue->DrainQueue();
    QCOMPARE(box.isChecked(), checked);
    QVERIFY(box.isEnabled());

    // The typed PostChecked and PostEnabled must work whatever the value did earlier.
    m_queue->PostChecked(&box, !checked);
    m_queue->PostEnabled(&box, false);
    m_queue->DrainQueue();
    QCOMPARE(box.isChecked(), !checked);
    QVERIFY(!box.isEnabled());
}

void TestOutArray::comboCommands_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    const int value = int(UiCommand::SetValue);
    const int index = int(UiCommand::SetIndex);
    const int setText = int(UiCommand::SetText);
    // Items "i0".."i4", item 1 current to start with.
    QTest::newRow("index") << "" << false << index << "" << 3 << 3 << "i3";
    // -1 clears the selection and leaves empty current text. An index past the last item leaves
    // item 1 current.
    QTest::newRow("none") << "" << false << index << "" << -1 << -1 << "";
    QTest::newRow("out of range keeps") << "" << false << index << "" << 9 << 1 << "i1";
    QTest::newRow("value") << "" << false << value << "4" << 0 << 4 << "i4";
    // SetValue reads the text as an index. "ti4" is not a number, so nothing changes.
    QTest::newRow("value not a number keeps") << "" << false << value << "ti4" << 0 << 1 << "i1";
    QTest::newRow("ext index") << "extCombo" << false << index << "" << 2 << 2 << "i2";
    // On an editable combo, SetText sets the edit text even when no item has it, and the index
    // stays 1. On a plain combo it picks the matching item or keeps the current one.
    QTest::newRow("edit text") << "" << true << setText << "фреза 5" << 0 << 1 << "фреза 5";
    QTest::newRow("item text") << "" << false << setText << "i4" << 0 << 4 << "i4";
    QTest::newRow("unknown item text keeps") << "" << false << setText << "none" << 0 << 1 << "i1";
}

void TestOutArray::comboCommands()
{
    QFETCH(QString, kind);
    QFETCH(bool, editable);
    QFETCH(int, command);
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QComboBox combo;
    combo.setEditable(editable);
    if (!kind.isEmpty())
        ControlKind::setKind(&combo, kind.toLatin1().constData());
    for (int i = 0; i < 5; ++i)
        combo.addItem(QStringLiteral("i%1").arg(i));
    combo.setCurrentIndex(1);
    m_queue->PostCommand(&combo, UiCommand(command), text, number);
    m_queue->DrainQueue();
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(combo.currentText(), shown);
}

void TestOutArray::labelCommands()
{
    QLabel label;
    const QColor normal = label.palette().color(QPalette::WindowText);
    // The text alone colours a plain label: the first status text turns it green, and the second
    // turns it red in the next drain.
    m_queue->PostText(&label, QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"));
    m_queue->DrainQueue();
    QCOMPARE(label.text(), QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::green));

    m_queue->PostText(&label, QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"));
    m_queue->PostEnabled(&label, false);
    m_queue->PostCommand(&label, UiCommand::Repaint);
    m_queue->DrainQueue();
    QCOMPARE(label.text(), QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"));
    // The colour is read from the Active group explicitly, since the label was disabled in the
    // same drain.
    QCOMPARE(label.palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
    QVERIFY(!label.isEnabled());

    m_queue->PostEnabled(&label, true);
    // An invalid QColor restores the text colour captured before any change.
    m_queue->PostColor(&label, QColor());
    m_queue->DrainQueue();
    QVERIFY(label.isEnabled());
    QCOMPARE(label.palette().color(QPalette::WindowText), normal);

    QLabel panel;
    // A label of kind "panel" gets the text and stays enabled.
    ControlKind::setKind(&panel, "panel");
    m_queue->PostText(&panel, QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"));
    m_queue->DrainQueue();
    QCOMPARE(panel.text(), QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"));
    QVERIFY(panel.isEnabled());
}

void TestOutArray::radioCommands()
{
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *plain = new QRadioButton;
    auto *ext = new QRadioButton;
    auto *other = new QRadioButton;
    // The three radios share one parent, so Qt's auto-exclusivity applies among them.
    layout->addWidget(plain);
    layout->addWidget(ext);
    layout->addWidget(other);
    ControlKind::setKind(ext, "extRadio");
    QSignalSpy plainClicks(plain, &QRadioButton::clicked);
    QSignalSpy extClicks(ext, &QRadioButton::clicked);

    // PostChecked sets a plain radio without emitting clicked.
    m_queue->PostChecked(plain, true);
    m_queue->DrainQueue();
    QVERIFY(plain->isChecked());
    QCOMPARE(plainClicks.size(), 0);

    m_queue->PostChecked(ext, false); // nothing for an extended one
    m_queue->DrainQueue();
    QVERIFY(plain->isChecked());
    // An extended radio answers "true" by being clicked. It becomes checked, the plain one is
    // cleared by exclusivity, and clicked is emitted exactly once.
    m_queue->PostValue(ext, QStringLiteral("true"));
    m_queue->DrainQueue();
    QVERIFY(ext->isChecked());
    QVERIFY(!plain->isChecked());
    QCOMPARE(extClicks.size(), 1);

    // Radio group: item index.
    QGroupBox group;
    ControlKind::setKind(&group, "radioGroup");
    auto *groupLayout = new QVBoxLayout(&group);
    QList<QRadioButton *> items;
    for (int i = 0; i < 3; ++i) {
        items << new QRadioButton;
        groupLayout->addWidget(items.last());
    }
    // On a radioGroup, PostIndex checks the child at that index, -1 unchecks every child, and
    // PostValue reads its text as an index.
    m_queue->PostIndex(&group, 1);
    m_queue->DrainQueue();
    QVERIFY(!items[0]->isChecked() && items[1]->isChecked() && !items[2]->isChecked());
    m_queue->PostIndex(&group, -1);
    m_queue->DrainQueue();
    QVERIFY(!items[0]->isChecked() && !items[1]->isChecked() && !items[2]->isChecked());
    m_queue->PostValue(&group, QStringLiteral("2"));
    m_queue->DrainQueue();
    QVERIFY(items[2]->isChecked());
}

// One drain applies a mix of posts, each to the control type it suits, and the checks after it
// confirm every result together.
void TestOutArray::simpleControls()
{
    QLineEdit edit;
    QLineEdit mask;
    ControlKind::setKind(&mask, "mask");
    QSpinBox spin;
    spin.setRange(0, 1000);
    spin.setValue(3);
    QProgressBar bar;
    bar.setRange(0, 100);
    QToolButton tool;
    QSignalSpy toolClicks(&tool, &QToolButton::clicked);
    QToolButton speed;
    ControlKind::setKind(&speed, "speed");
    QPlainTextEdit memo;
    QFrame shape;
    ControlKind::setKind(&shape, "shape");
    QComboBox checked;
    ControlKind::setKind(&checked, "checkedCombo");
    auto *model = qobject_cast<QStandardItemModel *>(checked.model());
    for (int i = 0; i < 3; ++i) {
        checked.addItem(QString::number(i));
        model->item(i)->setCheckable(true);
        model->item(i)->setCheckState(Qt::Checked);
    }
    QWidget other;
    other.setEnabled(false);

    m_queue->PostText(&edit, QStringLiteral("0300"));
    m_queue->PostValue(&mask, QStringLiteral("12:30"));
    m_queue->PostNumber(&spin, 250);
    // "x" is not a number, so the spin box keeps the 250 set just before.
    m_queue->PostValue(&spin, QStringLiteral("x"));
    m_queue->PostShow(&bar);
    m_queue->PostNumber(&bar, 40);
    m_queue->PostClick(&tool);
    m_queue->PostEnabled(&tool, false);
    // For a control of kind "speed", PostNumber only stores the tag property and leaves it
    // enabled.
    m_queue->PostNumber(&speed, 5);
    m_queue->PostCommand(&memo, UiCommand::AppendLine, QStringLiteral("line 1"));
    m_queue->PostCommand(&memo, UiCommand::AppendLine, QStringLiteral("line 2"));
    m_queue->PostCommand(&shape, UiCommand::SetColor, QStringLiteral("#ff0000"));
    // On a checkedCombo, index -1 unchecks every item, and index 2 then checks only that item.
    m_queue->PostIndex(&checked, -1);
    m_queue->PostIndex(&checked, 2);
    // "other" starts disabled, so this checks PostEnabled on a plain QWidget.
    m_queue->PostEnabled(&other, true);
    m_queue->DrainQueue();

    QCOMPARE(edit.text(), QStringLiteral("0300"));
    QCOMPARE(mask.text(), QStringLiteral("12:30"));
    QCOMPARE(spin.value(), 250);
    QCOMPARE(bar.value(), 40);
    QCOMPARE(toolClicks.size(), 1);
    QVERIFY(!tool.isEnabled());
    QVERIFY(speed.isEnabled());
    QCOMPARE(speed.property("tag"), QVariant(5));
    QCOMPARE(memoLines(memo), (QStringList{QStringLiteral("line 1"), QStringLiteral("line 2")}));
    QCOMPARE(shape.palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(model->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(model->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(model->item(2)->checkState(), Qt::Checked);
    QVERIFY(other.isEnabled());

    // bar2 needs a shown parent so that Hide and the later PostShow have a visible effect.
    QWidget parent;
    auto *bar2 = new QProgressBar(&parent);
    parent.show();
    m_queue->PostCommand(bar2, UiCommand::Hide);
    m_queue->PostEnabled(&other, false);
    m_queue->DrainQueue();
    QVERIFY(bar2->isHidden());
    QVERIFY(!other.isEnabled());
    m_queue->PostShow(bar2);
    m_queue->DrainQueue();
    QVERIFY(bar2->isVisible());
}

void TestOutArray::relayRefreshOnly()
{
    QSignalSpy relay(m_queue.get(), &TOutArray::relayRefreshRequested);
    QPushButton button(QStringLiteral("b"));
    // RefreshRelay emits relayRefreshRequested with the number argument and changes nothing on the
    // button it was posted to.
    m_queue->PostCommand(&button, UiCommand::RefreshRelay, {}, 3);
    m_queue->DrainQueue();
    QCOMPARE(relay.size(), 1);
    QCOMPARE(relay.at(0).at(0).toInt(), 3);
    QVERIFY(button.isEnabled()); // nothing else happens
    QCOMPARE(button.text(), QStringLiteral("b"));
}

void TestOutArray::formShowAndMainWindow()
{
    QSignalSpy shown(m_queue.get(), &TOutArray::formShowRequested);
    QWidget form;
    ControlKind::setKind(&form, "form");
    // Showing a widget of kind "form" both shows it and emits formShowRequested with it.
    // RepaintStatusBar on a main window emits nothing more.
    m_queue->PostShow(&form);
    m_queue->DrainQueue();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).value<QWidget *>(), &form);
    QVERIFY(form.isVisible());
    QVERIFY(form.isEnabled());

    QMainWindow window;
    m_queue->PostCommand(&window, UiCommand::RepaintStatusBar);
    m_queue->DrainQueue();
    QVERIFY(window.isEnabled());
    QCOMPARE(shown.size(), 1);
}

namespace {
// 0 "Общие"(16) [1 "Шлейфы"(1), 2 "Разделы"(13)], 3 "Радио"(2) [4 "Датчики"(12),
// 5 "Брелоки"(8) [6 "Клавиатуры"(45)]], 7 "Карта"(33), 8 "История"(15)
void fillTree(QTreeWidget &tree)
{
    // Column 0 holds the page code in Qt::UserRole. SelectPage finds an item by this code, while
    // SetIndex counts items.
    auto node = [](QTreeWidgetItem *item, const QString &name, int code) {
        item->setText(0, name);
        item->setData(0, Qt::UserRole, code);
        return item;
    };
    auto *general = node(new QTreeWidgetItem(&tree), QStringLiteral("Общие"), 16);
    node(new QTreeWidgetItem(general), QStringLiteral("Шлейфы"), 1);
    node(new QTreeWidgetItem(general), QStringLiteral("Разделы"), 13);
    auto *radio = node(new QTreeWidgetItem(&tree), QStringLiteral("Радио"), 2);
    node(new QTreeWidgetItem(radio), QStringLiteral("Датчики"), 12);
    auto *fobs = node(new QTreeWidgetItem(radio), QStringLiteral("Брелоки"), 8);
    node(new QTreeWidgetItem(fobs), QStringLiteral("Клавиатуры"), 45);
    node(new QTreeWidgetItem(&tree), QStringLiteral("Карта"), 33);
    node(new QTreeWidgetItem(&tree), QStringLiteral("История"), 15);
    general->setExpanded(true); // the others stay collapsed
}
} // namespace

void TestOutArray::treeCommands_data()
{
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("selected");
    QTest::newRow("page 33 status map") << true << 33 << "Карта";
    QTest::newRow("page 45 inside collapsed") << true << 45 << "Клавиатуры";
    // SetIndex counts depth-first and includes items under collapsed parents, in the order listed
    // above fillTree: 6 is the grandchild two levels down, and 7 is the next top-level item.
    QTest::newRow("7 counts children") << false << 7 << "Карта";
    QTest::newRow("6 collapsed grandchild") << false << 6 << "Клавиатуры";
    QTest::newRow("0 first") << false << 0 << "Общие";
}

void TestOutArray::treeCommands()
{
    QFETCH(bool, byCode);
    QFETCH(int, number);
    QFETCH(QString, selected);
    QTreeWidget tree;
    fillTree(tree);
    QSignalSpy changed(&tree, &QTreeWidget::currentItemChanged);
    m_queue->PostCommand(&tree, byCode ? UiCommand::SelectPage : UiCommand::SetIndex, {}, number);
    m_queue->DrainQueue();
    QVERIFY(tree.currentItem());
    QCOMPARE(tree.currentItem()->text(0), selected);
    QCOMPARE(changed.size(), 1); // the page switch hangs on this
    QVERIFY(m_messages.isEmpty());
}

void TestOutArray::treeErrors_data()
{
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("error");
    // An index outside 0 to 8 raises the tree error message. An unknown page code is ignored
    // silently. In both cases the current item stays.
    QTest::newRow("index past the end") << false << 9 << true;
    QTest::newRow("negative index") << false << -1 << true;
    QTest::newRow("unknown code") << true << 77 << false;
}

void TestOutArray::treeErrors()
{
    QFETCH(bool, byCode);
    QFETCH(int, number);
    QFETCH(bool, error);
    QTreeWidget tree;
    fillTree(tree);
    // A known current item lets the test show that no failed command moves it.
    tree.setCurrentItem(tree.topLevelItem(1));
    m_queue->PostCommand(&tree, byCode ? UiCommand::SelectPage : UiCommand::SetIndex, {}, number);
    m_queue->DrainQueue();
    QCOMPARE(tree.currentItem(), tree.topLevelItem(1));
    QCOMPARE(m_messages, error ? QStringList{QStringLiteral("Ошибка доступа к дереву закладок!")}
                               : QStringList());

    // After a failed selection the tree still takes PostEnabled in both directions.
    m_queue->PostEnabled(&tree, false);
    m_queue->DrainQueue();
    QVERIFY(!tree.isEnabled());
    m_queue->PostEnabled(&tree, true);
    m_queue->DrainQueue();
    QVERIFY(tree.isEnabled());
}

void TestOutArray::componentCommands()
{
    // Menu items and the tree take the same typed commands as any control.
    QAction action(nullptr);
    QTreeWidget tree;
    fillTree(tree);

    m_queue->PostEnabled(&action, false);
    // Index 4 counts through the expanded first branch to the first child of the second top-level
    // item.
    m_queue->PostIndex(&tree, 4);
    m_queue->DrainQueue();
    QVERIFY(!action.isEnabled());
    QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Датчики"));

    m_queue->PostEnabled(&action, true);
    m_queue->PostCommand(&tree, UiCommand::SelectPage, {}, 99); // not in this tree: no message
    m_queue->DrainQueue();
    QVERIFY(action.isEnabled());
    QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Датчики"));
    QVERIFY(m_messages.isEmpty());
}

void TestOutArray::callsRunInTheirTurn()
{
    // A posted call sees every update posted before it and none posted after.
    QLineEdit edit;
    QStringList seen;
    m_queue->PostText(&edit, QStringLiteral("before"));
    m_queue->PostCall([&] { seen << edit.text(); });
    m_queue->PostText(&edit, QStringLiteral("after"));
    // PostCall only queues the call. Nothing runs until the drain.
    QVERIFY(seen.isEmpty());
    m_queue->DrainQueue();
    QCOMPARE(seen, QStringList{QStringLiteral("before")});
    QCOMPARE(edit.text(), QStringLiteral("after"));
}

void TestOutArray::gridRowAppend()
{
    // The online log: a header and one empty data row to start with.
    QTableWidget grid(1, 4);
    grid.setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Время"),
                                    QStringLiteral("Код"), QStringLiteral("Событие")});
    // The text is split at CR LF into the columns after the first, and column 0 gets a running
    // number from 1. The grid's single empty row is filled before any row is appended.
    m_queue->PostGridRow(&grid, QStringLiteral("12:00\r\n1401\r\nПожар"));
    m_queue->DrainQueue();
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(cell(grid, 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(grid, 0, 1), QStringLiteral("12:00"));
    QCOMPARE(cell(grid, 0, 3), QStringLiteral("Пожар"));

    m_queue->PostGridRow(&grid, QStringLiteral("12:01\r\n1402"));
    // Too few parts leave the later cells empty. Parts beyond the last column are dropped, and a
    // trailing CR LF adds nothing.
    m_queue->PostGridRow(&grid, QStringLiteral("12:02\r\n1403\r\nx\r\nextra column dropped\r\n"));
    m_queue->DrainQueue();
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(cell(grid, 1, 0), QStringLiteral("2"));
    QCOMPARE(cell(grid, 1, 2), QStringLiteral("1402"));
    QCOMPARE(cell(grid, 1, 3), QString());
    QCOMPARE(cell(grid, 2, 0), QStringLiteral("3"));
    QCOMPARE(cell(grid, 2, 3), QStringLiteral("x"));
    QCOMPARE(grid.horizontalHeaderItem(0)->text(), QStringLiteral("№"));

    // Only the header: the grid grows to its first data row.
    QTableWidget bare(0, 2);
    // With no data rows at all, the first post adds row 0 and numbers it 1.
    m_queue->PostGridRow(&bare, QStringLiteral("a"));
    m_queue->DrainQueue();
    QCOMPARE(bare.rowCount(), 1);
    QCOMPARE(cell(bare, 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(bare, 0, 1), QStringLiteral("a"));
}

void TestOutArray::gridRowScrollsToLast()
{
    QTableWidget grid(1, 2);
    grid.resize(200, 150);
    // The grid must be shown and exposed, since scrolling and visual rectangles only mean
    // something for a laid-out viewport.
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    m_queue->PostGridRow(&grid, QStringLiteral("first"));
    m_queue->DrainQueue();
    QVERIFY(grid.selectedItems().isEmpty()); // all rows visible: nothing moves

    // 30 more rows overflow the 150-pixel view. The last row must become current and selected, and
    // be scrolled fully into view.
    for (int i = 0; i < 30; ++i)
        m_queue->PostGridRow(&grid, QStringLiteral("row"));
    m_queue->DrainQueue();
    QCOMPARE(grid.rowCount(), 31);
    QCOMPARE(grid.currentRow(), 30);
    QVERIFY(grid.item(30, 0)->isSelected());
    const int bottom = grid.visualItemRect(grid.item(30, 0)).bottom();
    QVERIFY(bottom <= grid.viewport()->height());
    QVERIFY(bottom > 0);
}

void TestOutArray::gridCellsAndCommands()
{
    QTableWidget grid(3, 3);
    // Arguments are column, then row, with rows counted from the header. Row 0 writes a header
    // label and row 1 the first table row, so (2, 1) lands in table cell (0, 2).
    m_queue->PostGridCell(&grid, QStringLiteral("Время"), 1, 0); // row 0: the header
    m_queue->PostGridCell(&grid, QStringLiteral("a"), 2, 1);
    m_queue->PostGridCell(&grid, QStringLiteral("out"), 5, 1); // no such column: ignored
    m_queue->PostGridCell(&grid, QStringLiteral("out"), 0, 9);
    // GridText uses the same numbering: column 2, row 3 fills table cell (2, 2). GridMarkRow 2
    // paints table row 1 red.
    m_queue->PostCommand(&grid, UiCommand::GridText, QStringLiteral("Тревога"), 2, 3);
    m_queue->PostCommand(&grid, UiCommand::GridMarkRow, {}, 2);
    m_queue->PostCommand(&grid, UiCommand::GridRefresh);
    m_queue->DrainQueue();
    QCOMPARE(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Время"));
    QCOMPARE(cell(grid, 0, 2), QStringLiteral("a"));
    QCOMPARE(cell(grid, 2, 2), QStringLiteral("Тревога"));
    QCOMPARE(grid.item(1, 1)->background().color(), QColor(Qt::red));
    QCOMPARE(grid.rowCount(), 3);
    // None of the out-of-range posts made the grid grow.
    QCOMPARE(grid.columnCount(), 3);
}

void TestOutArray::colours()
{
    QLineEdit edit;
    QSpinBox spin;
    QCheckBox check;
    QRadioButton radio;
    QPushButton button;
    const QColor editNormal = edit.palette().color(QPalette::Base);
    const QColor checkNormal = check.palette().color(QPalette::WindowText);
    const QPalette buttonPalette = button.palette();

    const QColor blue(0, 0, 255);
    // Edit-like controls take the colour as their Base background, check and radio boxes take it
    // as WindowText, and a push button is left as it was.
    for (QObject *o : {static_cast<QObject *>(&edit), static_cast<QObject *>(&spin),
                       static_cast<QObject *>(&check), static_cast<QObject *>(&radio),
                       static_cast<QObject *>(&button)})
        m_queue->PostColor(o, blue);
    m_queue->DrainQueue();
    QCOMPARE(edit.palette().color(QPalette::Base), blue);
    QCOMPARE(spin.palette().color(QPalette::Base), blue);
    QCOMPARE(check.palette().color(QPalette::WindowText), blue);
    QCOMPARE(radio.palette().color(QPalette::WindowText), blue);
    QCOMPARE(button.palette(), buttonPalette); // other controls: nothing

    m_queue->PostColor(&edit, QColor(255, 0, 0));
    m_queue->PostColor(&edit, QColor()); // window text: back to normal
    m_queue->PostColor(&check, QColor());
    m_queue->DrainQueue();
    // An invalid colour restores the colour captured before any change, even after a real colour
    // posted earlier in the same drain.
    QCOMPARE(edit.palette().color(QPalette::Base), editNormal);
    QCOMPARE(check.palette().color(QPalette::WindowText), checkNormal);
}

void TestOutArray::editColourVisibleInFusion()
{
    // The palette checks do not prove the colour is painted. Here the widgets are rendered with
    // Fusion and the grab is sampled at x 10, half height.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);
    QLineEdit edit;
    QSpinBox spin;
    edit.setStyle(fusion.get());
    spin.setStyle(fusion.get());
    edit.resize(120, 30);
    spin.resize(120, 30);
    m_queue->PostColor(&edit, QColor(255, 0, 0));
    m_queue->PostColor(&spin, QColor(255, 0, 0));
    m_queue->DrainQueue();
    for (QWidget *w : {static_cast<QWidget *>(&edit), static_cast<QWidget *>(&spin)}) {
        const QImage image = w->grab().toImage();
        QCOMPARE(QColor(image.pixel(10, image.height() / 2)), QColor(255, 0, 0));
    }
}

void TestOutArray::runOnMainSeesEarlierPosts()
{
    std::atomic_bool ok{false};
    int linesSeen = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int i = 0; i < 50; ++i)
            m_queue->PostLog(QString::number(i), true, false);
        // From a worker, RunOnMain blocks until the call has run on the main thread. The call must
        // see all 50 earlier lines, so those posts are applied first.
        ok = m_queue->RunOnMain([&] { linesSeen = memoLines(*m_memo).size(); });
    }));
    worker->start();
    // Event processing inside QTRY is what serves the queued call on the main thread.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    QVERIFY(ok);
    QCOMPARE(linesSeen, 50);
}

void TestOutArray::runOnMainGivesUpWhenAbandoned()
{
    std::atomic_bool stop{false};
    std::atomic_bool returned{false};
    std::atomic_bool result{true};
    bool ran = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = m_queue->RunOnMain([&] { ran = true; }, &stop);
        returned = true;
    }));
    worker->start();
    // The main thread is busy (no events served) and then asks the worker to stop.
    const QDeadlineTimer bound(5000);
    // Yielding serves no events, so the call stays queued. waitingCalls reads 1 once the worker is
    // waiting.
    while (m_queue->waitingCalls() == 0 && !bound.hasExpired())
        QThread::yieldCurrentThread();
    QCOMPARE(m_queue->waitingCalls(), 1);
    QVERIFY(!returned);
    // Setting the stop flag must make RunOnMain return false without the call having run.
    stop = true;
    QVERIFY(worker->wait(2000)); // joined without serving the call: no deadlock
    QVERIFY(!result);
    QCoreApplication::processEvents(); // the queued call arrives late and does nothing
    // The late call must also clear its waiting count without running.
    QCOMPARE(m_queue->waitingCalls(), 0);
    QVERIFY(!ran);
}

void TestOutArray::runOnMainOnMainThread()
{
    m_queue->PostLog(QStringLiteral("first"), true, false);
    int seen = -1;
    // On the main thread, RunOnMain applies pending posts first and then runs the call directly,
    // so "first" is already in the memo.
    QVERIFY(m_queue->RunOnMain([&] { seen = memoLines(*m_memo).size(); }));
    QCOMPARE(seen, 1);
    // A call that throws is caught and reported as false.
    QVERIFY(!m_queue->RunOnMain([] { throw std::runtime_error("x"); }));
}

void TestOutArray::runOnMainWaitsOutMessageBox()
{
    // A worker reads after a message box and one more update: the read must
    // wait until the box is closed and the update applied.
    std::unique_ptr<QThread> worker;
    QStringList seen;
    m_queue->sinks().message = [&](const QString &) {
        // The sink starts the worker, then runs a 100 ms nested loop as a box would. The worker's
        // read must wait until the message returns and "after box" has been applied.
        worker->start();
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    };
    worker.reset(QThread::create([&] {
        m_queue->PostLog(QStringLiteral("after box"), true, false);
        m_queue->RunOnMain([&] { seen = memoLines(*m_memo); });
    }));
    m_queue->PostMessage(QStringLiteral("box"));
    m_queue->DrainQueue();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    QCOMPARE(seen, QStringList{QStringLiteral("after box")});
}

void TestOutArray::messageBoxIconAndTitle_data()
{
    QTest::addColumn<bool>("defaultIcon");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("shown");
    // A failure posted without an icon (no answer, a refused write) warns.
    QTest::newRow("failure") << true << 0 << int(QMessageBox::Warning);
    QTest::newRow("success") << false << int(MessageIcon::Information)
                             << int(QMessageBox::Information);
    QTest::newRow("lost line") << false << int(MessageIcon::Critical) << int(QMessageBox::Critical);
}

void TestOutArray::messageBoxIconAndTitle()
{
    QFETCH(bool, defaultIcon);
    QFETCH(int, icon);
    QFETCH(int, shown);
    m_queue->sinks().message = nullptr; // the window's own box
    int seenIcon = -1;
    QString seenTitle, seenText;
    QTimer closer;
    closer.setInterval(10);
    // The timer closes whichever message box is modal and records its icon, title and text, so the
    // box cannot hold up the drain.
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seenIcon = box->icon();
            seenTitle = box->windowTitle();
            seenText = box->text();
            box->accept();
        }
    });
    closer.start();
    if (defaultIcon)
        m_queue->PostMessage(QStringLiteral("Нет ответа от панели"));
    else
        m_queue->PostMessage(QStringLiteral("Нет ответа от панели"), MessageIcon(icon));
    m_queue->DrainQueue();
    QCOMPARE(seenText, QStringLiteral("Нет ответа от панели"));
    QCOMPARE(seenIcon, shown);
    // The title must be the program name given by programName().
    QCOMPARE(seenTitle, programName());
    QVERIFY(seenTitle.contains(QStringLiteral("Вельмар")));
}

void TestOutArray::nestedLoopInMainCallIsCaught_data()
{
    QTest::addColumn<bool>("loopInsideCall");
    QTest::newRow("loop inside the call") << true;
    // The message box of a drain runs before the call, not inside it.
    QTest::newRow("loop of a message box before the call") << false;
}

void TestOutArray::nestedLoopInMainCallIsCaught()
{
    QFETCH(bool, loopInsideCall);
    const auto openLoop = [] {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QStringList caught;
    // MainCallGuard reports a nested event loop opened while a RunOnMain call is running. The
    // reaction is cleared afterwards so other tests see the default.
    MainCallGuard::setReaction([&](const char *what) { caught << QString::fromLatin1(what); });
    m_queue->sinks().message = [&](const QString &) { openLoop(); };
    bool ran = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Without loopInsideCall, the worker posts a message whose sink opens the loop. That
        // happens in the drain before the call runs and must not be reported.
        if (!loopInsideCall)
            m_queue->PostMessage(QStringLiteral("box"));
        m_queue->RunOnMain([&] {
            if (loopInsideCall)
                openLoop();
            ran = true;
        });
    }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    MainCallGuard::setReaction({});
    QVERIFY(ran);
    QCOMPARE(!caught.isEmpty(), loopInsideCall);
    // depth back at 0 shows that the guard left every call it entered.
    QCOMPARE(MainCallGuard::depth(), 0);
}

void TestOutArray::joinServesWaitingCall()
{
    // A thread that is not told to stop waits for its call: the join serves it.
    bool ran = false;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { m_queue->RunOnMain([&] { ran = true; }); }));
    worker->start();
    // joinThread serves waiting main calls while it waits, so the worker's RunOnMain completes and
    // the join returns true within five seconds.
    QVERIFY(m_queue->joinThread(worker.get(), 5000));
    QVERIFY(ran);
}

QTEST_MAIN(TestOutArray)
#include "test_outarray.moc"

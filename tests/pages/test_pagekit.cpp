// The page kit's runner against the simulated panel: what a field row does
// with each kind of answer, its gates, and what read-all says at its end.
#include "common/PageSession.h"
#include "ui/PageBase.h"
#include "ui/PageSteps.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace PageKit;
using sim::Chunk;

namespace {
// The Run objects of KitPage log these lines on failure, and the tests look for them in the rig's
// log.
const QString kReadError = QStringLiteral("Ошибка чтения тестовой страницы!");
const QString kWriteError = QStringLiteral("Ошибка записи тестовой страницы!");

// A page of two edits with labels, the second inside a group that can be
// hidden; its sequences are whatever the test gives it.
class KitPage : public TPageBase
{
public:
    // The object names set here are the strings each Field uses to find its edit, its label and
    // the group of its gate.
    explicit KitPage(int code = 999)
        : TPageBase(code)
    {
        auto *layout = new QVBoxLayout(this);
        for (const char *name : {"lbA", "lbB"}) {
            auto *l = new QLabel(QString::fromLatin1(name), this);
            l->setObjectName(QString::fromLatin1(name));
            layout->addWidget(l);
        }
        etA = new QLineEdit(this);
        etA->setObjectName(QStringLiteral("etA"));
        layout->addWidget(etA);
        group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("grpB"));
        etB = new QLineEdit(group);
        etB->setObjectName(QStringLiteral("etB"));
        layout->addWidget(group);
    }
    // Each call builds a Run bound to the device, this page and the error line, then runs
    // whichever step list the test put in reads or writes.
    bool readFromPanel(TDevVelmar &dev) override { return Run(dev, this, kReadError).run(reads); }
    bool writeToPanel(TDevVelmar &dev) override { return Run(dev, this, kWriteError).run(writes); }

    QLineEdit *etA;
    QLineEdit *etB;
    QGroupBox *group;
    // Both lists start empty and are filled by each test before it connects.
    QList<Step> reads, writes;
};

struct KitRig : PageSession<KitPage>
{
    // The panel answers "+qa" with 5 and "+qb" with 6 unless a test scripts something else, which
    // is how "garbled once" ends up showing 5.
    KitRig()
    {
        rig.panel.registerSetting(QStringLiteral("qa"), QStringLiteral("5"));
        rig.panel.registerSetting(QStringLiteral("qb"), QStringLiteral("6"));
    }
    QColor colour(const char *name)
    {
        // Label colours come through the queue, so it is drained before the colour is read.
        rig.queue.DrainQueue();
        return TestColours::text(page.findChild<QLabel *>(QString::fromLatin1(name)));
    }
};

// An empty answer passes, since the loop never runs, and gives Values holding one empty string;
// any non-digit gives no value.
std::optional<Values> digits(const QString &p)
{
    for (const QChar c : p)
        if (!c.isDigit())
            return std::nullopt;
    return Values{p};
}

// "A" is the field under test; "B" follows it as a marker of what ran after.
Field fieldA(unsigned readFlags, unsigned writeFlags = 0)
{
    return {{"etA"},
            {"lbA"},
            {"+qa", digits, readFlags},
            {[](const Values &v, const Run &) -> std::optional<QString> {
                 // digits accepts an empty string, so emptiness is refused here on its own.
                 if (!digits(v[0]) || v[0].isEmpty())
                     return std::nullopt;
                 // Values are padded to two digits, so "7" goes out as "+qa=07".
                 return QStringLiteral("+qa=") + v[0].rightJustified(2, QLatin1Char('0'));
             },
             writeFlags}};
}
// B has no decoder and sends whatever etB holds, so "b" goes out as "+qb=b".
const Field kFieldB{{"etB"}, {"lbB"}, {"+qb"}, {[](const Values &v, const Run &) {
                        return std::optional(QStringLiteral("+qb=") + v[0]);
                    }}};
} // namespace

class TestPageKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readAnswers_data();
    void readAnswers();
    void writeValues_data();
    void writeValues();
    void gates_data();
    void gates();
    void commandCodesOwnedOnce();
    void readAllNamesFailedPages();
    void slotRead_data();
    void slotRead();
};

void TestPageKit::readAnswers_data()
{
    QTest::addColumn<QByteArray>("reply"); // raw answer to "+qa"; "-" for silence
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QString>("shown");  // etA afterwards (it held "old")
    QTest::addColumn<bool>("blue");      // lbA blue, else red
    QTest::addColumn<bool>("errorLine"); // the page's error line logged
    QTest::addColumn<bool>("nextRead");  // "+qb" still asked
    QTest::addColumn<int>("times");      // how often the panel answers so
    // A plain OK with no value line between the echo and it is the empty answer.
    const QByteArray empty("+qa\r\nOK\r\n");
    QTest::newRow("value") << QByteArray("+qa\r\n12\r\nOK\r\n") << 0u << "12" << true << false
                           << true << 1;
    QTest::newRow("ERR keeps the value")
        << QByteArray("+qa\r\nERR\r\nOK\r\n") << 0u << "old" << false << false << true << 1;
    // Three silent attempts with no ClearOnFail leave "old" in the edit and the label red, with no
    // error line.
    QTest::newRow("silence keeps the value")
        << QByteArray("-") << 0u << "old" << false << false << true << 3;
    QTest::newRow("silence empties when asked to")
        << QByteArray("-") << unsigned(ClearOnFail) << "" << false << false << true << 3;
    QTest::newRow("empty keeps the value") << empty << 0u << "old" << true << false << true << 1;
    QTest::newRow("empty decoded") << empty << unsigned(DecodeEmpty) << "" << true << false << true << 1;
    // Three garbled replies spoil every attempt; the error line is logged and "+qb" is still
    // asked.
    QTest::newRow("garbled") << QByteArray("+qa\r\nx1\r\nOK\r\n") << 0u << "old" << false << true
                             << true << 3;
    QTest::newRow("garbled, quiet") << QByteArray("+qa\r\nx1\r\nOK\r\n") << unsigned(QuietGarble)
                                    << "old" << false << false << true << 3;
    // Fatal keeps the garbled case from going on, so "+qb" is never sent.
    QTest::newRow("garbled, fatal")
        << QByteArray("+qa\r\nx1\r\nOK\r\n") << unsigned(Fatal) << "old" << false << true << false << 3;
    // Line noise: asked again, the panel's true answer is taken.
    QTest::newRow("garbled once") << QByteArray("+qa\r\nx1\r\nOK\r\n") << 0u << "5" << true
                                  << false << true << 1;
    QTest::newRow("silence, fatal")
        << QByteArray("-") << unsigned(Fatal) << "old" << false << true << false << 3;
}

void TestPageKit::readAnswers()
{
    QFETCH(QByteArray, reply);
    QFETCH(unsigned, flags);
    QFETCH(QString, shown);
    QFETCH(bool, blue);
    QFETCH(bool, errorLine);
    QFETCH(bool, nextRead);
    QFETCH(int, times);
    KitRig r;
    r.page.reads = readSteps({fieldA(flags), kFieldB});
    // Silence costs three attempts; an answer must never be retried on a busy machine.
    r.page.requestTimeoutMs = reply == "-" ? 300 : 6000;
    QVERIFY(r.connect());
    r.page.etA->setText(QStringLiteral("old"));
    // One scripted reply is queued for each expected attempt; an empty chunk list means the panel
    // stays silent.
    for (int attempt = 0; attempt < times; ++attempt)
        r.rig.panel.expect(QStringLiteral("+qa"),
                           reply == "-" ? QList<Chunk>{} : QList<Chunk>{Chunk{reply, 0}});
    QVERIFY(r.run(3));
    QCOMPARE(r.page.etA->text(), shown);
    QCOMPARE(r.colour("lbA"), blue ? TestColours::Ok : TestColours::Fail);
    QCOMPARE(r.rig.log().contains(kReadError), errorLine);
    QCOMPARE(r.sent().contains(QStringLiteral("+qb")), nextRead);
    // Anything but a plain answer fails the page.
    QCOMPARE(bool(r.rig.dev.lastOperationOk), blue);
}

void TestPageKit::writeValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QByteArray>("reply"); // empty: the simulator's own
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour"); // lbA afterwards; invalid: untouched
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "7" << 0u << QByteArray() << QStringList{"+qa=07", "+qb=b"} << "7"
                           << TestColours::Ok << true;
    // EchoValue writes the encoded "07" back into the edit, where plain keeps the typed "7".
    QTest::newRow("value sent is shown")
        << "7" << unsigned(EchoValue) << QByteArray() << QStringList{"+qa=07", "+qb=b"} << "07"
        << TestColours::Ok << true;
    QTest::newRow("refused") << "7" << 0u << QByteArray("+qa=07\r\nERR\r\nOK\r\n")
                             << QStringList{"+qa=07", "+qb=b"} << "7" << TestColours::Fail << false;
    // Unchecked ignores the ERR, so the operation succeeds and the label keeps its colour, given
    // here as an invalid QColor.
    QTest::newRow("refused, nobody looks")
        << "7" << unsigned(Unchecked) << QByteArray("+qa=07\r\nERR\r\nOK\r\n")
        << QStringList{"+qa=07", "+qb=b"} << "7" << QColor() << true;
    // The encoder refuses "x", so no "+qa=" line is sent, the label turns red and B is still
    // written.
    QTest::newRow("bad value is not sent")
        << "x" << 0u << QByteArray() << QStringList{"+qb=b"} << "x" << TestColours::Fail << false;
    // With Fatal the failed encoding stops the run before B, so nothing is sent.
    QTest::newRow("bad value, fatal") << "x" << unsigned(Fatal) << QByteArray() << QStringList{}
                                      << "x" << TestColours::Fail << false;
}

void TestPageKit::writeValues()
{
    QFETCH(QString, value);
    QFETCH(unsigned, flags);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, sent);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    QFETCH(bool, ok);
    KitRig r;
    r.page.writes = writeSteps({fieldA(0, flags), kFieldB});
    QVERIFY(r.connect());
    r.page.etA->setText(value);
    r.page.etB->setText(QStringLiteral("b"));
    // An empty reply leaves the answer to the simulator's own settings.
    if (!reply.isEmpty())
        r.rig.panel.expect(QStringLiteral("+qa=07"), {Chunk{reply, 0}});
    QVERIFY(r.write());
    QCOMPARE(r.sent(), sent);
    QCOMPARE(r.page.etA->text(), shown);
    // A label left alone is compared against the page palette's normal text colour.
    const QColor normal = r.page.palette().color(QPalette::Active, QPalette::WindowText);
    QCOMPARE(r.colour("lbA"), colour.isValid() ? colour : normal);
    QCOMPARE(bool(r.rig.dev.lastOperationOk), ok);
    // By the rows, the write error line appears only when encoding fails ("x"); a refusal by the
    // panel fails the operation without it.
    QCOMPARE(r.rig.log().contains(kWriteError), !ok && value == "x");
}

void TestPageKit::gates_data()
{
    QTest::addColumn<int>("minBuild");
    QTest::addColumn<int>("belowBuild");
    QTest::addColumn<bool>("shownOnly");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("outsideBulk");
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<bool>("asked");
    // The simulated panel is build 53.
    QTest::newRow("no gate") << 0 << 0 << false << false << false << false << true;
    // A minimum build of 53 admits build 53 itself, while 54 shuts it out.
    QTest::newRow("from this build") << 53 << 0 << false << false << false << false << true;
    QTest::newRow("from a later build") << 54 << 0 << false << false << false << false << false;
    // The upper bound excludes itself: below 53 skips the step on build 53, while below 54 lets it
    // run.
    QTest::newRow("below this build") << 0 << 53 << false << false << false << false << false;
    QTest::newRow("below a later build") << 0 << 54 << false << false << false << false << true;
    QTest::newRow("group shown") << 0 << 0 << true << false << false << false << true;
    QTest::newRow("group hidden") << 0 << 0 << true << true << false << false << false;
    QTest::newRow("on its own") << 0 << 0 << false << false << true << false << true;
    // The outsideBulk gate runs the step on its own but skips it while BulkRunning is set.
    QTest::newRow("inside a bulk run") << 0 << 0 << false << false << true << true << false;
}

void TestPageKit::gates()
{
    QFETCH(int, minBuild);
    QFETCH(int, belowBuild);
    QFETCH(bool, shownOnly);
    QFETCH(bool, hidden);
    QFETCH(bool, outsideBulk);
    QFETCH(bool, bulk);
    QFETCH(bool, asked);
    KitRig r;
    Field b = kFieldB;
    b.read.gate = {minBuild, belowBuild, 0, shownOnly ? QStringLiteral("grpB") : QString(),
                   outsideBulk};
    // "+qa" is the marker: the step before it ran or was passed over.
    r.page.reads = readSteps({b, fieldA(0)});
    QVERIFY(r.connect());
    // The page itself is never on screen: the group's own setting decides.
    r.page.hide();
    r.page.group->setVisible(!hidden);
    // BulkRunning is set only for this one run and cleared before the comparison, so the flag does
    // not outlive the test.
    r.rig.dev.BulkRunning = bulk;
    QVERIFY(r.run(3));
    r.rig.dev.BulkRunning = false;
    QCOMPARE(r.sent(), asked ? QStringList({"+qb", "+qa"}) : QStringList{"+qa"});
}

void TestPageKit::commandCodesOwnedOnce()
{
    Rig rig;
    const auto nothing = [] {};
    // ReadPage and RebootPanel already have handlers on a fresh Rig, so registering them fails;
    // SetClock is free once, then taken.
    QVERIFY(!rig.dev.registerCommand(WorkerCommand::ReadPage, nothing));
    QVERIFY(!rig.dev.registerCommand(WorkerCommand::RebootPanel, nothing));
    QVERIFY(rig.dev.registerCommand(WorkerCommand::SetClock, nothing));
    QVERIFY(!rig.dev.registerCommand(WorkerCommand::SetClock, nothing));
}

void TestPageKit::readAllNamesFailedPages()
{
    // Two pages of read-all; the general one fails when "+qa" is garbled.
    KitRig r;
    KitPage general(PageCode::General);
    KitPage numbers(PageCode::EngNumbers);
    for (KitPage *p : {&general, &numbers})
        r.rig.dev.registerPage(p);
    general.reads = readSteps({fieldA(0)});
    numbers.reads = readSteps({kFieldB});
    QStringList messages;
    // The message sink collects the final read-all message, which is checked word for word.
    r.rig.queue.sinks().message = [&](const QString &m) { messages << m; };
    QVERIFY(r.connect());

    QVERIFY(r.run(WorkerCommand::ReadAll));
    // General's "+qa" is sent before the numbers page's "+qb".
    QCOMPARE(r.sent(), QStringList({"+qa", "+qb"}));
    QCOMPARE(messages, QStringList{"Чтение всех параметров завершено!"});
    QVERIFY(r.rig.dev.lastOperationOk);

    messages.clear();
    // Three garbled replies use up every attempt, so the general page fails and the final message
    // names it while the other page still reads.
    for (int i = 0; i < 3; ++i) // garbled each time it is asked
        r.rig.panel.expect(QStringLiteral("+qa"), {Chunk{"+qa\r\nx1\r\nOK\r\n", 0}});
    QVERIFY(r.run(WorkerCommand::ReadAll));
    QCOMPARE(messages,
             QStringList{"Ошибка при чтении всех параметров! Не прочитано: «Общие настройки»."});
    QVERIFY(!r.rig.dev.lastOperationOk);
}

void TestPageKit::slotRead_data()
{
    QTest::addColumn<QByteArray>("reply"); // raw answer to "+qc1"; "-" for silence
    QTest::addColumn<int>("times");        // how often the panel answers so
    QTest::addColumn<bool>("endOnFail");   // a slot without a value ends the sequence
    QTest::addColumn<bool>("stopAtFirst"); // the stop button while slot 0 is shown
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("lastAsked"); // "+qc2"
    QTest::addColumn<bool>("marker");    // "+qb", a step after the loop that no stop skips
    QTest::addColumn<bool>("errorLine");
    const QByteArray garbled("+qc1\r\nx1\r\nOK\r\n");
    // Slot 1 is scripted to 21, so the shown list has 21 for it and the panel's 10 and 12 for
    // slots 0 and 2.
    QTest::newRow("every slot") << QByteArray("+qc1\r\n21\r\nOK\r\n") << 1 << false << false
                                << QStringList{"0=10", "1=21", "2=12"} << true << true << false;
    // Three passes of three attempts.
    QTest::newRow("a silent slot keeps what it showed")
        << QByteArray("-") << 9 << false << false << QStringList{"0=10", "2=12"} << true << true
        << false;
    // A garbled slot is left out of the shown list and logs the error line, but slot 2 and the
    // marker still run.
    QTest::newRow("a garbled slot is said, the read goes on")
        << garbled << 3 << false << false << QStringList{"0=10", "2=12"} << true << true << true;
    // With the failed handler returning run.fail(), the garbled slot 1 stops everything: neither
    // "+qc2" nor the NoCancel marker "+qb" is sent.
    QTest::newRow("a failed slot ends the sequence when the page says so")
        << garbled << 3 << true << false << QStringList{"0=10"} << false << false << true;
    // show sets CancelRequested after slot 0, so "+qc1" and "+qc2" are never asked, while the
    // NoCancel marker still runs.
    QTest::newRow("a stop ends the loop between slots")
        << QByteArray() << 0 << false << true << QStringList{"0=10"} << false << true << false;
}

void TestPageKit::slotRead()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, times);
    QFETCH(bool, endOnFail);
    QFETCH(bool, stopAtFirst);
    QFETCH(QStringList, shown);
    QFETCH(bool, lastAsked);
    QFETCH(bool, marker);
    QFETCH(bool, errorLine);
    KitRig r;
    for (int n = 0; n < 3; ++n)
        r.rig.panel.registerSetting(QStringLiteral("qc%1").arg(n), QString::number(10 + n));
    // Written by the worker only, read once its run is over.
    auto seen = std::make_shared<QStringList>();
    SlotRead<int> read{
        .count = 3,
        .command = [](int n) { return QStringLiteral("+qc%1").arg(n); },
        .decode = [](int, const QString &p) -> std::optional<int> {
            bool ok = false;
            const int v = p.toInt(&ok);
            return ok ? std::optional(v) : std::nullopt;
        },
        .show =
            [seen, stopAtFirst](Run &run, int n, int v) {
                *seen << QStringLiteral("%1=%2").arg(n).arg(v);
                // The cancel is raised inside show, so the loop sees it before the next slot's
                // request.
                if (stopAtFirst)
                    run.dev().CancelRequested = true;
            },
    };
    // Without this handler a failed slot is logged and the loop goes on to the next one.
    if (endOnFail)
        read.failed = [](Run &run, int, const Answer<int> &) { return run.fail(); };
    Field b = kFieldB;
    // NoCancel keeps the marker step running after a stop, so it tells a stop apart from the
    // sequence ending.
    b.read.flags = NoCancel;
    r.page.reads = {PageKit::slotRead(read), readStep(b)};
    r.page.requestTimeoutMs = reply == "-" ? 300 : 6000;
    QVERIFY(r.connect());
    for (int i = 0; i < times; ++i)
        r.rig.panel.expect(QStringLiteral("+qc1"),
                           reply == "-" ? QList<Chunk>{} : QList<Chunk>{Chunk{reply, 0}});
    QVERIFY(r.run(3, 30000));
    QCOMPARE(*seen, shown);
    // "+qc1" is missing only when the stop came right after slot 0.
    QCOMPARE(r.sent().contains(QStringLiteral("+qc1")), !stopAtFirst);
    QCOMPARE(r.sent().contains(QStringLiteral("+qc2")), lastAsked);
    QCOMPARE(r.sent().contains(QStringLiteral("+qb")), marker);
    QCOMPARE(r.rig.log().contains(kReadError), errorLine);
}

QTEST_MAIN(TestPageKit)
#include "test_pagekit.moc"

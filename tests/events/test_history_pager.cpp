// The history page's logic without widgets: ring addressing, the descending
// cache, fetching with retries and the history text file.
#include "events/HistoryPager.h"

#include "link/Cp1251.h"
#include "sim/HistoryRing.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const ChannelTypeNames Types{u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s,
                             u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s};

// A panel behind "+fer": sample records, some slots scripted answer by answer
// (an empty optional is a failed exchange); every request is recorded.
struct FakePanel
{
    // Per-index queue of answers, used front first; once a queue is empty the slot answers with
    // its sample.
    QHash<quint16, QList<std::optional<QString>>> script;
    // Every index requested, in order, retries included.
    QList<quint16> asked;

    RecordRequest request()
    {
        // The function captures this, so the FakePanel must outlive the function it returns.
        return [this](quint16 index) -> std::optional<QString> {
            asked << index;
            auto it = script.find(index);
            if (it != script.end() && !it->isEmpty())
                return it->takeFirst();
            // Unscripted answers are the sample wrapped in CRLF, like a payload off the line;
            // scripted answers are returned bare.
            return u"\r\n"_s + sim::HistoryRing::sample(index) + u"\r\n"_s;
        };
    }
};

const auto never = [] { return false; };

// Runs one plan with no cancel and returns the rows in the order they were shown.
QList<THistoryPager::Row> runPage(THistoryPager &pager, const THistoryPager::Plan &plan,
                                  FakePanel &panel)
{
    QList<THistoryPager::Row> rows;
    pager.run(
        plan, panel.request(), [&](const THistoryPager::Row &r) { rows << r; }, never);
    return rows;
}

// Counts up from `from`, wrapping through quint16: range(65514, 32) is 65514..65535, then 0..9.
QList<quint16> range(int from, int count)
{
    QList<quint16> out;
    for (int k = 0; k < count; ++k)
        out << quint16(from + k);
    return out;
}

} // namespace

class TestHistoryPager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pointer_data();
    void pointer();
    void jumpIndex_data();
    void jumpIndex();
    void newestPageWraps();
    void backFromZero();
    void backThenForwardFromCache();
    void pagingNeedsPointer();
    void jumpEmptiesCache();
    void retries_data();
    void retries();
    void cancelEndsAfterRecord();
    void historyFileForPointer3();
    void historyFileWithBadRecord();
};

void TestHistoryPager::pointer_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("pointer"); // -1: unusable
    // The pointer is the four hex digits after the first upper-case "C": "C0003" gives 3.
    QTest::newRow("simulator's form") << "N00003 C0003" << 3;
    QTest::newRow("last index") << "N00003 CFFFF" << 65535;
    // In "ABC0010 xyz" the C at position 2 is taken, and "0010" is 16.
    QTest::newRow("first C counts") << "ABC0010 xyz" << 16;
    QTest::newRow("lower-case hex digits") << "N00003 C00ff" << 255;
    // Rejected: a lower-case "c", fewer than four hex digits, a blank, a sign or a non-hex digit
    // after the C, and the empty payload.
    QTest::newRow("nine characters") << "N0003 C03" << -1;
    QTest::newRow("no C") << "N00003 c0003" << -1;
    QTest::newRow("three digits after C") << "N000003 C003" << -1;
    QTest::newRow("not hex after C") << "N00003 C00G0" << -1;
    QTest::newRow("blank after C") << "N00003 C 003" << -1;
    QTest::newRow("sign after C") << "N00003 C+003" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestHistoryPager::pointer()
{
    QFETCH(QString, payload);
    QFETCH(int, pointer);
    const auto p = HistoryPaging::parsePointer(payload);
    // nullopt maps to -1 so that both outcomes compare as ints.
    QCOMPARE(p ? int(*p) : -1, pointer);
}

void TestHistoryPager::jumpIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index"); // -1: nothing happens
    // One to four hex digits are accepted; an empty string, five digits or a non-hex character
    // give nothing.
    QTest::newRow("FFE0") << "FFE0" << 0xFFE0;
    QTest::newRow("one digit") << "A" << 10;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("five digits") << "12345" << -1;
    QTest::newRow("not hex") << "G" << -1;
}

void TestHistoryPager::jumpIndex()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    const auto v = HistoryPaging::parseJumpIndex(text);
    QCOMPARE(v ? int(*v) : -1, index);
}

void TestHistoryPager::newestPageWraps()
{
    // P = 10: the page is 65514 .. 9, index 9 in row 1, 65514 in row 32.
    THistoryPager pager;
    FakePanel panel;
    const auto plan = pager.newest(10);
    // 10 − 32 = −22 wraps to 65514.
    QCOMPARE(plan.from, quint16(65514));
    const auto rows = runPage(pager, plan, panel);
    QCOMPARE(rows.size(), 32);
    QCOMPARE(rows.first().index, quint16(65514));
    QCOMPARE(rows.first().row, 32);
    QCOMPARE(rows.last().index, quint16(9));
    QCOMPARE(rows.last().row, 1);
    // Requests go oldest first, 65514 up to 9, while the rows are numbered down from 32.
    QCOMPARE(panel.asked, range(65514, 32));
    QCOMPARE(pager.pageStart(), quint16(65514));
    // The cache is kept highest index first: 9 at the front, 65514 at the back.
    QCOMPARE(pager.cache().first().first, quint16(9));
    QCOMPARE(pager.cache().last().first, quint16(65514));
}

void TestHistoryPager::backFromZero()
{
    THistoryPager pager;
    FakePanel panel;
    // newest(32) starts the page at 32 − 32 = 0.
    runPage(pager, pager.newest(32), panel);
    QCOMPARE(pager.pageStart(), quint16(0));
    const auto back = pager.backward();
    QVERIFY(back);
    // Back one page from 0 wraps, 0 − 32 = 65504, and backward also moves pageStart.
    QCOMPARE(back->from, quint16(65504));
    QCOMPARE(pager.pageStart(), quint16(65504));
}

void TestHistoryPager::backThenForwardFromCache()
{
    THistoryPager pager;
    FakePanel panel;
    runPage(pager, pager.newest(100), panel);
    runPage(pager, *pager.backward(), panel);
    // newest(100) reads 68..99 and the page back reads 36..67, each record once.
    QCOMPARE(panel.asked, range(68, 32) + range(36, 32));

    // Forward again: every record from the cache, no "+fer".
    panel.asked.clear();
    const auto rows = runPage(pager, *pager.forward(), panel);
    QVERIFY(panel.asked.isEmpty());
    QCOMPARE(rows.size(), 32);
    for (const auto &r : rows) {
        QVERIFY(r.fromCache);
        QCOMPARE(r.record, sim::HistoryRing::sample(r.index));
    }
    // Forward puts the page start back at 68.
    QCOMPARE(pager.pageStart(), quint16(68));

    // And back once more, also from the cache.
    runPage(pager, *pager.backward(), panel);
    QVERIFY(panel.asked.isEmpty());

    // The cache holds 99 .. 36, highest first.
    QCOMPARE(pager.cache().size(), 64);
    // The cache now holds both pages, 64 entries in descending order.
    for (int k = 0; k < 64; ++k)
        QCOMPARE(pager.cache().at(k).first, quint16(99 - k));
}

void TestHistoryPager::pagingNeedsPointer()
{
    THistoryPager pager;
    // Before newest or jump there is no pointer, so neither direction has a plan.
    QVERIFY(!pager.backward());
    QVERIFY(!pager.forward());
    QVERIFY(!pager.pointer());
}

void TestHistoryPager::jumpEmptiesCache()
{
    THistoryPager pager;
    FakePanel panel;
    runPage(pager, pager.newest(100), panel);
    // A jump clears the cache, sets the pointer to 0x40 and plans the 32 records below it,
    // 0x20..0x3F.
    const auto plan = pager.jump(0x40);
    QVERIFY(pager.cache().isEmpty());
    QCOMPARE(plan.from, quint16(0x20));
    QCOMPARE(*pager.pointer(), quint16(0x40));
    panel.asked.clear();
    runPage(pager, plan, panel);
    QCOMPARE(panel.asked, range(0x20, 32));
}

void TestHistoryPager::retries_data()
{
    using Script = QList<std::optional<QString>>;
    QTest::addColumn<Script>("answers");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("record");

    const QString good = u"12:30:45 13/12/26 7F00 5678181130010018"_s;
    // Time set, but flags and message all F: not a valid record.
    const QString unread = u"12:30:45 13/12/26 FFFF FFFFFFFFFFFFFFFF"_s;
    QTest::newRow("first answer") << Script{good} << 1 << true << good;
    // A 38-character answer is invalid and a failed exchange still counts as a request; the third
    // answer, a good one, ends the fetch.
    QTest::newRow("short, failed, then good")
        << Script{good.left(38), std::nullopt, good} << 3 << true << good;
    // The same answer twice is the panel's own: asked no more, shown as it is.
    QTest::newRow("unread, the same twice")
        << Script{unread, unread, unread} << 2 << true << unread;
    QTest::newRow("lower-case letters, the same twice")
        << Script{good.toLower(), good.toLower(), good.toLower()} << 2 << true << good.toLower();
    // The failed exchange in between does not stop the two equal answers from matching.
    QTest::newRow("the same twice with a failed exchange between")
        << Script{unread, std::nullopt, unread} << 3 << true << unread;
    // Answers that differ may be the line's doing: three tries, then not read.
    QTest::newRow("garbled differently three times")
        << Script{unread, good.left(38), good.toLower()} << 3 << false << good.toLower();
    // Valid at once, because the check digit is compared lower-cased.
    QTest::newRow("lower-case check digit")
        << Script{u"12:30:45 13/12/26 7F00 222218111001001d"_s} << 1 << true
        << u"12:30:45 13/12/26 7F00 222218111001001d"_s;
    // A slot that was never written is valid, so the first answer is enough.
    QTest::newRow("empty entry with flags and message all F")
        << Script{u"31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"_s} << 1 << true
        << u"31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"_s;
    // Three failed exchanges: not read, and the record is empty.
    QTest::newRow("no answer at all")
        << Script{std::nullopt, std::nullopt, std::nullopt} << 3 << false << QString();
}

void TestHistoryPager::retries()
{
    using Script = QList<std::optional<QString>>;
    QFETCH(Script, answers);
    QFETCH(int, requests);
    QFETCH(bool, read);
    QFETCH(QString, record);
    FakePanel panel;
    // Index 7 answers from this script, and each request takes one answer off it.
    panel.script.insert(7, answers);
    const auto f = HistoryPaging::fetch(7, panel.request(), never);
    QCOMPARE(panel.asked.size(), requests);
    QCOMPARE(f.read, read);
    QCOMPARE(f.record, record);

    // Only what was read is cached.
    THistoryPager pager;
    // Refilled because the fetch above used up the queue.
    panel.script.insert(7, answers);
    // newest(8) covers 65512..7, so the pager fetches index 7 again.
    runPage(pager, pager.newest(8), panel);
    // The pager holds index 7 in its cache only when the fetch read the record.
    QCOMPARE(bool(pager.cached(7)), read);
}

void TestHistoryPager::cancelEndsAfterRecord()
{
    THistoryPager pager;
    FakePanel panel;
    QList<THistoryPager::Row> rows;
    // Cancel is checked after each shown row; at five rows it stops before a sixth request.
    pager.run(
        pager.newest(100), panel.request(), [&](const THistoryPager::Row &r) { rows << r; },
        [&] { return rows.size() >= 5; });
    QCOMPARE(rows.size(), 5);
    QCOMPARE(panel.asked.size(), 5);
}

void TestHistoryPager::historyFileForPointer3()
{
    FakePanel panel;
    QByteArray file;
    // historyToFile returns the number of records it wrote.
    const int n = HistoryPaging::historyToFile(3, panel.request(), Types, never,
                                               [&](const QByteArray &b) { file += b; });
    QCOMPARE(n, 3);
    // Reads go newest first, from pointer − 1 down to 0.
    QCOMPARE(panel.asked, (QList<quint16>{2, 1, 0}));
    const QStringList lines = Cp1251::decode(file).split(u"\r\n"_s);
    QCOMPARE(lines.size(), 7); // six lines, each ended
    QVERIFY(lines.last().isEmpty());
    for (int k = 0; k < 3; ++k) {
        const int index = 2 - k;
        QVERIFY2(lines.at(2 * k).startsWith(QString::number(index) + u' '),
                 qPrintable(lines.at(2 * k)));
        // The samples pass their check digit, so each header line carries " Да ".
        QVERIFY(lines.at(2 * k).contains(u" Да "_s));
        QCOMPARE(lines.at(2 * k + 1), sim::HistoryRing::sample(index));
    }
}

void TestHistoryPager::historyFileWithBadRecord()
{
    FakePanel panel;
    // Index 1 answers differently each time (never read), index 0 the same
    // unread slot each time (the panel's answer: the index again).
    const QString bad = u"12:30:45 13/12/26 FFFF FFFFFFFFFFFFFFFF"_s;
    panel.script.insert(1, {bad, bad.left(30), bad.toLower()});
    panel.script.insert(0, {bad, bad, bad});
    QByteArray file;
    HistoryPaging::historyToFile(2, panel.request(), Types, never,
                                 [&](const QByteArray &b) { file += b; });
    const QStringList lines = Cp1251::decode(file).split(u"\r\n"_s);
    // A record that was not read gives its index and "Ошибка", and the line after it holds the
    // last answer received.
    QCOMPARE(lines.at(0), u"1 Ошибка "_s);
    QCOMPARE(lines.at(1), bad.toLower());
    QCOMPARE(lines.at(2), u"0 0 "_s);
    // The record line is the answer exactly as it came.
    QCOMPARE(lines.at(3), bad);
}

QTEST_APPLESS_MAIN(TestHistoryPager)
#include "test_history_pager.moc"

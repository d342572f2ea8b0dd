// The channels page's codec: type records, directions, compaction, colours.
#include "pages/comms/ChannelsCodec.h"

#include <QTest>

using namespace ChannelsCodec;
using Links7 = std::array<bool, Links>;
using Use8 = std::array<bool, Channels>;

// Registering these types lets QTest::addColumn and QFETCH carry them through data rows; a column
// type that is not registered cannot be fetched.
Q_DECLARE_METATYPE(std::optional<QList<int>>)
Q_DECLARE_METATYPE(Links7)
Q_DECLARE_METATYPE(Use8)
Q_DECLARE_METATYPE(ChannelsCodec::Rows)
Q_DECLARE_METATYPE(ChannelsCodec::DirectionsRead)

namespace {
// Marks the first count channels as in use and leaves the rest unused, so count must not exceed
// Channels. For example, used(3) sets indices 0 to 2.
Use8 used(int count)
{
    Use8 u{};
    for (int n = 0; n < count; ++n)
        u[n] = true;
    return u;
}
// Each link number n sets index n - 1. For example, ands({2, 5}) sets indices 1 and 4, so every
// number must lie between 1 and Links.
Links7 ands(std::initializer_list<int> links) // links counted from 1
{
    Links7 l{};
    for (int n : links)
        l[n - 1] = true;
    return l;
}
// Builds the clearing commands for direction d up to the last one; directionCommands is expected
// to end with these. With eight channels, emptyFrom(2) gives the six commands +AND2= to +AND7=.
QStringList emptyFrom(int d)
{
    QStringList out;
    for (; d < Channels; ++d)
        out << QStringLiteral("+AND%1=").arg(d);
    return out;
}
} // namespace

// Each _data slot fills rows that the slot of the same name reads back with QFETCH. Column names
// and types must match exactly between the pair.
class TestChannelsCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typeLists_data();
    void typeLists();
    void shortNames_data();
    void shortNames();
    void decodeTypes_data();
    void decodeTypes();
    void typeCommand_data();
    void typeCommand();
    void collectDirections_data();
    void collectDirections();
    void applyDirections_data();
    void applyDirections();
    void directionCommands_data();
    void directionCommands();
    void compact_data();
    void compact();
    void colours();
    void smallValues_data();
    void smallValues();
};

// The offline list holds all six types in enum order. The online list holds four: both GPRS IP
// types are missing (-1), and the server SMS moves from index 5 to index 3.
void TestChannelsCodec::typeLists_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("indexOff");
    QTest::addColumn<int>("indexOn");
    QTest::newRow("not in use") << int(NoType) << 0 << 0;
    QTest::newRow("GSM digital") << int(GsmDigital) << 1 << 1;
    QTest::newRow("SMS - SIM") << int(SmsSim) << 2 << 2;
    QTest::newRow("GPRS IP1 only offered offline") << int(GprsIp1) << 3 << -1;
    QTest::newRow("GPRS IP2 only offered offline") << int(GprsIp2) << 4 << -1;
    QTest::newRow("SMS to the server moves up") << int(SmsInet) << 5 << 3;
}

void TestChannelsCodec::typeLists()
{
    QFETCH(int, code);
    QFETCH(int, indexOff);
    QFETCH(int, indexOn);
    // Checks both the lookup and the round trip through codeAt. The online round trip runs only
    // when the type is offered there.
    QCOMPARE(indexOfCode(code, false), indexOff);
    QCOMPARE(indexOfCode(code, true), indexOn);
    QCOMPARE(codeAt(indexOff, false), code);
    if (indexOn >= 0)
        QCOMPARE(codeAt(indexOn, true), code);
    // The list sizes do not depend on the row, so every row repeats the same check.
    QCOMPARE(listCodes(false).size(), 6);
    QCOMPARE(listCodes(true).size(), 4);
}

void TestChannelsCodec::shortNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("none") << int(NoType) << "не исп.";
    QTest::newRow("GSM") << int(GsmDigital) << "GSM цифр.";
    QTest::newRow("SMS") << int(SmsSim) << "SMS";
    QTest::newRow("IP1") << int(GprsIp1) << "GPRS IP1";
    QTest::newRow("IP2") << int(GprsIp2) << "GPRS IP2";
    QTest::newRow("server") << int(SmsInet) << "SMS на inet-сервер";
    // A code with no known type gives an empty name rather than a placeholder.
    QTest::newRow("unknown code") << 7 << "";
}

void TestChannelsCodec::shortNames()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(shortName(code), name);
}

// Records are separated by spaces. Only the second character of each record counts, and it is the
// type digit, so "50" decodes to 0 and "Z3" to 3. Digits 5 to 9 give NoType, and records past the
// eighth are dropped. An empty payload gives an empty list. A letter, or a record one character
// long, makes the whole decode fail with no value.
void TestChannelsCodec::decodeTypes_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<std::optional<QList<int>>>("codes");
    using L = QList<int>;
    QTest::newRow("every type") << "00 11 22 33 44 50 60 70"
                                << std::optional(L{0, 1, 2, 3, 4, 0, 0, 0});
    QTest::newRow("digits 5 to 9 are no type")
        << "05 16 27 38 49 00 00 00"
        << std::optional(L{NoType, NoType, NoType, NoType, NoType, 0, 0, 0});
    QTest::newRow("first character ignored") << "Z3 x4" << std::optional(L{3, 4});
    QTest::newRow("more than eight records") << "00 10 20 30 40 50 60 70 84"
                                             << std::optional(L{0, 0, 0, 0, 0, 0, 0, 0});
    QTest::newRow("empty") << "" << std::optional(L{});
    QTest::newRow("a letter") << "00 1A 20" << std::optional<L>();
    QTest::newRow("record too short") << "00 1 20" << std::optional<L>();
}

void TestChannelsCodec::decodeTypes()
{
    QFETCH(QString, payload);
    QFETCH(std::optional<QList<int>>, codes);
    QCOMPARE(ChannelsCodec::decodeTypes(payload), codes);
}

// The record is the channel digit followed by the type digit, so SmsSim on channel 2 gives "23".
// NoType always writes "00", which matches the record of GsmDigital on channel 0.
void TestChannelsCodec::typeCommand_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("command");
    QTest::newRow("not in use") << 7 << int(NoType) << "+D7=00";
    QTest::newRow("GSM on channel 1") << 0 << int(GsmDigital) << "+D0=00";
    QTest::newRow("SMS on channel 3") << 2 << int(SmsSim) << "+D2=23";
    QTest::newRow("server always 4") << 5 << int(SmsInet) << "+D5=54";
    QTest::newRow("IP2") << 1 << int(GprsIp2) << "+D1=12";
}

void TestChannelsCodec::typeCommand()
{
    QFETCH(int, channel);
    QFETCH(int, code);
    QFETCH(QString, command);
    QCOMPARE(ChannelsCodec::typeCommand(channel, code), command);
}

// asked counts the replies passed to addDirection, including the one that made it return false. An
// empty reply is not stored and stops collection. Characters beyond eight channels in total are
// cut off, so "0123" then "456789" keeps "4567".
void TestChannelsCodec::collectDirections_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("directions");
    QTest::addColumn<int>("asked");
    QTest::newRow("first empty") << QStringList{""} << QStringList{} << 1;
    QTest::newRow("two directions then empty")
        << QStringList{"01", "2", ""} << QStringList{"01", "2"} << 3;
    QTest::newRow("eight in one") << QStringList{"01234567"} << QStringList{"01234567"} << 1;
    QTest::newRow("extra characters dropped")
        << QStringList{"0123", "456789"} << QStringList{"0123", "4567"} << 2;
}

// Mirrors the page's loop: it hands over one reply at a time and stops as soon as addDirection
// says no more directions follow.
void TestChannelsCodec::collectDirections()
{
    QFETCH(QStringList, replies);
    QFETCH(QStringList, directions);
    QFETCH(int, asked);
    QStringList got;
    int n = 0;
    while (n < replies.size()) {
        ++n;
        if (!addDirection(got, replies[n - 1]))
            break;
    }
    QCOMPARE(got, directions);
    QCOMPARE(n, asked);
}

// Within one direction string, the link between neighbouring channels becomes Or. Where the next
// string starts, the link becomes And. The link just past the last placed channel becomes Or, so
// "01", "2" gives Or, And, Or with 3 used. Parsing stops at the first character that is not the
// next channel digit. That clears inOrder and leaves the later links Unchanged: "02" places only
// channel 0.
void TestChannelsCodec::applyDirections_data()
{
    QTest::addColumn<QStringList>("directions");
    QTest::addColumn<DirectionsRead>("read");
    using D = DirectionsRead;
    const int U = D::Unchanged, O = D::Or, A = D::And;
    QTest::newRow("none") << QStringList{} << D{{U, U, U, U, U, U, U}, 0, true};
    QTest::newRow("the example") << QStringList{"01", "2"} << D{{O, A, O, U, U, U, U}, 3, true};
    QTest::newRow("eight in one") << QStringList{"01234567"} << D{{O, O, O, O, O, O, O}, 8, true};
    QTest::newRow("eight alone") << QStringList{"0", "1", "2", "3", "4", "5", "6", "7"}
                                 << D{{A, A, A, A, A, A, A}, 8, true};
    QTest::newRow("seven in use") << QStringList{"0123", "456"}
                                  << D{{O, O, O, A, O, O, O}, 7, true};
    QTest::newRow("out of order") << QStringList{"02"} << D{{O, U, U, U, U, U, U}, 1, false};
    QTest::newRow("not starting at 0") << QStringList{"1"} << D{{U, U, U, U, U, U, U}, 0, false};
    QTest::newRow("not a digit") << QStringList{"0", "x"} << D{{A, U, U, U, U, U, U}, 1, false};
}

void TestChannelsCodec::applyDirections()
{
    QFETCH(QStringList, directions);
    QFETCH(DirectionsRead, read);
    const DirectionsRead got = ChannelsCodec::applyDirections(directions);
    // The arrays are turned into QLists so QCOMPARE can compare them and report a mismatch.
    QCOMPARE(QList<int>(got.links.begin(), got.links.end()),
             QList<int>(read.links.begin(), read.links.end()));
    QCOMPARE(got.used, read.used);
    QCOMPARE(got.inOrder, read.inOrder);
}

// Used channels are taken in order until the first unused one, and each And link starts a new
// direction. In the "seven" row, link 4 splits 0123 from 456, while link 7 leads to the unused
// channel 8 and is ignored. In the gap row, channel 3 is in use but is never reached. Any
// directions left over are cleared.
void TestChannelsCodec::directionCommands_data()
{
    QTest::addColumn<Use8>("inUse");
    QTest::addColumn<Links7>("andLinks");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("no channel in use") << used(0) << ands({1, 2}) << emptyFrom(0);
    QTest::newRow("eight in one direction")
        << used(8) << ands({}) << QStringList{"+AND0=01234567"} + emptyFrom(1);
    QTest::newRow("the example: 1 or 2, and 3")
        << used(3) << ands({2}) << QStringList{"+AND0=01", "+AND1=2"} + emptyFrom(2);
    QTest::newRow("seven, link 7 ignored")
        << used(7) << ands({4, 7}) << QStringList{"+AND0=0123", "+AND1=456"} + emptyFrom(2);
    QTest::newRow("each alone") << used(3) << ands({1, 2, 3, 4, 5, 6, 7})
                                << QStringList{"+AND0=0", "+AND1=1", "+AND2=2"} + emptyFrom(3);
    Use8 gap = used(2);
    gap[3] = true;
    QTest::newRow("stops at the first unused")
        << gap << ands({}) << QStringList{"+AND0=01"} + emptyFrom(1);
}

void TestChannelsCodec::directionCommands()
{
    QFETCH(Use8, inUse);
    QFETCH(Links7, andLinks);
    QFETCH(QStringList, commands);
    QCOMPARE(ChannelsCodec::directionCommands(inUse, andLinks), commands);
}

// Rows with NoType are removed and the later rows move up. The removed row's number goes after the
// kept rows, and each And link moves with its rows. For example, dropping row 2 turns 111, 222,
// 333, 444 into 111, 333, 444, 222, and moves link 3 to link 2.
void TestChannelsCodec::compact_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Rows>("compacted");
    Rows four;
    four.numbers = {"111", "222", "333", "444", "", "", "", ""};
    four.codes = {0, NoType, 3, 4, NoType, NoType, NoType, NoType};
    four.andLinks = ands({3});
    Rows moved = four;
    moved.numbers = {"111", "333", "444", "222", "", "", "", ""};
    moved.codes = {0, 3, 4, NoType, NoType, NoType, NoType, NoType};
    moved.andLinks = ands({2});
    QTest::newRow("channel 2 dropped: 3 and 4 move up") << four << moved;
    // Compaction must change nothing on rows that are already compact.
    QTest::newRow("nothing to move") << moved << moved;

    Rows last;
    last.numbers = {"", "", "", "", "", "", "", "888"};
    last.codes = {NoType, NoType, NoType, NoType, NoType, NoType, NoType, 1};
    Rows first;
    first.numbers = {"888", "", "", "", "", "", "", ""};
    first.codes = {1, NoType, NoType, NoType, NoType, NoType, NoType, NoType};
    QTest::newRow("row 8 to row 1") << last << first;
}

void TestChannelsCodec::compact()
{
    QFETCH(Rows, rows);
    QFETCH(Rows, compacted);
    const Rows got = ChannelsCodec::compact(rows);
    QCOMPARE(QList<QString>(got.numbers.begin(), got.numbers.end()),
             QList<QString>(compacted.numbers.begin(), compacted.numbers.end()));
    QCOMPARE(QList<int>(got.codes.begin(), got.codes.end()),
             QList<int>(compacted.codes.begin(), compacted.codes.end()));
    QCOMPARE(QList<bool>(got.andLinks.begin(), got.andLinks.end()),
             QList<bool>(compacted.andLinks.begin(), compacted.andLinks.end()));
}

// With no And links, every channel keeps the first colour. Each And link starts a new colour at
// the channel after it. With links 2 and 5, channels 0 and 1 keep the first colour, channels 2 to
// 4 take a second, and channels 5 to 7 take a third.
void TestChannelsCodec::colours()
{
    const QColor cream(255, 251, 240);
    auto c = directionColours(ands({}));
    for (const QColor &colour : c)
        QCOMPARE(colour, cream);
    c = directionColours(ands({2, 5}));
    QCOMPARE(c[0], cream);
    QCOMPARE(c[1], cream);
    QCOMPARE(c[2], QColor(170, 166, 221));
    QCOMPARE(c[4], QColor(170, 166, 221));
    QCOMPARE(c[5], QColor(245, 192, 236));
    QCOMPARE(c[7], QColor(245, 192, 236));
}

// The rows cover three parsers. gprsOnline accepts "0", "1" and "A", and gives nothing for a
// garbled reply. stayMode gives 0 only for "0" and 1 for any other digit. validNumber takes digits
// with "+" and "W". It rejects a carriage return, which would end the command and pass the rest on
// as another command, and it rejects a 32-character number.
void TestChannelsCodec::smallValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("value"); // -1: nothing
    QTest::newRow("flag 0") << "GA" << "0" << 0;
    QTest::newRow("flag 1") << "GA" << "1" << 1;
    QTest::newRow("flag A") << "GA" << "A" << 1;
    QTest::newRow("flag garbled") << "GA" << "x1" << -1;
    QTest::newRow("mode 0: next direction") << "DO" << "0" << 0;
    QTest::newRow("mode 1: stay") << "DO" << "1" << 1;
    QTest::newRow("mode other: stay") << "DO" << "7" << 1;
    QTest::newRow("mode empty") << "DO" << "" << -1;
    QTest::newRow("number digits") << "number" << "+7916W123" << 1;
    QTest::newRow("number with a CR") << "number" << "112\r+GA=1" << 0;
    QTest::newRow("number too long") << "number" << QString(32, '1') << 0;
}

void TestChannelsCodec::smallValues()
{
    QFETCH(QString, kind);
    QFETCH(QString, payload);
    QFETCH(int, value);
    // gprsOnline and stayMode return optional values, so a missing value is mapped to -1 to match
    // the table.
    if (kind == "GA") {
        const auto v = gprsOnline(payload);
        QCOMPARE(v ? int(*v) : -1, value);
    } else if (kind == "DO") {
        const auto v = stayMode(payload);
        QCOMPARE(v ? int(*v) : -1, value);
    } else {
        QCOMPARE(int(validNumber(payload)), value);
    }
}

// Runs without a QApplication, which these codec functions do not need.
QTEST_APPLESS_MAIN(TestChannelsCodec)
#include "test_channels_codec.moc"

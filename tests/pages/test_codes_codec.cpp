// Code records, the count, the programming code, the field rule and how a
// write arranges the rows.
#include "pages/general/CodesCodec.h"

#include <QTest>

using namespace CodesCodec;

// Registers CodeRecord with the meta-type system, which QTest::addColumn and QFETCH need before
// they can carry it as a column of a data table.
Q_DECLARE_METATYPE(CodeRecord)

namespace {
// Builds a used record from a Latin-1 code, a partition mask and a duress flag. Bit 0 of the mask
// is partition 1, so 0x05 means partitions 1 and 3.
CodeRecord used(const char *code, unsigned mask, bool duress = false)
{
    return {QString::fromLatin1(code), mask, duress};
}
// Pads the expected rows with default (free) records up to Rows, so a short list compares against
// a whole table. For example, rows({a, b}) gives a, b and then Rows - 2 free records. A list that
// already has Rows entries comes back as it is.
QList<CodeRecord> rows(QList<CodeRecord> first)
{
    while (first.size() < Rows)
        first << CodeRecord{};
    return first;
}
} // namespace

class TestCodesCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void record_data();
    void record();
    void encode_data();
    void encode();
    void count_data();
    void count();
    void programmingCode_data();
    void programmingCode();
    void fieldRule_data();
    void fieldRule();
    void collect_data();
    void collect();
    void arrange_data();
    void arrange();
    void clash_data();
    void clash();
    void showcase_data();
    void showcase();
    void commands();
};

// Payload layout as the rows show it: four code digits, one character at index 4 that is never
// checked, two hex mask digits, then the duress character. Anything shorter than eight characters
// is refused, and anything past the eighth is ignored.
void TestCodesCodec::record_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<CodeRecord>("record");
    QTest::newRow("partitions 1 and 3, duress") << "1234 051" << true << used("1234", 0x05, true);
    QTest::newRow("fifth character not looked at") << "7486X030" << true << used("7486", 0x03);
    QTest::newRow("lower-case mask") << "0000 0a0" << true << used("0000", 0x0A);
    // The duress flag is set only by the character "1"; "Y" leaves it off without refusing the
    // record.
    QTest::newRow("duress is only \"1\"") << "2716003Y" << true << used("2716", 0x03);
    // A zero mask is expected to equal the default record, so it reads as a free row.
    QTest::newRow("free") << "30620000" << true << CodeRecord{};
    // 0xFF is cut down to 0x3F, which keeps only bits 0 to 5, the six partitions.
    QTest::newRow("bits above partition 6 dropped") << "1111 FF0" << true << used("1111", 0x3F);
    QTest::newRow("longer: the rest not looked at") << "1234 0100ABC" << true << used("1234", 1);
    QTest::newRow("mask not hexadecimal") << "1234 0G1" << false << CodeRecord{};
    QTest::newRow("mask blank") << "1234   1" << false << CodeRecord{};
    QTest::newRow("code not digits") << "12a4 051" << false << CodeRecord{};
    QTest::newRow("short") << "1234 05" << false << CodeRecord{};
    QTest::newRow("empty") << "" << false << CodeRecord{};
    QTest::newRow("Cyrillic digit look-alike") << "1234 0З1" << false << CodeRecord{};
}

// When the payload is refused, only has_value() is compared and the record column is ignored.
void TestCodesCodec::record()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    QFETCH(CodeRecord, record);
    const auto r = decodeRecord(payload);
    QCOMPARE(r.has_value(), valid);
    if (valid)
        QCOMPARE(*r, record);
}

// The encoded form has no separator at index 4: code, two upper-case hex digits, then the duress
// digit, seven characters in all. For example, mask 0x3F gives "99993F0". A free record writes the
// code 3062 with mask 00.
void TestCodesCodec::encode_data()
{
    QTest::addColumn<CodeRecord>("record");
    QTest::addColumn<QString>("text");
    QTest::newRow("partitions 1 and 3, duress") << used("1234", 0x05, true) << "1234051";
    QTest::newRow("all partitions") << used("9999", 0x3F) << "99993F0";
    QTest::newRow("free") << CodeRecord{} << "3062000";
}

void TestCodesCodec::encode()
{
    QFETCH(CodeRecord, record);
    QFETCH(QString, text);
    QCOMPARE(encodeRecord(record), text);
}

// The count is hex and is capped at ten: "0C" (12) and "FF" (255) both give 10. Blanks around it
// are trimmed, while a string of nine digits is refused outright.
void TestCodesCodec::count_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("two") << "02" << 2;
    QTest::newRow("ten") << "0A" << 10;
    QTest::newRow("0C counts as ten") << "0C" << 10;
    QTest::newRow("FF counts as ten") << "FF" << 10;
    QTest::newRow("blanks around") << " 3 " << 3;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("not hexadecimal") << "0X" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("too long to be a count") << "123456789" << -1;
}

void TestCodesCodec::count()
{
    QFETCH(QString, payload);
    QFETCH(int, count);
    const auto n = decodeCount(payload);
    // value_or(-1) folds a refusal into the column's -1, so one comparison covers both outcomes.
    QCOMPARE(n.value_or(-1), count);
}

// Only the first four characters are used, and they must all be digits; fewer than four digits is
// a refusal.
void TestCodesCodec::programmingCode_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("code"); // empty: refused
    QTest::newRow("four digits") << "5829"
                                 << "5829";
    QTest::newRow("first four of more") << "123456"
                                        << "1234";
    QTest::newRow("short") << "123"
                           << "";
    QTest::newRow("not digits") << "12ab"
                                << "";
}

void TestCodesCodec::programmingCode()
{
    QFETCH(QString, payload);
    QFETCH(QString, code);
    // value_or(QString()) turns a refusal into the empty string that the column expects.
    QCOMPARE(decodeProgrammingCode(payload).value_or(QString()), code);
}

// fieldText fills each blank or underscore with 0 in place ("1 2 " becomes "1020"), pads a short
// number on the left ("12" becomes "0012"), and turns anything that is not a non-negative number
// into "0000".
void TestCodesCodec::fieldRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("four digits") << "7486"
                                 << "7486";
    QTest::newRow("short") << "12"
                           << "0012";
    QTest::newRow("blank positions") << "1 2 "
                                     << "1020";
    QTest::newRow("underscores") << "__5_"
                                 << "0050";
    QTest::newRow("empty") << ""
                           << "0000";
    QTest::newRow("not a number") << "12ab"
                                  << "0000";
    QTest::newRow("negative") << "-1"
                              << "0000";
}

void TestCodesCodec::fieldRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(fieldText(typed), shown);
}

// collected() passes the code through the field rule ("12" becomes "0012"). A zero mask gives the
// free record even when duress was set.
void TestCodesCodec::collect_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<bool>("duress");
    QTest::addColumn<CodeRecord>("record");
    QTest::newRow("used") << "1234" << 5u << true << used("1234", 5, true);
    QTest::newRow("used, short code") << "12" << 1u << false << used("0012", 1);
    QTest::newRow("no partition: free, duress dropped") << "1234" << 0u << true << CodeRecord{};
}

void TestCodesCodec::collect()
{
    QFETCH(QString, code);
    QFETCH(unsigned, mask);
    QFETCH(bool, duress);
    QFETCH(CodeRecord, record);
    QCOMPARE(collected(code, mask, duress), record);
}

// arranged() moves used rows up in their order, closing the gaps, and pads the end with free rows.
// A later row whose code repeats an earlier used row is dropped, so the first row keeps its mask
// and duress: "1111" with mask 4 and duress disappears.
void TestCodesCodec::arrange_data()
{
    QTest::addColumn<QList<CodeRecord>>("before");
    QTest::addColumn<QList<CodeRecord>>("after");
    QTest::addColumn<int>("count");
    QTest::newRow("row 3 repeats row 1")
        << rows({used("1111", 1), used("2222", 2), used("1111", 4, true)})
        << rows({used("1111", 1), used("2222", 2)}) << 2;
    QTest::newRow("rows 1 and 2 free, row 3 used")
        << rows({CodeRecord{}, CodeRecord{}, used("4321", 3)}) << rows({used("4321", 3)}) << 1;
    QTest::newRow("gaps closed in order") << rows({CodeRecord{}, used("1", 1), CodeRecord{},
                                                   used("2", 2), CodeRecord{}, used("3", 4)})
                                          << rows({used("1", 1), used("2", 2), used("3", 4)}) << 3;
    QTest::newRow("a duplicate after a gap")
        << rows({CodeRecord{}, used("5555", 1), used("5555", 2), used("6666", 8)})
        << rows({used("5555", 1), used("6666", 8)}) << 2;
    // A used row whose code is 3062 is kept even though the free rows after it encode with the
    // same code.
    QTest::newRow("free rows do not count as duplicates")
        << rows({used("3062", 1)}) << rows({used("3062", 1)}) << 1;
    QTest::newRow("ten rows of one code")
        << QList<CodeRecord>(Rows, used("1", 1)) << rows({used("1", 1)}) << 1;
    QTest::newRow("none used") << rows({}) << rows({}) << 0;
}

void TestCodesCodec::arrange()
{
    QFETCH(QList<CodeRecord>, before);
    QFETCH(QList<CodeRecord>, after);
    QFETCH(int, count);
    // usedCount runs on the arranged list, so dropped duplicates do not count.
    const QList<CodeRecord> got = arranged(before);
    QCOMPARE(got, after);
    QCOMPARE(usedCount(got), count);
}

// A clash is expected when the programming code matches a used row's code, or matches 3062 while
// any row is free. With all Rows used, 3062 no longer clashes. "12" matches "0012", so the two are
// compared as four-digit codes.
void TestCodesCodec::clash_data()
{
    QTest::addColumn<QList<CodeRecord>>("rows");
    QTest::addColumn<QString>("programming");
    QTest::addColumn<bool>("clash");
    QTest::newRow("a used code") << rows({used("1234", 1)}) << "1234" << true;
    QTest::newRow("the free-row code") << rows({used("1234", 1)}) << "3062" << true;
    QTest::newRow("all ten used, free code")
        << QList<CodeRecord>(Rows, used("1234", 1)) << "3062" << false;
    QTest::newRow("a short programming code") << rows({used("0012", 1)}) << "12" << true;
    QTest::newRow("none") << rows({used("1234", 1)}) << "5829" << false;
}

void TestCodesCodec::clash()
{
    QFETCH(QList<CodeRecord>, rows);
    QFETCH(QString, programming);
    QFETCH(bool, clash);
    QCOMPARE(clashes(rows, programming), clash);
}

// The row index is written in decimal and the count in hex, so 10 becomes "A". The programming
// code is padded to four digits, so "7" is sent as "0007".
void TestCodesCodec::commands()
{
    QCOMPARE(recordReadCommand(0), "+k0");
    QCOMPARE(recordReadCommand(9), "+k9");
    QCOMPARE(recordWriteCommand(1, used("1234", 5, true)), "+k1=1234051");
    QCOMPARE(countCommand(2), "+k=2");
    QCOMPARE(countCommand(10), "+k=A");
    QCOMPARE(programmingCodeCommand("5829"), "+fmw=5829");
    QCOMPARE(programmingCodeCommand("7"), "+fmw=0007");
}

// showcase is a 0-based partition index, so 1 is partition 2, bit 0b10. A row breaks the rule when
// it holds that partition together with another partition or with duress. A negative index, the
// index Partitions, and a free row all give false.
void TestCodesCodec::showcase_data()
{
    QTest::addColumn<CodeRecord>("row");
    QTest::addColumn<int>("showcase");
    QTest::addColumn<bool>("breaks");
    QTest::newRow("showcase alone") << used("1234", 0b10) << 1 << false;
    QTest::newRow("showcase and partition 1") << used("1234", 0b11) << 1 << true;
    QTest::newRow("showcase with duress") << used("1234", 0b10, true) << 1 << true;
    QTest::newRow("showcase not in the row") << used("1234", 0b101, true) << 1 << false;
    QTest::newRow("no showcase partition") << used("1234", 0b11, true) << -1 << false;
    QTest::newRow("showcase out of range") << used("1234", 0b11) << Partitions << false;
    QTest::newRow("free row") << CodeRecord{} << 0 << false;
}

void TestCodesCodec::showcase()
{
    QFETCH(CodeRecord, row);
    QFETCH(int, showcase);
    QFETCH(bool, breaks);
    QCOMPARE(breaksShowcase(row, showcase), breaks);
}

// Runs the tests without an application object; the codec calls need none.
QTEST_APPLESS_MAIN(TestCodesCodec)
#include "test_codes_codec.moc"

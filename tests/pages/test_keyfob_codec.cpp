// Key fob records and the showcase partition rule.
#include "pages/radio/FobCodec.h"

#include <QTest>

using namespace FobCodec;

// Table-driven checks of FobCodec's record decoding, its write command and its showcase rule, all
// for one row of six partition boxes.
class TestKeyFobCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void writeCommand_data();
    void writeCommand();
    void showcaseRule_data();
    void showcaseRule();
};

void TestKeyFobCodec::decode_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("fob");
    QTest::addColumn<int>("mask"); // -1: refused
    QTest::addColumn<QList<bool>>("boxes");
    // A record is two hex digits of fob number followed by two of mask, so "0305" is fob 3 with
    // mask 5: bits 0 and 2, which are partitions 1 and 3.
    QTest::newRow("partitions 1 and 3")
        << "0305" << 3 << 5 << QList<bool>{true, false, true, false, false, false};
    // Mask FF decodes as FF, but boxes() turns it into no partition at all.
    QTest::newRow("empty") << "03FF" << 3 << 0xFF << QList<bool>(6, false);
    QTest::newRow("present, no partition") << "0300" << 3 << 0 << QList<bool>(6, false);
    // Fob 16 is written as hex 10, and mask 3F sets all six bits.
    QTest::newRow("all six") << "103F" << 16 << 0x3F << QList<bool>(6, true);
    // Bit 6 would be a seventh partition, so the whole record is refused.
    QTest::newRow("bit 6") << "0340" << 3 << -1 << QList<bool>{};
    // The fob number inside the record must match the one asked for.
    QTest::newRow("another fob") << "0405" << 3 << -1 << QList<bool>{};
    // Anything but exactly four hex digits is refused, and that includes a blank.
    QTest::newRow("short") << "035" << 3 << -1 << QList<bool>{};
    QTest::newRow("long") << "03050" << 3 << -1 << QList<bool>{};
    QTest::newRow("not hex") << "03G5" << 3 << -1 << QList<bool>{};
    QTest::newRow("blank") << "03 5" << 3 << -1 << QList<bool>{};
}

void TestKeyFobCodec::decode()
{
    QFETCH(QString, payload);
    QFETCH(int, fob);
    QFETCH(int, mask);
    QFETCH(QList<bool>, boxes);
    const auto m = FobCodec::decode(payload, fob);
    // value_or(-1) lets one column hold both a decoded mask and a refusal.
    QCOMPARE(m.value_or(-1), mask);
    if (!m)
        return;
    const Boxes b = FobCodec::boxes(*m);
    QCOMPARE(QList<bool>(b.begin(), b.end()), boxes);
}

void TestKeyFobCodec::writeCommand_data()
{
    QTest::addColumn<int>("fob");
    QTest::addColumn<QList<bool>>("boxes");
    QTest::addColumn<QString>("command");
    // The command is "+b", the fob as two hex digits, "=", then the fob again and the mask; boxes
    // 1 and 3 make mask 05.
    QTest::newRow("fob 3, partitions 1 and 3")
        << 3 << QList<bool>{true, false, true, false, false, false} << "+b03=0305";
    QTest::newRow("no partition is mask 00") << 3 << QList<bool>(6, false) << "+b03=0300";
    QTest::newRow("fob 16, all") << 16 << QList<bool>(6, true) << "+b10=103F";
}

void TestKeyFobCodec::writeCommand()
{
    QFETCH(int, fob);
    QFETCH(QList<bool>, boxes);
    QFETCH(QString, command);
    // Value-initialised, so any box past the listed ones stays false.
    Boxes b{};
    std::copy(boxes.begin(), boxes.end(), b.begin());
    QCOMPARE(FobCodec::writeCommand(fob, mask(b)), command);
}

void TestKeyFobCodec::showcaseRule_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("before"); // per box: c checked, e enabled, x both, - neither
    QTest::addColumn<QString>("showcase");
    QTest::addColumn<QString>("day24");
    QTest::addColumn<QString>("after");
    // Partition 2 is the showcase. Checking its box clears and disables every other box, including
    // ones that were unchecked but enabled.
    QTest::newRow("showcase on takes the fob") << 1 << "xxeexe"
                                               << "010000"
                                               << "010001"
                                               << "-x----";
    // Unchecking the showcase re-enables all boxes, unchecked. Box 6 is the exception: it is a
    // 24-hour partition that is not a showcase, so it stays disabled.
    QTest::newRow("showcase off frees all but 24-hour") << 1 << "-e----"
                                                        << "010000"
                                                        << "010001"
                                                        << "eeeee-";
    // Clicking a box that is not a showcase changes nothing.
    QTest::newRow("no showcase: nothing") << 2 << "xxeexe"
                                          << "010000"
                                          << "010001"
                                          << "xxeexe";
}

void TestKeyFobCodec::showcaseRule()
{
    QFETCH(int, clicked);
    QFETCH(QString, before);
    QFETCH(QString, showcase);
    QFETCH(QString, day24);
    QFETCH(QString, after);
    // Each Row element is checked first, then enabled.
    const auto row = [](const QString &s) {
        FobCodec::Row r{};
        for (int k = 0; k < Partitions; ++k)
            r[k] = {s[k] == 'x' || s[k] == 'c', s[k] == 'x' || s[k] == 'e'};
        return r;
    };
    const auto flags = [](const QString &s) {
        Boxes b{};
        for (int k = 0; k < Partitions; ++k)
            b[k] = s[k] == '1';
        return b;
    };
    QCOMPARE(FobCodec::showcaseRule(row(before), clicked, flags(showcase), flags(day24)),
             row(after));
}

QTEST_APPLESS_MAIN(TestKeyFobCodec)
#include "test_keyfob_codec.moc"

// Relay reaction records, relay answers and state records, the partition
// list, the legends, template files and template names.
#include "pages/radio/RelayCodec.h"
#include "pages/radio/RelayTemplate.h"

#include <QTest>
#include <QtEndian>

using namespace RelayCodec;

namespace {

// Builds the 36-digit state part of a relay answer from three 12-digit blocks. Each block holds
// six two-digit bytes, one per output. Blocks left out are all 00.
QString states(const QString &block1, const QString &block2 = QString(12, u'0'),
               const QString &block3 = QString(12, u'0'))
{
    return block1 + block2 + block3;
}

// Builds a template file of count little-endian 32-bit values. The first ReactionButtons values
// hold reaction and the rest hold state. 198 values make 792 bytes, the size decode accepts.
QByteArray templateBytes(int count, int reaction, int state)
{
    QByteArray out(count * 4, '\0');
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint32>(i < ReactionButtons ? reaction : state, out.data() + 4 * i);
    return out;
}

} // namespace

class TestRelayCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void legends_data();
    void legends();
    void reactionLandsInItsRecordAndByte_data();
    void reactionLandsInItsRecordAndByte();
    void eventRecord_data();
    void eventRecord();
    void codeOutsideTheTableChangesNothing();
    void tableReadsBackAsPages();
    void relayAnswer_data();
    void relayAnswer();
    void stateRecordRoundTrip();
    void partitions_data();
    void partitions();
    void templateFile_data();
    void templateFile();
    void templateRoundTrip();
    void templateName_data();
    void templateName();
};

// Each row maps a reaction byte to its legend. writtenBack says whether legendByte turns that
// legend back into the same byte. A byte with no legend reads as legend 0, which writes back as
// 00, so those rows are false.
void TestRelayCodec::legends_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("legend");
    QTest::addColumn<bool>("writtenBack"); // the byte comes back from the legend
    QTest::newRow("00 switch off") << 0x00 << 0 << true;
    QTest::newRow("01 switch on") << 0x01 << 1 << true;
    QTest::newRow("05 half a hertz is legend 4") << 0x05 << 4 << true;
    QTest::newRow("0F short pulse") << 0x0F << 5 << true;
    QTest::newRow("0D five seconds") << 0x0D << 7 << true;
    QTest::newRow("0C ten seconds") << 0x0C << 8 << true;
    QTest::newRow("12 ten minutes") << 0x12 << 11 << true;
    QTest::newRow("FF no reaction") << 0xFF << 12 << true;
    QTest::newRow("04 is no legend") << 0x04 << 0 << false;
    QTest::newRow("13 is no legend") << 0x13 << 0 << false;
    QTest::newRow("80 is no legend") << 0x80 << 0 << false;
}

void TestRelayCodec::legends()
{
    QFETCH(int, byte);
    QFETCH(int, legend);
    QFETCH(bool, writtenBack);
    QCOMPARE(legendOf(byte), legend);
    QCOMPARE(legendByte(legend) == byte, writtenBack);
}

void TestRelayCodec::reactionLandsInItsRecordAndByte_data()
{
    QTest::addColumn<int>("relay");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("partition");
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("legend");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("value");
    // The rows fit record = 6 × (event − 1) + (partition − 1) and byte = 6 × (relay − 1) + (output
    // − 1). For example, event 3 with partition 4 gives record 15, and relay 3 with output 2 gives
    // byte 13. Legend 7 writes as 0D.
    QTest::newRow("relay 3 output 2, alarm of partition 4, 5 s")
        << 3 << 2 << 4 << 3 << 7 << 15 << "02FB" << 13 << "0D";
    QTest::newRow("first of all") << 1 << 1 << 1 << 1 << 1 << 0 << "02E6" << 0 << "01";
    QTest::newRow("last of all") << 5 << 6 << 6 << 5 << 4 << 29 << "0311" << 29 << "05";
    QTest::newRow("disarming of partition 2, relay 2 output 1")
        << 2 << 1 << 2 << 2 << 11 << 7 << "02E7" << 6 << "12";
    QTest::newRow("entry delay of partition 1")
        << 1 << 3 << 1 << 4 << 5 << 18 << "0316" << 2 << "0F";
}

void TestRelayCodec::reactionLandsInItsRecordAndByte()
{
    QFETCH(int, relay);
    QFETCH(int, output);
    QFETCH(int, partition);
    QFETCH(int, event);
    QFETCH(int, legend);
    QFETCH(int, record);
    QFETCH(QString, code);
    QFETCH(int, byte);
    QFETCH(QString, value);
    ReactionTable table;
    PageReactions page;
    // Every other button stays NoReaction, so only one byte of one record can change.
    page.fill(NoReaction);
    page[reactionIndex(output, partition, event)] = legend;
    mergeReactions(table, relay, page);
    QCOMPARE(recordIndex(event, partition), record);
    QCOMPARE(codeText(table.codes[record]), code);
    QCOMPARE(byteIndex(relay, output), byte);
    // The command is "+dr", the four-digit record code and "=" (8 characters), then 30 bytes as 60
    // hex digits. Every byte but the chosen one is FF.
    const QString command = eventWriteCommand(table.codes[record], table.bytes[record]);
    QCOMPARE(command.left(8), "+dr" + code + "=");
    QCOMPARE(command.size(), 8 + 60);
    for (int b = 0; b < RecordBytes; ++b)
        QCOMPARE(command.mid(8 + 2 * b, 2), b == byte ? value : QStringLiteral("FF"));
    // Every other record stays empty.
    for (int r = 0; r < Records; ++r)
        if (r != record)
            for (quint8 b : table.bytes[r])
                QCOMPARE(b, EmptyByte);
}

void TestRelayCodec::eventRecord_data()
{
    // A payload is a four-digit hex record code followed by up to 60 hex digits for the 30 bytes.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("firstBytes"); // bytes 0..3
    QTest::addColumn<int>("lastByte");
    const QString rest = QString(52, u'F');
    QTest::newRow("whole record") << "02FB" + QStringLiteral("00010D12") + rest << true << 0x02FB
                                  << QList<int>{0x00, 0x01, 0x0D, 0x12} << 0xFF;
    QTest::newRow("lower-case digits")
        << "02fb0a0b0c0d" + rest << true << 0x02FB << QList<int>{0x0A, 0x0B, 0x0C, 0x0D} << 0xFF;
    // The pairs 01, ZZ, 0- and 05 decode as 01, FF, FF, 05. Fifty zeros fill bytes 4 to 28, and 07
    // ends the record.
    QTest::newRow("a pair that is no number is FF")
        << "02E6" + QStringLiteral("01ZZ0-05") + QString(50, u'0') + "07" << true << 0x02E6
        << QList<int>{0x01, 0xFF, 0xFF, 0x05} << 0x07;
    QTest::newRow("short answer: the missing bytes are FF")
        << "02E60102" << true << 0x02E6 << QList<int>{0x01, 0x02, 0xFF, 0xFF} << 0xFF;
    // A code that is not four plain hex digits refuses the whole record, as does an empty payload.
    QTest::newRow("code no number")
        << "02G6" + QString(60, u'0') << false << 0 << QList<int>{} << 0;
    QTest::newRow("signed code") << "-2E6" + QString(60, u'0') << false << 0 << QList<int>{} << 0;
    QTest::newRow("empty") << "" << false << 0 << QList<int>{} << 0;
}

void TestRelayCodec::eventRecord()
{
    QFETCH(QString, payload);
    QFETCH(bool, decoded);
    QFETCH(int, code);
    QFETCH(QList<int>, firstBytes);
    QFETCH(int, lastByte);
    const auto r = decodeEventRecord(payload);
    QCOMPARE(r.has_value(), decoded);
    if (!decoded)
        return;
    QCOMPARE(int(r->code), code);
    for (int b = 0; b < firstBytes.size(); ++b)
        QCOMPARE(int(r->bytes[b]), firstBytes[b]);
    QCOMPARE(int(r->bytes[RecordBytes - 1]), lastByte);
}

// 0300 is well formed but names none of the table's records, and XYZW is not hex. Both return
// false and leave every byte as it was. 0311 is record 29, so its final byte 05 lands at
// bytes[29][29].
void TestRelayCodec::codeOutsideTheTableChangesNothing()
{
    ReactionTable table;
    const auto before = table.bytes;
    QVERIFY(!applyEventRecord(table, "0300" + QString(60, u'0')));
    QVERIFY(!applyEventRecord(table, "XYZW" + QString(60, u'0')));
    QVERIFY(table.bytes == before);
    QVERIFY(applyEventRecord(table, "0311" + QString(58, u'F') + "05"));
    QCOMPARE(int(table.bytes[29][29]), 0x05);
}

void TestRelayCodec::tableReadsBackAsPages()
{
    // What one page merges is what it reads back, and the other pages keep theirs.
    ReactionTable table;
    PageReactions first, second;
    // The two formulas put different legends on the two pages' buttons, so a byte merged into the
    // wrong relay would show in the read back.
    for (int i = 0; i < ReactionButtons; ++i) {
        first[i] = i % Legends;
        second[i] = (i * 7) % Legends;
    }
    mergeReactions(table, 1, first);
    mergeReactions(table, 4, second);
    QVERIFY(reactionsOf(table, 1) == first);
    QVERIFY(reactionsOf(table, 4) == second);
    // Relay 2 was never merged, so all its buttons must read NoReaction.
    PageReactions none;
    none.fill(NoReaction);
    QVERIFY(reactionsOf(table, 2) == none);
}

void TestRelayCodec::relayAnswer_data()
{
    // A relay answer starts with a relay number digit and a presence digit. A present relay adds
    // 36 digits of state blocks. Only blocks 1 and 3 are compared.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QList<int>>("block1"); // current states of outputs 1..6
    QTest::addColumn<QList<int>>("block3");
    // Number 1 is the second relay, since numbering starts at 0. The states read 05→4, 01→1, 00→0,
    // 02→2, 03→3.
    QTest::newRow("relay 2 with block 1 050100020300")
        << "11" + states("050100020300") << true << 1 << true << QList<int>{4, 1, 0, 2, 3, 0}
        << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("power-restore block")
        << "41" + states(QString(12, u'0'), QString(12, u'0'), "010203050001") << true << 4 << true
        << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{1, 2, 3, 4, 0, 1};
    // Only each pair's low digit is read: F5 is 5 (legend 4), E1 is 1, B0 is 0.
    QTest::newRow("only the second digit counts")
        << "01" + states("F5E1D2C3B0A1") << true << 0 << true << QList<int>{4, 1, 2, 3, 0, 1}
        << QList<int>{0, 0, 0, 0, 0, 0};
    // The low digits D, F, C and E give legends 7, 5, 8 and 6, the same as in the legends table.
    QTest::newRow("timed states 0C..0F kept")
        << "01" + states("0D0F0C0E0000") << true << 0 << true << QList<int>{7, 5, 8, 6, 0, 0}
        << QList<int>{0, 0, 0, 0, 0, 0};
    // The low digits 4, 6, 7, 9 and Z name no state, so they read as 0; A0 is plain 0.
    QTest::newRow("a digit that is no state is switch off")
        << "01" + states("04060709A0BZ") << true << 0 << true << QList<int>{0, 0, 0, 0, 0, 0}
        << QList<int>{0, 0, 0, 0, 0, 0};
    // An absent relay decodes from its two digits alone, with present false.
    QTest::newRow("absent, no record needed")
        << "30" << true << 3 << false << QList<int>{} << QList<int>{};
    // These are 37 characters, one short of the 38 a present relay needs.
    QTest::newRow("present but short")
        << "11" + QString(35, u'0') << false << 0 << false << QList<int>{} << QList<int>{};
    // Relay numbers run from 0 to 4, so 5 is refused.
    QTest::newRow("no relay 5") << "51" + states("000000000000") << false << 0 << false
                                << QList<int>{} << QList<int>{};
    QTest::newRow("number no digit")
        << "x1" + states("000000000000") << false << 0 << false << QList<int>{} << QList<int>{};
    QTest::newRow("one character") << "1" << false << 0 << false << QList<int>{} << QList<int>{};
}

void TestRelayCodec::relayAnswer()
{
    QFETCH(QString, payload);
    QFETCH(bool, decoded);
    QFETCH(int, number);
    QFETCH(bool, present);
    QFETCH(QList<int>, block1);
    QFETCH(QList<int>, block3);
    const auto a = decodeRelayAnswer(payload);
    QCOMPARE(a.has_value(), decoded);
    if (!decoded)
        return;
    QCOMPARE(a->number, number);
    QCOMPARE(a->present, present);
    for (int o = 0; o < block1.size(); ++o) {
        QCOMPARE(a->states[0][o], block1[o]);
        QCOMPARE(a->states[2][o], block3[o]);
    }
}

void TestRelayCodec::stateRecordRoundTrip()
{
    States s = defaultStates();
    s[0] = {4, 1, 0, 2, 3, 0};
    s[1] = {1, 1, 1, 1, 1, 1};
    s[2] = {0, 4, 0, 4, 0, 4};
    // Legend 4 is written as 05 and the other legends as their own digit, so {4,1,0,2,3,0} becomes
    // 050100020300.
    const QString command = stateWriteCommand(0, s);
    QCOMPARE(command, "+df0=" + states("050100020300", "010101010101", "000500050005"));
    // A state 05 written for half a hertz reads back as legend 4.
    const auto back = decodeRelayAnswer("01" + command.mid(5));
    QVERIFY(back);
    QVERIFY(back->states == s);
    // The timed states a panel holds go back as their bytes, not as 00.
    s[1] = {5, 6, 7, 8, 0, 1};
    const QString timed = stateWriteCommand(0, s);
    // Block 2 starts after "+df0=" (5 characters) and block 1 (12 digits). Legends 5, 6, 7 and 8
    // write as 0F, 0E, 0D and 0C.
    QCOMPARE(timed.mid(5 + 12, 12), QStringLiteral("0F0E0D0C0001"));
    QVERIFY(decodeRelayAnswer("01" + timed.mid(5))->states == s);
    QCOMPARE(relayReadCommand(4), "+df4");
}

void TestRelayCodec::partitions_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QList<int>>("indexes"); // empty: refused
    // The payload is five hex pairs, and each pair's low digit is a partition index from 0 to 5.
    QTest::newRow("one each") << "0001020304" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("high bits ignored") << "F5A0100203" << QList<int>{5, 0, 0, 2, 3};
    // Index 6 is refused, as are nine digits and a non-hex digit. Each refusal rejects the whole
    // list.
    QTest::newRow("partition 7 does not exist") << "0600000000" << QList<int>{};
    QTest::newRow("short") << "000000000" << QList<int>{};
    QTest::newRow("not hex") << "00000000G0" << QList<int>{};
}

void TestRelayCodec::partitions()
{
    QFETCH(QString, payload);
    QFETCH(QList<int>, indexes);
    const auto list = decodePartitions(payload);
    QCOMPARE(list.has_value(), !indexes.isEmpty());
    for (int k = 0; k < indexes.size(); ++k)
        QCOMPARE((*list)[k], indexes[k]);
    // The first number follows "+dz" and the second is written as two digits.
    QCOMPARE(partitionWriteCommand(4, 5), "+dz4=05");
}

void TestRelayCodec::templateFile_data()
{
    // The reason must contain says. An empty says matches any reason, so accepted rows check only
    // that the decode succeeded.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("says");
    // 198 values of 4 bytes give 792 bytes. Reaction 12 and state 4 are taken; reaction 13 and
    // state 5 are not.
    QTest::newRow("792 bytes") << templateBytes(198, 12, 4) << true << "";
    QTest::newRow("every legend at its place") << templateBytes(198, 0, 0) << true << "";
    QTest::newRow("empty file") << QByteArray() << false << "короче";
    QTest::newRow("one value short") << templateBytes(197, 12, 0) << false << "короче";
    // 790 bytes is not a whole number of values, and it is refused as short.
    QTest::newRow("half a value short") << templateBytes(198, 12, 0).left(790) << false << "короче";
    QTest::newRow("one value more") << templateBytes(199, 12, 0) << false << "длиннее";
    QTest::newRow("reaction 13") << templateBytes(198, 13, 0) << false << "13";
    QTest::newRow("negative reaction") << templateBytes(198, -1, 0) << false << "-1";
    QTest::newRow("state 5 is no state") << templateBytes(198, 12, 5) << false << "5";
    // 792 letters have the right size, but each value reads as 0x61616161, which lies outside
    // every legend range.
    QByteArray text(792, 'a');
    QTest::newRow("text of the right size") << text << false << "значение";
}

void TestRelayCodec::templateFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(QString, says);
    QString why;
    const auto legends = RelayTemplate::decode(bytes, &why);
    QCOMPARE(legends.has_value(), taken);
    QVERIFY2(why.contains(says), qPrintable(why));
}

void TestRelayCodec::templateRoundTrip()
{
    RelayTemplate::Legends legends{};
    for (int i = 0; i < RelayTemplate::Values; ++i)
        legends[i] = i < ReactionButtons ? i % Legends : i % StateLegends;
    const QByteArray bytes = RelayTemplate::encode(legends);
    QCOMPARE(bytes.size(), 792);
    // Little-endian 32-bit values in file order: R1R1S1 first, R6S3 last.
    QCOMPARE(bytes.mid(4, 4), QByteArray::fromHex("01000000"));
    // These indexes fix the order: event steps by 1, partition by 5, output by 30. The last state,
    // output 6 block 3, is value 197.
    QCOMPARE(stateIndex(6, 3), 197);
    QCOMPARE(reactionIndex(1, 1, 2), 1);
    QCOMPARE(reactionIndex(1, 2, 1), 5);
    QCOMPARE(reactionIndex(2, 1, 1), 30);
    const auto back = RelayTemplate::decode(bytes);
    QVERIFY(back);
    QVERIFY(*back == legends);
}

void TestRelayCodec::templateName_data()
{
    // A name is refused when it is empty or blank, or holds a path separator, drive colon,
    // wildcard, quote or control character. It is also refused when it starts with a dot, ends
    // with a dot or space, or is 101 characters long. A reserved device name is refused in any
    // case and even with an extension. COM10 and CONsole pass because the reserved word is not the
    // whole name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fine");
    QTest::newRow("plain") << "Склад" << true;
    QTest::newRow("spaces inside") << "Новый шаблон настройки радиореле" << true;
    QTest::newRow("dot inside") << "v1.2" << true;
    QTest::newRow("COM10 is no device") << "COM10" << true;
    QTest::newRow("console word inside") << "CONsole" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent folder") << "../x" << false;
    QTest::newRow("two dots") << ".." << false;
    QTest::newRow("hidden") << ".x" << false;
    QTest::newRow("drive") << "C:x" << false;
    QTest::newRow("wildcard") << "a*" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("trailing dot") << "abc." << false;
    QTest::newRow("trailing space") << "abc " << false;
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("nul in lower case") << "nul" << false;
    QTest::newRow("AUX with extension") << "aux.txt" << false;
    QTest::newRow("COM1") << "COM1" << false;
    QTest::newRow("LPT9") << "Lpt9" << false;
    QTest::newRow("too long") << QString(101, u'a') << false;
}

void TestRelayCodec::templateName()
{
    QFETCH(QString, name);
    QFETCH(bool, fine);
    // nameProblem returns an empty string for a name it takes, and a reason otherwise.
    QCOMPARE(RelayTemplate::nameProblem(name).isEmpty(), fine);
}

// Nothing here builds a widget, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestRelayCodec)
#include "test_relay_codec.moc"

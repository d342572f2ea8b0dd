// Radio sensor records, the type table and the slot rules.
#include "pages/radio/SensorCodec.h"

#include <QTest>

using namespace SensorCodec;

// Checks the pure sensor-record helpers: decoding and encoding the seven-character slot record,
// the write command built from it, the type-code text table and its reverse lookup, the type
// chosen for a write, the partition/delay/zone rules, and which lists stay enabled. Most tests use
// Qt's data-driven pattern: a _data slot adds named rows, and the matching slot runs once per row
// after fetching its columns. Records are compared as integer lists, so a failing row prints every
// field at once. The writeCommand rows also check that encode and decode round-trip.
class TestRadioCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void writeCommand_data();
    void writeCommand();
    void typeText_data();
    void typeText();
    void typeToWrite_data();
    void typeToWrite();
    void zoneRules_data();
    void zoneRules();
    void enables_data();
    void enables();
    void hints();
};

void TestRadioCodec::decode_data()
{
    // The payload layout, traced on "0741031": two hex digits of slot (07), one type digit (4),
    // one partition digit (1), two hex digits of delay (03) and one zone digit (1), giving {4, 1,
    // 3, 1}.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("record"); // type, partition, delay, zone
    QTest::newRow("reed") << "0741031" << 7 << true << QList<int>{4, 1, 3, 1};
    // Type F or 0 marks an empty slot. The rest is not checked, and the record comes back as
    // partition 1, delay 0, zone 0, even from "FFFFF" or from the non-hex "ZZZZ".
    QTest::newRow("empty F") << "07FFFFF" << 7 << true << QList<int>{15, 1, 0, 0};
    QTest::newRow("empty 0 ignores the rest") << "070ZZZZ" << 7 << true << QList<int>{0, 1, 0, 0};
    QTest::newRow("type 6 has no text") << "0762000" << 7 << true << QList<int>{6, 2, 0, 0};
    // Slot 0x20 is 32 and delay 0x3C is 60. At 4 s a step that is 240 s, the last delayTexts
    // entry. 60 is the largest delay accepted, since 3D (61) is rejected below.
    QTest::newRow("slot 32 delay 240 s") << "20163C2" << 32 << true << QList<int>{1, 6, 60, 2};
    // Lower-case hex is accepted in the slot (0a is 10). This row fails only because its zone
    // digit a is 10, outside 0..2, as the next row shows.
    QTest::newRow("lower case") << "0a9103a" << 10 << false << QList<int>{};
    QTest::newRow("lower case digits") << "0a91030" << 10 << true << QList<int>{9, 1, 3, 0};
    // The slot digits must equal the slot asked for: 08 read for slot 7 is rejected.
    QTest::newRow("another slot") << "0841031" << 7 << false << QList<int>{};
    // Only exactly seven characters are accepted; the empty answer is rejected too.
    QTest::newRow("short") << "074103" << 7 << false << QList<int>{};
    QTest::newRow("long") << "07410310" << 7 << false << QList<int>{};
    QTest::newRow("empty answer") << "" << 7 << false << QList<int>{};
    // A non-hex character anywhere, a minus sign included, rejects the whole record.
    QTest::newRow("not hex") << "07410G1" << 7 << false << QList<int>{};
    QTest::newRow("sign") << "07-1031" << 7 << false << QList<int>{};
    // Bounds shown by these rows: partition 1..6, delay 0..60, zone 0..2.
    QTest::newRow("partition 0") << "0740031" << 7 << false << QList<int>{};
    QTest::newRow("partition 7") << "0747031" << 7 << false << QList<int>{};
    QTest::newRow("delay 3D") << "07413D1" << 7 << false << QList<int>{};
    QTest::newRow("zone 3") << "0741033" << 7 << false << QList<int>{};
}

void TestRadioCodec::decode()
{
    QFETCH(QString, payload);
    QFETCH(int, slot);
    QFETCH(bool, valid);
    QFETCH(QList<int>, record);
    const auto r = SensorCodec::decode(payload, slot);
    QCOMPARE(r.has_value(), valid);
    // decode gives an empty optional on any rejection, and invalid rows carry an empty record
    // list, so nothing more is compared.
    if (!valid)
        return;
    // The slot comes back as given, alongside the decoded fields.
    QCOMPARE(r->slot, slot);
    QCOMPARE((QList<int>{r->type, r->partition, r->delay, r->zone}), record);
}

void TestRadioCodec::writeCommand_data()
{
    QTest::addColumn<QList<int>>("record"); // slot, type, partition, delay, zone
    QTest::addColumn<QString>("command");
    // Traced: slot 5 gives +z05=, then encode writes 05, type 1, partition 2, delay 03 (12 s),
    // zone 1.
    QTest::newRow("slot 5 reed, partition 2, 12 s, entry")
        << QList<int>{5, 1, 2, 3, 1} << "+z05=0512031";
    // Slot and type are written as upper-case hex: slot 32 becomes 20 and type 13 becomes D.
    QTest::newRow("slot 32 repeater") << QList<int>{32, 13, 6, 60, 2} << "+z20=20D63C2";
    // Type 15 writes F but still encodes partition, delay and zone, unlike the FFFFF an empty slot
    // reads as.
    QTest::newRow("present with no type") << QList<int>{7, 15, 1, 0, 0} << "+z07=07F1000";
}

void TestRadioCodec::writeCommand()
{
    QFETCH(QList<int>, record);
    QFETCH(QString, command);
    // Record is built positionally: slot, type, partition, delay, zone.
    const Record r{record[0], record[1], record[2], record[3], record[4]};
    QCOMPARE(SensorCodec::writeCommand(r), command);
    // Round trip: what encode writes must decode back to an equal Record for the same slot.
    QCOMPARE(SensorCodec::decode(encode(r), r.slot), std::optional(r));
}

void TestRadioCodec::typeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("hasText");
    QTest::addColumn<QString>("text");
    // Type 2's text depends on the panel build: fire at build 29, smoke from build 30. Every other
    // row uses build 53.
    QTest::newRow("1") << 1 << 53 << true << "СМК \"Геркон\"";
    QTest::newRow("2 at 29") << 2 << 29 << true << "Пожарный";
    QTest::newRow("2 at 30") << 2 << 30 << true << "Дымовой";
    QTest::newRow("3") << 3 << 53 << true << "Разбития";
    QTest::newRow("4") << 4 << 53 << true << "ИК \"Объемник\"";
    QTest::newRow("8") << 8 << 53 << true << "ИПР";
    QTest::newRow("9") << 9 << 53 << true << "Затопления";
    QTest::newRow("A") << 10 << 53 << true << "Геркон CR2032";
    QTest::newRow("D") << 13 << 53 << true << "Ретранслятор";
    // Types 0 and F do have a text, and it is empty, so an empty slot shows a blank field.
    QTest::newRow("F empty") << 15 << 53 << true << "";
    QTest::newRow("0 empty") << 0 << 53 << true << "";
    // The six codes with no text; addRow names each row by its hex digit.
    for (int t : {5, 6, 7, 11, 12, 14})
        QTest::addRow("%X has none", t) << t << 53 << false << "";
}

void TestRadioCodec::typeText()
{
    QFETCH(int, type);
    QFETCH(int, build);
    QFETCH(bool, hasText);
    QFETCH(QString, text);
    // typeText gives no value for a textless code, and textless must agree with it.
    const auto t = SensorCodec::typeText(type, build);
    QCOMPARE(t.has_value(), hasText);
    QCOMPARE(textless(type), !hasText);
    if (!hasText)
        return;
    QCOMPARE(*t, text);
    // The table read backwards.
    QCOMPARE(typeOfText(text, build), present(type) ? type : 15);
}

void TestRadioCodec::typeToWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("panelType");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("written");
    // With an empty text the panel's own code is kept: 15 stays 15 and the textless 6 stays 6.
    QTest::newRow("empty text, nothing from the panel") << "" << 15 << 53 << 15;
    QTest::newRow("empty text, panel said 6") << "" << 6 << 53 << 6;
    // A textless panel code wins even over a stale text that names type 3; when the panel agrees
    // with the text, that code is written.
    QTest::newRow("stale text, panel said E") << "Разбития" << 14 << 53 << 14;
    QTest::newRow("text, panel said the same") << "Разбития" << 3 << 53 << 3;
    // The text is looked up in the given build's table. At build 30 smoke is code 2 and the fire
    // text is unknown, giving 15; at build 29 fire is code 2.
    QTest::newRow("smoke at 30") << "Дымовой" << 15 << 30 << 2;
    QTest::newRow("fire text at 30 is no type") << "Пожарный" << 15 << 30 << 15;
    QTest::newRow("fire at 29") << "Пожарный" << 15 << 29 << 2;
    // A text outside the type table gives 15.
    QTest::newRow("unknown text") << "КТС \"Брелок\"" << 15 << 53 << 15;
}

void TestRadioCodec::typeToWrite()
{
    QFETCH(QString, text);
    QFETCH(int, panelType);
    QFETCH(int, build);
    QFETCH(int, written);
    QCOMPARE(SensorCodec::typeToWrite(text, panelType, build), written);
}

void TestRadioCodec::zoneRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<int>>("before"); // partition, delay, zone
    QTest::addColumn<QList<int>>("after");
    // delayRule ignores the type and works the other way: only an entry zone with delay 0 becomes
    // instant, and every other row comes back unchanged.
    QTest::addColumn<QList<int>>("afterDelayRule");
    // zoneRules on the first row: entry zone (1) with delay 0 gets delay index 1, which is 4 s.
    // Instant (0) and pass-through (2) drop the delay to 0.
    QTest::newRow("entry with no delay gets 4 s")
        << "Разбития" << QList<int>{2, 0, 1} << QList<int>{2, 1, 1} << QList<int>{2, 0, 0};
    QTest::newRow("entry keeps its delay")
        << "Разбития" << QList<int>{0, 5, 1} << QList<int>{0, 5, 1} << QList<int>{0, 5, 1};
    QTest::newRow("instant loses its delay")
        << "Разбития" << QList<int>{0, 5, 0} << QList<int>{0, 0, 0} << QList<int>{0, 5, 0};
    QTest::newRow("pass-through loses its delay")
        << "Разбития" << QList<int>{0, 5, 2} << QList<int>{0, 0, 2} << QList<int>{0, 5, 2};
    // Fire and call point force delay 0 and zone 0 whatever was set; smoke is left as it is.
    QTest::newRow("fire is instant")
        << "Пожарный" << QList<int>{3, 5, 1} << QList<int>{3, 0, 0} << QList<int>{3, 5, 1};
    QTest::newRow("call point is instant")
        << "ИПР" << QList<int>{1, 0, 2} << QList<int>{1, 0, 0} << QList<int>{1, 0, 2};
    QTest::newRow("smoke keeps its zone")
        << "Дымовой" << QList<int>{1, 3, 1} << QList<int>{1, 3, 1} << QList<int>{1, 3, 1};
}

void TestRadioCodec::zoneRules()
{
    QFETCH(QString, type);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(QList<int>, afterDelayRule);
    // in is const, so both rule functions start from the same values.
    const Lists in{before[0], before[1], before[2]};
    QCOMPARE(SensorCodec::zoneRules(type, in), (Lists{after[0], after[1], after[2]}));
    QCOMPARE(delayRule(in), (Lists{afterDelayRule[0], afterDelayRule[1], afterDelayRule[2]}));
}

void TestRadioCodec::enables_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QList<bool>>("enabled"); // partition, delay, zone
    // An empty slot (no text, not present) disables all three lists whatever its zone.
    QTest::newRow("empty slot") << "" << false << 0 << QList<bool>{false, false, false};
    QTest::newRow("empty slot, entry zone") << "" << false << 1 << QList<bool>{false, false, false};
    // A present sensor with an empty text, as a textless code leaves it, keeps every list open.
    QTest::newRow("textless sensor") << "" << true << 1 << QList<bool>{true, true, true};
    // For a reed the delay list opens only in the entry zone.
    QTest::newRow("reed, instant")
        << "СМК \"Геркон\"" << false << 0 << QList<bool>{true, false, true};
    QTest::newRow("reed, entry") << "СМК \"Геркон\"" << false << 1 << QList<bool>{true, true, true};
    // Smoke locks its zone list; fire and call point leave only the partition open.
    QTest::newRow("smoke, entry") << "Дымовой" << false << 1 << QList<bool>{true, true, false};
    QTest::newRow("fire") << "Пожарный" << false << 1 << QList<bool>{true, false, false};
    QTest::newRow("call point") << "ИПР" << false << 0 << QList<bool>{true, false, false};
}

void TestRadioCodec::enables()
{
    QFETCH(QString, type);
    QFETCH(bool, present);
    QFETCH(int, zone);
    QFETCH(QList<bool>, enabled);
    const Enables e = SensorCodec::enables(type, present, zone);
    QCOMPARE((QList<bool>{e.partition, e.delay, e.zone}), enabled);
}

void TestRadioCodec::hints()
{
    // hint expands only texts that carry an abbreviation, the key-fob text included though it is
    // no sensor type; a plain text gets an empty hint.
    QCOMPARE(hint("СМК \"Геркон\""), "СМК (система магнито-контактная) \"Геркон\"");
    QCOMPARE(hint("ИК \"Объемник\""), "ИК (инфракрасный) датчик движения \"Объемник\"");
    QCOMPARE(hint("КТС \"Брелок\""), "КТС (кнопка тревожных сообщений) \"Брелок\"");
    QCOMPARE(hint("Разбития"), "");
    // 61 delay entries, index n reading 4*n seconds: index 3 is 12 s and index 60 is 240 s.
    QCOMPARE(delayTexts().size(), 61);
    QCOMPARE(delayTexts().at(3), "12 сек");
    QCOMPARE(delayTexts().last(), "240 сек");
}

// No QApplication is created; the codec tests use no widgets.
QTEST_APPLESS_MAIN(TestRadioCodec)
#include "test_radio_codec.moc"

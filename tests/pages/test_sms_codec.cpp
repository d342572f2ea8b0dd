// The SMS template reader and writer and the "+SM" commands.
#include "pages/comms/SmsTemplate.h"

#include <QRandomGenerator>
#include <QTest>

using namespace SmsTemplate;

// Registers Group with Qt's meta-type system so that values of it can be held in a QVariant.
Q_DECLARE_METATYPE(SmsTemplate::Group)

class TestSmsCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void saveReproducesTemplate();
    void saveOrdersByGroup();
    void commands_data();
    void commands();
    void panelTexts_data();
    void panelTexts();
    void panelTextsOwner_data();
    void panelTextsOwner();
    void exactCommands_data();
    void exactCommands();
    void garbageNeverCrashes();
};

void TestSmsCodec::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("fields"); // of the last group
    QTest::addColumn<int>("errorLine");
    QTest::addColumn<QString>("lastText");
    // A Title line reads name|columns|box|build and a Value line reads
    // legend|text|number|read-only|alignment|build, as saveReproducesTemplate checks through
    // readOnly and minBuild.
    QTest::newRow("title and fields")
        << "TITLE=Система|2|SystemBox|0\r\nVALUE=A|Тревога|1|0|l|0\r\nVALUE=B|Снят|2|1|c|0\r\n"
        << 1 << 2 << 0 << "Снят";
    QTest::newRow("names in any case, other lines ignored")
        << "; comment\ntitle=T|1|SensorBox\nfoo=bar\nvalue=Д1|x|16\n" << 1 << 1 << 0 << "x";
    QTest::newRow("empty last field dropped")
        << "Title=T|1|LoopBox|\nValue=A|text|3|\n" << 1 << 1 << 0 << "text";
    QTest::newRow("empty text in the middle") << "Title=T|1|LoopBox\nValue=A||3\n"
                                              << 1 << 1 << 0 << "";
    QTest::newRow("empty file") << "" << 0 << 0 << 0 << "";
    QTest::newRow("no title lines") << "just text\nmore=text\n" << 0 << 0 << 0 << "";
    QTest::newRow("columns not a number") << "Title=T|x|SystemBox|0\n" << 0 << 0 << 1 << "";
    QTest::newRow("zero columns") << "Title=T|0|SystemBox|0\n" << 0 << 0 << 1 << "";
    QTest::newRow("group that does not exist")
        << "Title=T|1|SystemBox\nValue=A|a|1\nTitle=U|1|NoSuchBox\nValue=B|b|2\n"
        << 1 << 1 << 3 << "a";
    QTest::newRow("field before any title") << "Value=A|a|1\n" << 0 << 0 << 1 << "";
    QTest::newRow("number not a number stops there")
        << "Title=T|2|SystemBox\nValue=A|a|1\nValue=B|b|x\nValue=C|c|3\n" << 1 << 1 << 3 << "a";
    QTest::newRow("number above 255") << "Title=T|1|SystemBox\nValue=A|a|256\n"
                                      << 1 << 0 << 2 << "";
    QTest::newRow("field without a number") << "Title=T|1|SystemBox\nValue=A|a\n"
                                            << 1 << 0 << 2 << "";
    QTest::newRow("bad build") << "Title=T|1|SystemBox|new\n" << 0 << 0 << 1 << "";
}

// The error text and the error line must agree: a message appears exactly when errorLine is not 0.
// The last group's fields are checked only when rows expect some.
void TestSmsCodec::parse()
{
    QFETCH(QString, text);
    QFETCH(int, groups);
    QFETCH(int, fields);
    QFETCH(int, errorLine);
    QFETCH(QString, lastText);
    const Parsed p = SmsTemplate::parse(text);
    QCOMPARE(p.groups.size(), groups);
    QCOMPARE(p.errorLine, errorLine);
    QCOMPARE(p.error.isEmpty(), errorLine == 0);
    if (groups > 0) {
        QCOMPARE(p.groups.last().fields.size(), fields);
        if (fields > 0)
            QCOMPARE(p.groups.last().fields.last().text, lastText);
    }
}

void TestSmsCodec::saveReproducesTemplate()
{
    const QString text = QStringLiteral("Title=Система|2|SystemBox|0\r\n"
                                        "Value=Сообщение 1|Тревога|1|0|l|0\r\n"
                                        "Value=Сообщение 2| с пробелами |2|1|c|40\r\n"
                                        "Title=Датчики|4|SensorBox|35\r\n"
                                        "Value=Датчик 1|Кухня|16|0|c|0\r\n");
    const Parsed p = SmsTemplate::parse(text);
    QVERIFY(p.error.isEmpty());
    // The fourth Value column "1" reads as read-only, and the sixth column 40 reads as the field's
    // minimum build. The Title's fourth column 35 is the group's minimum build.
    QCOMPARE(p.groups[0].fields[1].readOnly, true);
    QCOMPARE(p.groups[0].fields[1].minBuild, 40);
    QCOMPARE(p.groups[1].minBuild, 35);
    // Saving writes the Title/Value spelling with CRLF endings and reproduces the text exactly,
    // including the blanks around " с пробелами ".
    QCOMPARE(save(p.groups), text);
    // Alignments other than "l" read as centred.
    const Parsed r = SmsTemplate::parse(QStringLiteral("TITLE=T|1|LoopBox|0\nVALUE=A|a|1|0|r|0\n"));
    QCOMPARE(save(r.groups), QStringLiteral("Title=T|1|LoopBox|0\r\nValue=A|a|1|0|c|0\r\n"));
}

// Groups are saved in a fixed order by box, whatever order they were read in. Here that is System,
// KeyboardCode, Loop, Relay, and groups with no fields are saved too.
void TestSmsCodec::saveOrdersByGroup()
{
    const Parsed p = SmsTemplate::parse(QStringLiteral("Title=R|1|RelayBox|0\n"
                                                       "Title=S|1|SystemBox|0\n"
                                                       "Title=K|1|KeyboardCodeBox|0\n"
                                                       "Title=L|1|LoopBox|0\n"));
    QCOMPARE(save(p.groups), QStringLiteral("Title=S|1|SystemBox|0\r\n"
                                            "Title=K|1|KeyboardCodeBox|0\r\n"
                                            "Title=L|1|LoopBox|0\r\n"
                                            "Title=R|1|RelayBox|0\r\n"));
}

// writeCommand trims the text, adds one blank and writes the number as two upper-case hex digits,
// so 16 becomes "10" and 255 becomes "FF". Text with a line break or a tab gives no command.
void TestSmsCodec::commands_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command"); // empty: not sendable
    QTest::newRow("trimmed plus one blank") << 1 << "  Тревога  " << "+SM01=Тревога ";
    QTest::newRow("inner blanks kept") << 16 << "Окно  2" << "+SM10=Окно  2 ";
    QTest::newRow("empty text") << 255 << "" << "+SMFF= ";
    QTest::newRow("line break refused") << 2 << "a\rb" << "";
    QTest::newRow("tab refused") << 2 << "a\tb" << "";
}

void TestSmsCodec::commands()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(QString, command);
    // value_or(QString()) turns a refused command into an empty string, which matches the empty
    // column.
    QCOMPARE(writeCommand(number, text).value_or(QString()), command);
    // The read command is "+SM" followed by the same two hex digits: 1 gives "+SM01".
    QCOMPARE(readCommand(number), QStringLiteral("+SM") +
                                      QString::number(number, 16).toUpper().rightJustified(2, '0'));
}

// A PanelText line reads number|text|, and the text is kept as written, blanks included. The
// closing bar is optional. A number outside 0..255, a non-number, a second bar or a tab gives no
// entry.
void TestSmsCodec::panelTexts_data()
{
    using Texts = QMap<int, QString>;
    QTest::addColumn<QString>("lines");
    QTest::addColumn<Texts>("texts");
    QTest::newRow("trailing blank") << "PanelText=1|Alarm |\r\n" << Texts{{1, "Alarm "}};
    QTest::newRow("no blank, any case") << "PANELTEXT=16|Дверь|\n" << Texts{{16, "Дверь"}};
    QTest::newRow("without the closing bar") << "PanelText=3| x\n" << Texts{{3, " x"}};
    QTest::newRow("empty text") << "PanelText=2||\n" << Texts{{2, ""}};
    QTest::newRow("number out of range") << "PanelText=256|x|\n" << Texts{};
    QTest::newRow("not a number") << "PanelText=x|y|\n" << Texts{};
    QTest::newRow("a bar inside") << "PanelText=4|a|b|\n" << Texts{};
    QTest::newRow("a tab inside") << "PanelText=5|a\tb|\n" << Texts{};
}

void TestSmsCodec::panelTexts()
{
    using Texts = QMap<int, QString>;
    QFETCH(QString, lines);
    QFETCH(Texts, texts);
    const QString fields = "Title=Системные|1|SystemBox|0\r\nValue=Сообщение 1|Тревога|1|0|l|0\r\n";
    // The memo lines are read wherever they stand and stop nothing.
    const Parsed parsed = SmsTemplate::parse(lines + fields + lines);
    QVERIFY(parsed.error.isEmpty());
    QCOMPARE(parsed.groups.size(), 1);
    QCOMPARE(parsed.groups[0].fields.size(), 1);
    QCOMPARE(parsed.panelTexts, texts);
    // Saved and read again: the same texts, blanks included.
    const Parsed again = SmsTemplate::parse(save(parsed.groups, parsed.panelTexts));
    QCOMPARE(again.panelTexts, texts);
    QCOMPARE(again.groups, parsed.groups);
    // Saving with an empty map gives the same output as saving without texts, so no PanelText
    // lines are written.
    QCOMPARE(save(parsed.groups, {}), save(parsed.groups));
}

// The PanelId line names the panel the texts came from. Its key is read in any case and its value
// is trimmed. Without the line, the owner is empty.
void TestSmsCodec::panelTextsOwner_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("owner");
    QTest::newRow("the panel's IMEI") << "PanelId=356938035643809\r\nPanelText=1|Alarm|\r\n"
                                      << "356938035643809";
    QTest::newRow("any case, blanks around") << "PANELID= 356938035643809 \nPanelText=1|Alarm|\n"
                                             << "356938035643809";
    QTest::newRow("no line: a panel without IMEI") << "PanelText=1|Alarm|\n"
                                                   << "";
}

void TestSmsCodec::panelTextsOwner()
{
    QFETCH(QString, lines);
    QFETCH(QString, owner);
    const QString fields = "Title=Системные|1|SystemBox|0\r\nValue=Сообщение 1|Тревога|1|0|l|0\r\n";
    const Parsed parsed = SmsTemplate::parse(fields + lines);
    QVERIFY(parsed.error.isEmpty());
    QCOMPARE(parsed.panelId, owner);
    // Saved and read again: the same owner; no texts, no owner.
    const Parsed again = SmsTemplate::parse(save(parsed.groups, parsed.panelTexts, parsed.panelId));
    QCOMPARE(again.panelId, owner);
    QCOMPARE(again.panelTexts, parsed.panelTexts);
    // An owner with no texts is not written, so the output equals a plain save.
    QCOMPARE(save(parsed.groups, {}, owner), save(parsed.groups));
}

// exactWriteCommand sends the text as it stands: no trim and no added blank. A line break or the
// number 256 gives no command.
void TestSmsCodec::exactCommands_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command"); // empty: not sendable
    QTest::newRow("no blank added") << 1 << "Alarm"
                                    << "+SM01=Alarm";
    QTest::newRow("blanks kept") << 16 << " Окно  "
                                 << "+SM10= Окно  ";
    QTest::newRow("empty") << 255 << ""
                           << "+SMFF=";
    QTest::newRow("line break refused") << 2 << "a\nb"
                                        << "";
    QTest::newRow("number out of range") << 256 << "a"
                                         << "";
}

void TestSmsCodec::exactCommands()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(QString, command);
    QCOMPARE(exactWriteCommand(number, text).value_or(QString()), command);
    // For a sendable text, shownText gives the text trimmed, as it would appear in the field.
    if (!command.isEmpty())
        QCOMPARE(shownText(text), text.trimmed());
}

// The generator is seeded with 20, so every run sees the same 500 inputs. Three bytes in four come
// from template tokens, so lines often look like Title or Value lines; the fourth byte is any
// value. Each group must have at least one column, and the saved result must parse again.
void TestSmsCodec::garbageNeverCrashes()
{
    // The reader takes outside files: any bytes end in groups or an error.
    QRandomGenerator random(20);
    const QByteArray alphabet("TITLEVAUtitlevau=|0123456789\r\n SystemBoxRelayBox-");
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        // bounded(200) gives 0 to 199, so the empty input is among the rounds.
        const int size = int(random.bounded(200));
        for (int i = 0; i < size; ++i)
            bytes += random.bounded(4) == 0 ? char(random.bounded(256))
                                            : alphabet.at(int(random.bounded(alphabet.size())));
        const Parsed p = SmsTemplate::parse(decodeFile(bytes));
        for (const Group &g : p.groups)
            QVERIFY(g.columns >= 1);
        SmsTemplate::parse(save(p.groups));
    }
}

// The codec needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestSmsCodec)
#include "test_sms_codec.moc"

// The schema's pure rules over a small page of settings.
#include "model/SchemaJson.h"
#include "model/SettingSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Two servers, a backup taking the main one's address, a password read
// before the port as some panels answer them.
PageSchema smallPage()
{
    PageSchema s;
    // The code 99 comes back in json() both as "page" and inside the title that the lambda builds
    // from it.
    s.pageCode = 99;
    // Tests reach rows by position: problems() edits rows[1] (port), rows[3] (backup) and rows[4]
    // (login), json() reads settings 2 and 5, and readOrderMovesRowsBefore compares the declared
    // order as written, so inserting or reordering rows here breaks those tests.
    s.rows = {
        {.id = "main",
         .command = "S0",
         .defaultValue = "0.0.0.0",
         .limits = {.maxLength = 16},
         .emptyTakesDefault = true,
         .optionKey = "Server"},
        {.id = "port",
         .command = "G0",
         .defaultValue = "3058",
         .limits = {.maxLength = 5, .keys = SettingKeys::Digits},
         .emptyTakesDefault = true},
        {.id = "pswd",
         .command = "I0",
         .defaultValue = "Abcd1234",
         .limits = {.maxLength = 8, .minLength = 8, .keys = SettingKeys::Latin},
         .secret = true,
         .emptyTakesDefault = true,
         .optionKey = "Ident",
         .readBefore = "port"},
        {.id = "backup",
         .command = "S1",
         .defaultValue = "0.0.0.0",
         .limits = {.maxLength = 15},
         .emptyTakesDefault = true,
         .fallback = "main",
         .optionKey = "Server"},
        {.id = "login", .command = "U", .limits = {.maxLength = 16}},
        {.id = "on", .kind = ValueKind::CheckBox, .command = "P", .defaultValue = "false"},
    };
    return s;
}

using Values = QHash<QString, QString>;

} // namespace

// Each slot with a _data twin runs once per row that the twin adds, and QFETCH takes each column
// by the name given to addColumn, so names and types must match exactly.
class TestSettingSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textAccepted_data();
    void textAccepted();
    void derivedCodec_data();
    void derivedCodec();
    void readOrderMovesRowsBefore();
    void operatorDefaults_data();
    void operatorDefaults();
    void filledBeforeWrite_data();
    void filledBeforeWrite();
    void problems_data();
    void problems();
    void json();
    void commandsKnownOnceRegistered();
};

void TestSettingSchema::textAccepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("accepted");
    // The keys column is an int, so the enum values go in as ints and are turned back with
    // SettingKeys(keys) when the test reads them.
    const int any = int(SettingKeys::Any), digits = int(SettingKeys::Digits),
              dial = int(SettingKeys::Dial), latin = int(SettingKeys::Latin);
    QTest::newRow("empty") << "" << 8 << 0 << any << true;
    QTest::newRow("at the limit") << "12345678" << 8 << 0 << any << true;
    QTest::newRow("one too long") << "123456789" << 8 << 0 << any << false;
    // A maxLength of 0 means no limit: 300 characters pass where 9 fail against a limit of 8.
    QTest::newRow("no limit") << QString(300, u'x') << 0 << 0 << any << true;
    // Control characters such as carriage return and 0x7F are refused even under Any keys, which
    // otherwise let through non-Latin letters.
    QTest::newRow("line break") << "a\rb" << 8 << 0 << any << false;
    QTest::newRow("delete character") << QString("a") + QChar(0x7F) << 8 << 0 << any << false;
    QTest::newRow("cyrillic is any key") << "точка" << 8 << 0 << any << true;
    QTest::newRow("digits") << "3058" << 5 << 0 << digits << true;
    QTest::newRow("digits refuse a sign") << "-1" << 5 << 0 << digits << false;
    QTest::newRow("dial keys") << "*99***1#" << 8 << 0 << dial << true;
    QTest::newRow("dial refuses letters") << "*99a" << 8 << 0 << dial << false;
    QTest::newRow("latin") << "Abcd1234" << 8 << 8 << latin << true;
    // With minLength 8, seven Latin characters are refused even though each key is allowed.
    QTest::newRow("latin too short") << "Abcd123" << 8 << 8 << latin << false;
    QTest::newRow("latin refuses cyrillic") << "Abcd123ж" << 8 << 8 << latin << false;
}

void TestSettingSchema::textAccepted()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(int, min);
    QFETCH(int, keys);
    QFETCH(bool, accepted);
    // Only the three limits under test are set; every other field of the limits keeps its default.
    QCOMPARE(SettingText::accepted(text,
                                   {.maxLength = max, .minLength = min, .keys = SettingKeys(keys)}),
             accepted);
}

// A text row without codec functions: read as it is unless longer than its
// setting, written while the line can carry it.
void TestSettingSchema::derivedCodec_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("decoded"); // "-": refused
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("command"); // "-": not sent
    QTest::newRow("text") << "main"
                          << "10.1.2.3"
                          << "10.1.2.3"
                          << "10.1.2.3"
                          << "+S0=10.1.2.3";
    QTest::newRow("empty text") << "login"
                                << ""
                                << ""
                                << ""
                                << "+U=";
    // backup allows 15 characters, so a 16-character answer is refused on read, while a short
    // value "1" still encodes as "+S1=1", the plus, command, equals sign and value.
    QTest::newRow("answer too long") << "backup" << QString(16, u'1') << "-"
                                     << "1"
                                     << "+S1=1";
    QTest::newRow("value too long") << "backup"
                                    << "1"
                                    << "1" << QString(16, u'1') << "-";
    // The port's Digits keys are checked on write, so "40a" is not sent, while the decoder accepts
    // the digit answer "40".
    QTest::newRow("port with a letter") << "port"
                                        << "40"
                                        << "40"
                                        << "40a"
                                        << "-";
    // The edit lets only Latin keys in; the write does not judge them again.
    QTest::newRow("password") << "pswd"
                              << "Abcd1234"
                              << "Abcd1234"
                              << "Abcd1234"
                              << "+I0=Abcd1234";
    // A carriage return in the value stops the write even on login, whose keys are not restricted.
    QTest::newRow("line break never sent") << "login"
                                           << "a"
                                           << "a"
                                           << "a\rb"
                                           << "-";
}

void TestSettingSchema::derivedCodec()
{
    QFETCH(QString, id);
    QFETCH(QString, payload);
    QFETCH(QString, decoded);
    QFETCH(QString, value);
    QFETCH(QString, command);
    const PageSchema s = smallPage();
    // The row is dereferenced without a check, so every id in the data must name a row of
    // smallPage.
    const SettingRow &row = *s.row(id);
    // value_or("-") turns a refused decode or encode into the "-" that the data columns use for
    // refusal.
    QCOMPARE(decoderOf(row)(payload).value_or("-"), decoded);
    QCOMPARE(encoderOf(row)(value).value_or("-"), command);
}

void TestSettingSchema::readOrderMovesRowsBefore()
{
    // ids() keeps declared order; readOrder() moves pswd ahead of port because of its readBefore,
    // and every other row keeps its place.
    QCOMPARE(smallPage().ids(), QStringList({"main", "port", "pswd", "backup", "login", "on"}));
    QCOMPARE(smallPage().readOrder(),
             QStringList({"main", "pswd", "port", "backup", "login", "on"}));
    // Only rows marked secret are listed, here just the password.
    QCOMPARE(smallPage().secrets(), QStringList{"pswd"});
}

void TestSettingSchema::operatorDefaults_data()
{
    QTest::addColumn<Values>("options");
    QTest::addColumn<Values>("expected"); // only the ids that differ from the factory's
    QTest::newRow("none") << Values{} << Values{};
    // One option fills every row that shares its optionKey: main and backup both use "Server", so
    // both take 10.0.0.7.
    QTest::newRow("server for both")
        << Values{{"Server", "10.0.0.7"}} << Values{{"main", "10.0.0.7"}, {"backup", "10.0.0.7"}};
    QTest::newRow("password") << Values{{"Ident", "Pass2024"}} << Values{{"pswd", "Pass2024"}};
    // "short" has 5 characters, below pswd's minLength of 8, so the option is dropped and the
    // factory default stays.
    QTest::newRow("password the panel cannot take") << Values{{"Ident", "short"}} << Values{};
    QTest::newRow("unknown key") << Values{{"Nothing", "x"}} << Values{};
}

void TestSettingSchema::operatorDefaults()
{
    QFETCH(Values, options);
    QFETCH(Values, expected);
    const PageSchema s = smallPage();
    // The expected map is the factory defaults with only the listed ids overlaid, so each data row
    // names just the differences.
    Values want = s.defaults();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        want[it.key()] = it.value();
    QCOMPARE(s.defaultsWith(options), want);
}

void TestSettingSchema::filledBeforeWrite_data()
{
    QTest::addColumn<Values>("given");
    QTest::addColumn<Values>("filled");
    // backup falls back to main, so an empty backup takes main's value before writing.
    QTest::newRow("backup from main") << Values{{"main", "10.1.1.1"}, {"backup", ""}}
                                      << Values{{"main", "10.1.1.1"}, {"backup", "10.1.1.1"}};
    QTest::newRow("backup kept") << Values{{"main", "10.1.1.1"}, {"backup", "10.2.2.2"}}
                                 << Values{{"main", "10.1.1.1"}, {"backup", "10.2.2.2"}};
    QTest::newRow("both empty: defaults") << Values{{"main", ""}, {"backup", ""}}
                                          << Values{{"main", "0.0.0.0"}, {"backup", "0.0.0.0"}};
    // Only ids in the given map come back: port alone is filled to its default and main is not
    // added.
    QTest::newRow("only given ids") << Values{{"port", ""}} << Values{{"port", "3058"}};
    // login has no emptyTakesDefault, so its empty value is kept as it is.
    QTest::newRow("no default rule: stays empty") << Values{{"login", ""}} << Values{{"login", ""}};
}

void TestSettingSchema::filledBeforeWrite()
{
    QFETCH(Values, given);
    QFETCH(Values, filled);
    const PageSchema s = smallPage();
    QCOMPARE(s.filledBeforeWrite(given, s.defaults()), filled);
}

void TestSettingSchema::problems_data()
{
    // Each fault number selects one break in the switch of problems(); 0 leaves the page as it is.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("problem"); // empty: none
    QTest::newRow("sound") << 0 << "";
    QTest::newRow("twice") << 1 << "main: declared twice";
    QTest::newRow("fallback to nothing") << 2 << "backup: names gone, which is no setting";
    QTest::newRow("bad default") << 3 << "port: its default is no value it takes";
    QTest::newRow("no command, no reason") << 4 << "login: no command";
    QTest::newRow("record field") << 5 << "R: field gone is no setting";
}

void TestSettingSchema::problems()
{
    QFETCH(int, fault);
    QFETCH(QString, problem);
    PageSchema s = smallPage();
    switch (fault) {
    case 1:
        // Appending a copy of the first row declares main twice.
        s.rows << s.rows.first();
        break;
    case 2:
        // rows[3] is backup, whose fallback now names an id with no row.
        s.rows[3].fallback = "gone";
        break;
    case 3:
        // rows[1] is port; "30a" breaks its Digits keys, so the default is no longer a value the
        // row accepts.
        s.rows[1].defaultValue = "30a";
        break;
    case 4:
        // rows[4] is login; with its command cleared and no other reason given, it is reported.
        s.rows[4].command.clear();
        break;
    case 5:
        // The record lists "gone" among its fields, and each field must name a row.
        s.records << RecordRow{"R", {"main", "gone"}};
        break;
    }
    // A sound page must give no problems at all, and each fault exactly one message with this
    // exact text.
    QCOMPARE(s.problems(), problem.isEmpty() ? QStringList() : QStringList{problem});
}

void TestSettingSchema::json()
{
    const PageSchema s = smallPage();
    // schemaJson takes the pages to list and a function that builds a page's title from its code.
    const QJsonObject root = QJsonDocument::fromJson(schemaJson({&s}, [](int code) {
                                 return QStringLiteral("Страница %1").arg(code);
                             })).object();
    const QJsonArray rows = root.value("settings").toArray();
    // The settings array holds one entry per row, and it follows declared order rather than read
    // order, which is why pswd is entry 2.
    QCOMPARE(rows.size(), s.rows.size());
    const QJsonObject pswd = rows.at(2).toObject();
    QCOMPARE(pswd.value("id").toString(), "pswd");
    QCOMPARE(pswd.value("page").toInt(), 99);
    QCOMPARE(pswd.value("pageTitle").toString(), "Страница 99");
    QCOMPARE(pswd.value("kind").toString(), "edit");
    // Commands are listed with the leading "+" that the encoder adds.
    QCOMPARE(pswd.value("commands").toArray().first().toString(), "+I0");
    QCOMPARE(pswd.value("default").toString(), "Abcd1234");
    QCOMPARE(pswd.value("limits").toObject().value("keys").toString(), "latin");
    QCOMPARE(pswd.value("limits").toObject().value("minLength").toInt(), 8);
    QVERIFY(pswd.value("secret").toBool());
    QCOMPARE(pswd.value("fileKey").toString(), "pswd");
    QCOMPARE(rows.at(5).toObject().value("kind").toString(), "checkBox");
}

// The line's echo check knows a page's names once its schema is made.
void TestSettingSchema::commandsKnownOnceRegistered()
{
    PageSchema s = smallPage();
    s.records << RecordRow{"REC", {"main", "port"}};
    // This check holds only while nothing earlier in the same process has registered a page with
    // S0.
    QVERIFY(!isSchemaCommand(u"S0"));
    registerSchemaCommands(s);
    // Record names such as REC count as commands along with the rows' own commands.
    for (const char *known : {"S0", "S1", "I0", "P", "REC"})
        QVERIFY2(isSchemaCommand(QString::fromLatin1(known)), known);
    // Matching is on the bare name and is case-sensitive: a lowercase name, a "+" prefix, a
    // trailing "=" or an empty string are all refused.
    for (const char *unknown : {"S9", "s0", "", "+S0", "S0="})
        QVERIFY2(!isSchemaCommand(QString::fromLatin1(unknown)), unknown);
}

// No application object is created; the tests need no event loop.
QTEST_APPLESS_MAIN(TestSettingSchema)
#include "test_setting_schema.moc"

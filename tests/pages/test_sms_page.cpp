// The SMS page: built from the sample template, read and written against the
// simulated panel, templates loaded and saved.
#include "common/PageSession.h"
#include "link/Encodings.h"
#include "link/PageRegistry.h"
#include "pages/comms/SmsPage.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QFINDTESTDATA resolves the sample's relative path against the test's source or build folder.
QString samplePath()
{
    return QFINDTESTDATA("../../sim/samples/sms_sample.txt");
}

// The expected saved form of the sample: lines starting with ';' and empty lines are dropped.
// Splitting on '\n' leaves any '\r' on its line, so CRLF endings survive. A file that cannot be
// opened gives an empty array.
QByteArray sampleWithoutComments()
{
    QFile f(samplePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.startsWith(';') && !line.isEmpty())
            out += line + '\n';
    return out;
}

// Succeeds only if the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A page built from the sample, in a folder of its own.
struct PageRig
{
    QTemporaryDir dir;
    Rig rig;
    // Members are built in declaration order, so dir already has its path when the page is made
    // from it.
    SmsPage page{nullptr, dir.path()};

    PageRig()
    {
        // A short timeout keeps tests of unanswered requests quick.
        page.requestTimeoutMs = 300;
        page.attachDevice(&rig.dev);
        rig.dev.registerPage(&page);
        rig.dev.setCurrentPage(&page);
        page.loadTemplate(samplePath(), false);
        page.show();
    }
    // Starts a session, adapts the page to the panel's id, then clears the recorded commands so
    // that later checks see only what the test's own commands send.
    bool connect()
    {
        rig.startSession();
        if (!rig.sessionUp())
            return false;
        page.adaptToPanel(rig.dev.id);
        rig.panel.clearCommands();
        return true;
    }
    // The session ends and a new one begins, with whatever panel the line has now.
    bool reconnect()
    {
        rig.stopSession();
        rig.modem =
            std::make_unique<TModem>(rig.panel.portPath(), true, true, &rig.dev, &rig.queue);
        rig.dev.attach(rig.modem.get());
        rig.splash.clear(); // the last session's "established" is not this one's
        return connect();
    }
    // Finds a field by its legend text, searching fields 1 to fieldCount. It returns nullptr when
    // no legend matches, and the tests dereference the result directly.
    QLineEdit *field(const QString &legend) const
    {
        for (int n = 1; n <= page.fieldCount(); ++n)
            if (page.legend(n)->text() == legend)
                return page.edit(n);
        return nullptr;
    }
};

} // namespace

class TestSmsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtFromTheSample();
    void emptyWithoutTemplate();
    void workingTemplateWrittenBack();
    void badTemplateKeepsThePage_data();
    void badTemplateKeepsThePage();
    void saveAfterLoadReproducesTheTemplate();
    void toLatin();
    void readAtBuild35();
    void writeTrimsAndAddsOneBlank();
    void readThenWriteKeepsThePanelsText_data();
    void readThenWriteKeepsThePanelsText();
    void panelTextsBelongToTheirPanel_data();
    void panelTextsBelongToTheirPanel();
    void unsendableTextLogged();
    void fixedGroupOrder_data();
    void fixedGroupOrder();
    void clearBeforeReadEmptiesTheTexts();
};

// The sample yields 34 fields named Value<n> and Legend<n>. An edit's grandparent is the group box
// named in its Title line. Field 8 is read-only, field 1 is left-aligned and field 9 is centred.
void TestSmsPage::builtFromTheSample()
{
    QTemporaryDir dir;
    SmsPage page(nullptr, dir.path());
    QVERIFY(page.loadTemplate(samplePath(), false));
    QVERIFY(page.infoText().isEmpty());
    QCOMPARE(page.fieldCount(), 34);
    QCOMPARE(page.edit(1)->objectName(), "Value1");
    QCOMPARE(page.legend(1)->objectName(), "Legend1");
    QCOMPARE(page.edit(1)->text(), "Тревога");
    QVERIFY(page.edit(8)->isReadOnly());
    QCOMPARE(page.edit(1)->parentWidget()->parentWidget()->objectName(), "SystemBox");
    QVERIFY(page.legend(1)->alignment() & Qt::AlignLeft);
    QVERIFY(page.legend(9)->alignment() & Qt::AlignHCenter);
}

// A page over a folder with no "sms_new.txt" starts with no fields. Its info text names that file
// and the load button. defaults() then reports the missing "sms_new_default.txt".
void TestSmsPage::emptyWithoutTemplate()
{
    QTemporaryDir dir;
    {
        SmsPage page(nullptr, dir.path());
        QCOMPARE(page.fieldCount(), 0);
        QVERIFY(page.infoText().contains("sms_new.txt"));
        QVERIFY(page.infoText().contains("Загрузить SMS"));
        page.defaults(); // no default template either: said, nothing changes
        QVERIFY(page.infoText().contains("sms_new_default.txt"));
    }
    // Nothing was loaded, so nothing is written back.
    QVERIFY(!QFile::exists(dir.filePath("sms_new.txt")));
}

// A page made over a folder that holds "sms_new.txt" loads it. When the page is destroyed at the
// end of the block, it writes its fields back to that file, including the edit made to field 2.
void TestSmsPage::workingTemplateWrittenBack()
{
    QTemporaryDir dir;
    const QString working = dir.filePath("sms_new.txt");
    QVERIFY(writeFile(working, sampleWithoutComments()));
    {
        SmsPage page(nullptr, dir.path());
        QCOMPARE(page.fieldCount(), 34);
        page.edit(2)->setText("Под охраной");
    }
    QFile f(working);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = SmsTemplate::decodeFile(f.readAll());
    // The edited field is saved as not read-only, left-aligned and with build 0, as the sample has
    // it.
    QVERIFY(text.contains("Value=Сообщение 2|Под охраной|2|0|l|0\r\n"));

    // The defaults come from sms_new_default.txt.
    QVERIFY(writeFile(dir.filePath("sms_new_default.txt"),
                      SmsTemplate::encodeFile("Title=D|1|LoopBox|0\nValue=A|a|5|0|l|0\n")));
    SmsPage page(nullptr, dir.path());
    page.defaults();
    QCOMPARE(page.fieldCount(), 1);
}

// An empty or unreadable file, or a bad first Title line, leaves all 34 sample fields. A bad line
// further down keeps what came before it, so one field remains. The info text names the problem or
// its line.
void TestSmsPage::badTemplateKeepsThePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty file") << QByteArray() << 34 << "нет ни одной группы";
    QTest::newRow("garbage") << QByteArray("\x01\x02\xff garbage\n") << 34 << "нет ни одной группы";
    QTest::newRow("bad first title") << QByteArray("Title=T|x|SystemBox\n") << 34 << "строка 1";
    QTest::newRow("bad line later: read up to it")
        << QByteArray("Title=T|1|LoopBox\nValue=A|a|1\nValue=B|b|999\n") << 1 << "строка 3";
}

void TestSmsPage::badTemplateKeepsThePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, fields);
    QFETCH(QString, said);
    QTemporaryDir dir;
    SmsPage page(nullptr, dir.path());
    QVERIFY(page.loadTemplate(samplePath(), false));
    const QString bad = dir.filePath("bad.txt");
    QVERIFY(writeFile(bad, bytes));
    // loadTemplate reports failure here even when the page has taken the part read before the bad
    // line.
    QVERIFY(!page.loadTemplate(bad, false));
    QCOMPARE(page.fieldCount(), fields);
    QVERIFY2(page.infoText().contains(said), qPrintable(page.infoText()));
    // A missing file afterwards changes nothing.
    QVERIFY(!page.loadTemplate(dir.filePath("missing.txt"), false));
    QCOMPARE(page.fieldCount(), fields);
}

// Loading and then saving gives the sample byte for byte, without its comment and empty lines.
void TestSmsPage::saveAfterLoadReproducesTheTemplate()
{
    QTemporaryDir dir;
    SmsPage page(nullptr, dir.path());
    QVERIFY(page.loadTemplate(samplePath(), false));
    const QString saved = dir.filePath("saved.txt");
    QVERIFY(page.saveTemplate(saved));
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), sampleWithoutComments());
}

// toLatin converts every field, not just the edited one. Latin letters, digits and punctuation
// pass through unchanged.
void TestSmsPage::toLatin()
{
    QTemporaryDir dir;
    SmsPage page(nullptr, dir.path());
    QVERIFY(page.loadTemplate(samplePath(), false));
    page.edit(1)->setText("Дверь 2, ok!");
    const QString second = page.edit(2)->text();
    page.toLatin();
    const QString first = page.edit(1)->text();
    QVERIFY(first.endsWith(" 2, ok!"));
    QVERIFY(!first.contains(QRegularExpression("[А-Яа-яЁё]")));
    QCOMPARE(first, Transliterate("Дверь 2, ok!"));
    QCOMPARE(page.edit(2)->text(), Transliterate(second));
}

// At build 35, the field from build 40 and the group from build 38 are hidden and are not read.
// Reading sends "+SM" for each remaining field in page order, 28 in all. "Раздел 3" is number 66,
// which is 0x42, so "+SM42" is missing.
void TestSmsPage::readAtBuild35()
{
    PageRig r;
    r.rig.panel.setBuild(35);
    QVERIFY(r.connect());
    QVERIFY(r.field("Раздел 3")->isHidden());                        // field from 40
    QVERIFY(r.page.findChild<QGroupBox *>("RelayBox")->isHidden());    // group from 38
    QVERIFY(!r.page.findChild<QGroupBox *>("KeyboardBox")->isHidden()); // group from 33
    r.rig.panel.setSetting("SM01", "Пожар");
    r.rig.panel.setSetting("SM70", "Холл");
    QVERIFY(r.rig.runCommand(3));
    const QStringList sent = r.rig.commandsWithoutPolls();
    QCOMPARE(sent.first(), "+SM01");
    QVERIFY(sent.contains("+SM41"));
    QVERIFY(!sent.contains("+SM42")); // "Раздел 3", number 66
    QVERIFY(sent.contains("+SM70"));  // keypads from 33
    QVERIFY(!sent.contains("+SM80")); // relays from 38
    QCOMPARE(sent.size(), 28);
    QCOMPARE(r.field("Сообщение 1")->text(), "Пожар");
    QCOMPARE(r.field("Клавиатура 1")->text(), "Холл");
    // The panel's empty text is shown as empty. The unread field keeps its template text.
    QCOMPARE(r.field("Сообщение 2")->text(), ""); // the panel's empty text
    QCOMPARE(r.field("Раздел 3")->text(), "Подвал"); // not read: kept

    // Written back: the two texts the panel has, as it has them; its empty
    // texts are left alone, and the field of build 40 is not written.
    r.rig.panel.clearCommands();
    QVERIFY(r.rig.runCommand(4));
    // Only the two texts read from the panel are sent, exactly as the panel holds them, with no
    // added blank.
    QCOMPARE(r.rig.commandsWithoutPolls(), QStringList({"+SM01=Пожар", "+SM70=Холл"}));
    QVERIFY(!r.rig.commandsWithoutPolls().join(' ').contains("+SM42="));
}

// A text read from the panel is shown trimmed but written back exactly as the panel holds it, and
// an empty one is not written. Once the installer types, or another template is loaded, the usual
// trim-plus-one-blank form is sent.
void TestSmsPage::readThenWriteKeepsThePanelsText_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("sent"); // empty: "+SM01=" not sent
    QTest::newRow("no blank") << "Alarm"
                              << ""
                              << "+SM01=Alarm";
    QTest::newRow("one blank") << "Alarm "
                               << ""
                               << "+SM01=Alarm ";
    QTest::newRow("blanks on both sides") << " Alarm  "
                                          << ""
                                          << "+SM01= Alarm  ";
    QTest::newRow("empty: left alone") << ""
                                       << ""
                                       << "";
    QTest::newRow("through the working template") << "Alarm"
                                                  << "working"
                                                  << "+SM01=Alarm";
    QTest::newRow("typed by the installer") << "Alarm"
                                            << "typed"
                                            << "+SM01=Тревога ";
    QTest::newRow("empty, then typed") << ""
                                       << "typed"
                                       << "+SM01=Тревога ";
    QTest::newRow("another template loaded") << "Тревога"
                                             << "template"
                                             << "+SM01=Тревога ";
}

void TestSmsPage::readThenWriteKeepsThePanelsText()
{
    QFETCH(QString, panel);
    QFETCH(QString, how);
    QFETCH(QString, sent);
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.setSetting("SM01", panel);
    QVERIFY(r.rig.runCommand(3));
    // The field shows the panel's text trimmed.
    QCOMPARE(r.field("Сообщение 1")->text(), panel.trimmed());
    if (how == "working") {
        // The next run of the program starts from the working template.
        const QString path = r.dir.filePath("sms_new.txt");
        // The third argument lets the panel's exact texts travel through the working template.
        // clearPage then empties the page so the reload has to bring them back.
        QVERIFY(r.page.saveTemplate(path, nullptr, true));
        r.page.clearPage(0, 0);
        QVERIFY(r.page.loadTemplate(path, true));
        QCOMPARE(r.field("Сообщение 1")->text(), panel);
    } else if (how == "typed") {
        r.field("Сообщение 1")->setText("Тревога");
    } else if (how == "template") {
        QVERIFY(r.page.loadTemplate(samplePath(), true));
        QCOMPARE(r.field("Сообщение 1")->text(), "Тревога");
    }
    r.rig.panel.clearCommands();
    QVERIFY(r.rig.runCommand(4));
    const QStringList written = r.rig.commandsWithoutPolls().filter("+SM01=");
    QCOMPARE(written, sent.isEmpty() ? QStringList() : QStringList{sent});
    // If nothing was sent, the panel keeps its text; otherwise it holds what follows "+SM01=",
    // which starts at offset 6.
    QCOMPARE(r.rig.panel.setting("SM01"), sent.isEmpty() ? panel : sent.mid(6));
}

// Exact texts read from one panel are kept only for a panel with the same IMEI. Another IMEI, or a
// panel that gives none, gets the usual form with one added blank.
void TestSmsPage::panelTextsBelongToTheirPanel_data()
{
    QTest::addColumn<QString>("next"); // the panel of the next session
    QTest::addColumn<bool>("working"); // the texts went through the working template
    QTest::addColumn<QString>("sent");
    const QString same = "356938035643809";
    QTest::newRow("same panel") << same << false << "+SM01=Alarm";
    QTest::newRow("same panel, working template") << same << true << "+SM01=Alarm";
    QTest::newRow("another panel") << "356938035643810" << false << "+SM01=Alarm ";
    QTest::newRow("another panel, working template") << "356938035643810" << true << "+SM01=Alarm ";
    QTest::newRow("a panel without IMEI") << "" << false << "+SM01=Alarm ";
}

void TestSmsPage::panelTextsBelongToTheirPanel()
{
    QFETCH(QString, next);
    QFETCH(bool, working);
    QFETCH(QString, sent);
    PageRig r;
    r.rig.panel.setImei("356938035643809");
    QVERIFY(r.connect());
    r.rig.panel.setSetting("SM01", "Alarm");
    QVERIFY(r.rig.runCommand(3));
    if (working) {
        const QString path = r.dir.filePath("sms_new.txt");
        QVERIFY(r.page.saveTemplate(path, nullptr, true));
        r.page.clearPage(0, 0);
        QVERIFY(r.page.loadTemplate(path, true));
    }
    // Written in the next session, not read there.
    if (next.isEmpty())
        r.rig.panel.setBuild(35); // asks no IMEI
    else
        r.rig.panel.setImei(next);
    // The panel's text changes before the next session, and the field still shows "Alarm", which
    // proves the text was not read again.
    r.rig.panel.setSetting("SM01", "Тревога");
    QVERIFY(r.reconnect());
    QCOMPARE(r.field("Сообщение 1")->text(), "Alarm");
    QVERIFY(r.rig.runCommand(4));
    QCOMPARE(r.rig.commandsWithoutPolls().filter("+SM01="), QStringList{sent});
}

// Outer blanks are trimmed, inner double blanks stay and one blank is added. At the rig's default
// build, all 34 fields are written.
void TestSmsPage::writeTrimsAndAddsOneBlank()
{
    PageRig r;
    QVERIFY(r.connect());
    r.field("Сообщение 1")->setText("   Тревога  в доме  ");
    QVERIFY(r.rig.runCommand(4));
    QCOMPARE(r.rig.commandsWithoutPolls().first(), "+SM01=Тревога  в доме ");
    QCOMPARE(r.rig.panel.setting("SM01"), "Тревога  в доме ");
    QCOMPARE(r.rig.commandsWithoutPolls().size(), 34);
}

// A text with a tab is not sent and is logged, and writing goes on with the next field, "+SM04".
void TestSmsPage::unsendableTextLogged()
{
    PageRig r;
    QVERIFY(r.connect());
    r.field("Сообщение 3")->setText("a\tb");
    QVERIFY(r.rig.runCommand(4));
    QVERIFY(!r.rig.commandsWithoutPolls().join(' ').contains("+SM03="));
    QVERIFY(r.rig.commandsWithoutPolls().contains("+SM04=Нет 220 В "));
    QVERIFY(r.rig.log().contains("Ошибка при записи SMS: \"a\tb\""));
}

void TestSmsPage::fixedGroupOrder_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("read") << 3;
    QTest::newRow("write") << 4;
}

// The template lists the groups in reverse and splits SensorBox in two. Reading and writing both
// send in the page's own order: system 01, both sensors 10 and 11, then charms, sections, codes,
// loops, keypads and relays. c.mid(3, 2) takes the two hex digits after "+SM".
void TestSmsPage::fixedGroupOrder()
{
    QFETCH(int, command);
    PageRig r;
    // Every group, none in the page's order.
    const QString path = r.dir.filePath("reordered.txt");
    QVERIFY(writeFile(path, SmsTemplate::encodeFile("Title=Реле|1|RelayBox|0\n"
                                                    "Value=Реле 1|р|160|0|l|0\n"
                                                    "Title=Клавиатуры|1|KeyboardBox|0\n"
                                                    "Value=Клавиатура 1|к|112|0|l|0\n"
                                                    "Title=Шлейфы|1|LoopBox|0\n"
                                                    "Value=Шлейф 1|ш|96|0|l|0\n"
                                                    "Title=Коды|1|KeyboardCodeBox|0\n"
                                                    "Value=Код 1|код|128|0|l|0\n"
                                                    "Title=Разделы|1|SectionBox|0\n"
                                                    "Value=Раздел 1|раздел|64|0|l|0\n"
                                                    "Title=Брелоки|1|CharmBox|0\n"
                                                    "Value=Брелок 1|б|48|0|l|0\n"
                                                    "Title=Датчики|2|SensorBox|0\n"
                                                    "Value=Датчик 1|д|16|0|l|0\n"
                                                    "Title=Системные|1|SystemBox|0\n"
                                                    "Value=Сообщение 1|с|1|0|l|0\n"
                                                    "Title=Датчики еще|1|SensorBox|0\n"
                                                    "Value=Датчик 2|д2|17|0|l|0\n")));
    QVERIFY(r.page.loadTemplate(path, false));
    QVERIFY(r.connect());
    QVERIFY(r.rig.runCommand(quint8(command)));
    QStringList numbers;
    for (const QString &c : r.rig.commandsWithoutPolls())
        numbers << c.mid(3, 2);
    QCOMPARE(numbers, QStringList({"01", "10", "11", "30", "40", "80", "60", "70", "A0"}));
}

// prepareForRead empties every field before a read.
void TestSmsPage::clearBeforeReadEmptiesTheTexts()
{
    PageRig r;
    QVERIFY(r.page.fieldCount() > 0);
    r.page.prepareForRead(PageRegistry::find(PageCode::Sms), false);
    for (int n = 1; n <= r.page.fieldCount(); ++n)
        QVERIFY2(r.page.edit(n)->text().isEmpty(), qPrintable(r.page.legend(n)->text()));

    // On a panel of build 35 the texts it cannot hold are not read: they
    // keep the template's text (it goes back into "sms_new.txt").
    QVERIFY(r.page.loadTemplate(samplePath(), false));
    // At build 35, only the fields the panel can hold are emptied; "Раздел 3" and the relay group
    // keep their template texts.
    r.page.applyBuild(35);
    r.page.prepareForRead(PageRegistry::find(PageCode::Sms), false);
    QCOMPARE(r.field("Раздел 3")->text(), "Подвал"); // from build 40
    QCOMPARE(r.field("Реле 1")->text(), "Реле 1");   // its group from 38
    QCOMPARE(r.field("Раздел 2")->text(), "");
    QCOMPARE(r.field("Сообщение 1")->text(), "");
}

QTEST_MAIN(TestSmsPage)
#include "test_sms_page.moc"

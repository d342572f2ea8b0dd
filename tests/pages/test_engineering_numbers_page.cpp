// The engineering numbers page offscreen against the simulated panel.
#include "common/PageSession.h"
#include "pages/general/EngineeringNumbersPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The five number edits are read and set in order; setNumbers leaves an edit empty when the list
// has no entry for it.
struct PageRig : PageSession<EngineeringNumbersPage>
{
    PageRig() { page.requestTimeoutMs = kRequestTimeoutMs; }

    QStringList numbers() const
    {
        QStringList out;
        for (const QLineEdit *e : page.etN)
            out << e->text();
        return out;
    }
    void setNumbers(const QStringList &numbers)
    {
        for (int n = 0; n < 5; ++n)
            page.etN[n]->setText(numbers.value(n));
    }
};

} // namespace

class TestEngineeringNumbersPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void flagEnablesNumbers();
    void typing_data();
    void typing();
    void defaultsAndReset();
    void read_data();
    void read();
    void unansweredNumberLeftEmpty();
    void write_data();
    void write();
    void foreignTextNotSent();
    void readThenWriteSendsBackWhatWasRead();
    void settingsFile();
};

// An edit is enabled and painted with the base colour only while the flag is checked; otherwise it
// is disabled and painted with the button face colour.
void TestEngineeringNumbersPage::flagEnablesNumbers()
{
    EngineeringNumbersPage page;
    const QColor face = page.palette().color(QPalette::Button);
    const QColor window = page.palette().color(QPalette::Base);
    const auto check = [&](bool on) {
        for (const QLineEdit *e : page.etN) {
            QCOMPARE(e->isEnabled(), on);
            QCOMPARE(e->palette().color(QPalette::Base), on ? window : face);
        }
    };
    check(false);
    page.show();
    QTest::mouseClick(page.lbEnNumber, Qt::LeftButton); // the caption clicks the box
    check(true);
    page.cbEnNumber->click();
    check(false);
    // The queue, the defaults and the settings files set it without a click.
    page.cbEnNumber->setChecked(true);
    check(true);
}

// The edits let in only digits and '+', up to 30 characters; anything else typed is dropped.
void TestEngineeringNumbersPage::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("a letter is ignored") << "12a3"
                                         << "123";
    QTest::newRow("plus accepted") << "+7916"
                                   << "+7916";
    QTest::newRow("blank and punctuation ignored") << "8 (916)-1"
                                                   << "89161";
    QTest::newRow("Cyrillic ignored") << QString::fromUtf8("5ж6") << "56";
    QTest::newRow("at most 30 characters") << QString(35, '1') << QString(30, '1');
}

void TestEngineeringNumbersPage::typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    EngineeringNumbersPage page;
    page.cbEnNumber->setChecked(true);
    page.show();
    QLineEdit *edit = page.etN[2];
    edit->setFocus();
    for (const QChar c : typed) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, c.toLatin1());
        else // QTest takes only Latin-1 characters as keys
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QCOMPARE(edit->text(), text);
    // Backspace removes only the last accepted character.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), text.chopped(1));
}

void TestEngineeringNumbersPage::defaultsAndReset()
{
    EngineeringNumbersPage page;
    page.cbEnNumber->setChecked(true);
    for (QLineEdit *e : page.etN)
        e->setText("123");
    // prepareRead empties the edits but leaves the flag as it was; defaults() then clears the flag
    // and the edits, and disables them.
    page.prepareRead();
    for (QLineEdit *e : page.etN)
        QVERIFY(e->text().isEmpty());
    QVERIFY(page.cbEnNumber->isChecked());

    page.etN[4]->setText("5");
    page.defaults();
    QVERIFY(!page.cbEnNumber->isChecked());
    QVERIFY(page.etN[4]->text().isEmpty());
    QVERIFY(!page.etN[4]->isEnabled());
}

// The flag is checked only by "1". The numbers are shown whatever the flag says.
void TestEngineeringNumbersPage::read_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<bool>("checked");
    QTest::newRow("enabled, two numbers")
        << "1" << QStringList{"+79161234567", "", "84951234567", "", ""} << true;
    QTest::newRow("disabled, all five")
        << "0" << QStringList{"1", "22", "333", "4444", "+55555"} << false;
    QTest::newRow("flag other than 1") << "2" << QStringList{"", "", "", "", ""} << false;
}

void TestEngineeringNumbersPage::read()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, numbers);
    QFETCH(bool, checked);
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.setSetting("E", flag);
    for (int n = 0; n < 5; ++n)
        r.rig.panel.setSetting(QStringLiteral("j%1").arg(n), numbers[n]);
    // The box starts opposite to the expected result, so the read has to change it.
    r.page.cbEnNumber->setChecked(!checked);
    QVERIFY(r.read());
    QCOMPARE(r.sent(), QStringList({"+E", "+j0", "+j1", "+j2", "+j3", "+j4"}));
    QCOMPARE(r.page.cbEnNumber->isChecked(), checked);
    QCOMPARE(r.page.etN[0]->isEnabled(), checked);
    QCOMPARE(r.numbers(), numbers);
    QCOMPARE(TestColours::text(r.page.lbEnNumber), TestColours::Ok);
    for (const QLabel *l : r.page.lN)
        QCOMPARE(TestColours::text(l), TestColours::Ok);
}

void TestEngineeringNumbersPage::unansweredNumberLeftEmpty()
{
    PageRig r;
    QVERIFY(r.connect());
    for (int n = 0; n < 5; ++n)
        r.rig.panel.setSetting(QStringLiteral("j%1").arg(n), QString::number(n + 1).repeated(3));
    // The panel is scripted three times to give no answer to "+j2", once for each attempt the page
    // makes.
    for (int attempt = 0; attempt < 3; ++attempt)
        r.rig.panel.expect("+j2", {});
    r.setNumbers({"9", "9", "9", "9", "9"});
    QVERIFY(r.run(3)); // without the pre-read reset: the failed read itself empties it
    // Only number 3 ends empty and is marked Fail; the numbers after it are still read.
    QCOMPARE(r.numbers(), QStringList({"111", "222", "", "444", "555"}));
    QCOMPARE(TestColours::text(r.page.lN[2]), TestColours::Fail);
    QCOMPARE(TestColours::text(r.page.lN[3]), TestColours::Ok);
}

// Writes go out as "+E=" and then upper-case "+J<n>=". With the flag checked but every number
// empty, "+E=0" is sent and the box ends unchecked.
void TestEngineeringNumbersPage::write_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("checkedAfter");
    QTest::newRow("no numbers with the flag checked")
        << true << QStringList{"", "", "", "", ""}
        << QStringList{"+E=0", "+J0=", "+J1=", "+J2=", "+J3=", "+J4="} << false;
    QTest::newRow("numbers 1 and 3 only")
        << true << QStringList{"111", "", "+333", "", ""}
        << QStringList{"+E=1", "+J0=111", "+J1=", "+J2=+333", "+J3=", "+J4="} << true;
    QTest::newRow("numbers kept, flag off")
        << false << QStringList{"1", "2", "3", "4", "5"}
        << QStringList{"+E=0", "+J0=1", "+J1=2", "+J2=3", "+J3=4", "+J4=5"} << false;
}

void TestEngineeringNumbersPage::write()
{
    QFETCH(bool, flag);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, commands);
    QFETCH(bool, checkedAfter);
    PageRig r;
    QVERIFY(r.connect());
    // The panel starts with the opposite flag and a different j1, so the checks show what the
    // write sent.
    r.rig.panel.setSetting("E", flag ? "0" : "1");
    r.rig.panel.setSetting("j1", "999");
    r.page.cbEnNumber->setChecked(flag);
    r.setNumbers(numbers);
    QVERIFY(r.write());
    QCOMPARE(r.sent(), commands);
    QCOMPARE(r.page.cbEnNumber->isChecked(), checkedAfter);
    QCOMPARE(r.rig.panel.setting("E"), checkedAfter ? "1" : "0");
    for (int n = 0; n < 5; ++n)
        QCOMPARE(r.rig.panel.setting(QStringLiteral("j%1").arg(n)), numbers[n]);
    QCOMPARE(TestColours::text(r.page.lbEnNumber), TestColours::Ok);
    for (const QLabel *l : r.page.lN)
        QCOMPARE(TestColours::text(l), TestColours::Ok);
}

void TestEngineeringNumbersPage::foreignTextNotSent()
{
    // A hand-edited settings file may hold what the keys never let in.
    PageRig r;
    QVERIFY(r.connect());
    IniFile ini;
    ini.setValue("FormEnNumber", "cbEnNumber", "1");
    // etN1 maps to the first edit; its text holds characters the keys never let in, so "+J0" is
    // never sent, j0 stays "01", and its label is marked Fail.
    ini.setValue("FormEnNumber", "etN1", "112;+E=0");
    ini.setValue("FormEnNumber", "etN2", "+7916");
    r.page.loadSettings(ini);
    r.rig.panel.setSetting("j0", "01");
    QVERIFY(r.write());
    QCOMPARE(r.sent(), QStringList({"+E=1", "+J1=+7916", "+J2=", "+J3=", "+J4="}));
    QCOMPARE(r.rig.panel.setting("j0"), "01");
    QCOMPARE(TestColours::text(r.page.lN[0]), TestColours::Fail);
    QVERIFY(r.rig.log().contains(QStringLiteral("Ошибка при записи инженерных номеров!")));
}

// A read followed by a write sends back exactly the flag and the five numbers that were read.
void TestEngineeringNumbersPage::readThenWriteSendsBackWhatWasRead()
{
    PageRig r;
    QVERIFY(r.connect());
    const QStringList numbers{"+79161234567", "", "84951234567", "1", ""};
    r.rig.panel.setSetting("E", "1");
    for (int n = 0; n < 5; ++n)
        r.rig.panel.setSetting(QStringLiteral("j%1").arg(n), numbers[n]);
    QVERIFY(r.read());
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QStringList expected{"+E=1"};
    for (int n = 0; n < 5; ++n)
        expected << QStringLiteral("+J%1=").arg(n) + numbers[n];
    QCOMPARE(r.sent(), expected);
}

void TestEngineeringNumbersPage::settingsFile()
{
    EngineeringNumbersPage page;
    page.cbEnNumber->setChecked(true);
    page.etN[0]->setText("+7916");
    page.etN[3]->setText("8495");
    IniFile ini;
    page.saveSettings(ini);
    // The keys are saved as cbEnNumber and etN1 to etN5, so etN4 holds the fourth edit.
    QCOMPARE(ini.keys("FormEnNumber"),
             QStringList({"cbEnNumber", "etN1", "etN2", "etN3", "etN4", "etN5"}));
    QCOMPARE(ini.value("FormEnNumber", "cbEnNumber"), "1");
    QCOMPARE(ini.value("FormEnNumber", "etN4"), "8495");

    EngineeringNumbersPage loaded;
    loaded.loadSettings(ini);
    QVERIFY(loaded.cbEnNumber->isChecked());
    QVERIFY(loaded.etN[0]->isEnabled());
    QCOMPARE(loaded.etN[0]->text(), "+7916");
    QCOMPARE(loaded.etN[3]->text(), "8495");

    // Missing keys: edits emptied, the check box unchanged.
    loaded.loadSettings(IniFile());
    QVERIFY(loaded.cbEnNumber->isChecked());
    QVERIFY(loaded.etN[0]->text().isEmpty());
}

QTEST_MAIN(TestEngineeringNumbersPage)
#include "test_engineering_numbers_page.moc"

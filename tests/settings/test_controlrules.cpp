/*
 * Checks the rules that save a page's controls into an INI section and load them back, with
 * FixturePage as the page. saveControls writes one key per named control in depth-first creation
 * order, and PageFamily decides which kinds count. loadControls applies a present value, or a
 * default for each kind and family when the key is missing. Most tests make a fresh page dirty,
 * run one rule and compare one control's state text, so a reset can be told from no change. A
 * round trip, a radio-group case and markIsTrue's reading of marks as booleans complete the set.
 */
#include "page_fixture.h"

#include "settings/ControlRules.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTest>

// Registering PageFamily lets it serve as a data column.
Q_DECLARE_METATYPE(PageFamily)

namespace {

// This must match the section header that sectionWith writes.
const QString Section = QStringLiteral("formTest");

// The given lines must already end in CRLF; only the section header is added here.
IniFile sectionWith(const QByteArray &lines)
{
    return IniFile::fromBytes("[formTest]\r\n" + lines);
}

} // namespace

class TestControlRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savedKeys_data();
    void savedKeys();
    void savedValues();
    void loadMissing_data();
    void loadMissing();
    void loadPresent_data();
    void loadPresent();
    void radioGroupFromFile_data();
    void radioGroupFromFile();
    void roundTrip_data();
    void roundTrip();
    void markIsTrue_data();
    void markIsTrue();
};

void TestControlRules::savedKeys_data()
{
    QTest::addColumn<PageFamily>("family");
    QTest::addColumn<QStringList>("keys");
    // Creation order, depth first: etNested sits inside the first group box.
    QTest::newRow("TformIncl page")
        << PageFamily::Incl
        << QStringList{"etO",      "meTO1",       "seDelay", "cbSyr",   "rbAuto",   "rbManual",
                       "etNested", "rbShowcase1", "cbType",  "btnAdd1", "lbRadioId"};
    QTest::newRow("form page") << PageFamily::Form
                               << QStringList{"etO",    "meTO1",    "seDelay",  "cbSyr",
                                              "rbAuto", "rbManual", "etNested", "rbShowcase1",
                                              "cbType", "cbLock"};
}

void TestControlRules::savedKeys()
{
    QFETCH(PageFamily, family);
    QFETCH(QStringList, keys);
    FixturePage page(Section, family);
    IniFile ini;
    saveControls(ini, Section, &page, family);
    QCOMPARE(ini.keys(Section), keys);
    // Only the page's own section is written.
    QCOMPARE(ini.sections(), QStringList{Section});
}

void TestControlRules::savedValues()
{
    FixturePage page(Section, PageFamily::Incl);
    page.makeDirty();
    page.meTO1->hide(); // hidden controls are saved like visible ones
    // Unchecking rbShowcase1 makes its saved value 0, against its true mark.
    page.rbShowcase1->setChecked(false);
    IniFile ini;
    saveControls(ini, Section, &page, PageFamily::Incl);
    // Booleans are saved as 1/0, and the caption is encoded in windows-1251, so these are raw
    // bytes, not UTF-8.
    const QByteArray expected = "[formTest]\r\n"
                                "etO=dirty\r\n"
                                "meTO1=99\r\n"
                                "seDelay=77\r\n"
                                "cbSyr=1\r\n"
                                "rbAuto=0\r\n"
                                "rbManual=1\r\n"
                                "etNested=dirty\r\n"
                                "rbShowcase1=0\r\n"
                                "cbType=2\r\n"
                                "btnAdd1=" +
                                QStringEncoder("windows-1251")(QStringLiteral("Удалить")) +
                                "\r\n"
                                "lbRadioId=1234\r\n";
    QCOMPARE(ini.toBytes(), expected);

    // No selection is saved as -1, and saving again overwrites the existing key.
    page.cbType->setCurrentIndex(-1);
    saveControls(ini, Section, &page, PageFamily::Incl);
    QCOMPARE(ini.value(Section, QStringLiteral("cbType")), QStringLiteral("-1"));
}

void TestControlRules::loadMissing_data()
{
    QTest::addColumn<PageFamily>("family");
    QTest::addColumn<bool>("captions");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    const auto I = PageFamily::Incl;
    const auto F = PageFamily::Form;
    // Dirty states: etO "dirty", meTO1 "99", seDelay 77, cbSyr 1, rbAuto 0,
    // rbShowcase1 1, cbType 2, cbLock 2, btnAdd1 "Удалить", lbRadioId "1234".
    QTest::newRow("incl edit: default mark") << I << false << "etO"
                                             << "0050";
    QTest::newRow("incl nested edit: default mark") << I << false << "etNested"
                                                    << "abc";
    // A Form edit with no key is emptied, not set to its mark.
    QTest::newRow("form edit: emptied") << F << false << "etO"
                                        << "";
    // Masked edits are the reverse: Incl leaves them as they are, while Form resets them to the
    // mark.
    QTest::newRow("incl masked edit: unchanged") << I << false << "meTO1"
                                                 << "99";
    QTest::newRow("form masked edit: default mark") << F << false << "meTO1"
                                                    << "15";
    QTest::newRow("incl spin edit: unchanged") << I << false << "seDelay"
                                               << "77";
    QTest::newRow("form spin edit: unchanged") << F << false << "seDelay"
                                               << "77";
    // A missing key unchecks the check box on Incl pages; Form leaves it.
    QTest::newRow("incl check box: unchecked") << I << false << "cbSyr"
                                               << "0";
    QTest::newRow("form check box: unchanged") << F << false << "cbSyr"
                                               << "1";
    QTest::newRow("incl radio: default mark true") << I << false << "rbAuto"
                                                   << "1";
    QTest::newRow("incl radio: default mark false") << I << false << "rbManual"
                                                    << "0";
    // The showcase group overrides the true mark.
    QTest::newRow("incl SHOWCASE radio: unchecked despite its mark") << I << false << "rbShowcase1"
                                                                     << "0";
    QTest::newRow("form radio: unchanged") << F << false << "rbAuto"
                                           << "0";
    QTest::newRow("form SHOWCASE radio: unchanged") << F << false << "rbShowcase1"
                                                    << "1";
    QTest::newRow("incl list box: first item") << I << false << "cbType"
                                               << "0";
    QTest::newRow("form list box: first item") << F << false << "cbType"
                                               << "0";
    // An extended list is untouched on Incl pages but reset to the first item on Form pages.
    QTest::newRow("incl extended list box: untouched") << I << false << "cbLock"
                                                       << "2";
    QTest::newRow("form extended list box: first item") << F << false << "cbLock"
                                                        << "0";
    // The caption is reset only when the Incl page loads button captions; Form pages keep it even
    // with the flag set.
    QTest::newRow("sensor page button: Добавить") << I << true << "btnAdd1"
                                                  << "Добавить";
    QTest::newRow("other incl page button: unchanged") << I << false << "btnAdd1"
                                                       << "Удалить";
    QTest::newRow("form page button: unchanged") << F << true << "btnAdd1"
                                                 << "Удалить";
    QTest::newRow("extended label: unchanged") << I << false << "lbRadioId"
                                               << "1234";
}

void TestControlRules::loadMissing()
{
    QFETCH(PageFamily, family);
    QFETCH(bool, captions);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    // An empty file and a file whose section lacks the keys behave the same.
    for (const QByteArray &file : {QByteArray(), QByteArray("[formTest]\r\nother=1\r\n")}) {
        FixturePage page(Section, family, captions);
        page.makeDirty();
        // A fresh page for each file keeps the first load from hiding the second.
        loadControls(IniFile::fromBytes(file), Section, &page, family, captions);
        QCOMPARE(page.state(control), expected);
    }
}

void TestControlRules::loadPresent_data()
{
    QTest::addColumn<PageFamily>("family");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    const auto I = PageFamily::Incl;
    const auto F = PageFamily::Form;
    QTest::newRow("edit text") << I << "etO" << QByteArray("0123") << "0123";
    // A key that is present but empty clears the edit rather than restoring its mark.
    QTest::newRow("edit present but empty") << I << "etO" << QByteArray("") << "";
    QTest::newRow("form edit text") << F << "etO" << QByteArray("x y") << "x y";
    QTest::newRow("masked edit") << I << "meTO1" << QByteArray("12") << "12";
    QTest::newRow("form masked edit") << F << "meTO1" << QByteArray("07") << "07";
    QTest::newRow("spin edit") << I << "seDelay" << QByteArray("42") << "42";
    // Empty or non-numeric text leaves a spin box unchanged, while a number above its range is
    // clamped to 255.
    QTest::newRow("spin edit empty: unchanged") << I << "seDelay" << QByteArray("") << "77";
    QTest::newRow("spin edit not a number: unchanged")
        << F << "seDelay" << QByteArray("abc") << "77";
    QTest::newRow("spin edit above range: clamped")
        << I << "seDelay" << QByteArray("99999") << "255";
    QTest::newRow("check box 1") << I << "cbSyr" << QByteArray("1") << "1";
    QTest::newRow("check box 0") << I << "cbSyr" << QByteArray("0") << "0";
    // "abc" unchecks the box on Incl pages but leaves it unchanged on Form pages.
    QTest::newRow("check box abc") << I << "cbSyr" << QByteArray("abc") << "0";
    QTest::newRow("form check box 0") << F << "cbSyr" << QByteArray("0") << "0";
    QTest::newRow("form check box abc: unchanged") << F << "cbSyr" << QByteArray("abc") << "1";
    QTest::newRow("radio 1") << I << "rbAuto" << QByteArray("1") << "1";
    QTest::newRow("SHOWCASE radio 1") << I << "rbShowcase1" << QByteArray("1") << "1";
    QTest::newRow("SHOWCASE radio 0") << I << "rbShowcase1" << QByteArray("0") << "0";
    QTest::newRow("form radio 1") << F << "rbAuto" << QByteArray("1") << "1";
    QTest::newRow("list index") << I << "cbType" << QByteArray("1") << "1";
    QTest::newRow("list last index") << F << "cbType" << QByteArray("2") << "2";
    // Out-of-range or negative indexes select nothing (-1), but non-numeric text selects the first
    // item.
    QTest::newRow("list index beyond items") << I << "cbType" << QByteArray("3") << "-1";
    QTest::newRow("list index far beyond") << F << "cbType" << QByteArray("2147483647") << "-1";
    QTest::newRow("list no selection") << I << "cbType" << QByteArray("-1") << "-1";
    QTest::newRow("list negative") << I << "cbType" << QByteArray("-7") << "-1";
    QTest::newRow("list not a number") << I << "cbType" << QByteArray("two") << "0";
    QTest::newRow("incl extended list: ignored") << I << "cbLock" << QByteArray("1") << "2";
    QTest::newRow("form extended list") << F << "cbLock" << QByteArray("1") << "1";
    QTest::newRow("form extended list beyond") << F << "cbLock" << QByteArray("9") << "-1";
    QTest::newRow("extended label") << I << "lbRadioId" << QByteArray("A1B2") << "A1B2";
    QTest::newRow("form page: extended label ignored")
        << F << "lbRadioId" << QByteArray("A1B2") << "1234";
}

void TestControlRules::loadPresent()
{
    QFETCH(PageFamily, family);
    QFETCH(QString, control);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    FixturePage page(Section, family);
    page.makeDirty();
    // Control names are ASCII, so toLatin1 keeps them whole.
    loadControls(sectionWith(control.toLatin1() + '=' + value + "\r\n"), Section, &page, family,
                 false);
    QCOMPARE(page.state(control), expected);
}

void TestControlRules::radioGroupFromFile_data()
{
    QTest::addColumn<PageFamily>("family");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("autoState");
    QTest::addColumn<QString>("manualState");

    for (const auto family : {PageFamily::Incl, PageFamily::Form}) {
        const char *f = family == PageFamily::Incl ? "incl: " : "form: ";
        // Both unchecked is allowed, even though clicking an exclusive group cannot produce it.
        QTest::addRow("%sboth unchecked", f)
            << family << QByteArray("rbAuto=0\r\nrbManual=0\r\n") << "0"
            << "0";
        // Checking rbManual later unchecks rbAuto through exclusivity, so the later key wins.
        QTest::addRow("%sboth checked: the later wins", f)
            << family << QByteArray("rbAuto=1\r\nrbManual=1\r\n") << "0"
            << "1";
        QTest::addRow("%sfirst checked", f)
            << family << QByteArray("rbAuto=1\r\nrbManual=0\r\n") << "1"
            << "0";
    }
}

// Qt keeps one button of an exclusive group checked; the file decides.
void TestControlRules::radioGroupFromFile()
{
    QFETCH(PageFamily, family);
    QFETCH(QByteArray, lines);
    QFETCH(QString, autoState);
    QFETCH(QString, manualState);
    FixturePage page(Section, family);
    page.makeDirty(); // rbManual checked
    loadControls(sectionWith(lines), Section, &page, family, false);
    QCOMPARE(page.state(QStringLiteral("rbAuto")), autoState);
    QCOMPARE(page.state(QStringLiteral("rbManual")), manualState);
    // The group still behaves as one afterwards.
    page.rbAuto->setChecked(true);
    page.rbManual->setChecked(true);
    // Checking rbManual cleared rbAuto, so the group is exclusive again after the load.
    QVERIFY(!page.rbAuto->isChecked());
}

void TestControlRules::roundTrip_data()
{
    QTest::addColumn<PageFamily>("family");
    QTest::addColumn<QStringList>("controls");
    // Only controls the family saves are compared, since the others are not in the file.
    QTest::newRow("incl") << PageFamily::Incl
                          << QStringList{"etO",    "meTO1",    "seDelay",  "cbSyr",
                                         "rbAuto", "rbManual", "etNested", "rbShowcase1",
                                         "cbType", "btnAdd1",  "lbRadioId"};
    QTest::newRow("form") << PageFamily::Form
                          << QStringList{"etO",      "meTO1",    "seDelay",     "cbSyr",  "rbAuto",
                                         "rbManual", "etNested", "rbShowcase1", "cbType", "cbLock"};
}

void TestControlRules::roundTrip()
{
    QFETCH(PageFamily, family);
    QFETCH(QStringList, controls);
    FixturePage source(Section, family, true);
    source.makeDirty();
    // '=', ';', '[' and Cyrillic text must survive saving and reloading.
    source.etO->setText(QStringLiteral("Объект = №5; ["));
    IniFile ini;
    saveControls(ini, Section, &source, family);

    FixturePage target(Section, family, true);
    // Loading from the serialized bytes checks the file format, not just the in-memory ini; with
    // captions on, btnAdd1's caption loads as well.
    loadControls(IniFile::fromBytes(ini.toBytes()), Section, &target, family, true);
    for (const QString &c : controls)
        QCOMPARE(target.state(c), source.state(c));
}

void TestControlRules::markIsTrue_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("result");
    // Matching is case-insensitive and ignores surrounding blanks; nonzero integers are true,
    // while "0", empty and "yes" are false.
    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("True with blanks") << " True " << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("yes") << "yes" << false;
}

void TestControlRules::markIsTrue()
{
    QFETCH(QString, mark);
    QFETCH(bool, result);
    // The leading :: calls the free function rather than this slot, which has the same name.
    QCOMPARE(::markIsTrue(mark), result);
}

QTEST_MAIN(TestControlRules)
#include "test_controlrules.moc"

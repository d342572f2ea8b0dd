// The general settings page offscreen against the simulated panel.
#include "common/PageSession.h"
#include "pages/general/SmsNumberDialog.h"
#include "pages/general/GeneralPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using sim::Chunk;

namespace {
// A fixed clock for the page, so any command or field that carries the time comes out the same on
// every run; the "+AS=" text in clockCommand and panelButtons, and the time suffix of "+GETPH=" in
// ownNumber, are built from it.
const QDateTime kFixedTime(QDate(2026, 12, 9), QTime(9, 5, 3));
// The message the page logs when a read stops on an answer it cannot use; the tests count it in
// the rig's log to prove it is logged once, or not at all.
const QString kReadError = QStringLiteral("Ошибка при чтении общих настроек!");
// The write-side counterpart, logged when a write stops early, for example on a lock time the list
// has no item for.
const QString kWriteError = QStringLiteral("Ошибка при записи общих настроек!");

// The page on a connected simulated panel of the given build and board.
struct PageRig : PageSession<GeneralPage>
{
    // Build and board go to the simulated panel before any connect, so the identity the page
    // adapts to comes from them; the defaults (53, standard board) are at or above the build-49
    // row of adaptToPanel_data, which shows the buzzer, IMEI and keypad-lock groups, and setClock
    // replaces the page's clock with kFixedTime.
    explicit PageRig(int build = 53, int board = 1)
    {
        rig.panel.setBuild(build);
        rig.panel.setBoard(board);
        page.setClock([] { return kFixedTime; });
    }

    // Looks a control up by object name and casts it to W; a misspelt or wrongly typed name stops
    // the run through qFatal with the name, instead of crashing later on a null pointer.
    template <typename W = QWidget> W *w(const char *name)
    {
        auto *found = page.findChild<W *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // Text colour of the named control as TestColours reads it, compared against the Ok and Fail
    // marks the page sets after each command.
    QColor colour(const char *name) { return TestColours::text(w(name)); }
};

} // namespace

// QtTest runs each private slot as a test; every slot ending in _data fills a table, and the slot
// of the same name runs once per row, reading it with QFETCH or QTEST.
class TestGeneralPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createdAndDefaults();
    void keyHandling();
    void adaptToPanel_data();
    void adaptToPanel();
    void programOptions_data();
    void programOptions();
    void loadRederivesEnabledStates_data();
    void loadRederivesEnabledStates();

    void writeObjectAndKey_data();
    void writeObjectAndKey();
    void automaticModeFromFileWrittenAsLoaded();
    void autoModeForcesBothOff();
    void armingDelayFromBuild28_data();
    void armingDelayFromBuild28();
    void readValues_data();
    void readValues();
    void readEndsOnBrokenAnswer_data();
    void readEndsOnBrokenAnswer();
    void errAnswerKeepsValue();
    void lockTimeOutOfRangeEndsWrite();
    void readThenWriteSendsBackWhatWasRead();
    void cancelPoints_data();
    void cancelPoints();
    void clockCommand();
    void panelButtons_data();
    void panelButtons();
    void rebootReconnects();
    void ownNumber();
};

// Runs without a panel: it checks what a new page shows, then that defaults() resets each control
// that was moved off its default beforehand.
void TestGeneralPage::createdAndDefaults()
{
    GeneralPage page;
    auto find = [&](const char *n) { return page.findChild<QWidget *>(n); };
    // A new page has instant alarm buttons; the defaults end on the 4-second hold.
    QVERIFY(page.findChild<QRadioButton *>("rbAlarmBtnOn")->isChecked());
    // Before any panel or program options, only the buzzer group of these is visible; IMEI,
    // Button2, the outputs group, RzGroupBox8 and reboot wait for adaptToPanel or
    // applyProgramOptions.
    QVERIFY(find("RzGroupBox9")->isVisibleTo(&page));
    QVERIFY(!find("IMEIident")->isVisibleTo(&page));
    QVERIFY(!find("Button2")->isVisibleTo(&page));
    QVERIFY(!find("RzGroupBox2")->isVisibleTo(&page));
    QVERIFY(!find("RzGroupBox8")->isVisibleTo(&page));
    QVERIFY(!find("btnReboot")->isVisibleTo(&page));

    // Every control is first set away from its default, so each assert after defaults() proves a
    // reset rather than a value left untouched; "x" is a non-numeric time.
    page.findChild<QLineEdit *>("etO")->setText("1234");
    page.findChild<QLineEdit *>("etKey")->setText("1");
    page.findChild<QLineEdit *>("etTime")->setText("x");
    page.findChild<QLineEdit *>("etSignal")->setText("20");
    page.findChild<QRadioButton *>("rbAT")->click();
    page.findChild<QRadioButton *>("rbBothOn")->click();
    page.findChild<QRadioButton *>("RadioButton2")->click();
    page.findChild<QCheckBox *>("cbSyr")->setChecked(true);
    page.findChild<QCheckBox *>("IMEIidentChB")->setChecked(true);
    page.findChild<QCheckBox *>("adelay")->setChecked(true);
    page.findChild<QComboBox *>("RzComboBox1")->setCurrentIndex(7);

    // Object "0050" and key "7486" are the defaults that later tests also see filled in for empty
    // or all-zero input.
    page.defaults();
    QCOMPARE(page.findChild<QLineEdit *>("etO")->text(), "0050");
    QCOMPARE(page.findChild<QLineEdit *>("etKey")->text(), "7486");
    QVERIFY(page.findChild<QLineEdit *>("etTime")->text().isEmpty());
    QVERIFY(page.findChild<QLineEdit *>("etSignal")->text().isEmpty());
    QVERIFY(page.findChild<QRadioButton *>("rbAuto")->isChecked());
    QVERIFY(page.findChild<QRadioButton *>("rbBothOff")->isChecked());
    // With automatic mode selected the state buttons in RzGroupBox4 are disabled, even though
    // rbBothOff is checked.
    QVERIFY(!find("RzGroupBox4")->isEnabled());
    QVERIFY(page.findChild<QRadioButton *>("RadioButton1")->isChecked());
    QVERIFY(page.findChild<QRadioButton *>("rbAlarmBtnOn4")->isChecked());
    QVERIFY(!page.findChild<QRadioButton *>("rbAlarmBtnOn")->isChecked());
    QVERIFY(!page.findChild<QCheckBox *>("cbSyr")->isChecked());
    QVERIFY(!page.findChild<QCheckBox *>("IMEIidentChB")->isChecked());
    QVERIFY(!page.findChild<QCheckBox *>("adelay")->isChecked());
    QVERIFY(page.findChild<QCheckBox *>("CheckBox1")->isChecked());
    auto *lock = page.findChild<QComboBox *>("RzComboBox1");
    // The lock list has 11 items and falls back to "5 мин"; it is enabled because defaults()
    // checks CheckBox1.
    QCOMPARE(lock->currentText(), "5 мин");
    QVERIFY(lock->isEnabled());
    QCOMPARE(lock->count(), 11);
}

void TestGeneralPage::keyHandling()
{
    GeneralPage page;
    page.show();
    auto *etO = page.findChild<QLineEdit *>("etO");
    etO->clear();
    etO->setFocus();
    // Filtering on typing: in this example "a" and "b" pass raised to upper case and the digits
    // pass, while "g", "-" and "Z" are dropped.
    QTest::keyClicks(etO, "a1g-Z2b");
    QCOMPARE(etO->text(), "A12B");

    auto *etKey = page.findChild<QLineEdit *>("etKey");
    etKey->clear();
    // The key field keeps the digit and drops "x".
    QTest::keyClicks(etKey, "x9");
    QCOMPARE(etKey->text(), "9");
    etKey->clear();
    // An empty key field is refilled with the default key when focus leaves it; the FocusOut event
    // is delivered directly, so the handler runs without moving real focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(etKey, &out);
    QCOMPARE(etKey->text(), "7486");

    // The captions select their buttons; automatic control switches both outputs off.
    auto *group = page.findChild<QGroupBox *>("RzGroupBox2");
    // The outputs group is hidden on a new page, so it is shown here to put its captions on screen
    // for the mouse clicks.
    group->show();
    // Clicking a caption checks its radio button; choosing AT enables the state buttons in
    // RzGroupBox4.
    QTest::mouseClick(page.findChild<QLabel *>("lbAT"), Qt::LeftButton);
    QVERIFY(page.findChild<QRadioButton *>("rbAT")->isChecked());
    QVERIFY(page.findChild<QGroupBox *>("RzGroupBox4")->isEnabled());
    QTest::mouseClick(page.findChild<QLabel *>("lbFOn"), Qt::LeftButton);
    QVERIFY(page.findChild<QRadioButton *>("rbFOn")->isChecked());
    // Clicking the automatic caption does more than select rbAuto: it checks rbBothOff and
    // disables the state group again.
    QTest::mouseClick(page.findChild<QLabel *>("lbAuto"), Qt::LeftButton);
    QVERIFY(page.findChild<QRadioButton *>("rbBothOff")->isChecked());
    QVERIFY(!page.findChild<QGroupBox *>("RzGroupBox4")->isEnabled());

    auto *lockOn = page.findChild<QCheckBox *>("CheckBox1");
    auto *lockTime = page.findChild<QComboBox *>("RzComboBox1");
    // The lock list's enabled state follows CheckBox1 on both setChecked and click, so unchecking
    // disables it and clicking the box back on enables it.
    lockOn->setChecked(false);
    QVERIFY(!lockTime->isEnabled());
    lockOn->click();
    QVERIFY(lockTime->isEnabled());
}

void TestGeneralPage::adaptToPanel_data()
{
    // Each row gives the expected visibility of the buzzer, IMEI and keypad-lock groups; the rows
    // place the buzzer from build 30, IMEI from build 49, and hide the keypad lock on board kind
    // 2.
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("buzzer");
    QTest::addColumn<bool>("imei");
    QTest::addColumn<bool>("keypadLock");
    QTest::newRow("build 29, standard board") << 29 << 1 << false << false << true;
    QTest::newRow("build 30") << 30 << 1 << true << false << true;
    QTest::newRow("build 48") << 48 << 1 << true << false << true;
    QTest::newRow("build 49") << 49 << 1 << true << true << true;
    QTest::newRow("dry-contact board") << 53 << 2 << true << true << false;
}

void TestGeneralPage::adaptToPanel()
{
    QFETCH(int, build);
    QFETCH(int, board);
    GeneralPage page;
    // Another panel first, so every group moves.
    PanelIdentity other;
    // The first identity is picked against the row: a build under 49 is preceded by 53 and any
    // other by 20, and the board is swapped; for the row "build 29" the page first sees 53 on
    // board 2, so all three groups must change state for the checks to pass.
    other.FirmwareBuild = build < 49 ? 53 : 20;
    other.BoardKind = board == 1 ? 2 : 1;
    page.adaptToPanel(other);
    PanelIdentity id;
    id.FirmwareBuild = quint16(build);
    id.BoardKind = board;
    page.adaptToPanel(id);
    auto shown = [&](const char *n) { return page.findChild<QWidget *>(n)->isVisibleTo(&page); };
    QTEST(shown("RzGroupBox9"), "buzzer");
    QTEST(shown("IMEIident"), "imei");
    QTEST(shown("Button2"), "imei");
    QTEST(shown("RzGroupBox7"), "keypadLock");
    // The object group, the key field and the reboot button stay shown or enabled on every row,
    // whatever the build or board.
    QVERIFY(shown("RzGroupBox5"));
    QVERIFY(shown("etKey"));
    QVERIFY(page.findChild<QPushButton *>("btnReboot")->isEnabled());
}

void TestGeneralPage::programOptions_data()
{
    // Each row is the raw bytes of a program settings file, with the expected visibility of the
    // outputs group (showOuts) and of the control buttons (CButtons).
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("outputs");
    QTest::addColumn<bool>("control");
    QTest::newRow("nothing") << QByteArray() << false << false;
    QTest::newRow("showOuts=1, CButtons=1")
        << QByteArray("[formCommon]\r\nshowOuts=1\r\n[Buttons]\r\nCButtons=1\r\n") << true << true;
    // "true" counts as on for showOuts just as "1" does; an empty file shows neither group.
    QTest::newRow("showOuts=true")
        << QByteArray("[formCommon]\r\nshowOuts=true\r\n") << true << false;
    QTest::newRow("showOuts=0, CButtons=0")
        << QByteArray("[formCommon]\r\nshowOuts=0\r\n[Buttons]\r\nCButtons=0\r\n") << false
        << false;
}

void TestGeneralPage::programOptions()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, outputs);
    QFETCH(bool, control);
    GeneralPage page;
    // The outputs are first put into AT with the second output on, so the checks can tell whether
    // applying the options resets them.
    page.findChild<QRadioButton *>("rbAT")->click();
    page.findChild<QRadioButton *>("rbSOn")->click();
    IniFile config = IniFile::fromBytes(ini);
    page.applyProgramOptions(&config);
    QCOMPARE(page.findChild<QWidget *>("RzGroupBox2")->isVisibleTo(&page), outputs);
    // Showing the outputs group resets the mode to automatic with both outputs off; leaving it
    // hidden keeps the AT choice made above.
    QCOMPARE(page.findChild<QRadioButton *>("rbAuto")->isChecked(), outputs);
    if (outputs)
        QVERIFY(page.findChild<QRadioButton *>("rbBothOff")->isChecked());
    // The stop, start and reboot buttons follow CButtons for visibility, yet stay disabled until a
    // session enables them.
    for (const char *b : {"btnStop", "btnStart", "btnReboot"}) {
        QCOMPARE(page.findChild<QWidget *>(b)->isVisibleTo(&page), control);
        // Only a session enables them.
        QVERIFY(!page.findChild<QWidget *>(b)->isEnabled());
    }
}

void TestGeneralPage::loadRederivesEnabledStates_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("outputs"); // the selected output state afterwards
    QTest::addColumn<bool>("valuesEnabled");
    QTest::addColumn<bool>("lockTimeEnabled");
    // Automatic mode from a file keeps the state the file holds (rbSOn here), unlike a click on
    // the automatic caption, which forces both off; CheckBox1=0 disables the lock list.
    QTest::newRow("automatic keeps the file's state")
        << QByteArray("rbAuto=1\r\nrbAT=0\r\nrbBothOff=0\r\nrbFOn=0\r\nrbSOn=1\r\nrbBothOn=0\r\n"
                      "CheckBox1=0\r\n")
        << "rbSOn" << false << false;
    QTest::newRow("AT commands keep the state")
        << QByteArray("rbAuto=0\r\nrbAT=1\r\nrbBothOff=0\r\nrbFOn=0\r\nrbSOn=1\r\nrbBothOn=0\r\n"
                      "CheckBox1=1\r\n")
        << "rbSOn" << true << true;
    // An empty section leaves rbBothOff selected and both the state group and the lock list
    // disabled.
    QTest::newRow("empty section: default marks") << QByteArray() << "rbBothOff" << false << false;
}

void TestGeneralPage::loadRederivesEnabledStates()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, outputs);
    GeneralPage page;
    // Both values are moved first: etO must come back as the default because the section has no
    // etO key, while index 3 must survive because it has no RzComboBox1 key.
    page.findChild<QLineEdit *>("etO")->setText("1234");
    page.findChild<QComboBox *>("RzComboBox1")->setCurrentIndex(3);
    const IniFile ini = IniFile::fromBytes("[formCommon]\r\n" + section);
    page.loadSettings(ini);
    QVERIFY(page.findChild<QRadioButton *>(outputs)->isChecked());
    QTEST(page.findChild<QWidget *>("RzGroupBox4")->isEnabled(), "valuesEnabled");
    QTEST(page.findChild<QWidget *>("RzComboBox1")->isEnabled(), "lockTimeEnabled");
    // A missing key brings the default mark; a file without the lock time
    // leaves the list as it is.
    QCOMPARE(page.findChild<QLineEdit *>("etO")->text(), "0050");
    QCOMPARE(page.findChild<QComboBox *>("RzComboBox1")->currentIndex(), 3);

    // A write sends the lock time, so the file keeps it (the item index).
    IniFile saved;
    page.saveSettings(saved);
    QVERIFY(saved.contains("formCommon", "etO"));
    QVERIFY(saved.contains("formCommon", "CheckBox1"));
    QCOMPARE(saved.value("formCommon", "RzComboBox1"), "3");
    GeneralPage fresh;
    fresh.loadSettings(saved);
    QCOMPARE(fresh.findChild<QComboBox *>("RzComboBox1")->currentIndex(), 3);
}

void TestGeneralPage::writeObjectAndKey_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("objectSent");
    QTest::addColumn<QString>("keySent");
    // Object rows: "5" is padded on the left with zeros to "0005" and "ABC" to "0ABC", while an
    // empty or all-zero object is replaced by "0050".
    QTest::newRow("5, empty key") << "5"
                                  << ""
                                  << "0005"
                                  << "7486";
    // Key rows: an empty key becomes "7486", and a short key is completed on the left from the
    // tail of that default: "12" gets "86" to make "8612", "9" gets "486" to make "4869".
    QTest::newRow("empty object, short key") << ""
                                             << "12"
                                             << "0050"
                                             << "8612";
    QTest::newRow("all zeros") << "0000"
                               << "9"
                               << "0050"
                               << "4869";
    QTest::newRow("ABC") << "ABC"
                         << "1234"
                         << "0ABC"
                         << "1234";
}

void TestGeneralPage::writeObjectAndKey()
{
    QFETCH(QString, object);
    QFETCH(QString, key);
    QFETCH(QString, objectSent);
    QFETCH(QString, keySent);
    PageRig r;
    QVERIFY(r.connect());
    r.page.defaults();
    r.w<QLineEdit>("etO")->setText(object);
    r.w<QLineEdit>("etKey")->setText(key);
    QVERIFY(r.write());
    // The write order for build 53: object, master key, outputs mode, alarm button, siren, lock,
    // then the build-dependent "+dw", "+db" and "+P2"; every value other than object and key comes
    // from defaults().
    QCOMPARE(r.sent(), QStringList({"+o=" + objectSent, "+FMW=" + keySent, "+e=00", "+C=2",
                                    "+yt=00", "+n=C5", "+dw=0", "+db=01", "+P2=0"}));
    // The fields show the completed text that was sent, and the simulated panel stores the same
    // object and key.
    QCOMPARE(r.w<QLineEdit>("etO")->text(), objectSent);
    QCOMPARE(r.w<QLineEdit>("etKey")->text(), keySent);
    QCOMPARE(r.rig.panel.setting("o"), objectSent);
    QCOMPARE(r.rig.panel.masterKey(), keySent);
    // Each label is marked Ok once its command succeeded.
    for (const char *label : {"lbO", "lbKey", "lbAuto", "lbBothOn", "lbAlarmBtnOn4", "lbSyr"})
        QCOMPARE(r.colour(label), TestColours::Ok);
    // The key is the installer's own: shown in its field, never in the log.
    QVERIFY(!r.rig.log().contains("+FMW=" + keySent));
    // A complete write logs no write error.
    QVERIFY(!r.rig.log().contains(kWriteError));
}

void TestGeneralPage::automaticModeFromFileWrittenAsLoaded()
{
    PageRig r;
    QVERIFY(r.connect());
    // The panel starts with "13" so the check proves the write replaced it, not that it was
    // already "02".
    r.rig.panel.setSetting("e", "13");
    const IniFile ini = IniFile::fromBytes(
        "[formCommon]\r\nrbAuto=1\r\nrbAT=0\r\nrbBothOff=0\r\nrbFOn=0\r\nrbSOn=1\r\n"
        "rbBothOn=0\r\n");
    r.page.loadSettings(ini);
    QVERIFY(r.write());
    // at(2) is the outputs command, third after object and key; automatic mode loaded with the
    // second output on goes out as "02", not forced to "00".
    QCOMPARE(r.written().at(2), "+e=02");
    QCOMPARE(r.rig.panel.setting("e"), "02");
}

void TestGeneralPage::autoModeForcesBothOff()
{
    PageRig r;
    QVERIFY(r.connect());
    r.page.defaults();
    r.w<QRadioButton>("rbAT")->click();
    r.w<QRadioButton>("rbBothOn")->click();
    QVERIFY(r.write());
    // AT with both outputs on goes out as "13".
    QCOMPARE(r.written().at(2), "+e=13");

    r.w<QRadioButton>("rbAuto")->click();
    // Commands are cleared so written() holds the second write alone.
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // Selecting automatic by its button forces both outputs off, so "00" is sent and stored.
    QCOMPARE(r.written().at(2), "+e=00");
    QCOMPARE(r.rig.panel.setting("e"), "00");
}

void TestGeneralPage::armingDelayFromBuild28_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QStringList>("tail"); // what follows "+n="
    // Each row lists the writes after "+n=": "+dw" from build 28, "+db" from build 30, "+P2" from
    // build 49; the file row sets adelay=1, which goes out as "+dw=1".
    QTest::newRow("build 27: none") << 27 << false << QStringList();
    QTest::newRow("build 28: always") << 28 << false << QStringList{"+dw=0"};
    QTest::newRow("build 28, set by a settings file") << 28 << true << QStringList{"+dw=1"};
    QTest::newRow("build 30 adds the buzzer") << 30 << false << QStringList{"+dw=0", "+db=01"};
    QTest::newRow("build 49 adds IMEI ident")
        << 49 << false << QStringList{"+dw=0", "+db=01", "+P2=0"};
}

void TestGeneralPage::armingDelayFromBuild28()
{
    QFETCH(int, build);
    QFETCH(bool, fromFile);
    QFETCH(QStringList, tail);
    PageRig r(build);
    QVERIFY(r.connect());
    r.page.defaults();
    if (fromFile)
        r.page.loadSettings(IniFile::fromBytes("[formCommon]\r\nadelay=1\r\nCheckBox1=1\r\n"));
    QVERIFY(r.write());
    const QStringList writes = r.written();
    // Locating "+n=C5" and comparing everything after it keeps the check independent of the
    // commands before it.
    const qsizetype lock = writes.indexOf("+n=C5");
    QVERIFY(lock > 0);
    QCOMPARE(writes.mid(lock + 1), tail);
    // The group of the arming delay is never shown, yet written: it is read
    // from the same build, so the write sends back what the panel holds.
    r.rig.panel.clearCommands();
    // The read after the write sends "+dw" only from build 28, matching the write rows.
    QVERIFY(r.read());
    QCOMPARE(r.sent().contains("+dw"), build >= 28);
}

void TestGeneralPage::readValues_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    // Each entry names a control and a Qt property, read back by name after the read, and its
    // expected value.
    QTest::addColumn<QVariantMap>("expected"); // "control.property" -> value
    QTest::newRow("+AQ 63/63") << "AQ"
                               << "63,63"
                               << QVariantMap{{"etSignal.text", "99"},
                                              {"PSignal.value", 0},
                                              {"etError.text", "7"},
                                              {"PEr.value", 7}};
    // A plain quality answer is parsed as hex: "1F" shows 31 in the text and the bar, "02" shows
    // 2; the "63,63" row above instead shows 99 with an empty bar and 7 for the error.
    QTest::newRow("+AQ plain") << "AQ"
                               << "1F,02"
                               << QVariantMap{{"etSignal.text", "31"},
                                              {"PSignal.value", 31},
                                              {"etError.text", "2"},
                                              {"PEr.value", 2}};
    QTest::newRow("+n C5") << "n"
                           << "C5"
                           << QVariantMap{{"CheckBox1.checked", true},
                                          {"RzComboBox1.currentText", "5 мин"},
                                          {"RzComboBox1.enabled", true}};
    QTest::newRow("+n 4F") << "n"
                           << "4F"
                           << QVariantMap{{"CheckBox1.checked", false},
                                          {"RzComboBox1.currentText", "15 мин"},
                                          {"RzComboBox1.enabled", false}};
    // A lock value no list item matches still checks CheckBox1 but leaves the list with no current
    // item (index -1).
    QTest::newRow("+n out of range")
        << "n"
        << "C4" << QVariantMap{{"CheckBox1.checked", true}, {"RzComboBox1.currentIndex", -1}};
    // The buzzer answers "1" and "01" both select RadioButton1; "02" selects RadioButton2.
    QTest::newRow("buzzer 1") << "db"
                              << "1" << QVariantMap{{"RadioButton1.checked", true}};
    QTest::newRow("buzzer 01") << "db"
                               << "01" << QVariantMap{{"RadioButton1.checked", true}};
    QTest::newRow("buzzer 02 is off")
        << "db"
        << "02" << QVariantMap{{"RadioButton1.checked", false}, {"RadioButton2.checked", true}};
    QTest::newRow("+e AT, both on")
        << "e"
        << "13"
        << QVariantMap{
               {"rbAT.checked", true}, {"rbBothOn.checked", true}, {"RzGroupBox4.enabled", true}};
    // An unknown outputs state selects automatic mode and clears the state buttons, including
    // rbBothOn, which readValues checks before each read.
    QTest::newRow("+e unknown state selects nothing")
        << "e"
        << "07"
        << QVariantMap{
               {"rbAuto.checked", true}, {"rbBothOff.checked", false}, {"rbBothOn.checked", false}};
    QTest::newRow("+C 0") << "C"
                          << "0" << QVariantMap{{"rbAlarmBtnOn.checked", true}};
    QTest::newRow("+C 1") << "C"
                          << "1" << QVariantMap{{"rbAlarmBtnOff.checked", true}};
    QTest::newRow("+yt 01") << "yt"
                            << "01"
                            << QVariantMap{{"cbSyr.checked", false}, {"cbSyrB.checked", true}};
    QTest::newRow("+P2 01") << "P2"
                            << "01" << QVariantMap{{"IMEIidentChB.checked", true}};
    // The object number is shown upper-cased, whatever case the panel answers in.
    QTest::newRow("+o shown upper case") << "o"
                                         << "1a2b" << QVariantMap{{"etO.text", "1A2B"}};
}

void TestGeneralPage::readValues()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QVariantMap, expected);
    PageRig r;
    QVERIFY(r.connect());
    r.page.defaults();
    // rbBothOn is checked beforehand so the outputs rows can show that a read clears or replaces
    // it.
    r.w<QRadioButton>("rbBothOn")->setChecked(true);
    // Only one panel setting differs per row; all others keep the simulated panel's values.
    r.rig.panel.setSetting(setting, value);
    QVERIFY(r.read());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList parts = it.key().split('.');
        const QVariant actual = r.w(parts[0].toLatin1())->property(parts[1].toLatin1());
        QVERIFY2(actual == it.value(), qPrintable(it.key() + " = " + actual.toString()));
    }
    // A build-53 read sends these 11 commands in this order, whatever the value under test.
    QCOMPARE(r.sent(), QStringList({"+o", "+AC", "+FMR", "+AQ", "+e", "+C", "+yt", "+n", "+dw",
                                    "+db", "+P2"}));
    QVERIFY(!r.rig.log().contains(kReadError));
    // After a full read every field label, CheckBox1 and RadioButton1 carry the Ok colour.
    for (const char *label : {"lbO", "lbetTime", "lbKey", "lSignal", "lbAuto", "lbAlarmBtnOn",
                              "lbSyr", "CheckBox1", "RadioButton1"})
        QCOMPARE(r.colour(label), TestColours::Ok);
    // "+AQ" shows its outcome on lSignal alone.
    QCOMPARE(r.colour("lError"), r.page.palette().color(QPalette::Active, QPalette::WindowText));
}

void TestGeneralPage::readEndsOnBrokenAnswer_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("last"); // the last command sent
    QTest::addColumn<QString>("red");
    // Each row gives the answer that stops the read, the command it stops at and the control
    // marked red.
    QTest::newRow("+n not hex") << "n"
                                << "ZZ"
                                << "+n"
                                << "CheckBox1";
    QTest::newRow("+n empty") << "n"
                              << ""
                              << "+n"
                              << "CheckBox1";
    QTest::newRow("+db not a number") << "db"
                                      << "x"
                                      << "+db"
                                      << "RadioButton1";
}

void TestGeneralPage::readEndsOnBrokenAnswer()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, last);
    QFETCH(QString, red);
    PageRig r;
    QVERIFY(r.connect());
    r.rig.panel.setSetting(setting, value);
    // read() still returns true; what shows the stop is the commands sent.
    QVERIFY(r.read());
    // The read stops at the broken command: nothing after it is sent, "+P2" included, the read
    // error is logged once, and the named control turns Fail.
    QCOMPARE(r.sent().last(), last);
    QVERIFY(!r.sent().contains("+P2"));
    QCOMPARE(r.rig.log().count(kReadError), 1);
    QCOMPARE(r.colour(red.toLatin1()), TestColours::Fail);
}

// Unlike the broken answers above, an "ERR" answer or a short quality answer marks its label Fail
// but does not stop the read, which runs on to "+P2".
void TestGeneralPage::errAnswerKeepsValue()
{
    PageRig r;
    QVERIFY(r.connect());
    r.w<QLineEdit>("etO")->setText("1234");
    // An answer that carries "ERR" is no object number; short "+AQ" is no quality.
    r.rig.panel.expect("+o", {Chunk{"+o\r\nERR\r\nOK\r\n", 0}});
    r.rig.panel.setSetting("AQ", "1");
    QVERIFY(r.read());
    // The field keeps what was typed, because the "ERR" answer is not taken as a value.
    QCOMPARE(r.w<QLineEdit>("etO")->text(), "1234");
    QCOMPARE(r.colour("lbO"), TestColours::Fail);
    QCOMPARE(r.colour("lSignal"), TestColours::Fail);
    QCOMPARE(r.colour("lError"), r.page.palette().color(QPalette::Active, QPalette::WindowText));
    QCOMPARE(r.colour("lbetTime"), TestColours::Ok);
    QCOMPARE(r.sent().last(), "+P2");
}

// A read that left the lock list at index -1 makes the next write stop before "+n=": "+yt=00" is
// the last command, the write error is logged once, and the panel still holds "C4".
void TestGeneralPage::lockTimeOutOfRangeEndsWrite()
{
    PageRig r;
    QVERIFY(r.connect());
    r.page.defaults();
    r.rig.panel.setSetting("n", "C4");
    QVERIFY(r.read());
    QCOMPARE(r.w<QComboBox>("RzComboBox1")->currentIndex(), -1);
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written().last(), "+yt=00");
    QCOMPARE(r.rig.log().count(kWriteError), 1);
    QCOMPARE(r.rig.panel.setting("n"), "C4");
}

void TestGeneralPage::readThenWriteSendsBackWhatWasRead()
{
    PageRig r;
    // The panel is loaded with non-default values for every written setting, so sending back a
    // default would show.
    const QList<QPair<QString, QString>> values{{"o", "1A2B"}, {"e", "12"}, {"C", "1"},
                                                {"yt", "10"},  {"n", "4A"}, {"db", "00"},
                                                {"P2", "1"}};
    for (const auto &[name, value] : values)
        r.rig.panel.setSetting(name, value);
    // The rig is given the same master key as the panel, and the write is expected to send it back
    // as "+FMW=2580".
    r.rig.panel.setMasterKey("2580");
    r.rig.masterKey = "2580";
    QVERIFY(r.connect());
    r.page.defaults();
    QVERIFY(r.read());
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // The write sends exactly the values read, plus "+dw=0" from the panel's own setting, and
    // leaves each stored setting unchanged.
    QCOMPARE(r.sent(), QStringList({"+o=1A2B", "+FMW=2580", "+e=12", "+C=1", "+yt=10", "+n=4A",
                                    "+dw=0", "+db=00", "+P2=1"}));
    for (const auto &[name, value] : values)
        QCOMPARE(r.rig.panel.setting(name), value);
}

void TestGeneralPage::cancelPoints_data()
{
    // code goes to the worker's SetCommand; slow is the command answered late and cancelled, after
    // the commands sent once the cancel is raised.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("slow"); // cancelled while the panel answers this
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("after"); // everything sent after it
    // Cancelling during "+AC" sends nothing more, so a read checks for a cancel before "+FMR";
    // cancelling during "+yt" still sends the rest, so none is checked from there to the end.
    QTest::newRow("read: a cancel point before +FMR")
        << 3 << "+AC" << QByteArray("+AC\r\n10:00:00 01/01/26\r\nOK\r\n") << QStringList();
    QTest::newRow("read: +n and the rest follow +yt")
        << 3 << "+yt" << QByteArray("+yt\r\n00\r\nOK\r\n")
        << QStringList{"+n", "+dw", "+db", "+P2"};
    // The write rows show the same shape: a check before "+yt=", none after it.
    QTest::newRow("write: a cancel point before +yt=")
        << 4 << "+C=2" << QByteArray("+C=2\r\nOK\r\n") << QStringList();
    QTest::newRow("write: +n= and the rest follow +yt=")
        << 4 << "+yt=00" << QByteArray("+yt=00\r\nOK\r\n")
        << QStringList{"+n=C5", "+dw=0", "+db=01", "+P2=0"};
}

void TestGeneralPage::cancelPoints()
{
    QFETCH(int, code);
    QFETCH(QString, slow);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, after);
    PageRig r;
    QVERIFY(r.connect());
    r.page.defaults();
    // The late answer (300 in the chunk) holds the command open long enough for the cancel flag to
    // be set while it is pending.
    r.rig.panel.expect(slow, {Chunk{answer, 300}});
    r.rig.modem->SetCommand(quint8(code));
    // The cancel is raised only once the slow command has reached the panel, then the test waits
    // until the worker is idle (CurrentCommand 0).
    QTRY_VERIFY_WITH_TIMEOUT(r.rig.panel.commands().contains(slow), 5000);
    r.rig.dev.CancelRequested = true;
    QTRY_COMPARE_WITH_TIMEOUT(r.rig.modem->CurrentCommand(), quint8(0), 10000);
    const QStringList sent = r.sent();
    QCOMPARE(sent.mid(sent.indexOf(slow) + 1), after);
}

void TestGeneralPage::clockCommand()
{
    PageRig r;
    QVERIFY(r.connect());
    // The clock command sends the time from kFixedTime, time before day, month and two-digit year,
    // and puts the same text in etTime.
    QVERIFY(r.run(WorkerCommand::SetClock));
    QCOMPARE(r.sent(), QStringList{"+AS=09:05:03 09/12/26"});
    QCOMPARE(r.w<QLineEdit>("etTime")->text(), "09:05:03 09/12/26");
    // The panel's clock runs on from there and reads back as received.
    r.w<QLineEdit>("etTime")->clear();
    QVERIFY(r.read());
    // The panel's clock may tick over a second between the set and the read, so only the stable
    // start and end of the text are compared.
    QVERIFY(r.w<QLineEdit>("etTime")->text().startsWith("09:05:0"));
    QVERIFY(r.w<QLineEdit>("etTime")->text().endsWith(" 09/12/26"));
}

void TestGeneralPage::panelButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("LED test") << "btLamptest" << QStringList{"+t"};
    QTest::newRow("start") << "btnStart" << QStringList{"+qt"};
    // Stop is the only button here that sends more than one command: three "[" before "+sp".
    QTest::newRow("stop") << "btnStop" << QStringList{"[", "[", "[", "+sp"};
    QTest::newRow("clock") << "btnSync" << QStringList{"+AS=09:05:03 09/12/26"};
}

void TestGeneralPage::panelButtons()
{
    QFETCH(QString, button);
    QFETCH(QStringList, commands);
    PageRig r;
    auto *b = r.w<QPushButton>(button.toLatin1());
    // No worker yet: nothing happens.
    r.rig.dev.attach(nullptr);
    b->setEnabled(true);
    b->click();
    r.rig.dev.attach(r.rig.modem.get());
    QVERIFY(r.connect());
    QVERIFY(b->isEnabled());
    b->click();
    // The test waits for the last command to reach the panel and then for the worker to be idle
    // before comparing.
    QTRY_VERIFY(r.rig.panel.commands().contains(commands.last()));
    QTRY_COMPARE(r.rig.modem->CurrentCommand(), quint8(0));
    QStringList sent = r.sent();
    // The LED test may repeat "+t": its answer is not awaited.
    if (button == "btLamptest")
        sent.removeDuplicates();
    QCOMPARE(sent, commands);
    // Ending the session disables the panel buttons, except the clock button, which stays enabled.
    r.page.sessionChanged(false);
    if (button != "btnSync")
        QVERIFY(!b->isEnabled());
}

void TestGeneralPage::rebootReconnects()
{
    PageRig r;
    QVERIFY(r.connect());
    // reconnectRequested is spied on to count the new connection the page asks for after the
    // reboot.
    QSignalSpy reconnect(&r.page, &TPageBase::reconnectRequested);
    r.w<QPushButton>("btnReboot")->click();
    // The window is not held: the worker reboots the panel and ends, the
    // session ends in the window, then a new connection is asked for.
    QTRY_COMPARE(reconnect.count(), 1);
    // The worker thread has finished, only "+rb" was sent, and the disconnect was clicked once.
    QVERIFY(r.rig.modem->isFinished());
    QCOMPARE(r.sent(), QStringList{"+rb"});
    QCOMPARE(r.rig.disconnectClicks, 1);
}

void TestGeneralPage::ownNumber()
{
    PageRig r;
    QVERIFY(r.connect());
    SmsNumberDialog *dialog = r.page.smsNumberDialog();
    QCOMPARE(dialog->windowTitle(), "Номер для СМС");
    auto *edit = dialog->findChild<QLineEdit *>("Edit1");
    auto *press = dialog->findChild<QPushButton *>("Button1");
    QCOMPARE(edit->placeholderText(), "Введи номер...");
    QCOMPARE(press->text(), "Нажми");
    // The send button stays disabled for an empty field or for text carrying a carriage return and
    // a command, and is enabled for a plain number.
    QVERIFY(!press->isEnabled());
    edit->setText("12\r+rb");
    QVERIFY(!press->isEnabled());
    edit->setText("+79001234567");
    QVERIFY(press->isEnabled());
    press->click();
    // The worker takes the number through the main thread: keep serving it.
    QTRY_VERIFY(r.rig.panel.commands().contains("+GETPH=+79001234567,090503"));
    QTRY_COMPARE(r.rig.modem->CurrentCommand(), quint8(0));
    QCOMPARE(r.sent(), QStringList{"+GETPH=+79001234567,090503"});
}

QTEST_MAIN(TestGeneralPage)
#include "test_general_page.moc"

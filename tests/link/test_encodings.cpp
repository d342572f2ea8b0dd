/*
 * Qt Test cases pin the behaviour of the helpers these headers declare: reading a panel's reply up
 * to its OK line, hex-to-bits conversion, duration and loop-level text, transliteration, string
 * reversal, filling page controls from their default marks, the program folder, and waits that
 * keep the event loop running. Most cases are data-driven, so each *_data slot fills a table of
 * named rows and the matching slot fetches one row at a time and compares the helper's result. The
 * control tests build a throwaway QWidget page, mark its children through ControlKind and check
 * what ApplyDefaults changed.
 */
#include "link/ControlKind.h"
#include "link/Encodings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

class TestEncodings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so LoopLevelToText and TextToLoopLevel use a decimal point,
    // and the Russian default that loopLevelUsesLocaleSeparator sets never leaks into the next
    // test.
    void init() { QLocale::setDefault(QLocale::c()); }

    void extractPayload_data();
    void extractPayload();
    void extractText_data();
    void extractText();
    void hexToBits_data();
    void hexToBits();
    void durationText_data();
    void durationText();
    void transliterate_data();
    void transliterate();
    void loopLevelToText_data();
    void loopLevelToText();
    void loopLevelUsesLocaleSeparator();
    void textToLoopLevel_data();
    void textToLoopLevel();
    void loopLevelRoundTrip();
    void reverseText_data();
    void reverseText();
    void applyDefaults();
    void applyDefaultsLastRadioWins();
    void programFolderEndsWithSeparator();
    void responsiveWaitKeepsEventsFlowing();
    void responsiveWaitAdvancesProgress();
};

// Rows show the grammar ExtractPayload follows. The lines before the first line reading OK in any
// case are kept with their CRLF between them and trimmed of blanks and tabs, and with no OK line
// the result is empty. A line that is ERR, alone or after digits as in "12ERR", yields just "ERR"
// even with no OK after it. Values that merely contain or start with ERR or OK are ordinary
// values.
void TestEncodings::extractPayload_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("payload");
    // Most replies open with CRLF, so the first line is empty and the value sits on the second.
    QTest::newRow("digits") << "\r\n57\r\nOK\r"
                            << "57";
    QTest::newRow("err and ok") << "\r\n12ERR\r\nOK\r"
                                << "ERR";
    QTest::newRow("err line") << "\r\nERR\r\n"
                              << "ERR";
    QTest::newRow("err line, blank after") << "\r\nERR \r\nOK\r"
                                           << "ERR";
    QTest::newRow("err without line end") << "\r\nERR"
                                          << "ERR";
    QTest::newRow("value holding err") << "\r\nTERRA\r\nOK\r"
                                       << "TERRA";
    QTest::newRow("value starting with err") << "\r\nERR.net\r\nOK\r"
                                             << "ERR.net";
    QTest::newRow("value holding error") << "\r\nERROR на двери\r\nOK\r"
                                         << "ERROR на двери";
    QTest::newRow("only ok") << "\r\nOK\r"
                             << "";
    QTest::newRow("no ok") << "\r\n57\r\n"
                           << "";
    QTest::newRow("inner lines kept") << "\r\n1A\r\n2B\r\nOK\r"
                                      << "1A\r\n2B";
    QTest::newRow("blanks and tabs trimmed") << " \t 0F0F \t\r\nOK"
                                             << "0F0F";
    // Only the first OK line closes the reply, so the "34" after it is dropped.
    QTest::newRow("first ok ends") << "12\r\nOK\r\n34\r\nOK\r"
                                   << "12";
    QTest::newRow("lower-case ok") << "\r\n57\r\nok\r"
                                   << "57";
    QTest::newRow("lower-case ok after text with ok") << "\r\nbook\r\nok\r"
                                                      << "book";
    QTest::newRow("value holding ok") << "\r\ncaptionOK\r\nOK\r"
                                      << "captionOK";
    QTest::newRow("value starting with ok") << "\r\nOK, дверь\r\nOK\r"
                                            << "OK, дверь";
    QTest::newRow("value holding lower-case ok") << "\r\nbook.ru\r\nOK\r"
                                                 << "book.ru";
    QTest::newRow("last ok without its line end") << "\r\nbook.ru\r\nOK"
                                                  << "book.ru";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEncodings::extractPayload()
{
    QFETCH(QString, reply);
    QFETCH(QString, payload);
    QCOMPARE(ExtractPayload(reply), payload);
}

// ExtractText reads the same lines but keeps spaces on either side and strips only control
// characters such as tabs. An error reply still gives ERR, and a reply with no OK gives an empty
// string.
void TestEncodings::extractText_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("trailing blank kept") << "\r\nAlarm \r\nOK\r"
                                         << "Alarm ";
    QTest::newRow("blanks on both sides kept") << "\r\n Alarm  \r\nOK\r"
                                               << " Alarm  ";
    QTest::newRow("no blank") << "\r\nAlarm\r\nOK\r"
                              << "Alarm";
    QTest::newRow("tabs are control characters") << "\tA \t\r\nOK"
                                                 << "A ";
    QTest::newRow("only a blank") << "\r\n \r\nOK\r"
                                  << " ";
    QTest::newRow("empty") << "\r\nOK\r"
                           << "";
    QTest::newRow("value holding ok") << "\r\ncaptionOK \r\nOK\r"
                                      << "captionOK ";
    QTest::newRow("error") << "\r\nERR\r\n"
                           << "ERR";
    QTest::newRow("no ok") << "\r\nAlarm \r\n"
                           << "";
}

void TestEncodings::extractText()
{
    QFETCH(QString, reply);
    QFETCH(QString, text);
    QCOMPARE(ExtractText(reply), text);
    // The payload is the same text without its blanks.
    QCOMPARE(ExtractPayload(reply), text.trimmed());
}

// HexToBits takes its argument by reference, and the after column is that string once the call
// returns. On success the first four hex digits, in either case and after trimming, are replaced
// by their 16 bits, most significant first, and anything past the fourth digit is ignored, so
// "1f0a" becomes 0001 1111 0000 1010. On failure (a bad digit among the first four, fewer than
// four, or empty) the text is left trimmed and upper-cased, as " ab " becoming "AB".
void TestEncodings::hexToBits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("after");
    QTest::newRow("blanks around") << " 00ff " << true << "0000000011111111";
    QTest::newRow("example") << "1f0a" << true << "0001111100001010";
    QTest::newRow("all digits") << "89AB" << true << "1000100110101011";
    QTest::newRow("extra dropped") << "FFFF0" << true << "1111111111111111";
    QTest::newRow("control chars") << "\r\n0001\r\n" << true << "0000000000000001";
    QTest::newRow("bad digit") << "12G4" << false << "12G4";
    QTest::newRow("too short") << "ABC" << false << "ABC";
    QTest::newRow("lower kept upper on failure") << " ab " << false << "AB";
    QTest::newRow("bad after four ignored") << "0000zz" << true << "0000000000000000";
    QTest::newRow("empty") << "" << false << "";
}

void TestEncodings::hexToBits()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, after);
    QCOMPARE(HexToBits(text), ok);
    QCOMPARE(text, after);
}

// DurationText splits seconds into days of 86400, hours, minutes and seconds. Units above the
// largest non-zero one are left out, every lower one is written even when zero, and each number
// with its unit ends in a space. For example 2*86400 + 3*3600 + 4*60 + 5 = 183845 seconds gives 2
// days, 3 hours, 4 minutes and 5 seconds.
void TestEncodings::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 сек ";
    QTest::newRow("59") << qint64(59) << "59 сек ";
    QTest::newRow("minute") << qint64(60) << "1 мин 0 сек ";
    QTest::newRow("hour") << qint64(3600) << "1 ч 0 мин 0 сек ";
    QTest::newRow("3661") << qint64(3661) << "1 ч 1 мин 1 сек ";
    QTest::newRow("just under a day") << qint64(86399) << "23 ч 59 мин 59 сек ";
    QTest::newRow("day") << qint64(86400) << "1 сут 0 ч 0 мин 0 сек ";
    QTest::newRow("days") << qint64(2 * 86400 + 3 * 3600 + 4 * 60 + 5) << "2 сут 3 ч 4 мин 5 сек ";
}

void TestEncodings::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(DurationText(seconds), text);
}

// Transliterate maps Cyrillic letters to Latin one by one and leaves every other character as it
// is. Capitals mostly keep a capital first letter, as Ж to Zh and Ю to Ju, but capital Ё gives
// lower-case yo, both signs give an apostrophe, И and Й both give i, and Ш and Щ both give sh.
void TestEncodings::transliterate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin");
    QTest::newRow("capitals Щ Ё") << "Щука Ёж"
                                  << "Shuka yozh";
    QTest::newRow("soft and hard signs") << "подъезд объект ель"
                                         << "pod'ezd ob'ekt el'";
    QTest::newRow("ы") << "Ыы"
                       << "Yy";
    QTest::newRow("all lower") << "абвгдеёжзийклмнопрстуфхцчшщьыъэюя"
                               << "abvgdeyozhziiklmnoprstufhtschshsh'y'ejuja";
    QTest::newRow("all upper") << "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ"
                               << "ABVGDEyoZhZIIKLMNOPRSTUFHTsChShSh'Y'EJuJa";
    QTest::newRow("other kept") << "Zone 5: ок!"
                                << "Zone 5: ok!";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEncodings::transliterate()
{
    QFETCH(QString, text);
    QFETCH(QString, latin);
    QCOMPARE(Transliterate(text), latin);
}

// LoopLevelToText turns a raw loop reading into text with at most two decimals and no trailing
// zeros. Per these rows, 64 and below read 0, and 1000 and above read as the open-loop word. With
// offset true, 64 is added to the raw value first, so 136 with offset reads like 200 (2.12), and
// 936 with offset reaches 1000, the open reading.
void TestEncodings::loopLevelToText_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("936") << 936 << false << "13.58";
    QTest::newRow("1000 open") << 1000 << false << "обрыв";
    QTest::newRow("above 1000") << 4000 << false << "обрыв";
    QTest::newRow("936 offset open") << 936 << true << "обрыв";
    QTest::newRow("0 offset") << 0 << true << "0";
    QTest::newRow("64") << 64 << false << "0";
    QTest::newRow("negative") << -5 << false << "0";
    QTest::newRow("65") << 65 << false << "0.01";
    QTest::newRow("trailing zero dropped") << 706 << false << "10";
    QTest::newRow("one decimal") << 200 << false << "2.12";
    QTest::newRow("offset adds 64") << 136 << true << "2.12";
    QTest::newRow("999") << 999 << false << "14.56";
}

void TestEncodings::loopLevelToText()
{
    QFETCH(int, level);
    QFETCH(bool, offset);
    QFETCH(QString, text);
    QCOMPARE(LoopLevelToText(level, offset), text);
}

// With the default locale set to Russian, both directions use a comma.
void TestEncodings::loopLevelUsesLocaleSeparator()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(LoopLevelToText(936, false), QStringLiteral("13,58"));
    QCOMPARE(TextToLoopLevel(QStringLiteral("13,58"), false), 936);
    // A point is not the separator there: not a number.
    QCOMPARE(TextToLoopLevel(QStringLiteral("13.58"), false), 64);
}

// TextToLoopLevel reverses the mapping. The open-loop word anywhere in the text gives 1000, and
// text that does not parse as a number (empty, letters, nan) counts as 0 and gives 64. With offset
// true, 64 is taken off the result, so 13.58 gives 936 or 872. A value too large for an int is
// clamped to INT_MAX.
void TestEncodings::textToLoopLevel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offset");
    QTest::addColumn<int>("level");
    QTest::newRow("open offset") << "обрыв" << true << 936;
    QTest::newRow("open") << "обрыв" << false << 1000;
    QTest::newRow("open inside text") << " (обрыв) " << false << 1000;
    QTest::newRow("zero") << "0" << false << 64;
    QTest::newRow("zero offset") << "0" << true << 0;
    QTest::newRow("empty is zero") << "" << false << 64;
    QTest::newRow("13.58") << "13.58" << false << 936;
    QTest::newRow("13.58 offset") << "13.58" << true << 872;
    QTest::newRow("not a number") << "abc" << false << 64;
    QTest::newRow("not a number offset") << "abc" << true << 0;
    QTest::newRow("huge is clamped") << "1e300" << false << INT_MAX;
    QTest::newRow("nan") << "nan" << false << 64;
}

void TestEncodings::textToLoopLevel()
{
    QFETCH(QString, text);
    QFETCH(bool, offset);
    QFETCH(int, level);
    QCOMPARE(TextToLoopLevel(text, offset), level);
}

void TestEncodings::loopLevelRoundTrip()
{
    // What the edit shows must read back to a level that shows the same.
    for (int level = 65; level < 1000; ++level) {
        // Levels 65 to 999 are those the rows show as a number, between the zero floor and the
        // open reading. Comparing texts rather than levels lets a reading come back as any level
        // that shows the same text.
        const QString shown = LoopLevelToText(level, false);
        QCOMPARE(LoopLevelToText(TextToLoopLevel(shown, false), false), shown);
    }
}

// ReverseText reverses by character, so Cyrillic letters, one QChar each, come back whole; one
// character and empty text are their own reverse.
void TestEncodings::reverseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reversed");
    QTest::newRow("digits") << "123456"
                            << "654321";
    QTest::newRow("cyrillic") << "абв"
                              << "вба";
    QTest::newRow("one") << "x"
                         << "x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEncodings::reverseText()
{
    QFETCH(QString, text);
    QFETCH(QString, reversed);
    QCOMPARE(ReverseText(text), reversed);
}

// Each control carries a default mark set through ControlKind::setDefaultMark, and ApplyDefaults
// writes that mark into it according to the control's type. Line edits, including one whose kind
// is mask, take the text as it is. Combo boxes take the mark as an item index and spin boxes as a
// value, and a mark that is not a number or names no item leaves them as they were.
void TestEncodings::applyDefaults()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *edit = new QLineEdit(QStringLiteral("user text"));
    ControlKind::setDefaultMark(edit, QStringLiteral("0300"));
    auto *mask = new QLineEdit(QStringLiteral("x"));
    ControlKind::setKind(mask, "mask");
    ControlKind::setDefaultMark(mask, QStringLiteral("12:00"));
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ControlKind::setDefaultMark(combo, QStringLiteral("2"));
    auto *comboText = new QComboBox;
    comboText->addItems({QStringLiteral("a"), QStringLiteral("b")});
    // The mark names the current item's text rather than an index, so index 1 set here must
    // survive.
    comboText->setCurrentIndex(1);
    ControlKind::setDefaultMark(comboText, QStringLiteral("b"));
    auto *comboOut = new QComboBox;
    comboOut->addItems({QStringLiteral("a"), QStringLiteral("b")});
    // Mark 7 lies past the last index, 1.
    comboOut->setCurrentIndex(1);
    ControlKind::setDefaultMark(comboOut, QStringLiteral("7"));
    auto *checkOn = new QCheckBox;
    ControlKind::setDefaultMark(checkOn, QStringLiteral("TRUE"));
    auto *checkOff = new QCheckBox;
    // Already checked, so this box only shows that a mark of 1 keeps it checked.
    checkOff->setChecked(true);
    ControlKind::setDefaultMark(checkOff, QStringLiteral("1"));
    auto *spin = new QSpinBox;
    // A QSpinBox's default range stops at 99, so 120 needs a wider one to be kept.
    spin->setRange(0, 500);
    ControlKind::setDefaultMark(spin, QStringLiteral("120"));
    auto *spinBad = new QSpinBox;
    // The default range holds 5; the mark x is not a number, so 5 must remain.
    spinBad->setValue(5);
    ControlKind::setDefaultMark(spinBad, QStringLiteral("x"));
    auto *unmarked = new QLineEdit(QStringLiteral("keep"));
    auto *editableCombo = new QComboBox;
    editableCombo->setEditable(true);
    editableCombo->setEditText(QStringLiteral("typed"));
    for (QWidget *w :
         {static_cast<QWidget *>(edit), static_cast<QWidget *>(mask), static_cast<QWidget *>(combo),
          static_cast<QWidget *>(comboText), static_cast<QWidget *>(comboOut),
          static_cast<QWidget *>(checkOn), static_cast<QWidget *>(checkOff),
          static_cast<QWidget *>(spin), static_cast<QWidget *>(spinBad),
          static_cast<QWidget *>(unmarked), static_cast<QWidget *>(editableCombo)}) {
        // Page controls are named; the settings files and the queue find them so.
        w->setObjectName(QStringLiteral("control%1").arg(layout->count()));
        // Naming before adding makes the names run from control0 to control10 in layout order.
        layout->addWidget(w);
    }

    ApplyDefaults(&page);

    QCOMPARE(edit->text(), QStringLiteral("0300"));
    QCOMPARE(mask->text(), QStringLiteral("12:00"));
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(comboText->currentIndex(), 1); // not a number: unchanged
    QCOMPARE(comboOut->currentIndex(), 1);  // no such item: unchanged
    QVERIFY(checkOn->isChecked());
    QVERIFY(checkOff->isChecked()); // "true" or a non-zero number checks
    QCOMPARE(spin->value(), 120);
    QCOMPARE(spinBad->value(), 5);
    // Controls without a mark, and the editors inside combos and spins, stay.
    QCOMPARE(unmarked->text(), QStringLiteral("keep"));
    QCOMPARE(editableCombo->currentText(), QStringLiteral("typed"));
    QCOMPARE(spin->findChild<QLineEdit *>()->text(), QStringLiteral("120"));
}

// Radio buttons under one parent are auto-exclusive, so checking r2 from its True mark unchecks
// r1, which started checked.
void TestEncodings::applyDefaultsLastRadioWins()
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *r1 = new QRadioButton;
    auto *r2 = new QRadioButton;
    auto *r3 = new QRadioButton;
    r1->setObjectName(QStringLiteral("r1"));
    r2->setObjectName(QStringLiteral("r2"));
    r3->setObjectName(QStringLiteral("r3"));
    layout->addWidget(r1);
    layout->addWidget(r2);
    layout->addWidget(r3);
    r1->setChecked(true);
    ControlKind::setDefaultMark(r1, QStringLiteral("false"));
    ControlKind::setDefaultMark(r2, QStringLiteral("True"));
    ControlKind::setDefaultMark(r3, QStringLiteral("false"));
    ApplyDefaults(&page);
    QVERIFY(!r1->isChecked());
    QVERIFY(r2->isChecked());
    QVERIFY(!r3->isChecked());

    // All "false": a checked exclusive radio button is unchecked too.
    ControlKind::setDefaultMark(r2, QStringLiteral("false"));
    ApplyDefaults(&page);
    QVERIFY(!r1->isChecked() && !r2->isChecked() && !r3->isChecked());
    QVERIFY(r2->autoExclusive());
}

// programFolder must equal QCoreApplication::applicationDirPath() plus a forward slash, so a file
// name can be appended directly.
void TestEncodings::programFolderEndsWithSeparator()
{
    const QString folder = programFolder();
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    QCOMPARE(folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

// ResponsiveWait(60) must block for at least 60 ms yet keep dispatching events, which the 10 ms
// single-shot timer shows by firing during the wait. The 1000 ms ceiling catches a wait far longer
// than asked.
void TestEncodings::responsiveWaitKeepsEventsFlowing()
{
    bool fired = false;
    QTimer::singleShot(10, this, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    ResponsiveWait(60);
    QVERIFY(clock.elapsed() >= 60);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(fired);
}

// A 100 ms wait in 20 ms steps is 100 / 20 = 5 steps, and the check accepts 5 or one fewer, so the
// bar moves one unit per step. On failure it prints the value reached.
void TestEncodings::responsiveWaitAdvancesProgress()
{
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(0);
    ResponsiveWaitWithProgress(100, 20, &bar);
    QVERIFY2(bar.value() >= 4 && bar.value() <= 5, qPrintable(QString::number(bar.value())));
}

// QTEST_MAIN creates the application object that widget tests need and runs every private slot.
// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestEncodings)
#include "test_encodings.moc"

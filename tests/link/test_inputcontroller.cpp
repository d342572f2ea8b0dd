/*
 * Data-driven Qt tests for TInputController. Its static accepts() is checked character by
 * character against an allowed and a refused set for each Filter. attach() is checked by typing
 * into a real QLineEdit with QTest key events and comparing the resulting text. Both _data tables
 * carry one row per filter, so a new filter needs a row in each. Two more tests check that editing
 * and navigation keys still reach a filtered edit, and that a second attach() on the same edit
 * reuses its controller with the new filter.
 */
#include "link/InputController.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using Filter = TInputController::Filter;

class TestInputController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accepts_data();
    void accepts();
    void typing_data();
    void typing();
    void editingKeysPass();
    void attachAgainReplacesFilter();
};

void TestInputController::accepts_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("refused");
    // Each allowed string ends in '\b', so backspace must pass every filter. The refused strings
    // list nearby characters a filter might wrongly let in, so a filter that is too wide fails
    // here.
    QTest::newRow("digits") << Filter::Digits << "0123456789\b"
                            << "+Ww aAfF-.,x";
    QTest::newRow("phone") << Filter::Phone << "0123456789+\b"
                           << "Ww aAfF-.,x#*";
    QTest::newRow("dial string") << Filter::DialString << "0123456789+Ww\b"
                                 << " aAfF-.,x#*";
    // The Cyrillic letter looks like the Latin hex digit a, so the hex filter must judge the
    // character itself, not its shape.
    QTest::newRow("hex") << Filter::Hex << "0123456789ABCDEFabcdef\b"
                         << "gG+Ww -.,xа"; // last: Cyrillic а
}

void TestInputController::accepts()
{
    QFETCH(Filter, filter);
    QFETCH(QString, allowed);
    QFETCH(QString, refused);
    // QVERIFY2 prints the offending character, so a failing row names the character that was let
    // through or kept out.
    for (const QChar c : allowed)
        QVERIFY2(TInputController::accepts(filter, c), qPrintable(QString(c)));
    for (const QChar c : refused)
        QVERIFY2(!TInputController::accepts(filter, c), qPrintable(QString(c)));
}

void TestInputController::typing_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << Filter::Digits << "1a2+3 W"
                            << "123";
    // Worked example: Phone drops '(', ')' and 'W' from "+7(916)W12", leaving "+791612". The same
    // W survives under DialString in the next row.
    QTest::newRow("phone") << Filter::Phone << "+7(916)W12"
                           << "+791612";
    // DialString keeps both 'w' and 'W' but drops the comma, so "+7916w,W1" becomes "+7916wW1".
    QTest::newRow("dial string") << Filter::DialString << "+7916w,W1"
                                 << "+7916wW1";
    // Hex keeps upper- and lower-case digits but drops 'x' and 'G': "0x1fG9" becomes "01f9".
    QTest::newRow("hex") << Filter::Hex << "0x1fG9"
                         << "01f9";
}

void TestInputController::typing()
{
    QFETCH(Filter, filter);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QLineEdit edit;
    // The filter must be attached before typing. keyClicks sends each character as its own key
    // event, so the filter judges them one at a time.
    TInputController::attach(&edit, filter);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), text);
}

void TestInputController::editingKeysPass()
{
    QLineEdit edit;
    TInputController::attach(&edit, Filter::Digits);
    QSignalSpy entered(&edit, &QLineEdit::returnPressed);
    QTest::keyClicks(&edit, QStringLiteral("1234"));
    // Backspace removes the 4 from "1234", leaving "123". Home then Delete removes the leading 1,
    // leaving "23".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("123"));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), QStringLiteral("23"));
    // Right moves the cursor past the 2, so the typed 9 lands between the digits and gives "293".
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClicks(&edit, QStringLiteral("9"));
    QCOMPARE(edit.text(), QStringLiteral("293"));
    // Ctrl+A must still select everything, and Return must still emit returnPressed once. The
    // Digits filter therefore has to pass modified and non-text keys, not only digits.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.selectedText(), QStringLiteral("293"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(entered.size(), 1);
}

void TestInputController::attachAgainReplacesFilter()
{
    QLineEdit edit;
    auto *first = TInputController::attach(&edit, Filter::Digits);
    auto *second = TInputController::attach(&edit, Filter::Hex);
    // Getting the same pointer back means attach() reuses the controller already on the edit
    // instead of stacking a second filter. With Hex in force, typing "aZ" leaves only "a".
    QCOMPARE(first, second);
    QCOMPARE(second->filter(), Filter::Hex);
    QTest::keyClicks(&edit, QStringLiteral("aZ"));
    QCOMPARE(edit.text(), QStringLiteral("a"));
}

QTEST_MAIN(TestInputController)
#include "test_inputcontroller.moc"

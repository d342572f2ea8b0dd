// Qt's own dialogs speak Russian once the program loaded Qt's translation;
// the version the program reports.
#include "app/AppInfo.h"
#include "app/BatchMode.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// Checks that Qt's standard button texts come out translated, and that the reported version has
// the expected form.
class TestAppInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void standardButtonsInRussian_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << "&Да";
        QTest::newRow("no") << int(QDialogButtonBox::No) << "&Нет";
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << "Отмена";
        // The OK button's text stays "OK" after translation.
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << "OK";
    }
    void standardButtonsInRussian()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The translation is installed before the box is built, since the box takes its button
        // texts when it creates the buttons.
        QVERIFY(installQtRussian());
        const auto standard = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box{standard};
        QCOMPARE(box.button(standard)->text(), text);
    }

    // The project version, then the commit in brackets where the build knew it.
    void versionNamesTheProjectVersion()
    {
        const QString v = programVersion();
        // The version must be the build's version alone, or the version, a space and at least
        // seven lowercase hex digits in brackets, such as "X (a1b2c3d)".
        QVERIFY2(v == QStringLiteral(VELMAR_VERSION) ||
                     QRegularExpression(QStringLiteral("^") +
                                        QRegularExpression::escape(QStringLiteral(VELMAR_VERSION)) +
                                        QStringLiteral(" \\([0-9a-f]{7,}\\)$"))
                         .match(v)
                         .hasMatch(),
                 qPrintable(v));
        // The version text is the program name, a space, the version and a newline.
        QCOMPARE(versionText(), QStringLiteral("velmar-config ") + v + QLatin1Char('\n'));
        BatchOptions options;
        QString message;
        // "--version" parses as Help, and its message is exactly the version text.
        QCOMPARE(BatchMode::parse({QStringLiteral("velmar-config"), QStringLiteral("--version")},
                                  options, &message),
                 BatchMode::Parse::Help);
        QCOMPARE(message, versionText());
        QVERIFY(BatchMode::helpText().contains(QStringLiteral("--version")));
    }

    void errorBoxHasOneOkButton()
    {
        QVERIFY(installQtRussian());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Ошибка"), QStringLiteral("x"),
                        QMessageBox::Ok);
        const QList<QAbstractButton *> buttons = box.buttons();
        // A box built with Ok alone must show that one button and no translated Cancel.
        QCOMPARE(buttons.size(), 1);
        QVERIFY(!buttons.first()->text().contains(QStringLiteral("Отмена")));
    }
};

QTEST_MAIN(TestAppInfo)
#include "test_appinfo.moc"

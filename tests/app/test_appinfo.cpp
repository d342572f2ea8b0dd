// Qt's own dialogs speak Russian once the program loaded Qt's translation.
#include "app/AppInfo.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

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
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << "OK";
    }
    void standardButtonsInRussian()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QVERIFY(installQtRussian());
        const auto standard = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox box{standard};
        QCOMPARE(box.button(standard)->text(), text);
    }

    void errorBoxHasOneOkButton()
    {
        QVERIFY(installQtRussian());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Ошибка"), QStringLiteral("x"),
                        QMessageBox::Ok);
        const QList<QAbstractButton *> buttons = box.buttons();
        QCOMPARE(buttons.size(), 1);
        QVERIFY(!buttons.first()->text().contains(QStringLiteral("Отмена")));
    }
};

QTEST_MAIN(TestAppInfo)
#include "test_appinfo.moc"

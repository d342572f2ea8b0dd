// Qt's file dialog names folders, types and sizes in Russian in this
// program: no "Folder", no "KiB".
#include "ui/FileDialogTexts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// Tests FileDialogTexts in two parts. sizeText turns a byte count into Russian text, and install
// makes Qt's own file dialog show Russian headers, types, sizes and dates. The sizeText_data rows
// fix the format: whole bytes below 1024, then one decimal with a comma, in steps of 1024.
// dialogShowsNoEnglish builds a temporary folder with one subfolder and one 2048-byte file. It
// then opens a non-native dialog in detail view and checks every header and cell of its tree view.
class TestFileDialogTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << QStringLiteral("0 байт");
        QTest::newRow("bytes") << qint64(1023) << QStringLiteral("1023 байт");
        // 1536 / 1024 = 1.5, written with a comma as "1,5 КБ".
        QTest::newRow("kilobytes") << qint64(1536) << QStringLiteral("1,5 КБ");
        QTest::newRow("megabytes") << qint64(12) * 1024 * 1024 << QStringLiteral("12,0 МБ");
        QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << QStringLiteral("3,0 ГБ");
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileDialogTexts::sizeText(bytes), text);
    }

    // Every dialog the program opens, however it was made, shows Russian
    // texts in its detail view.
    void dialogShowsNoEnglish()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Объект")));
        QFile file(dir.filePath(QStringLiteral("site.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        file.close();

        FileDialogTexts::install(qApp);
        FileDialogTexts::install(qApp); // once is enough; twice is harmless
        QFileDialog dialog(nullptr, QStringLiteral("Загрузить"), dir.path());
        // The treeView looked up below exists only in Qt's own widget dialog, not in a native one.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        const QModelIndex root = view->rootIndex();
        // The file system model fills in the background, so the test waits up to 10 s for the
        // folder and the file to appear.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(root), 2, 10000);

        QStringList shown;
        for (int column = 0; column < model->columnCount(root); ++column)
            shown << model->headerData(column, Qt::Horizontal).toString();
        QString folderType, fileType, fileSize;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QString name = model->index(row, 0, root).data().toString();
            const QString size = model->index(row, 1, root).data().toString();
            const QString type = model->index(row, 2, root).data().toString();
            const QString modified = model->index(row, 3, root).data().toString();
            // A modified date must be three dotted pairs of digits, a space, then two digits each
            // for hours and minutes.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d$"))
                         .match(modified)
                         .hasMatch(),
                     qPrintable(modified));
            shown << name << size << type << modified;
            if (name == QStringLiteral("Объект"))
                folderType = type;
            else
                fileType = type, fileSize = size;
        }
        QCOMPARE(folderType, QStringLiteral("Папка"));
        QCOMPARE(fileType, QStringLiteral("Файл INI"));
        // 2048 bytes give 2048 / 1024 = 2.0, written as "2,0 КБ".
        QCOMPARE(fileSize, QStringLiteral("2,0 КБ"));
        // Only the file's own name may be Latin.
        const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
        for (const QString &text : shown)
            if (text != QStringLiteral("site.ini") && text != QStringLiteral("Файл INI"))
                QVERIFY2(!latin.match(text).hasMatch(), qPrintable(text));
    }
};

QTEST_MAIN(TestFileDialogTexts)
#include "test_file_dialog_texts.moc"

// The "Объекты" window over a register in a temporary folder: search as you
// type, a site's card with its versions and their changes, events and
// operations, and a stale edit refused with both texts.
#include "app/SitesWindow.h"
#include "sites/SiteRegister.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Collects the text of column c from every row, top to bottom; a row with no item in that column
// gives an empty string, so the list keeps one entry per row and comparisons still line up.
QStringList column(QTableWidget *t, int c)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}
} // namespace

class TestSitesWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call opens a new connection to the same w.db in the temporary folder, so a window and a
    // second connection in one test see each other's writes. On success, etKey in formCommon is
    // set as a secret key before the register is returned.
    std::unique_ptr<SiteRegister> open(QString *error = nullptr)
    {
        RegisterUrl url;
        RegisterUrls::parse(m_dir.filePath(QStringLiteral("w.db")), {}, &url, error);
        auto reg = SiteRegister::open(url, error);
        if (reg)
            reg->setSecretKeys(
                {SettingsText::secretKey(QStringLiteral("formCommon"), QStringLiteral("etKey"))});
        return reg;
    }

private Q_SLOTS:
    // Runs once before the other test functions and fills the shared file: three sites, two
    // versions of Склад Южный and one event. Both tests rely on exactly this content.
    void initTestCase()
    {
        auto reg = open();
        QVERIFY(reg);
        QString error;
        for (const char *name : {"Склад Южный", "Аптека", "Школа № 5"}) {
            Site s;
            s.name = QString::fromUtf8(name);
            s.address = QStringLiteral("ул. Мира");
            QVERIFY(reg->createSite(s, &error));
        }
        // Dereferenced without a check because createSite has just succeeded for this name.
        const qint64 id = reg->site(QStringLiteral("Склад Южный"))->id;
        // The two versions differ in etO (0042 to 0043) and in etKey; the card later lists one
        // change row, the etO one, so the etKey difference is not among the changes.
        QVERIFY(reg->storeVersion(id, {"[formCommon]\r\netO=0042\r\netKey=1\r\n", "чтение", "5.3"},
                                  OperationInput{"чтение", "успешно"}, &error));
        QVERIFY(reg->storeVersion(id, {"[formCommon]\r\netO=0043\r\netKey=2\r\n", "запись", "5.3"},
                                  OperationInput{"запись", "успешно"}, &error));
        // storeEvents returns how many events it stored; here one.
        QCOMPARE(reg->storeEvents(id, {{7, "01.02.26 10:00", "Тревога"}}, &error), 1);
    }

    void searchAndCard()
    {
        // The window gets a factory rather than a register, and openRegister must succeed before
        // its tables fill.
        SitesWindow w([this](QString *error) { return open(error); });
        w.show();
        QVERIFY(w.openRegister());
        auto *sites = w.findChild<QTableWidget *>(QStringLiteral("tblSites"));
        // Sites are listed by name, not in the order they were created: Аптека was created second
        // but comes first.
        QCOMPARE(column(sites, 0), (QStringList{"Аптека", "Склад Южный", "Школа № 5"}));
        // Typed a letter at a time (key clicks know only ASCII).
        auto *search = w.findChild<QLineEdit *>(QStringLiteral("edSiteSearch"));
        search->insert(QStringLiteral("Ш"));
        QCOMPARE(column(sites, 0), (QStringList{"Школа № 5"}));
        search->clear();
        // The field now holds "ЮЖ" while the name has "Юж", so the search is expected to ignore
        // letter case.
        search->insert(QStringLiteral("Ю"));
        search->insert(QStringLiteral("Ж"));
        QCOMPARE(column(sites, 0), QStringList{"Склад Южный"});

        // Selecting the only row left loads that site's card into the other tables.
        sites->selectRow(0);
        auto *versions = w.findChild<QTableWidget *>(QStringLiteral("tblSiteVersions"));
        // Column 3 holds each version's operation; the later "запись" version is expected above
        // "чтение".
        QCOMPARE(column(versions, 3), (QStringList{"запись", "чтение"}));
        // Row 0 is the "запись" version; its changes compare it with the version before, giving
        // old 0042 in column 2 and new 0043 in column 3.
        versions->selectRow(0);
        auto *changes = w.findChild<QTableWidget *>(QStringLiteral("tblSiteChanges"));
        QCOMPARE(column(changes, 0), QStringList{"Общие настройки"});
        QCOMPARE(column(changes, 2), QStringList{"0042"});
        QCOMPARE(column(changes, 3), QStringList{"0043"});
        QCOMPARE(column(w.findChild<QTableWidget *>(QStringLiteral("tblSiteEvents")), 2),
                 QStringList{"Тревога"});
        QCOMPARE(column(w.findChild<QTableWidget *>(QStringLiteral("tblSiteOperations")), 2),
                 (QStringList{"запись", "чтение"}));
        // When SITES_WINDOW_PICTURE is set, a picture of the filled window is saved to that path.
        if (!qEnvironmentVariableIsEmpty("SITES_WINDOW_PICTURE"))
            w.grab().save(qEnvironmentVariable("SITES_WINDOW_PICTURE"));
    }

    void staleEditRefused()
    {
        SitesWindow w([this](QString *error) { return open(error); });
        w.show();
        QVERIFY(w.openRegister());
        auto *sites = w.findChild<QTableWidget *>(QStringLiteral("tblSites"));
        // With the search empty and the list sorted by name, row 0 is Аптека.
        sites->selectRow(0);
        // Someone else saves the same site meanwhile.
        auto other = open();
        Site theirs = *other->site(QStringLiteral("Аптека"));
        theirs.notes = QStringLiteral("их примечание");
        QString error;
        QVERIFY(other->updateSite(theirs, &error));

        w.findChild<QPlainTextEdit *>(QStringLiteral("edSiteNotes"))
            ->setPlainText(QStringLiteral("моё примечание"));
        // The save shows a modal message box, and click() does not return while it is open. A zero
        // timer queued before the click runs inside the box's event loop and accepts it, so the
        // test goes on.
        QTimer::singleShot(0, this, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        w.findChild<QPushButton *>(QStringLiteral("btnSiteSave"))->click();
        // The error must quote both the window's text and the text now in the register.
        QVERIFY2(w.lastError().contains(QStringLiteral("ваш текст «моё примечание», в реестре «их "
                                                       "примечание»")),
                 qPrintable(w.lastError()));
        // The other connection's notes are still there: the refused save wrote nothing.
        QCOMPARE(other->site(QStringLiteral("Аптека"))->notes, QStringLiteral("их примечание"));
    }
};

QTEST_MAIN(TestSitesWindow)
#include "test_sites_window.moc"

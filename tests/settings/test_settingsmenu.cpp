/*
 * Drives saveSettingsWithDialog and loadSettingsWithDialog, which open modal file dialogs and
 * message boxes whose exec() would block the test. ModalScript answers them from a timer, one
 * scripted step per new modal widget. init points the config dir at a fresh temporary folder for
 * each test, and cleanup resets it and deletes the folder.
 */
#include "page_fixture.h"

#include "settings/ConfigPaths.h"
#include "settings/IniFile.h"
#include "settings/SettingsMenu.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Acts on the modal dialogs the code under test opens, one after another.
// Whatever is still open after a few seconds is rejected so exec() returns
// and the test fails instead of hanging.
class ModalScript : public QObject
{
public:
    explicit ModalScript(QList<std::function<void(QWidget *)>> steps)
        : m_steps(std::move(steps))
    {
        // Five seconds for the whole script, measured from construction.
        m_deadline = QDeadlineTimer(5000);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        // Polls every 10 ms while the code under test sits inside exec().
        m_timer.start(10);
    }
    // True once every step has been handed a dialog.
    bool done() const { return m_steps.isEmpty(); }

private:
    void poll()
    {
        // Nothing to do between dialogs, or before the first one opens.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (m_deadline.hasExpired()) {
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
            return;
        }
        // m_last keeps a dialog from receiving a second step on later ticks. Because it is a
        // QPointer, it becomes null when that dialog is destroyed, so a new dialog created at the
        // same address is still treated as new.
        if (modal == m_last || m_steps.isEmpty())
            return;
        m_last = modal;
        m_steps.takeFirst()(modal);
    }
    QList<std::function<void(QWidget *)>> m_steps;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    QPointer<QWidget> m_last;
};

// As the user types it: the dialog's file list may not have caught up yet.
void typeFileName(QFileDialog *d, const QString &path)
{
    // QVERIFY here returns only from this helper, and the QTest failure is still recorded.
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(path);
}

} // namespace

class TestSettingsMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void saveToChosenFile();
    void cancelledSaveDoesNothing();
    void loadFailureIsTold();

private:
    QTemporaryDir *m_dir = nullptr;
};

void TestSettingsMenu::init()
{
    // Owned raw and deleted in cleanup, which runs after every test.
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    setConfigDir(m_dir->path());
}

void TestSettingsMenu::cleanup()
{
    setConfigDir(QString());
    delete m_dir;
    m_dir = nullptr;
}

void TestSettingsMenu::saveToChosenFile()
{
    FixturePage page(QStringLiteral("formCommon"), PageFamily::Incl);
    page.etO->setText(QStringLiteral("0099"));
    QString folder;
    QStringList filters;
    QString suffix;
    ModalScript script({[&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        folder = d->directory().absolutePath();
        filters = d->nameFilters();
        suffix = d->defaultSuffix();
        // The name is typed without a suffix; the dialog's default suffix "ini" produces the
        // объект.ini that is loaded below.
        typeFileName(d, m_dir->filePath(QStringLiteral("объект")));
        static_cast<QDialog *>(d)->accept();
    }});
    QVERIFY(saveSettingsWithDialog(nullptr, nullptr, {&page}));
    QVERIFY(script.done());
    // The save dialog opens in the config folder that init set.
    QCOMPARE(folder, m_dir->path());
    QCOMPARE(filters, QStringList{QStringLiteral("Файл настроек(*.ini)")});
    QCOMPARE(suffix, QStringLiteral("ini"));
    IniFile ini;
    QVERIFY(ini.load(m_dir->filePath(QStringLiteral("объект.ini"))));
    QCOMPARE(ini.value(QStringLiteral("formCommon"), QStringLiteral("etO")),
             QStringLiteral("0099"));
}

void TestSettingsMenu::cancelledSaveDoesNothing()
{
    FixturePage page(QStringLiteral("formCommon"), PageFamily::Incl);
    ModalScript script({[](QWidget *w) { static_cast<QDialog *>(w)->reject(); }});
    QVERIFY(!saveSettingsWithDialog(nullptr, nullptr, {&page}));
    QVERIFY(script.done());
    // A cancelled dialog makes the call return false and leaves the config folder without files.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// The file is one byte over MaxFileSize. The open dialog (with two name filters) is answered
// first, then the message box that reports the failure, and the page keeps its "dirty" text.
void TestSettingsMenu::loadFailureIsTold()
{
    const QString big = m_dir->filePath(QStringLiteral("big.ini"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(IniFile::MaxFileSize + 1));
    }
    FixturePage page(QStringLiteral("formCommon"), PageFamily::Incl);
    page.makeDirty();
    QString told;
    ModalScript script({[&](QWidget *w) {
                            auto *d = qobject_cast<QFileDialog *>(w);
                            QVERIFY(d);
                            QCOMPARE(d->nameFilters().size(), 2);
                            typeFileName(d, big);
                            static_cast<QDialog *>(d)->accept();
                        },
                        [&](QWidget *w) {
                            auto *box = qobject_cast<QMessageBox *>(w);
                            QVERIFY(box);
                            told = box->text();
                            box->accept();
                        }});
    QVERIFY(!loadSettingsWithDialog(nullptr, nullptr, {&page}));
    QVERIFY(script.done());
    QVERIFY2(told.startsWith(QStringLiteral("Не удалось прочитать файл")), qPrintable(told));
    QCOMPARE(page.etO->text(), QStringLiteral("dirty"));
}

QTEST_MAIN(TestSettingsMenu)
#include "test_settingsmenu.moc"

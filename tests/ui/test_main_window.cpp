// The main window without a panel: layout, menus and shortcuts, the start
// and exit, the keys the window handles itself, the log, page switching and
// the defaults commands.
#include "window_fixture.h"

#include "common/Files.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "settings/ConfigPaths.h"
#include "settings/IniFile.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageTree.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

using namespace Qt::StringLiterals;

// Tests MainWindow built from the fixture's page factory, where each page is a RecordingPage that
// adds its calls to m_calls. init gives each test function a fresh config folder, so ini files
// read at start and written at exit never carry over between tests. makeWindow builds the window,
// sets whether it connects by itself on first activation, and then empties m_calls so that only
// calls made during the test are compared. The tests cover status bar panels, menu commands and
// shortcuts, keyboard access to menus, the connect dialog on first activation, the window's own
// keys, the log, page switching, the defaults commands, the firmware prompt and the settings saved
// on exit.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds what the pages record; the defaults tests expect entries such as "16:defaults".
    QStringList m_calls;

    std::unique_ptr<MainWindow> makeWindow(bool autoConnect = false)
    {
        auto w = std::make_unique<MainWindow>(makePages(
            [this](int code) -> TPageBase * { return new RecordingPage(code, &m_calls); }));
        w->setAutoConnect(autoConnect);
        // This is emptied after construction, so nothing the pages record while the window is
        // built counts.
        m_calls.clear();
        return w;
    }

private Q_SLOTS:
    void init()
    {
        // QtTest runs this before every test function; replacing m_dir drops the previous
        // temporary folder and makes a new one.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setConfigDir(m_dir->path());
    }

    void layout()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Настройка \"Вельмар\" v " VELMAR_VERSION));
        // Seven panels with fixed widths; panels 3 and 5 start with no text.
        const int widths[] = {120, 100, 140, 90, 140, 200, 200};
        const QStringList texts = {
            "Com-порт:", "Телефон:", "Версия прошивки:", "", "Режим работы:", "", "IMEI:"};
        for (int i = 0; i < MainWindow::StatusPanelCount; ++i) {
            QCOMPARE(w->statusPanel(i)->width(), widths[i]);
            QCOMPARE(w->statusPanel(i)->text(), texts[i]);
        }
        // The progress bar lies over the sixth panel, as wide as the fifth minus 4.
        QTRY_COMPARE_WITH_TIMEOUT(w->statusProgress()->x(), w->statusPanel(5)->x(), 2000);
        // 140 - 4 = 136: the width of the fifth panel (index 4) less 4.
        QCOMPARE(w->statusProgress()->width(), 136);
        QCOMPARE(w->statusProgress()->y(), 1);
        QVERIFY(w->statusProgress()->isVisible());
        QVERIFY(w->logMemo()->isReadOnly());
        QVERIFY(w->findChild<QToolBar *>(QStringLiteral("ToolBar1")));
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btnClearLog")));
        // Page 16 is the page shown after start, and the device works on the same page object.
        QCOMPARE(w->tree()->currentCode(), 16);
        QCOMPARE(w->currentPage()->pageCode(), 16);
        QCOMPARE(w->device()->currentPage(), static_cast<TPanelPage *>(w->currentPage()));
    }

    void commands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled"); // before any connect
        // The command's text doubles as the row name.
        const auto row = [](MainWindow::Command c, const char *menu, const char *text,
                            QKeySequence keys, bool enabled) {
            QTest::newRow(text) << int(c) << QString::fromUtf8(menu) << QString::fromUtf8(text)
                                << keys << enabled;
        };
        // Before any connect, commands that act on the panel, including the defaults commands and
        // Compare, are disabled, while firmware, settings, exit and help are enabled.
        row(MainWindow::CmdConnect, "Соединение", "Подключиться", QKeySequence("Ctrl+K"), true);
        row(MainWindow::CmdDisconnect, "Соединение", "Отключиться", QKeySequence("Ctrl+D"), false);
        row(MainWindow::CmdRead, "Панель", "Прочитать настройки с данной страницы",
            QKeySequence("Ctrl+R"), false);
        row(MainWindow::CmdWrite, "Панель", "Записать настройки с данной страницы",
            QKeySequence("Ctrl+W"), false);
        row(MainWindow::CmdReadAll, "Панель", "Прочитать все настройки",
            QKeySequence("Shift+Ctrl+R"), false);
        row(MainWindow::CmdWriteAll, "Панель", "Записать все настройки",
            QKeySequence("Shift+Ctrl+W"), false);
        row(MainWindow::CmdStop, "Панель", "Остановить чтение/запись настроек",
            QKeySequence(Qt::Key_Escape), false);
        row(MainWindow::CmdDefaults, "Панель", "Настройки по умолчанию на данной странице", {},
            false);
        row(MainWindow::CmdAllDefaults, "Панель", "Все настройки по умолчанию", {}, false);
        row(MainWindow::CmdFirmwareFromFile, "Панель", "Обновление версии прошивки из файла", {},
            true);
        row(MainWindow::CmdFirmware, "Панель", "Обновление прошивки", {}, true);
        row(MainWindow::CmdSaveSettings, "Настройки", "Сохранить", QKeySequence("Ctrl+S"), true);
        row(MainWindow::CmdLoadSettings, "Настройки", "Загрузить", QKeySequence("Ctrl+L"), true);
        row(MainWindow::CmdRelayTemplates, "Настройки", "Шаблоны настройки радиореле", {}, true);
        row(MainWindow::CmdCompare, "Панель", "Сравнить с панелью", {}, false);
        row(MainWindow::CmdVerifyWrite, "Настройки", "Проверять запись чтением", {}, true);
        row(MainWindow::CmdRestoreSnapshot, "Настройки", "Восстановить снимок…", {}, true);
        row(MainWindow::CmdExit, "Файл", "Выход", QKeySequence("F2"), true);
        row(MainWindow::CmdAbout, "Помощь", "О программе", QKeySequence("F1"), true);
    }
    // Besides text, shortcut and state, the action must sit inside the named menu.
    void commands()
    {
        QFETCH(int, command);
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        auto w = makeWindow();
        QAction *a = w->action(MainWindow::Command(command));
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcut(), shortcut);
        QCOMPARE(a->isEnabled(), enabled);
        QVERIFY(w->menu(menu));
        QVERIFY(w->menu(menu)->actions().contains(a));
    }

    // On a 1024 px window the operation's message gets the width of the
    // panels that show nothing; its tool tip keeps the whole text.
    void statusMessageNotCut()
    {
        auto w = makeWindow();
        // The minimum size is dropped so the window can be brought down to 1024 px wide.
        w->setMinimumSize(0, 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->setWindowState(Qt::WindowNoState);
        w->resize(1024, 700);
        QTRY_COMPARE_WITH_TIMEOUT(w->width(), 1024, 5000);
        auto *line = w->findChild<QLabel *>(u"lbOperation"_s);
        QVERIFY(line);
        const QStringList messages = {u"Чтение 12 из 15: «Характеристики радиосистемы»"_s,
                                      u"Блок 368 из 1966, осталось 2 мин 5 с"_s};
        for (const QString &text : messages) {
            w->showResult(text);
            // The operation label must be at least as wide as the text's pixel advance in its
            // font, so none of the message is cut off.
            QTRY_VERIFY2_WITH_TIMEOUT(
                line->contentsRect().width() >= line->fontMetrics().horizontalAdvance(text),
                qPrintable(QStringLiteral("%1 px for %2 px")
                               .arg(line->contentsRect().width())
                               .arg(line->fontMetrics().horizontalAdvance(text))),
                5000);
            QCOMPARE(line->toolTip(), text);
            // Each message is also appended to the log after a space.
            QVERIFY(w->logMemo()->toPlainText().endsWith(u" "_s + text));
        }
        // The progress bar follows the sixth panel when panels before it step aside.
        QTRY_COMPARE_WITH_TIMEOUT(w->statusProgress()->x(),
                                  w->statusPanel(MainWindow::PanelFree)->x(), 5000);
        // The panels with a value stay.
        QVERIFY(w->statusPanel(MainWindow::PanelPort)->isVisible());
        QVERIFY(w->statusPanel(MainWindow::PanelFirmware)->isVisible());
        QVERIFY(w->statusPanel(MainWindow::PanelMode)->isVisible());
        // Connected: the panels with values take their value's width.
        TOutSinks &sinks = w->queue()->sinks();
        sinks.status(MainWindow::PanelPort, u"/dev/pts/3"_s);
        sinks.status(MainWindow::PanelFirmware, u"14.010.053"_s);
        sinks.status(MainWindow::PanelChip, u"pic18f6722"_s);
        sinks.status(MainWindow::PanelMode, u"Рабочий"_s);
        sinks.status(MainWindow::PanelImei, u"IMEI: 356938035643809"_s);
        const QString done = u"Прочитаны все настройки"_s;
        w->showResult(done);
        QTRY_VERIFY_WITH_TIMEOUT(
            line->contentsRect().width() >= line->fontMetrics().horizontalAdvance(done), 5000);
        for (int panel : {MainWindow::PanelPort, MainWindow::PanelFirmware, MainWindow::PanelChip,
                          MainWindow::PanelImei}) {
            QLabel *l = w->statusPanel(panel);
            QVERIFY(l->isVisible());
            QVERIFY2(l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text()),
                     qPrintable(l->text()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->statusProgress()->x(),
                                  w->statusPanel(MainWindow::PanelFree)->x(), 5000);
        // A text that came through the queue shows its whole text as the tip too.
        line->setText(u"Панель перепрограммируется…"_s);
        line->repaint();
        QCOMPARE(line->toolTip(), u"Панель перепрограммируется…"_s);
    }

    // Every menu opens from the keyboard: Alt with its underlined letter, F10.
    void menusFromKeyboard_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("letter"); // empty: F10
        QTest::newRow("Alt+Ф") << u"Файл"_s << u"ф"_s;
        QTest::newRow("Alt+С") << u"Соединение"_s << u"с"_s;
        QTest::newRow("Alt+П") << u"Панель"_s << u"п"_s;
        QTest::newRow("Alt+Н") << u"Настройки"_s << u"н"_s;
        QTest::newRow("Alt+О") << u"Помощь"_s << u"о"_s;
        QTest::newRow("F10") << u"Файл"_s << QString();
    }
    void menusFromKeyboard()
    {
        QFETCH(QString, menu);
        QFETCH(QString, letter);
        auto w = makeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->tree()->setFocus();
        QMenu *m = w->menu(menu);
        QVERIFY(m);
        QVERIFY(!m->isVisible());
        if (letter.isEmpty())
            QTest::keyClick(w->tree(), Qt::Key_F10);
        else
            QTest::sendKeyEvent(QTest::Click, w->tree(), Qt::Key(letter.toUpper().at(0).unicode()),
                                letter, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), 5000);
        // The mnemonics do not clash: each letter opens one menu.
        int underlined = 0;
        // This counts menu-bar entries whose text has '&' before this letter, ignoring case; the
        // F10 row checks "ф" because F10 must open Файл.
        for (QAction *a : w->menuBar()->actions())
            if (a->text().contains(u'&' + (letter.isEmpty() ? u"ф"_s : letter),
                                   Qt::CaseInsensitive))
                ++underlined;
        QCOMPARE(underlined, 1);
        m->hide();
    }

    void toolbarHints()
    {
        auto w = makeWindow();
        const QList<QAction *> actions = w->toolBar()->actions();
        QVERIFY(actions.contains(w->action(MainWindow::CmdStop)));
        QCOMPARE(w->action(MainWindow::CmdStop)->toolTip(),
                 QStringLiteral("Остановить чтение/запись настроек"));
        // Nothing to stop without a session.
        QVERIFY(!w->action(MainWindow::CmdStop)->isEnabled());
        QCOMPARE(w->action(MainWindow::CmdRead)->toolTip(),
                 QStringLiteral("Прочитать настройки с данной страницы"));
    }

    void firstActivationOpensTheConnectDialogOnce()
    {
        // With autoConnect set, the first activation opens the connect dialog.
        auto w = makeWindow(true);
        int shown = 0;
        // The handler rejects whatever modal comes up and counts only connect dialogs.
        onNextModal([&shown](QWidget *modal) {
            if (qobject_cast<ConnectDialog *>(modal))
                ++shown;
            static_cast<QDialog *>(modal)->reject();
        });
        w->show();
        w->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 5000);
        // Cancelled: everything as it was.
        QTRY_VERIFY_WITH_TIMEOUT(!w->connectDialog()->isVisible(), 2000);
        QVERIFY(!w->hasSession());
        QVERIFY(w->action(MainWindow::CmdConnect)->isEnabled());
        QVERIFY(!w->action(MainWindow::CmdDisconnect)->isEnabled());
        QCOMPARE(w->statusPanel(MainWindow::PanelPort)->text(), QStringLiteral("Com-порт:"));
        // Activated again: no second dialog.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), 5000);
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 5000);
        // A connect the activation posted would run before this marker, its
        // dialog still open when the marker comes.
        bool marker = false;
        bool secondDialog = false;
        // Queued with a delay of 0 after the reactivation, so events the reactivation already
        // posted run first.
        QTimer::singleShot(0, w.get(), [&] {
            marker = true;
            secondDialog = w->connectDialog()->isVisible();
            // A second dialog is closed here so the test goes on and reports it instead of staying
            // blocked on it.
            if (secondDialog)
                w->connectDialog()->reject();
        });
        QTRY_VERIFY_WITH_TIMEOUT(marker, 5000);
        QVERIFY(!secondDialog);
        QVERIFY(!w->connectDialog()->isVisible());
    }

    void windowKeys()
    {
        auto w = makeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->tree()->setFocus();
        const QList<int> before = w->tree()->codes();
        // Ctrl+Alt+R adds page 500 to the tree when it is missing and removes it when present, so
        // a second press gives back the same codes.
        QTest::keyClick(w->tree(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(w->tree()->hasPage(500), !before.contains(500));
        QTest::keyClick(w->tree(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(w->tree()->codes(), before);

        const bool filter = w->device()->radioFilter;
        // Ctrl+Alt+D flips radioFilter and logs which way it went; the second press restores the
        // first state.
        QTest::keyClick(w->tree(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(bool(w->device()->radioFilter), !filter);
        QVERIFY(w->logMemo()->toPlainText().endsWith(
            filter ? QStringLiteral("Режим фильтрации отключен")
                   : QStringLiteral("Режим фильтрации включен")));
        QTest::keyClick(w->tree(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(bool(w->device()->radioFilter), filter);
    }

    void statusBarClickCopiesImeiDigits()
    {
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->statusPanel(MainWindow::PanelImei)->setText(QStringLiteral("IMEI: 35693-8035 643809"));
        // The click lands on the mode panel, not the IMEI one, and the clipboard gets only the
        // IMEI's digits: "35693-8035 643809" gives "356938035643809".
        QTest::mouseClick(w->statusPanel(MainWindow::PanelMode), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("356938035643809"));
    }

    void logClearAndSave()
    {
        auto w = makeWindow();
        w->logMemo()->appendPlainText(QStringLiteral("-> com: +v"));
        w->logMemo()->appendPlainText(QStringLiteral(" # Панель не отвечает"));
        const QString path = m_dir->filePath(QStringLiteral("log.txt"));
        QString error;
        QVERIFY2(w->saveLogTo(path, &error), qPrintable(error));
        // The saved file ends each line with CR LF and is compared byte for byte, the Cyrillic
        // line included.
        QCOMPARE(TestFiles::readAll(path),
                 QByteArray("-> com: +v\r\n # \xcf\xe0\xed\xe5\xeb\xfc \xed\xe5 "
                            "\xee\xf2\xe2\xe5\xf7\xe0\xe5\xf2\r\n"));
        // A folder that does not exist: a clear message, no file.
        QVERIFY(!w->saveLogTo(m_dir->filePath(QStringLiteral("no/such/log.txt")), &error));
        QVERIFY(error.contains(QStringLiteral("Не удалось записать файл")));
        w->findChild<QPushButton *>(QStringLiteral("btnClearLog"))->click();
        QVERIFY(w->logMemo()->toPlainText().isEmpty());
    }

    void pageSwitching()
    {
        auto w = makeWindow();
        auto *stack = w->findChild<QStackedWidget *>(QStringLiteral("pnlPages"));
        // selectPage must succeed for 14, and then the stack and the device both work on that
        // page's object.
        QVERIFY(w->tree()->selectPage(14));
        QCOMPARE(w->currentPage()->pageCode(), 14);
        QCOMPARE(stack->currentWidget(), w->page(14));
        QCOMPARE(w->device()->currentPage(), static_cast<TPanelPage *>(w->page(14)));
        // "Show" posted to a page form (as read-all does) shows it too.
        w->queue()->PostShow(w->page(10));
        w->queue()->DrainQueue();
        QCOMPARE(w->currentPage()->pageCode(), 10);
        QCOMPARE(stack->currentWidget(), w->page(10));
    }

    void relayNodeSaysWhyUnlessTheOverviewListsIt()
    {
        auto w = makeWindow();
        auto *stack = w->findChild<QStackedWidget *>(QStringLiteral("pnlPages"));
        auto *notice = w->findChild<QLabel *>(QStringLiteral("lbNoPage"));
        // Page 8 is on screen first, so the checks below prove it is taken off.
        QVERIFY(w->tree()->selectPage(8));
        // The previous page does not stay on screen: the place says why.
        w->tree()->setCurrentItem(w->tree()->item(503));
        QCOMPARE(w->tree()->currentCode(), 503);
        QCOMPARE(stack->currentWidget(), notice);
        QVERIFY(!w->isPageOnScreen());
        QVERIFY(notice->text().contains(QStringLiteral("не зарегистрировано")));
        // Page 500, the relay overview, is told that relay 503 is present.
        static_cast<RecordingPage *>(w->page(500))->presentRelays = {503};
        // Moving to 8 and back makes the tree select 503 again, this time with its page shown.
        w->tree()->setCurrentItem(w->tree()->item(8));
        w->tree()->setCurrentItem(w->tree()->item(503));
        QCOMPARE(w->tree()->currentCode(), 503);
        QCOMPARE(w->currentPage()->pageCode(), 503);
        QCOMPARE(stack->currentWidget(), w->page(503));
        // 504 is not listed, so the notice comes back while currentPage() still reports 503.
        w->tree()->setCurrentItem(w->tree()->item(504));
        QCOMPARE(stack->currentWidget(), notice);
        QCOMPARE(w->currentPage()->pageCode(), 503);
    }

    void defaultsCommands_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("general") << 16 << QStringList{"16:defaults"};
        QTest::newRow("history") << 15 << QStringList{"15:defaults"};
        QTest::newRow("relay overview: nothing") << 500 << QStringList{};
        QTest::newRow("keypads: nothing") << 45 << QStringList{};
        QTest::newRow("online log: nothing") << 29 << QStringList{};
    }
    void defaultsCommands()
    {
        QFETCH(int, page);
        QFETCH(QStringList, calls);
        auto w = makeWindow();
        w->showPage(page);
        // m_calls is emptied after showPage so only the command's own calls are compared; pages
        // 500, 45 and 29 record nothing.
        m_calls.clear();
        w->defaultsPageCommand();
        QCOMPARE(m_calls, calls);
    }

    void allDefaultsInOrder()
    {
        auto w = makeWindow();
        // Thirteen pages take part, in this fixed order rather than sorted by code; 500, 45 and 29
        // are not among them.
        w->allDefaultsCommand();
        QCOMPARE(m_calls, (QStringList{"20:defaults", "14:defaults", "10:defaults", "13:defaults",
                                       "12:defaults", "1:defaults", "16:defaults", "17:defaults",
                                       "21:defaults", "15:defaults", "2:defaults", "8:defaults",
                                       "22:defaults"}));
    }

    void firmwareUpdateAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void firmwareUpdateAsksFirst()
    {
        QFETCH(bool, yes);
        auto w = makeWindow();
        bool started = false;
        // The update itself is replaced by a flag, so only the prompt and the answer are tested.
        w->onFirmwareUpdate = [&started] { started = true; };
        QString text;
        // The box is answered Yes or No as the row asks, and other modals are left alone.
        onNextModal([&text, yes](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            text = box->text();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        // The box is answered while trigger() runs, so text and started are already set when they
        // are checked.
        w->action(MainWindow::CmdFirmware)->trigger();
        QVERIFY(text.startsWith(QStringLiteral("Внимание: в момент перепрошивки необходимо "
                                               "обеспечить постоянное питание прибора!\n")));
        QVERIFY(text.endsWith(QStringLiteral("очистите историю прибора.\n\nПродолжить?")));
        QCOMPARE(started, yes);
    }

    void factoryKeyIsASetting_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::newRow("no setting") << QByteArray() << "7486";
        QTest::newRow("set") << QByteArray("[Connect]\r\nDefaultMasterKey=1111\r\n") << "1111";
        QTest::newRow("empty") << QByteArray("[Connect]\r\nDefaultMasterKey=\r\n") << "7486";
    }
    void factoryKeyIsASetting()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        // The ini is written before the window is built so the window reads it at start; a missing
        // or empty DefaultMasterKey gives 7486.
        QVERIFY(TestFiles::writeAll(currentIniPath(), ini));
        auto w = makeWindow();
        QCOMPARE(w->device()->masterKeyFallback(), key);
        // The connect dialog shows the same key as the device's fallback.
        QCOMPARE(w->connectDialog()->defaultMasterKey(), key);
    }

    void exitWritesItsFiles()
    {
        {
            auto w = makeWindow();
            w->show();
            w->connectDialog()->setPortText(QStringLiteral("/dev/ttyUSB3"));
            // close() and then the end of the block destroy the window, and the files are read
            // only after that.
            w->close();
        }
        IniFile current;
        QVERIFY(current.load(currentIniPath()));
        QCOMPARE(current.value(QStringLiteral("Connect"), QStringLiteral("ComPort")),
                 QStringLiteral("/dev/ttyUSB3"));
        // RTS is written as "1" even though the test never sets it.
        QCOMPARE(current.value(QStringLiteral("Connect"), QStringLiteral("RTS")),
                 QStringLiteral("1"));
        IniFile windows;
        QVERIFY(windows.load(windowsIniPath()));
        // The windows ini keeps the form and tool bar widths under Form1.
        QVERIFY(windows.contains(QStringLiteral("Form1"), QStringLiteral("xForm.Width")));
        QVERIFY(windows.contains(QStringLiteral("Form1"), QStringLiteral("ToolBar1.Width")));

        // The next start shows what the last one left.
        auto again = makeWindow();
        QCOMPARE(again->connectDialog()->portName(), QStringLiteral("/dev/ttyUSB3"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"

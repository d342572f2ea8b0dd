// The main window against the simulated panel over a pty: connect, read and
// write a page, read all and write all in their orders, cancel between pages,
// disconnect with the reboot, a second connect to a lower build.
#include "common/WindowSession.h"
#include "session_fixture.h"

#include "link/DevVelmar.h"
#include "link/MainCallGuard.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/OperationResult.h"
#include "ui/PageTree.h"
#include "ui/SplashDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Page codes in the order read-all reads them at build 54; the build-30 list keeps that order
// without 45 and 500.
const QList<int> kReadAll54 = {16, 20, 2, 13, 12, 1, 8, 45, 500, 14, 10, 17, 21, 22, 15};
const QList<int> kReadAll30 = {16, 20, 2, 13, 12, 1, 8, 14, 10, 17, 21, 22, 15};
// Write-all's own order, which differs from the reading order and has no 45, 500 or 15.
const QList<int> kWriteAll = {16, 20, 17, 2, 12, 8, 1, 13, 10, 22, 14, 21};
} // namespace

// Each test gets a new panel and window from init(); m_traffic records the reads and writes of the
// pages made by trafficPages(), and holdCode 0 holds no page.
class TestWindowSession : public QObject, public WindowSession
{
    Q_OBJECT

    PageTraffic m_traffic;

    // The build is set before connecting, so the connect sees it.
    bool connectTo(int build)
    {
        m_panel->setBuild(build);
        return connectWindow();
    }
    // The worker is idle again and the queue drained.
    bool idle(int timeoutMs = 10000) { return settled(timeoutMs, false); }
    // True only if all five listed commands, all five top menus and the page tree are enabled; the
    // first disabled one returns false. Read and Write are left out because they depend on the
    // current page.
    bool commandsUnlocked() const
    {
        for (MainWindow::Command c :
             {MainWindow::CmdDisconnect, MainWindow::CmdReadAll, MainWindow::CmdWriteAll,
              MainWindow::CmdDefaults, MainWindow::CmdFirmwareFromFile})
            if (!m_window->action(c)->isEnabled())
                return false;
        for (const char *m : {"Файл", "Соединение", "Панель", "Настройки", "Помощь"})
            if (!m_window->menu(QString::fromUtf8(m))->menuAction()->isEnabled())
                return false;
        return m_window->tree()->isEnabled();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startPanel());
        m_traffic.clear();
        m_traffic.holdCode = 0;
        makeWindow(trafficPages(&m_traffic));
        m_window->show();
    }
    void cleanup() { closeSession(); }

    // Nothing in the status bar belongs to a panel: only the captions.
    bool statusCleared() const
    {
        // A cleared status bar shows only these captions; the chip panel is then empty.
        const QList<QPair<MainWindow::StatusPanel, QString>> captions{
            {MainWindow::PanelPort, QStringLiteral("Com-порт:")},
            {MainWindow::PanelPhone, QStringLiteral("Телефон:")},
            {MainWindow::PanelFirmware, QStringLiteral("Версия прошивки:")},
            {MainWindow::PanelChip, QString()},
            {MainWindow::PanelMode, QStringLiteral("Режим работы:")},
            {MainWindow::PanelImei, QStringLiteral("IMEI:")}};
        for (const auto &[panel, caption] : captions)
            if (m_window->statusPanel(panel)->text() != caption) {
                // The first panel that differs is logged with its text, so a failure names the
                // panel that kept session data.
                qWarning() << panel << m_window->statusPanel(panel)->text();
                return false;
            }
        return true;
    }

    void connectEstablishesTheSession()
    {
        QVERIFY(connectTo(54));
        QVERIFY(m_window->hasSession());
        QCOMPARE(m_window->statusPanel(MainWindow::PanelPort)->text(), m_panel->portPath());
        // The firmware panel shows the panel's version string for build 54.
        QCOMPARE(m_window->statusPanel(MainWindow::PanelFirmware)->text(),
                 QStringLiteral("14.010.054"));
        QVERIFY(m_window->statusPanel(MainWindow::PanelImei)
                    ->text()
                    .startsWith(QStringLiteral("IMEI: ")));
        QVERIFY(!m_window->splash()->isVisible());
        QVERIFY(!m_window->action(MainWindow::CmdConnect)->isEnabled());
        QVERIFY(m_window->action(MainWindow::CmdDisconnect)->isEnabled());
        QVERIFY(m_window->action(MainWindow::CmdRead)->isEnabled());
        QVERIFY(m_window->action(MainWindow::CmdReadAll)->isEnabled());
        QVERIFY(m_window->action(MainWindow::CmdStop)->isEnabled());
        QCOMPARE(m_window->statusPanel(MainWindow::PanelMode)->text(), QStringLiteral("Рабочий"));
        // programBuild is a static atomic of TDevVelmar, so it shows the build of the latest
        // connect.
        QCOMPARE(TDevVelmar::programBuild.load(), 54);
        QVERIFY(m_window->tree()->hasPage(76));
        QVERIFY(m_window->tree()->hasPage(45));
        QVERIFY(m_window->tree()->hasPage(33));
        // Every page adapted itself to the panel.
        for (TPageBase *p : m_window->pages())
            QCOMPARE(static_cast<TrafficPage *>(p)->adaptedBuild, 54);
    }

    void ctrlAltRTwiceRestoresTheAdaptedTree()
    {
        QVERIFY(connectTo(54));
        m_window->activateWindow();
        // The window must be active for the key clicks to reach the tree.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const QList<int> adapted = m_window->tree()->codes();
        // The first Ctrl+Alt+R removes page 500; the second must restore the adapted tree exactly,
        // order included.
        QTest::keyClick(m_window->tree(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!m_window->tree()->hasPage(500));
        QTest::keyClick(m_window->tree(), Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(m_window->tree()->codes(), adapted);
    }

    void failedConnectLeavesNoSession()
    {
        // With this master key set on the panel, the window's connect is refused with the message
        // checked below.
        m_panel->setMasterKey(QStringLiteral("1234"));
        QVERIFY(!connectTo(54));
        QCOMPARE(m_window->lastConnectMessage(), QStringLiteral("Неверный мастер-ключ!"));
        QVERIFY(!m_window->hasSession());
        QVERIFY(m_window->action(MainWindow::CmdConnect)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::CmdDisconnect)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::CmdRead)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::CmdStop)->isEnabled());
        // The firmware the failed connect had read is not shown as connected.
        QVERIFY(statusCleared());
    }

    void cancellingTheProgressDialogFreesTheWorker()
    {
        // A silent line never answers, so the connect cannot finish by itself.
        sim::LineBehaviour quiet = m_panel->behaviour();
        quiet.silent = true;
        m_panel->setBehaviour(quiet);
        m_window->connectDialog()->setPortText(m_panel->portPath());
        bool cancelled = false;
        QTimer poll;
        // Every 10 ms: accepts the connect dialog, then cancels the splash only once "+v" has
        // reached the panel, so the cancel lands during an exchange with the panel.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dlg = qobject_cast<ConnectDialog *>(modal)) {
                dlg->accept();
            } else if (auto *splash = qobject_cast<SplashDialog *>(modal)) {
                if (m_panel->commands().contains(QStringLiteral("+v"))) {
                    splash->cancelButton()->click();
                    cancelled = true;
                    poll.stop();
                }
            }
        });
        poll.start(10);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!m_window->connectCommand(MainWindow::ConnectHow::Interactive));
        QVERIFY(cancelled);
        // Under 5 s shows that the cancel ended the connect, not a wait on the silent line.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!m_window->hasSession());
        // The cancel also leaves the device with no worker.
        QVERIFY(!m_window->device()->worker());
        QVERIFY(m_window->action(MainWindow::CmdConnect)->isEnabled());
    }

    void readPage()
    {
        QVERIFY(connectTo(54));
        QVERIFY(m_window->tree()->selectPage(14));
        m_traffic.clear();
        m_window->action(MainWindow::CmdRead)->trigger();
        QVERIFY(idle());
        // Outside read-all the codes page reads the partitions first.
        QCOMPARE(m_traffic.reads(), (QList<int>{13, 14}));
        QVERIFY(m_window->action(MainWindow::CmdRead)->isEnabled());
        QVERIFY(commandsUnlocked());
        QVERIFY(m_messages.isEmpty());
    }

    void writePage()
    {
        QVERIFY(connectTo(54));
        QVERIFY(m_window->tree()->selectPage(1));
        m_window->action(MainWindow::CmdWrite)->trigger();
        QVERIFY(idle());
        // Writing page 1 writes page 14 after it.
        QCOMPARE(m_traffic.writes(), (QList<int>{1, 14}));
        QVERIFY(commandsUnlocked());
    }

    void statusMapAndOnlineLogCannotBeReadOrWritten_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("allowed");
        // The status map (33) and the online log (29) disable both Read and Write; history (15)
        // allows both, and going back to 16 enables Read again.
        QTest::newRow("status map") << 33 << false;
        QTest::newRow("online log") << 29 << false;
        QTest::newRow("history") << 15 << true;
    }
    void statusMapAndOnlineLogCannotBeReadOrWritten()
    {
        QFETCH(int, code);
        QFETCH(bool, allowed);
        QVERIFY(connectTo(54));
        QVERIFY(m_window->tree()->selectPage(code));
        QCOMPARE(m_window->action(MainWindow::CmdRead)->isEnabled(), allowed);
        QCOMPARE(m_window->action(MainWindow::CmdWrite)->isEnabled(), allowed);
        QVERIFY(m_window->tree()->selectPage(16));
        QVERIFY(m_window->action(MainWindow::CmdRead)->isEnabled());
    }

    // The status map starts its refresh cycle over, its auto-refresh box as it was.
    void readCommandRestartsTheStatusMapCycle()
    {
        QVERIFY(connectTo(54));
        auto *map = static_cast<TrafficPage *>(m_window->page(33));
        // A box with this caption, made a child of the map page, stands for its auto-refresh box;
        // the read must not uncheck it.
        auto *box = new QCheckBox(QStringLiteral("Обновлять автоматически"), map);
        box->setChecked(true);
        // Read is triggered on page 16, not on the map, yet the map gets exactly one read request.
        QVERIFY(m_window->tree()->selectPage(16));
        m_window->action(MainWindow::CmdRead)->trigger();
        QVERIFY(idle());
        QCOMPARE(map->readRequests, 1);
        QVERIFY(box->isChecked());
    }

    void readAllInOrder_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("build 54") << 54 << kReadAll54;
        QTest::newRow("build 30: no keypads, no relays") << 30 << kReadAll30;
    }
    void readAllInOrder()
    {
        QFETCH(int, build);
        QFETCH(QList<int>, order);
        QVERIFY(connectTo(build));
        // Starting on page 10 shows that read-all ends on page 16, not back on the page it started
        // from.
        QVERIFY(m_window->tree()->selectPage(10));
        m_traffic.clear();
        m_window->action(MainWindow::CmdReadAll)->trigger();
        QVERIFY(idle());
        QCOMPARE(m_traffic.reads(), order);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Чтение всех параметров завершено!")});
        QCOMPARE(m_window->currentPage()->pageCode(), 16);
        QCOMPARE(m_window->tree()->currentCode(), 16);
        QVERIFY(commandsUnlocked());
    }

    void cancelBetweenPages_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Стоп") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelBetweenPages()
    {
        QFETCH(bool, byEscape);
        QVERIFY(connectTo(54));
        m_traffic.clear();
        // Page 13's read is held, so read-all stops there; reads() then lists four pages while the
        // message below names only three as read.
        m_traffic.holdCode = 13;
        // The spy is attached before the trigger so that no emission is missed.
        QSignalSpy shown(TOperationResult::of(m_window.get()), &TOperationResult::operationShown);
        m_window->action(MainWindow::CmdReadAll)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_traffic.holding, 5000);
        // Locked while it runs; the stop command is not.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->action(MainWindow::CmdReadAll)->isEnabled(), 2000);
        QVERIFY(!m_window->tree()->isEnabled());
        QVERIFY(m_window->action(MainWindow::CmdStop)->isEnabled());
        if (byEscape) {
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            QWidget *focus = QApplication::focusWidget();
            // Escape goes to the focused widget, or to the window when nothing has focus.
            QTest::keyClick(focus ? focus : m_window.get(), Qt::Key_Escape);
        } else {
            m_window->action(MainWindow::CmdStop)->trigger();
        }
        QVERIFY(idle());
        QCOMPARE(m_traffic.reads(), (QList<int>{16, 20, 2, 13}));
        // The stop's message reaches the window after the worker went idle,
        // through the event queue: wait for it rather than look before it.
        QVERIFY(shown.count() > 0 || shown.wait(10000));
        // Exactly one message is shown for the stop.
        QCOMPARE(shown.count(), 1);
        // It says what was read and what was not; no completion message.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().startsWith(
                     QStringLiteral("Чтение остановлено: прочитаны «Общие настройки», «Системные "
                                    "события», «Характеристики радиосистемы»; не прочитаны "
                                    "«Настройка разделов», ")),
                 qPrintable(m_messages.first()));
        QVERIFY(commandsUnlocked());
        QVERIFY(m_window->hasSession());
    }

    void writeAllInOrder()
    {
        QVERIFY(connectTo(54));
        m_window->action(MainWindow::CmdWriteAll)->trigger();
        QVERIFY(idle());
        QCOMPARE(m_traffic.writes(), kWriteAll);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Запись всех параметров завершена!")});
        // After write-all the tree is back on page 16.
        QCOMPARE(m_window->tree()->currentCode(), 16);
        QVERIFY(commandsUnlocked());
    }

    void disconnectRebootsThePanel()
    {
        QVERIFY(connectTo(54));
        m_panel->clearCommands();
        m_window->action(MainWindow::CmdDisconnect)->trigger();
        QVERIFY(!m_window->hasSession());
        QVERIFY(m_panel->waitForCommand(QStringLiteral("+rb"), 2000));
        // "+rb" must be the last command: nothing reaches the panel after the reboot.
        QCOMPARE(m_panel->commands().last(), QStringLiteral("+rb"));
        QVERIFY(m_window->action(MainWindow::CmdConnect)->isEnabled());
        for (MainWindow::Command c :
             {MainWindow::CmdDisconnect, MainWindow::CmdRead, MainWindow::CmdWrite,
              MainWindow::CmdReadAll, MainWindow::CmdWriteAll, MainWindow::CmdDefaults,
              MainWindow::CmdAllDefaults, MainWindow::CmdStop})
            QVERIFY(!m_window->action(c)->isEnabled());
        // Besides the commands, the status bar loses everything the session put there.
        QVERIFY(statusCleared());
    }

    void secondConnectToALowerBuild()
    {
        QVERIFY(connectTo(54));
        QVERIFY(m_window->tree()->hasPage(76));
        QVERIFY(m_window->tree()->hasPage(500));
        // The disconnect is called directly; the same window then connects again at a lower build.
        m_window->disconnectCommand();
        QVERIFY(connectTo(30));
        // Pages 76, 500, 503 and 45 that build 54 showed are gone at build 30.
        QVERIFY(!m_window->tree()->hasPage(76));
        QVERIFY(!m_window->tree()->hasPage(500));
        QVERIFY(!m_window->tree()->hasPage(503));
        QVERIFY(!m_window->tree()->hasPage(45));
        QCOMPARE(TDevVelmar::programBuild.load(), 30);
        // Build 30 has no IMEI: its panel is emptied.
        QCOMPARE(m_window->statusPanel(MainWindow::PanelImei)->text(), QString());
    }

    void lostLinkEndsTheSession()
    {
        QVERIFY(connectTo(54));
        m_window->tree()->selectPage(16);
        // The panel closes the link in its next reply, which the Read below provokes.
        m_panel->closeInNextReply();
        m_window->action(MainWindow::CmdRead)->trigger();
        // The session ends asynchronously after the broken reply, hence the wait of up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->hasSession(), 10000);
        QVERIFY(m_window->action(MainWindow::CmdConnect)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::CmdDisconnect)->isEnabled());
        QVERIFY(statusCleared());
    }

    void pageRebootEndsTheSessionAndConnectsAgain()
    {
        QVERIFY(connectTo(54));
        m_panel->clearCommands();
        bool dialogShown = false;
        QTimer poll;
        // Accepts the connect dialog that the reboot brings up, then stops polling.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *dlg = qobject_cast<ConnectDialog *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dlg->accept();
                poll.stop();
            }
        });
        poll.start(10);
        static_cast<TrafficPage *>(m_window->page(16))->rebootAndReconnect();
        // "+rb" is already in the log when rebootAndReconnect() returns.
        QVERIFY(m_panel->commands().contains(QStringLiteral("+rb")));
        QTRY_VERIFY_WITH_TIMEOUT(dialogShown, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->hasSession(), 5000);
        // A single "+rb": the reconnect does not reboot the panel again.
        QCOMPARE(m_panel->commands().count(QStringLiteral("+rb")), 1);
        QVERIFY(m_window->action(MainWindow::CmdDisconnect)->isEnabled());
    }

    void closingDuringASessionRebootsThePanel()
    {
        QVERIFY(connectTo(54));
        m_panel->clearCommands();
        m_window->close();
        // Closing the window during a session sends the reboot, and the session ends.
        QVERIFY(m_panel->waitForCommand(QStringLiteral("+rb"), 2000));
        QVERIFY(!m_window->hasSession());
    }

    void firmwareOfferWaitsUntilTheConnectCallReturned()
    {
        // A modem session's connect ends with the window's bookkeeping, run
        // for the worker; the offer is a modal question asked after it.
        QVERIFY(connectTo(54));
        int nested = 0;
        // The guard's reaction counts calls in nested; the test requires none during this connect.
        MainCallGuard::setReaction([&](const char *) { ++nested; });
        std::atomic_bool callReturned{false};
        int offers = 0;
        bool returnedWhileOpen = false;
        // The offer opens a modal dialog that accepts as soon as callReturned is set and rejects
        // after 5 s; returnedWhileOpen records whether the connect call had returned while the
        // dialog was open. An offer asked inside afterConnect would keep runOnMain from returning,
        // leaving callReturned false until the reject.
        m_window->onFirmwareOffer = [&] {
            ++offers;
            QDialog box(m_window.get());
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &box, [&] {
                if (callReturned)
                    box.accept();
            });
            poll.start(5);
            QTimer::singleShot(5000, &box, &QDialog::reject);
            box.exec();
            returnedWhileOpen = callReturned;
        };
        TDevVelmar *dev = m_window->device();
        // Command 99 runs on the worker: runOnMain has afterConnect(true) done on the main thread,
        // and callReturned is set only after runOnMain returns.
        dev->registerCommand(99, [&] {
            dev->runOnMain([&] { dev->ui().afterConnect(true); });
            callReturned = true;
        });
        m_window->worker()->SetCommand(99);
        QTRY_COMPARE_WITH_TIMEOUT(offers, 1, 5000);
        // 6 s exceeds the dialog's 5 s reject, so a dialog that waited out its reject fails here.
        QTRY_VERIFY_WITH_TIMEOUT(returnedWhileOpen, 6000);
        // The default reaction is restored before the checks.
        MainCallGuard::setReaction({});
        QCOMPARE(nested, 0);
        QVERIFY(m_window->hasSession());
    }
};

QTEST_MAIN(TestWindowSession)
#include "test_window_session.moc"

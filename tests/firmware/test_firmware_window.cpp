// The update window on the main window against the simulated panel: a manual
// update to its end and the reconnect, a stop during the transfer, the offer
// after a modem connect with a dropped call resumed on the next call, no
// offer where no update is due, and the file update.
#include "common/WindowSession.h"
#include "transfer_fixture.h"

#include "app/Pages.h"
#include "firmware/FirmwareFileDialog.h"
#include "firmware/FirmwareUpdateWindow.h"
#include "firmware/FirmwareUpdater.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "settings/ConfigPaths.h"
#include "sim/ModemFront.h"
#include "sim/PanelModel.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/OperationResult.h"
#include "ui/PageTree.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
const QString kPhone = QStringLiteral("+79001234567");

QStringList recordsOf(const FirmwareImage &image)
{
    QStringList rows;
    for (int k = 1; k <= image.recordCount(); ++k)
        rows << image.recordData(k);
    return rows;
}
} // namespace

// Each test gets a fresh panel, main window and updater from init(), and cleanup() drops them. The
// members below are reset at the start of every test.
class FirmwareWindowTest : public QObject, public WindowSession
{
    Q_OBJECT

    std::shared_ptr<sim::ModemFront> m_modem;
    TFirmwareUpdater *m_updater = nullptr;

    // The update window belongs to the updater and is reached through it whenever a test needs it.
    FirmwareUpdateWindow *win() const { return m_updater->window(); }
    sim::FirmwareReceiver receiver() { return receivedFirmware(*m_panel); }
    void setPanel(int build)
    {
        m_panel->setBuild(build);
        // Build and chip decide which installed image fits the panel and whether an update is due.
        QVERIFY(m_panel->setChip(QStringLiteral("67k22"))); // image 2 fits
    }
    bool connectByModem()
    {
        m_modem = std::make_shared<sim::ModemFront>();
        // Replaces any earlier modem front, and the panel answers through it from then on.
        m_modem->setCpinDelayMs(700);
        m_modem->setDial(sim::ModemFront::Dial::Connect, 50);
        m_panel->setFront(m_modem);
        m_window->connectDialog()->setConnectMode(ConnectDialog::ModemV32);
        m_window->connectDialog()->setPortText(m_panel->portPath());
        m_window->connectDialog()->setPhoneText(kPhone);
        // An unattended connect shows no dialog. It returns whether the modem connect succeeded.
        return m_window->connectCommand(MainWindow::ConnectHow::Unattended);
    }
    // Whatever was posted to run later before this call has run.
    void runPosted()
    {
        bool done = false;
        // Posted events are delivered in order, so once this zero-delay timer fires, everything
        // posted before it has run. QTRY_VERIFY keeps the event loop turning until then.
        QTimer::singleShot(0, this, [&done] { done = true; });
        QTRY_VERIFY(done);
    }
    bool imageJobEnds(int timeoutMs = 60000)
    {
        // The spy sees only emissions after it is created, so this must be called before the job
        // can end.
        QSignalSpy ended(m_updater, &TFirmwareUpdater::imageJobEnded);
        return ended.wait(timeoutMs);
    }
    // Leaves the window; the reconnect's connection dialog is confirmed as a person would.
    bool leaveAndReconnect()
    {
        QSignalSpy session(m_window.get(), &MainWindow::sessionChanged);
        QTimer accept;
        // Polls every 20 ms and accepts the connect dialog whenever the reconnect brings it up.
        connect(&accept, &QTimer::timeout, this, [this] {
            if (m_window->connectDialog()->isVisible())
                m_window->connectDialog()->accept();
        });
        accept.start(20);
        win()->btnExit->click();
        return QTest::qWaitFor(
            [&] {
                // A session must exist, and the last sessionChanged must have carried true. An
                // earlier change, such as the session ending on leave, does not count.
                return m_window->hasSession() && !session.isEmpty() &&
                       session.last().at(0).toBool();
            },
            30000);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startPanel());
        makeWindow();
        // A new updater is made for each test, so its timings below are set again every time.
        m_updater = new TFirmwareUpdater(m_window.get());
        // Installed images come from the test image directory. noFittingImage reloads from an
        // empty directory instead.
        m_updater->loadImages(QStringLiteral(TEST_IMAGES_DIR));
        m_updater->timings.imageWaitMs = 300;
        m_updater->timings.fileWaitMs = 300;
        m_updater->timings.stepMs = 50;
        m_window->show();
    }
    void cleanup()
    {
        m_window.reset();
        m_panel.reset();
        m_modem.reset();
    }

    void manualUpdateToTheEnd()
    {
        // Build 53 is why the old version shows as 14.010.053.
        setPanel(53);
        QVERIFY(connectWindow());
        QVERIFY(m_updater->offer(true));
        QVERIFY(win()->isVisible());
        QCOMPARE(win()->state.load(), int(FirmwareUpdateWindow::Shown));
        QCOMPARE(win()->lbOldName->text(), QStringLiteral("14.010.053"));
        QVERIFY(win()->lbNewName->text().startsWith(QLatin1String("VER 14.010.059")));
        // While the window is shown, the page tree and Read All are off.
        QVERIFY(!m_window->tree()->isEnabled());
        QVERIFY(!m_window->action(MainWindow::CmdReadAll)->isEnabled());
        QVERIFY(win()->lbTimeAfter->isHidden());

        win()->btnUpdateVer->click();
        QVERIFY(!win()->btnUpdateVer->isEnabled());
        // lbTimeAfter is checked against the window, not the screen, because only its visibility
        // inside the window changes.
        QVERIFY(win()->lbTimeAfter->isVisibleTo(win()));
        QVERIFY(imageJobEnds());
        QCOMPARE(win()->state.load(), int(FirmwareUpdateWindow::Finished));
        QCOMPARE(win()->lbError->text(), QStringLiteral("Перепрошивка успешно завершена!"));
        QCOMPARE(win()->btnExit->text(), QStringLiteral("Завершить перепрошивку"));
        QVERIFY(win()->btnExit->isEnabled());
        QVERIFY(win()->lbNewName->isHidden());
        QVERIFY(win()->lbOldName->text().startsWith(QLatin1String("VER 14.010.059")));
        // A full progress bar together with the stored rows shows that every block arrived.
        QCOMPARE(win()->RzProgressBar1->value(), win()->RzProgressBar1->maximum());
        QCOMPARE(receiver().storedRows, recordsOf(testImage(2)));

        // Leaving ends the session without "+rb" and connects again.
        m_panel->clearCommands();
        QVERIFY(leaveAndReconnect());
        QVERIFY(!win()->isVisible());
        // The panel's command log was cleared before leaving, so any "+rb" found here would come
        // from the leave itself.
        QVERIFY(!m_panel->commands().contains(QStringLiteral("+rb")));
        QCOMPARE(m_window->statusPanel(MainWindow::PanelFirmware)->text(),
                 QStringLiteral("14.010.059"));
        QVERIFY(m_window->tree()->isEnabled());
        // The panel is as new as the image now: the menu asks, then shows nothing.
        QVERIFY(!m_updater->offer(true));
        QVERIFY(!win()->isVisible());
        QVERIFY(m_messages.isEmpty());
    }

    void stopDuringTheTransfer()
    {
        setPanel(53);
        QVERIFY(connectWindow());
        QVERIFY(m_updater->offer(true));
        win()->btnUpdateVer->click();
        // Waiting for 30 commands makes sure blocks are already going out before the stop.
        QVERIFY(m_panel->waitForCommandCount(30, 10000));
        win()->btnExit->click();
        QVERIFY(imageJobEnds());
        QVERIFY(win()->isVisible());
        // After the stop, the window stays in Running with the error text. This is not Finished.
        QCOMPARE(win()->state.load(), int(FirmwareUpdateWindow::Running));
        QCOMPARE(win()->lbError->text(),
                 QStringLiteral("В процессе перепрошивки возникли ошибки!"));
        QCOMPARE(win()->lbError->palette().color(QPalette::WindowText), QColor(Qt::red));
        QVERIFY(win()->btnExit->isEnabled());
        // Some blocks were confirmed before the stop, so the resume point has moved past row 1.
        QVERIFY(m_updater->resume().nextRow > 1);
        QCOMPARE(receiver().imagesStored, 0);
        // The next press closes it and connects again; a cable connect forgets the resume state.
        QVERIFY(leaveAndReconnect());
        QVERIFY(!win()->isVisible());
        QCOMPARE(m_updater->resume().nextRow, 1);
    }

    void modemOfferAndResume()
    {
        setPanel(53);
        const FirmwareImage image = testImage(2);
        const QList<FirmwareBlock> blocks = imageBlocks(image);
        QVERIFY(connectByModem());
        QTRY_VERIFY_WITH_TIMEOUT(win()->isVisible(), 10000); // offered after the modem connect
        // Block index 10 holds rows 41 to 44. The call drops when that block is sent.
        m_modem->dropCallOn(blockCommand(blocks.at(10)));
        win()->btnUpdateVer->click();
        QVERIFY(imageJobEnds());
        QCOMPARE(win()->lbError->text(),
                 QStringLiteral("В процессе перепрошивки возникли ошибки!"));
        // Clearing the drop target lets the second call run to the end.
        m_modem->dropCallOn(QString());

        m_panel->clearCommands();
        QVERIFY(leaveAndReconnect());
        // Offered again: the panel is still older.
        QTRY_VERIFY_WITH_TIMEOUT(win()->isVisible(), 10000);
        win()->btnUpdateVer->click();
        QVERIFY(imageJobEnds());
        QCOMPARE(win()->state.load(), int(FirmwareUpdateWindow::Finished));
        QStringList blocksSent;
        for (const QString &c : m_panel->commands())
            if (c.startsWith(QLatin1String("+W")))
                blocksSent << c;
        // The resumed transfer starts at the block where the call dropped, not at block 0.
        QCOMPARE(blocksSent.first(), blockCommand(blocks.at(10)));
        QCOMPARE(receiver().storedRows, recordsOf(image));
        QCOMPARE(receiver().finishRefused, 0);
    }

    // No offer where no update is due: build 18, or a panel whose fitting
    // image (image 1 for the older chip) is the version it already runs.
    void noOfferWithoutAnUpdate_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("chip");
        QTest::newRow("build 18") << 18 << "67k22";
        QTest::newRow("image 1 is the version the panel runs") << 53 << "6722";
    }
    void noOfferWithoutAnUpdate()
    {
        QFETCH(int, build);
        QFETCH(QString, chip);
        m_panel->setBuild(build);
        QVERIFY(m_panel->setChip(chip));
        QVERIFY(connectByModem());
        // The connect's bookkeeping has run, and the offer posted by it too.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->updateRemote, 10000);
        runPosted();
        QVERIFY(!win()->isVisible());
        // Even a manual offer stays silent here, with no window and no message.
        QVERIFY(!m_updater->offer(true));
        QVERIFY(!win()->isVisible());
        QVERIFY(m_messages.isEmpty());
    }

    void noFittingImage()
    {
        setPanel(53);
        // m_dir comes from WindowSession and holds no images, so no image fits.
        m_updater->loadImages(m_dir->path()); // nothing installed there
        QVERIFY(connectWindow());
        QVERIFY(!m_updater->offer(true));
        QCOMPARE(m_messages, QStringList{"Не найдена подходящая пошивка"});
        QVERIFY(!win()->isVisible());
        QVERIFY(m_window->tree()->isEnabled());
    }

    void fileUpdate_data()
    {
        QTest::addColumn<bool>("refuseFirst");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("told");
        QTest::newRow("sent") << false << ""
                              << "Прошивка из файла отправлена. Панель после перезапуска "
                                 "сообщает версию 14.010.053.";
        QTest::newRow("a block is refused")
            << true << "ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш."
            << "Ошибка: прошивка не обновлена. Передача остановилась на блоке 1 из ";
    }

    void fileUpdate()
    {
        QFETCH(bool, refuseFirst);
        QFETCH(QString, logged);
        QFETCH(QString, told);
        setPanel(53);
        QVERIFY(connectWindow());
        QFile f(QStringLiteral(OBJCOPY_HEX));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The rows come from a HEX file written by objcopy. fileBlocks turns them into the same
        // blocks the updater sends.
        const HexReadResult hex = readHexFile(f.readAll());
        if (refuseFirst) {
            // Refused on each of the three tries.
            for (int i = 0; i < 3; ++i)
                m_panel->expect(blockCommand(fileBlocks(hex.rows).first()),
                                {{"+W0000\r\nERR\r\nOK\r\n", 0}});
        }
        QSignalSpy ended(m_updater, &TFirmwareUpdater::fileJobEnded);
        QLabel *line = TOperationResult::of(m_window.get())->statusLine();
        QStringList progress;
        // Only texts applied to the status line are kept, in order, so the progress messages can
        // be checked.
        connect(m_window->queue(), &TOutArray::controlApplied, this,
                [&](QObject *c, const QString &t) {
                    if (c == line)
                        progress << t;
                });
        QVERIFY(m_updater->startFile(hex.rows));
        QVERIFY(!m_window->tree()->isEnabled());
        QVERIFY(ended.wait(60000));
        // Status updates go through the output queue, so it is drained before the messages are
        // read.
        m_window->queue()->DrainQueue();
        QVERIFY2(m_messages.size() == 1 && m_messages.first().startsWith(told),
                 qPrintable(m_messages.join(QLatin1Char('\n'))));
        const int blocks = int(fileBlocks(hex.rows).size());
        QVERIFY2(progress.contains(QStringLiteral("Блок 0 из %1").arg(blocks)),
                 qPrintable(progress.join(QLatin1Char('|'))));
        // The "remaining" estimate must appear exactly once, on block 1, and only when the
        // transfer was not refused.
        if (!refuseFirst)
            QVERIFY2(progress.filter(QRegularExpression(
                                         QStringLiteral("^Блок 1 из %1, осталось \\d").arg(blocks)))
                             .size() == 1,
                     qPrintable(progress.join(QLatin1Char('|'))));
        // The first argument of fileJobEnded tells whether the file was sent.
        QCOMPARE(ended.first().at(0).toBool(), !refuseFirst);
        m_window->queue()->DrainQueue();
        QVERIFY(m_window->tree()->isEnabled());
        // Once the job ends, the UpdateRunning flag is cleared and the tree is enabled again.
        QVERIFY(!m_window->device()->UpdateRunning);
        if (refuseFirst) {
            QVERIFY(m_window->logMemo()->toPlainText().contains(logged));
            QCOMPARE(receiver().imagesStored, 0);
        } else {
            QStringList rows;
            for (const HexRow &r : hex.rows)
                rows << r.data;
            const QStringList stored = receiver().storedRows;
            // Only the leading rows are compared, since the panel may hold more rows than the file
            // provides.
            QCOMPARE(stored.mid(0, rows.size()), rows);
            QCOMPARE(m_window->statusProgress()->value(), m_window->statusProgress()->maximum());
        }
    }

    void fileIsSentOnlyAfterTheQuestion()
    {
        setPanel(53);
        QVERIFY(connectWindow());
        const QString path = QStringLiteral(OBJCOPY_HEX);
        QStringList asked;
        bool answer = false;
        // This hook stands in for the yes/no question. It records each question and returns the
        // answer the test has set.
        m_updater->confirmFileOverride = [&](const QString &q) {
            asked << q;
            return answer;
        };
        const auto chooseFile = [&] {
            // trigger() returns only after the dialog and the question are done. The file choice
            // is therefore posted ahead of time, so it runs inside the dialog's own event loop.
            QTimer::singleShot(0, this, [&] {
                QVERIFY(m_updater->fileDialog()->loadFile(path));
                m_updater->fileDialog()->accept();
            });
        };
        chooseFile();
        m_panel->clearCommands();
        m_window->action(MainWindow::CmdFirmwareFromFile)->trigger();
        // The question is asked exactly once per trigger.
        QCOMPARE(asked.size(), 1);
        const int rows = int(m_updater->fileDialog()->rows().size());
        const int blocks = int(fileBlocks(m_updater->fileDialog()->rows()).size());
        const QString q = asked.first();
        QVERIFY2(q.contains(QFileInfo(path).fileName()), qPrintable(q));
        QVERIFY2(q.contains(QStringLiteral("Строк: %1, блоков: %2").arg(rows).arg(blocks)),
                 qPrintable(q));
        QVERIFY(q.contains(QStringLiteral("В файле нет номера версии")));
        QVERIFY(q.contains(QStringLiteral("Текущая версия прошивки панели: 14.010.053")));
        // "Нет": nothing goes out (the marker shows the line was quiet meanwhile).
        QVERIFY(m_window->action(MainWindow::CmdRead)->isEnabled());
        m_window->readPageCommand();
        QVERIFY(QTest::qWaitFor(
            [this] { return m_panel->commands().contains(QStringLiteral("+o")); }, 20000));
        // No "+W" block command went out after the refusal.
        QCOMPARE(m_panel->commands().filter(QRegularExpression(QStringLiteral("^\\+W"))),
                 QStringList());
        // The action is re-enabled once the read has finished, so it can be triggered a second
        // time.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->action(MainWindow::CmdFirmwareFromFile)->isEnabled(),
                                 20000);
        // "Да": it is sent.
        answer = true;
        // The spy is created before the trigger so it cannot miss the end of the job.
        QSignalSpy ended(m_updater, &TFirmwareUpdater::fileJobEnded);
        chooseFile();
        m_window->action(MainWindow::CmdFirmwareFromFile)->trigger();
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().at(0).toBool(), true);
    }
};

QTEST_MAIN(FirmwareWindowTest)
#include "test_firmware_window.moc"

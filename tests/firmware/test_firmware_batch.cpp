// Batch mode's firmware verbs on the main window against the simulated
// panel: the installed image, a hex file, and the failures' exit status and text.
#include "transfer_fixture.h"
#include "common/WindowSession.h"

#include "app/BatchMode.h"
#include "app/Pages.h"
#include "firmware/FirmwareUpdater.h"
#include "link/OutArray.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelModel.h"
#include "sim/PanelSim.h"
#include "ui/MainWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class FirmwareBatchTest : public QObject, public WindowSession
{
    Q_OBJECT

    QStringList m_errors;
    QStringList m_infos;

    // Parses the arguments as batch mode sees them, with a program name first, and aborts the test
    // on a parse error. The runner acts on the shared window, sends error lines to the given list
    // and info lines to m_infos, and returns the exit status.
    int runArgs(const QStringList &args, QStringList *errors)
    {
        BatchOptions options;
        QString message;
        if (BatchMode::parse(QStringList{"velmar-config"} + args, options, &message) !=
            BatchMode::Parse::Ok)
            qFatal("parse: %s", qPrintable(message));
        TBatchRunner runner(m_window.get(), options);
        // The error list is captured by pointer, so the connect run's errors and the verbs' errors
        // land in different lists.
        runner.errorOut = [errors](const QString &t) { *errors << t; };
        runner.infoOut = [this](const QString &t) { m_infos << t; };
        return runner.run();
    }
    // Connects in one run, then runs the verbs in a second one: m_errors
    // holds what the verbs alone wrote to standard error.
    int run(const QStringList &verbs)
    {
        QStringList connectErrors;
        // The connect run must exit with 0. Otherwise the test aborts and prints the errors that
        // run wrote.
        if (runArgs({"--port", m_panel->portPath()}, &connectErrors) != 0)
            qFatal("connect: %s", qPrintable(connectErrors.join('\n')));
        return runArgs(verbs, &m_errors);
    }
    QStringList failures() const { return m_errors; }
    sim::FirmwareReceiver receiver() { return receivedFirmware(*m_panel); }

private Q_SLOTS:
    void init()
    {
        // Every test gets a fresh simulated panel and window, which cleanup releases.
        QVERIFY(startPanel(53));
        QVERIFY(m_panel->setChip(QStringLiteral("6722"))); // image 1 fits
        makeWindow(false);
        // The updater is parented to the window, so it is destroyed with the window in cleanup.
        // Its waits are shortened so each run finishes quickly.
        auto *updater = new TFirmwareUpdater(m_window.get());
        updater->loadImages(QStringLiteral(TEST_IMAGES_DIR));
        updater->timings.imageWaitMs = 200;
        updater->timings.fileWaitMs = 200;
        updater->timings.stepMs = 50;
        updater->timings.finishTimeoutMs = 1000;
        m_errors.clear();
        m_infos.clear();
    }
    void cleanup()
    {
        // The window is released before the panel it talks to.
        m_window.reset();
        m_panel.reset();
    }

    void parsesTheVerbs()
    {
        BatchOptions o;
        QString message;
        // --update-firmware-file without its file name is a parse error.
        QCOMPARE(BatchMode::parse({"x", "--update-firmware-file"}, o, &message),
                 BatchMode::Parse::Error);
        QCOMPARE(BatchMode::parse({"x", "--firmware-dir", "/d", "--update-firmware",
                                   "--update-firmware-file=a.hex"},
                                  o, &message),
                 BatchMode::Parse::Ok);
        QCOMPARE(o.firmwareDir, QStringLiteral("/d"));
        // Both verbs become steps in the order given, and the =value form supplies the second
        // step's argument.
        QCOMPARE(o.steps.size(), 2);
        QCOMPARE(o.steps.at(1).argument, QStringLiteral("a.hex"));
        QVERIFY(BatchMode::helpText().contains("--update-firmware-file FILE"));
    }

    // Image 1 is build 53: the panel must run an older one for an update.
    void installedImage()
    {
        m_panel->setBuild(52);
        QCOMPARE(run({"--update-firmware"}), 0);
        QVERIFY2(failures().isEmpty(), qPrintable(failures().join('\n')));
        QVERIFY(m_infos.contains(QStringLiteral("Перепрошивка успешно завершена!")));
        // Every record of image 1 must reach the panel.
        QCOMPARE(receiver().storedRows.size(), testImage(1).recordCount());
        QVERIFY(!m_window->hasSession()); // the panel reprograms itself: the session ended
    }

    void installedImageFails()
    {
        // A block the panel never got spoils the sum: the finish is refused.
        m_panel->setBuild(52);
        m_panel->withModel([](sim::PanelModel &m) { m.firmware->blocks.insert(0x7FF0, "5A"); });
        // The result must be exit status 1 and exactly one error line, with no image stored by the
        // panel.
        QCOMPARE(run({"--update-firmware"}), 1);
        QCOMPARE(failures(), QStringList{"В процессе перепрошивки возникли ошибки!"});
        QCOMPARE(receiver().imagesStored, 0);
    }

    // Newer than image 2, or the very version image 1 would bring.
    void notNeeded_data()
    {
        QTest::addColumn<int>("build");
        QTest::newRow("newer than every image") << 59;
        QTest::newRow("the fitting image's own version") << 53;
    }
    void notNeeded()
    {
        QFETCH(int, build);
        m_panel->setBuild(build);
        QCOMPARE(run({"--update-firmware"}), 0);
        QVERIFY(failures().isEmpty());
        // Block writes start with +W, and none may reach the panel when no update is needed, while
        // the run still exits with 0.
        QVERIFY(!m_panel->commands().contains(QRegularExpression("^\\+W")));
    }

    void hexFile()
    {
        QCOMPARE(run({"--update-firmware-file", OBJCOPY_HEX}), 0);
        QVERIFY2(failures().isEmpty(), qPrintable(failures().join('\n')));
        QCOMPARE(receiver().imagesStored, 1);
    }

    void brokenHexFileIsNotSent()
    {
        QFile in(QStringLiteral(OBJCOPY_HEX));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        // On a CR LF line, the character two before the newline is the last checksum digit.
        // Swapping it between 0 and 1 always changes it.
        const qsizetype at = text.indexOf('\n', 200) - 2; // a checksum digit
        text[at] = text[at] == '0' ? '1' : '0';
        const QString path = m_dir->filePath("broken.hex");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        QCOMPARE(run({"--update-firmware-file", path}), 1);
        QCOMPARE(failures().size(), 1);
        QVERIFY2(failures().first().startsWith("Неверная контрольная сумма в строке"),
                 qPrintable(failures().first()));
        // The broken file is rejected before any block is sent.
        QVERIFY(!m_panel->commands().contains(QRegularExpression("^\\+W")));
    }

    void hexFileRefused()
    {
        // The same spoiled block as in installedImageFails makes the panel refuse a row written
        // from the hex file.
        m_panel->withModel([](sim::PanelModel &m) { m.firmware->blocks.insert(0x7FF0, "5A"); });
        QCOMPARE(run({"--update-firmware-file", OBJCOPY_HEX}), 1);
        QCOMPARE(failures(),
                 QStringList{"ОШИБКА! Прошивка не обновлена! Не удалось записать строку из "
                             "файла прошивки."});
    }
};

QTEST_MAIN(FirmwareBatchTest)
#include "test_firmware_batch.moc"

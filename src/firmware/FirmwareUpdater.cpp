/*
 * Drives the two firmware transfers: an installed image, offered after a modem connect or on the
 * menu command, and a file the user picks. Main-thread methods check the session, build the blocks
 * and step total, disable the window's commands and post a worker command. runImageJob or
 * runFileJob then runs on the worker thread and sends through SendImage. These jobs touch widgets
 * only through the UI queue and end by posting a click on a hidden button. That click runs
 * imageJobDone or fileJobDone on the main thread, which read the atomic outcome. afterSession
 * finishes a posted job that never got to run.
 */
#include "FirmwareUpdater.h"

#include "FirmwareFileDialog.h"
#include "FirmwareUpdateWindow.h"
#include "UpdateRules.h"

#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/StatusPanels.h"
#include "ui/MainWindow.h"
#include "ui/OperationResult.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {
const QString kNoImage = QStringLiteral("Не найдена подходящая пошивка");
const QString kNoSession = QStringLiteral("Нет соединения с панелью");
const QString kLoading = QStringLiteral("Идет загрузка новой версии прошивки...");
const QString kReprogramming = QStringLiteral("Идет перепрошивка...");
const QString kSuccess = QStringLiteral("Перепрошивка успешно завершена!");
const QString kErrors = QStringLiteral("В процессе перепрошивки возникли ошибки!");
const QString kFileBlockFailed =
    QStringLiteral("ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш.");
const QString kFileFinishFailed =
    QStringLiteral("ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла прошивки.");

// start and startFile post a job only to a worker that exists, is running and has no stop pending.
bool workerAvailable(TModem *w)
{
    return w && w->isRunning() && !w->stopRequested();
}
} // namespace

// The update window and file dialog are parented to the form. m_fileDone is a hidden child of the
// dialog that serves only as a click target. The two registerCommand calls tie the worker command
// codes to the job methods. Image-folder errors are only logged, so a bad folder leaves the store
// without those images.
TFirmwareUpdater::TFirmwareUpdater(MainWindow *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("firmwareUpdater"));
    m_window = new FirmwareUpdateWindow(form);
    m_fileDialog = new FirmwareFileDialog(form);
    m_fileDone = new QPushButton(m_fileDialog);
    m_fileDone->setObjectName(QStringLiteral("btnFileJobDone"));
    m_fileDone->hide();

    form->onFirmwareUpdate = [this] { offer(true); };
    // The offer comes after the connect has finished, never inside it.
    form->onFirmwareOffer = [this] { QTimer::singleShot(0, this, [this] { offer(false); }); };
    form->onFirmwareFromFile = [this] { fileCommand(); };
    connect(m_window->btnUpdateVer, &QPushButton::clicked, this, &TFirmwareUpdater::start);
    connect(m_window->btnExit, &QPushButton::clicked, this, &TFirmwareUpdater::leave);
    connect(m_window->btnJobDone, &QPushButton::clicked, this, &TFirmwareUpdater::imageJobDone);
    connect(m_fileDone, &QPushButton::clicked, this, &TFirmwareUpdater::fileJobDone);
    connect(form, &MainWindow::sessionChanged, this, &TFirmwareUpdater::afterSession);

    TDevVelmar *dev = form->device();
    dev->registerCommand(CmdSendImage, [this] { runImageJob(); });
    dev->registerCommand(CmdSendFile, [this] { runFileJob(); });
    loadImages(configuredFolder());
}

// Found by the object name set in the constructor, among the form's direct children only; a null
// form gives null.
TFirmwareUpdater *TFirmwareUpdater::of(MainWindow *form)
{
    return form ? form->findChild<TFirmwareUpdater *>(QStringLiteral("firmwareUpdater"),
                                                      Qt::FindDirectChildrenOnly)
                : nullptr;
}

// An empty or all-blank ini value falls back to ImageStore::findFolder().
QString TFirmwareUpdater::configuredFolder() const
{
    const QString folder = m_form->config()
                               .ini()
                               .value(QStringLiteral("Firmware"), QStringLiteral("Folder"))
                               .trimmed();
    return folder.isEmpty() ? ImageStore::findFolder() : folder;
}

void TFirmwareUpdater::loadImages(const QString &folder)
{
    m_images.load(folder);
    for (const QString &e : m_images.errors())
        m_form->logLine(e);
}

QString TFirmwareUpdater::statusText() const
{
    return m_window->lbError->text();
}

// On connect, updateInProgress copies updateRemote, and any other connect drops the resume state.
// On disconnect, nothing happens if the posted job has started, because that job posts its own
// done click. If the job has not started, its outcome is forced to Failed and the done handler
// runs directly.
void TFirmwareUpdater::afterSession(bool connected)
{
    if (connected) {
        // A modem link may have broken an update: keep its state for the next call.
        updateInProgress = m_form->updateRemote;
        if (!m_form->updateRemote)
            m_resume.reset();
        return;
    }
    // The session ended before a posted job could run: it will not run now.
    if (m_jobRan)
        return;
    if (m_imageJobActive) {
        m_imageOutcome = Outcome::Failed;
        imageJobDone();
    }
    if (m_fileJobActive) {
        m_fileOutcome = Outcome::Failed;
        fileJobDone();
    }
}

// The order of tests matters. The reference version comes from image 2 when it is installed, else
// from the fitting image. The fitting image must then exist. Finally the fitting image's version
// is checked as well. *imageId is written even when the result is NoImage or NotNeeded.
TFirmwareUpdater::Check TFirmwareUpdater::check(int *imageId) const
{
    if (!m_form->hasSession())
        return Check::NoSession;
    const TDevVelmar *dev = m_form->device();
    const int fit = dev->ImageChoice(0);
    if (imageId)
        *imageId = fit;
    const ImageVersion reference = m_images.has(2) ? m_images.version(2) : m_images.version(fit);
    if (!reference.found)
        return Check::NoImage;
    if (!updateOffered(dev->id, reference))
        return Check::NotNeeded;
    if (!m_images.has(fit))
        return Check::NoImage;
    // Image 2 says an update is due; the image that fits may still be the
    // version the panel runs.
    return updateOffered(dev->id, reference, m_images.version(fit)) ? Check::Offered
                                                                    : Check::NotNeeded;
}

// Refuses while either job is active or the window is already shown, so repeated offers never
// reopen it. The state is reset to Shown before the check, so start accepts the next click.
bool TFirmwareUpdater::offer(bool manual)
{
    if (m_imageJobActive || m_fileJobActive || m_window->isVisible())
        return false;
    m_window->state = FirmwareUpdateWindow::Shown;
    int fit = 0;
    switch (check(&fit)) {
    case Check::NoSession:
        if (manual)
            m_form->reportError(kNoSession);
        return false;
    case Check::NoImage:
        // After a modem connect only an installed image makes an offer.
        if (manual)
            m_form->reportError(kNoImage);
        return false;
    case Check::NotNeeded:
        return false;
    case Check::Offered:
        break;
    }
    const TDevVelmar *dev = m_form->device();
    const FirmwareImage &image = m_images.image(fit);
    // Blocks and step total are computed here, on the main thread; start only posts the job, and
    // runImageJob reads these fields.
    m_blocks = imageBlocks(image);
    m_total = imageProgressTotal(int(image.lines.size()));
    // Commands stay disabled until leave enables them again.
    m_form->setAllCommandsEnabled(false);
    m_window->prepare(dev->id.FirmwareText, image.verLine());
    // adjustSize first, so frameGeometry has the final size before the window is centred over the
    // main window.
    m_window->adjustSize();
    QRect r = m_window->frameGeometry();
    r.moveCenter(m_form->frameGeometry().center());
    m_window->move(r.topLeft());
    // open() returns at once; the window is window-modal.
    m_window->open();
    return true;
}

// Runs only from Shown and with no image job active, so a second click does nothing. btnExit stays
// enabled so the transfer can be cancelled.
void TFirmwareUpdater::start()
{
    FirmwareUpdateWindow *w = m_window;
    if (w->state != FirmwareUpdateWindow::Shown || m_imageJobActive)
        return;
    w->state = FirmwareUpdateWindow::Starting;
    w->btnUpdateVer->setEnabled(false);
    w->btnExit->setEnabled(true);
    w->setExitCaption(false);
    w->setStatus(QString(), Qt::black);
    w->showTimes(true);

    TModem *worker = m_form->worker();
    // A failed start still moves the state to Finished; a later btnExit then takes leave's
    // disconnect path, because the state is no longer Shown.
    if (!workerAvailable(worker) || m_blocks.isEmpty()) {
        w->state = FirmwareUpdateWindow::Finished;
        w->setStatus(kNoSession, Qt::red);
        return;
    }
    // Every field the job reads is set before SetCommand. m_jobRan goes false here, so
    // afterSession can tell whether the job started. The image transfer always keeps its resume
    // state.
    updateInProgress = true;
    m_storeResume = true;
    w->RzProgressBar1->setRange(0, m_total);
    w->RzProgressBar1->setValue(0);
    w->lbTimeAfter->setText(DurationText(0));
    w->lbTimeLost->clear();
    m_imageOutcome = Outcome::Running;
    m_jobRan = false;
    m_imageJobActive = true;
    m_clock.start();
    worker->SetCommand(CmdSendImage);
}

// Both the text and the black colour go through the queue, because the job calls this from the
// worker thread.
void TFirmwareUpdater::postStatus(const QString &text)
{
    TOutArray *q = m_form->queue();
    q->PostText(m_window->lbError, text);
    q->PostColor(m_window->lbError, QColor(Qt::black));
}

// The remaining time is extrapolated linearly from the elapsed time. For example, 30000 ms after
// 10 of 40 steps gives 30000/10*30/1000 = 90 s. With done at 0 the remaining label is left
// untouched.
void TFirmwareUpdater::postTimes(int done, int total)
{
    TOutArray *q = m_form->queue();
    const qint64 ms = m_clock.elapsed();
    q->PostText(m_window->lbTimeAfter, DurationText(ms / 1000));
    if (done > 0) {
        const double left = double(ms) / done * (total - done) / 1000.0;
        q->PostText(m_window->lbTimeLost, DurationText(qint64(std::llround(left))));
    }
}

// Worker thread.
void TFirmwareUpdater::runImageJob()
{
    // Set first, so a session lost from now on leaves the finishing to this job's own click.
    m_jobRan = true;
    TDevVelmar &dev = *m_form->device();
    TOutArray *q = m_form->queue();
    FirmwareUpdateWindow *w = m_window;
    dev.UpdateRunning = true;
    w->state = FirmwareUpdateWindow::Running;
    const int total = m_total;
    int done = 0;
    QString shown;
    // Posts a status text only when it differs from the one last shown, so repeated block
    // callbacks do not flood the queue.
    const auto status = [&](const QString &text) {
        if (text != shown)
            postStatus(text);
        shown = text;
    };
    const auto step = [&] {
        ++done;
        q->PostNumber(w->RzProgressBar1, done);
        postTimes(done, total);
    };
    postTimes(0, total);

    TransferEvents events;
    events.step = step;
    events.beforeBlock = [&] { status(kLoading); };
    events.afterTry = [&] { postTimes(done, total); };
    // Once every block is confirmed, btnExit is disabled: the transfer can no longer be cancelled.
    events.allConfirmed = [&] { q->PostEnabled(w->btnExit, false); };
    events.beforeFinish = [&] { status(kReprogramming); };
    events.afterFinish = [&] { postTimes(done, total); };
    const TransferOutcome outcome =
        SendImage(dev, m_blocks, m_resume, m_storeResume, timings, events);
    if (outcome == TransferOutcome::Sent) {
        // The panel took the image; a session lost while it reprograms changes nothing.
        ReprogramWait(dev, timings.imageWaitMs, timings.stepMs, step);
        // The bar is pinned to the total after the wait, in case the steps fell short of it.
        q->PostNumber(w->RzProgressBar1, total);
        postTimes(total, total);
    }
    // The flag and the outcome are written before the click is posted, so imageJobDone reads the
    // final outcome.
    dev.UpdateRunning = false;
    m_imageOutcome = outcome == TransferOutcome::Sent ? Outcome::Sent : Outcome::Failed;
    q->PostClick(w->btnJobDone);
}

void TFirmwareUpdater::imageJobDone()
{
    // The guard makes a second call do nothing, for example afterSession's direct call followed by
    // the job's click.
    if (!m_imageJobActive)
        return;
    m_imageJobActive = false;
    FirmwareUpdateWindow *w = m_window;
    const bool sent = m_imageOutcome == Outcome::Sent;
    if (!sent)
        m_imageOutcome = Outcome::Failed;
    w->btnUpdateVer->setEnabled(false);
    w->btnExit->setEnabled(true);
    // On success, the new version name moves into the firmware status panel and the old-name
    // label. The offer rows are hidden and btnExit becomes the finish button.
    if (sent) {
        w->state = FirmwareUpdateWindow::Finished;
        const QString version = w->lbNewName->text();
        if (QLabel *panel = m_form->statusPanel(MainWindow::PanelFirmware))
            panel->setText(version);
        w->lbOldName->setText(version);
        w->Label1->hide();
        w->lbNewName->hide();
        w->setExitCaption(true);
        w->setStatus(kSuccess, Qt::darkGreen);
    } else {
        // Running is also the end state after a failure, so btnExit then takes leave's disconnect
        // path.
        w->state = FirmwareUpdateWindow::Running;
        w->setStatus(kErrors, Qt::red);
    }
    Q_EMIT imageJobEnded(sent);
}

// leave has three cases. While a job is active, it cancels and waits for that job's done handler.
// From Shown, nothing was sent: it closes and enables commands to suit the session. Otherwise it
// ends the session and reconnects.
void TFirmwareUpdater::leave()
{
    FirmwareUpdateWindow *w = m_window;
    TDevVelmar *dev = m_form->device();
    if (m_imageJobActive) {
        // Stop the transfer; the window stays until it has ended and says so.
        w->btnExit->setEnabled(false);
        dev->CancelRequested = true;
        if (TModem *worker = m_form->worker())
            worker->Stop();
        return;
    }
    const int state = w->state;
    // Commands are enabled before done() closes the window; the Shown case then narrows them to
    // whether a session exists.
    m_form->setAllCommandsEnabled(true);
    w->done(QDialog::Rejected);
    if (state == FirmwareUpdateWindow::Shown) {
        m_form->setAllCommandsEnabled(m_form->hasSession());
        return;
    }
    if (QLabel *panel = m_form->statusPanel(MainWindow::PanelFirmware))
        panel->clear();
    // The panel is reprogramming or in doubt: end the session without "+rb".
    if (TModem *worker = m_form->worker()) {
        dev->CancelRequested = true;
        worker->Stop();
        // Waits for the worker thread to end before disconnectCommand runs.
        m_form->queue()->joinThread(worker);
    }
    m_form->disconnectCommand();
    if (!m_form->isUnattended()) {
        // Connect again, so the new version is read.
        QPointer<MainWindow> form = m_form;
        QTimer::singleShot(0, form, [form] {
            if (form)
                form->connectCommand();
        });
    }
}

void TFirmwareUpdater::fileCommand()
{
    if (m_imageJobActive || m_fileJobActive)
        return;
    // A cancelled dialog or an empty path returns silently. The session is checked only after the
    // user has picked a file.
    if (m_fileDialog->exec() != QDialog::Accepted || m_fileDialog->path().isEmpty())
        return;
    const FirmwareFile file = m_fileDialog->file();
    if (!m_form->hasSession()) {
        m_form->reportError(kNoSession);
        return;
    }
    if (!file.usable()) {
        m_form->reportError(
            QStringLiteral("Файл прошивки не отправлен: %1. %2")
                .arg(QDir::toNativeSeparators(m_fileDialog->path()),
                     file.error.isEmpty() ? QStringLiteral("В файле нет данных") : file.error));
        return;
    }
    const QString question = fileQuestion(m_fileDialog->path(), file);
    bool yes = false;
    // When a test has set the override, its answer replaces the message box.
    if (confirmFileOverride) {
        yes = confirmFileOverride(question);
    } else {
        QMessageBox box(QMessageBox::Warning, m_form->windowTitle(), question,
                        QMessageBox::Yes | QMessageBox::No, m_form);
        box.setObjectName(QStringLiteral("msgFirmwareFile"));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        // No is the default, so pressing Enter does not send anything.
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    }
    if (!yes)
        return;
    m_fileName = QFileInfo(m_fileDialog->path()).fileName();
    startFile(file);
}

// For an image file, the version shown is the VER line without its first four characters, trimmed:
// "VER 2.15.7" gives "2.15.7". HEX files get a warning instead of a version, and an empty panel
// version shows as unknown.
QString TFirmwareUpdater::fileQuestion(const QString &path, const FirmwareFile &file) const
{
    const QString current = m_form->device()->id.FirmwareText;
    const QString version =
        file.kind == FirmwareFile::Kind::Image
            ? QStringLiteral("Версия прошивки в файле: %1\n")
                  .arg(file.image.verLine().mid(4).trimmed())
            : QStringLiteral("В файле нет номера версии, который программа могла бы проверить: "
                             "убедитесь, что файл предназначен для этой панели.\n");
    return QStringLiteral("Отправить в панель прошивку из файла?\n\n"
                          "Файл: %1\n"
                          "Строк: %2, блоков: %3\n"
                          "%4"
                          "Текущая версия прошивки панели: %5\n\n"
                          "Не отключайте питание панели и не прерывайте связь до конца "
                          "перепрошивки.\n\nПродолжить?")
        .arg(QDir::toNativeSeparators(path))
        .arg(file.rows.size())
        .arg(file.blocks().size())
        .arg(version, current.isEmpty() ? QStringLiteral("неизвестна") : current);
}

// Wraps the rows as a Hex-kind file and goes through the same checks as a file read whole.
bool TFirmwareUpdater::startFile(const QList<HexRow> &rows)
{
    FirmwareFile file;
    file.kind = FirmwareFile::Kind::Hex;
    file.rows = rows;
    return startFile(file);
}

bool TFirmwareUpdater::startFile(const FirmwareFile &file)
{
    if (m_imageJobActive || m_fileJobActive)
        return false;
    // The outcome and the message are reset first, so a refused start leaves Failed with no
    // message. Refusals are only logged.
    m_fileOutcome = Outcome::Failed;
    m_fileResult.clear();
    TModem *worker = m_form->worker();
    if (!workerAvailable(worker)) {
        m_form->logLine(kNoSession);
        return false;
    }
    if (!file.usable()) {
        m_form->logLine(file.error.isEmpty() ? QStringLiteral("В файле прошивки нет данных")
                                             : file.error);
        return false;
    }
    m_blocks = file.blocks();
    m_total = file.progressTotal();
    // The file job keeps its resume state only while updateInProgress is set, that is, after a
    // modem connect or an image start.
    m_storeResume = updateInProgress;
    QProgressBar *bar = m_form->statusProgress();
    bar->setRange(0, m_total);
    bar->setValue(0);
    // No other command may reach the worker meanwhile.
    m_form->setAllCommandsEnabled(false);
    m_fileOutcome = Outcome::Running;
    m_jobRan = false;
    m_fileJobActive = true;
    worker->SetCommand(CmdSendFile);
    return true;
}

// Worker thread.
void TFirmwareUpdater::runFileJob()
{
    // Marks the job as started before anything else, so afterSession leaves the finishing to this
    // job.
    m_jobRan = true;
    TDevVelmar &dev = *m_form->device();
    TOutArray *q = m_form->queue();
    QProgressBar *bar = m_form->statusProgress();
    dev.UpdateRunning = true;
    // The lock is held for the whole transfer and released before the result is published.
    TDevVelmar::UiLock uiLock(dev);
    TOperationResult *result = TOperationResult::of(m_form);
    QObject *line = result ? result->statusLine() : nullptr;
    const int blocks = int(m_blocks.size());
    // The bar starts at 1 and moves on each step. sent counts only confirmed blocks, so the text
    // and the bar can differ.
    int done = 1;
    int sent = 0; // blocks confirmed or skipped as confirmed before
    bool reprogramming = false;
    QElapsedTimer clock;
    clock.start();
    const auto say = [&] {
        if (!line)
            return;
        if (reprogramming) {
            q->PostText(line, QStringLiteral("Панель перепрограммируется…"));
            return;
        }
        // Short enough for the status bar of a small screen.
        QString text = QStringLiteral("Блок %1 из %2").arg(sent).arg(blocks);
        // The estimate appears only strictly between 0 and all blocks. For example, 4 of 10 blocks
        // after 20 s gives 20000/4*6/1000 = 30 s.
        if (sent > 0 && sent < blocks) {
            const double left = double(clock.elapsed()) / sent * (blocks - sent) / 1000.0;
            text += QStringLiteral(", осталось %1").arg(DurationText(qint64(std::llround(left))));
        }
        q->PostText(line, text);
    };
    q->PostNumber(bar, done);
    say();
    TransferEvents events;
    events.step = [&] {
        q->PostNumber(bar, ++done);
        // Steps during ReprogramWait only move the bar: sent stops growing once reprogramming is
        // set or all blocks are counted.
        if (!reprogramming && sent < blocks) {
            ++sent;
            say();
        }
    };
    const TransferOutcome outcome =
        SendImage(dev, m_blocks, m_resume, m_storeResume, timings, events);
    // Names the first unconfirmed block by its position and its number. For example, sent = 3 of
    // 10 gives "4 из 10" and the number of m_blocks[3]. It is empty when every block was
    // confirmed.
    const QString stopBlock = sent < blocks ? QStringLiteral("%1 из %2 (номер %3)")
                                                  .arg(sent + 1)
                                                  .arg(blocks)
                                                  .arg(m_blocks.at(sent).number)
                                            : QString();
    // The retry advice depends on whether the resume state was kept for this transfer.
    const QString again = m_storeResume
                              ? QStringLiteral("Передачу можно продолжить: снова выберите "
                                               "«Обновление версии прошивки из файла» с тем же "
                                               "файлом, отправка начнётся с блока, на котором "
                                               "остановилась.")
                              : QStringLiteral("Повторите обновление из файла: отправка начнётся "
                                               "с первого блока.");
    QString message;
    if (outcome == TransferOutcome::BlockFailed) {
        dev.log(kFileBlockFailed);
        message = QStringLiteral("Ошибка: прошивка не обновлена. Передача остановилась на "
                                 "блоке %1. %2")
                      .arg(stopBlock, again);
    } else if (outcome == TransferOutcome::FinishFailed) {
        dev.log(kFileFinishFailed);
        message = QStringLiteral("Ошибка: прошивка не обновлена. Все %1 блоков отправлены, но "
                                 "панель не приняла команду завершения. %2")
                      .arg(blocks)
                      .arg(again);
    } else {
        // reprogramming is set before say(), so the status line shows the restart text during the
        // wait.
        reprogramming = true;
        say();
        ReprogramWait(dev, timings.fileWaitMs, timings.stepMs, events.step);
        q->PostNumber(bar, m_total);
        // What the panel runs now that it has restarted.
        QString version;
        // The version is asked for only when no stop is pending, with up to six attempts. Only a
        // non-empty reply updates the device id and the firmware status panel.
        if (!dev.stopping() &&
            dev.Request(QStringLiteral("+v"), version, {.endMarker = "OK\r", .attempts = 6}) &&
            !version.isEmpty()) {
            dev.id.FirmwareText = version;
            q->PostStatus(version, StatusPanels::Firmware);
            message = QStringLiteral("Прошивка из файла отправлена. Панель после перезапуска "
                                     "сообщает версию %1.")
                          .arg(version);
        } else {
            message = QStringLiteral("Прошивка из файла отправлена, но панель не ответила после "
                                     "перезапуска. Подключитесь заново и проверьте версию "
                                     "прошивки.");
        }
    }
    if (line)
        q->PostText(line, outcome == TransferOutcome::Sent
                              ? QStringLiteral("Прошивка из файла отправлена")
                              : QStringLiteral("Прошивка из файла не обновлена"));
    // The order matters: the flag is cleared and the UI lock released, then the message and
    // outcome are stored. The click is posted last, so fileJobDone sees both.
    dev.UpdateRunning = false;
    uiLock.unlock();
    m_fileResult = message;
    m_fileOutcome = outcome == TransferOutcome::Sent ? Outcome::Sent : Outcome::Failed;
    q->PostClick(m_fileDone);
}

void TFirmwareUpdater::fileJobDone()
{
    // The guard ignores a second call, as in imageJobDone.
    if (!m_fileJobActive)
        return;
    m_fileJobActive = false;
    const bool sent = m_fileOutcome == Outcome::Sent;
    if (!sent)
        m_fileOutcome = Outcome::Failed;
    // m_jobRan is false only when afterSession called this for a job that never started; the
    // session is then ended and the loss reported.
    if (!m_jobRan) {
        // The job never ran, so nobody unlocked the window's commands.
        m_form->setAllCommandsEnabled(true);
        m_form->disconnectCommand();
        m_fileResult = QStringLiteral("Ошибка: прошивка не обновлена, связь с панелью потеряна "
                                      "до начала передачи.");
    }
    // Batch mode says how it ended in its own words.
    if (!m_fileResult.isEmpty() && !m_form->isUnattended()) {
        // A success appears as an information box only when the queue has no message sink;
        // otherwise, and on failure, it goes through reportError.
        if (sent && !m_form->queue()->sinks().message)
            QMessageBox::information(m_form, m_form->windowTitle(), m_fileResult);
        else
            m_form->reportError(m_fileResult);
    }
    Q_EMIT fileJobEnded(sent);
}

#include "FirmwareUpdater.h"

#include "UpdateRules.h"
#include "fUpdateIns.h"
#include "fUpdateInsertion.h"

#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "ui/MainForm.h"

#include <QDir>
#include <QLabel>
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

bool workerAvailable(TModem *w)
{
    return w && w->isRunning() && !w->stopRequested();
}
} // namespace

TFirmwareUpdater::TFirmwareUpdater(TForm1 *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("firmwareUpdater"));
    m_window = new TformUpdateIns(form);
    m_fileDialog = new TformUpdateInsertion(form);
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
    connect(form, &TForm1::sessionChanged, this, &TFirmwareUpdater::afterSession);

    TDevVelmar *dev = form->device();
    dev->registerCommand(CmdSendImage, [this] { runImageJob(); });
    dev->registerCommand(CmdSendFile, [this] { runFileJob(); });
    loadImages(configuredFolder());
}

TFirmwareUpdater *TFirmwareUpdater::of(TForm1 *form)
{
    return form ? form->findChild<TFirmwareUpdater *>(QStringLiteral("firmwareUpdater"),
                                                      Qt::FindDirectChildrenOnly)
                : nullptr;
}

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
    return m_images.has(fit) ? Check::Offered : Check::NoImage;
}

bool TFirmwareUpdater::offer(bool manual)
{
    if (m_imageJobActive || m_fileJobActive || m_window->isVisible())
        return false;
    m_window->state = TformUpdateIns::Shown;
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
    m_blocks = imageBlocks(image);
    m_total = imageProgressTotal(int(image.lines.size()));
    m_form->setAllCommandsEnabled(false);
    m_window->prepare(dev->id.FirmwareText, image.verLine());
    m_window->adjustSize();
    QRect r = m_window->frameGeometry();
    r.moveCenter(m_form->frameGeometry().center());
    m_window->move(r.topLeft());
    m_window->open();
    return true;
}

void TFirmwareUpdater::start()
{
    TformUpdateIns *w = m_window;
    if (w->state != TformUpdateIns::Shown || m_imageJobActive)
        return;
    w->state = TformUpdateIns::Starting;
    w->btnUpdateVer->setEnabled(false);
    w->btnExit->setEnabled(true);
    w->setExitCaption(false);
    w->setStatus(QString(), Qt::black);
    w->showTimes(true);

    TModem *worker = m_form->worker();
    if (!workerAvailable(worker) || m_blocks.isEmpty()) {
        w->state = TformUpdateIns::Finished;
        w->setStatus(kNoSession, Qt::red);
        return;
    }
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

void TFirmwareUpdater::postStatus(const QString &text)
{
    TOutArray *q = m_form->queue();
    q->PostText(m_window->lbError, text);
    q->PostColor(m_window->lbError, QColor(Qt::black));
}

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
    m_jobRan = true;
    TDevVelmar &dev = *m_form->device();
    TOutArray *q = m_form->queue();
    TformUpdateIns *w = m_window;
    dev.UpdateRunning = true;
    w->state = TformUpdateIns::Running;
    const int total = m_total;
    int done = 0;
    QString shown;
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
    events.allConfirmed = [&] { q->PostEnabled(w->btnExit, false); };
    events.beforeFinish = [&] { status(kReprogramming); };
    events.afterFinish = [&] { postTimes(done, total); };
    const TransferOutcome outcome =
        SendImage(dev, m_blocks, m_resume, m_storeResume, timings, events);
    if (outcome == TransferOutcome::Sent) {
        // The panel took the image; a session lost while it reprograms changes nothing.
        ReprogramWait(dev, timings.imageWaitMs, timings.stepMs, step);
        q->PostNumber(w->RzProgressBar1, total);
        postTimes(total, total);
    }
    dev.UpdateRunning = false;
    m_imageOutcome = outcome == TransferOutcome::Sent ? Outcome::Sent : Outcome::Failed;
    q->PostClick(w->btnJobDone);
}

void TFirmwareUpdater::imageJobDone()
{
    if (!m_imageJobActive)
        return;
    m_imageJobActive = false;
    TformUpdateIns *w = m_window;
    const bool sent = m_imageOutcome == Outcome::Sent;
    if (!sent)
        m_imageOutcome = Outcome::Failed;
    w->btnUpdateVer->setEnabled(false);
    w->btnExit->setEnabled(true);
    if (sent) {
        w->state = TformUpdateIns::Finished;
        const QString version = w->lbNewName->text();
        if (QLabel *panel = m_form->statusPanel(TForm1::PanelFirmware))
            panel->setText(version);
        w->lbOldName->setText(version);
        w->Label1->hide();
        w->lbNewName->hide();
        w->setExitCaption(true);
        w->setStatus(kSuccess, Qt::darkGreen);
    } else {
        w->state = TformUpdateIns::Running;
        w->setStatus(kErrors, Qt::red);
    }
    Q_EMIT imageJobEnded(sent);
}

void TFirmwareUpdater::leave()
{
    TformUpdateIns *w = m_window;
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
    m_form->setAllCommandsEnabled(true);
    w->done(QDialog::Rejected);
    if (state == TformUpdateIns::Shown) {
        m_form->setAllCommandsEnabled(m_form->hasSession());
        return;
    }
    if (QLabel *panel = m_form->statusPanel(TForm1::PanelFirmware))
        panel->clear();
    // The panel is reprogramming or in doubt: end the session without "+rb".
    if (TModem *worker = m_form->worker()) {
        dev->CancelRequested = true;
        worker->Stop();
        m_form->queue()->joinThread(worker);
    }
    m_form->disconnectCommand();
    if (!m_form->isUnattended()) {
        // Connect again, so the new version is read.
        QPointer<TForm1> form = m_form;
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
    if (m_fileDialog->exec() != QDialog::Accepted || m_fileDialog->path().isEmpty())
        return;
    startFile(m_fileDialog->rows());
}

bool TFirmwareUpdater::startFile(const QList<HexRow> &rows)
{
    if (m_imageJobActive || m_fileJobActive)
        return false;
    m_fileOutcome = Outcome::Failed;
    TModem *worker = m_form->worker();
    if (!workerAvailable(worker)) {
        m_form->logLine(kNoSession);
        return false;
    }
    if (rows.isEmpty()) {
        m_form->logLine(QStringLiteral("В файле прошивки нет данных"));
        return false;
    }
    m_blocks = fileBlocks(rows);
    m_total = fileProgressTotal(int(rows.size()) + 1);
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
    m_jobRan = true;
    TDevVelmar &dev = *m_form->device();
    TOutArray *q = m_form->queue();
    QProgressBar *bar = m_form->statusProgress();
    dev.UpdateRunning = true;
    dev.LockUi();
    int done = 1;
    q->PostNumber(bar, done);
    TransferEvents events;
    events.step = [&] { q->PostNumber(bar, ++done); };
    const TransferOutcome outcome =
        SendImage(dev, m_blocks, m_resume, m_storeResume, timings, events);
    if (outcome == TransferOutcome::BlockFailed) {
        dev.log(kFileBlockFailed);
    } else if (outcome == TransferOutcome::FinishFailed) {
        dev.log(kFileFinishFailed);
    } else {
        ReprogramWait(dev, timings.fileWaitMs, timings.stepMs, events.step);
        q->PostNumber(bar, m_total);
    }
    dev.UpdateRunning = false;
    dev.UnlockUi();
    m_fileOutcome = outcome == TransferOutcome::Sent ? Outcome::Sent : Outcome::Failed;
    q->PostClick(m_fileDone);
}

void TFirmwareUpdater::fileJobDone()
{
    if (!m_fileJobActive)
        return;
    m_fileJobActive = false;
    const bool sent = m_fileOutcome == Outcome::Sent;
    if (!sent)
        m_fileOutcome = Outcome::Failed;
    if (!m_jobRan) {
        // The job never ran, so nobody unlocked the window's commands.
        m_form->setAllCommandsEnabled(true);
        m_form->disconnectCommand();
    }
    Q_EMIT fileJobEnded(sent);
}

#pragma once

#include "BlockCodec.h"
#include "BlockTransfer.h"
#include "FirmwareFile.h"
#include "ImageStore.h"

#include "link/WorkerCommand.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QPushButton;
class MainWindow;
class FirmwareUpdateWindow;
class FirmwareFileDialog;

// The firmware update of the main window: the installed images, the resume
// state of an interrupted transfer, the update window and the file dialog,
// the menu commands and the offer after a modem connect. Both transfers run
// as jobs of the session's worker; they change the windows only through the
// UI queue.
class TFirmwareUpdater : public QObject
{
    Q_OBJECT
public:
    // Worker command codes of the two jobs.
    static constexpr quint8 CmdSendImage = WorkerCommand::SendFirmwareImage;
    static constexpr quint8 CmdSendFile = WorkerCommand::SendFirmwareFile;

    enum class Outcome { None, Running, Sent, Failed };

    // Hooks itself into the window's firmware commands; the window owns it.
    explicit TFirmwareUpdater(MainWindow *form);
    static TFirmwareUpdater *of(MainWindow *form);

    // The folder of the installed images: "Firmware"/"Folder" of current.ini,
    // else the "firmware" folder beside the program.
    void loadImages(const QString &folder);
    QString configuredFolder() const;
    const ImageStore &images() const { return m_images; }

    FirmwareUpdateWindow *window() const { return m_window; }
    FirmwareFileDialog *fileDialog() const { return m_fileDialog; }
    ResumeState &resume() { return m_resume; }
    TransferTimings timings;
    // Set when an installed image starts going out and after a modem
    // connect, cleared after a cable connect: the file sender keeps its
    // resume state only while it is set.
    bool updateInProgress = false;

    // Whether the connected panel gets an update, and from which image.
    enum class Check { NoSession, NoImage, NotNeeded, Offered };
    Check check(int *imageId = nullptr) const;
    // The offer: after "Обновление прошивки" (manual) or a modem connect.
    // Opens the update window when the panel is older than the installed image;
    // a manual offer says so when no image fits. True when the window opened.
    bool offer(bool manual);
    // btnUpdateVer and btnExit.
    void start();
    void leave();
    // "Обновление версии прошивки из файла": the file dialog, then the transfer.
    void fileCommand();
    // Sends rows of a file (the dialog's OK); false when there is no session.
    bool startFile(const QList<HexRow> &rows);
    // Sends a file read whole: a HEX file by its rows, an image as the
    // installed images go out.
    bool startFile(const FirmwareFile &file);
    // The question before a file goes out: what it is and what the panel runs.
    QString fileQuestion(const QString &path, const FirmwareFile &file) const;
    // Tests answer the question here instead of a box.
    std::function<bool(const QString &question)> confirmFileOverride;
    // How the last file transfer ended, as the installer was told.
    QString fileResultText() const { return m_fileResult; }

    Outcome imageOutcome() const { return m_imageOutcome.load(); }
    Outcome fileOutcome() const { return m_fileOutcome.load(); }
    // The window's status line (batch mode reports it).
    QString statusText() const;

Q_SIGNALS:
    void imageJobEnded(bool sent);
    void fileJobEnded(bool sent);

private:
    void afterSession(bool connected);
    void runImageJob();
    void runFileJob();
    void imageJobDone();
    void fileJobDone();
    void postTimes(int done, int total);
    void postStatus(const QString &text);

    QPointer<MainWindow> m_form;
    ImageStore m_images;
    ResumeState m_resume;
    FirmwareUpdateWindow *m_window = nullptr;
    FirmwareFileDialog *m_fileDialog = nullptr;
    QPushButton *m_fileDone = nullptr; // hidden; the file job clicks it when it has ended

    // Set on the main thread before the job is posted, read by the job.
    QList<FirmwareBlock> m_blocks;
    int m_total = 0;
    bool m_storeResume = true;
    QElapsedTimer m_clock;
    bool m_imageJobActive = false;
    bool m_fileJobActive = false;
    std::atomic_bool m_jobRan{false};
    std::atomic<Outcome> m_imageOutcome{Outcome::None};
    std::atomic<Outcome> m_fileOutcome{Outcome::None};
    // Written by the file job, read once it has ended.
    QString m_fileResult;
    QString m_fileName;
};

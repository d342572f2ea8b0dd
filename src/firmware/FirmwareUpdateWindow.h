#pragma once

#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

// "Перепрошивка панели": the update window. It stays on top, has no close box
// and is left through btnExit alone. What its buttons do is the updater's
// (FirmwareUpdater); the transfer reaches it only through the UI queue.
class FirmwareUpdateWindow : public QDialog
{
    Q_OBJECT
public:
    enum State {
        Shown = 0,    // not started
        Starting = 1, // start pressed
        Running = 2,  // the transfer runs; also the end state after a failure
        Finished = 3  // done (or the start failed)
    };

    explicit FirmwareUpdateWindow(QWidget *parent = nullptr);

    // Opening: the controls for a new update of oldName to newName.
    void prepare(const QString &oldName, const QString &newName);
    void showTimes(bool on);
    void setStatus(const QString &text, const QColor &color);
    void setExitCaption(bool finished);

    std::atomic<int> state{Shown};

    QLabel *Label1;
    QLabel *Label2;
    QLabel *lbOldName;
    QLabel *lbNewName;
    QLabel *lbTimeAfterHead;
    QLabel *lbTimeAfter;
    QLabel *lbTimeLostHead;
    QLabel *lbTimeLost;
    QLabel *lbError;
    QProgressBar *RzProgressBar1;
    QPushButton *btnUpdateVer;
    QPushButton *btnExit;
    // Hidden: the transfer clicks it through the queue when it has ended.
    QPushButton *btnJobDone;

public Q_SLOTS:
    // Escape and the window manager do not close it: only btnExit does.
    void reject() override {}
};

/*
 * Builds the firmware update dialog and gives the updater a few helpers to reset and restyle it.
 * The constructor creates the labels, progress bar and buttons, each with an object name. It lays
 * out the version and timing rows in a grid, then the status line, progress bar and buttons below.
 * prepare returns every control to its before-start look for a new offer. showTimes, setStatus and
 * setExitCaption change only the timing rows, the status line colour and text, and the exit
 * caption.
 */
#include "FirmwareUpdateWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The label is a Qt child of parent, so the parent deletes it; the name is taken as Latin-1.
QLabel *label(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

// CustomizeWindowHint with only WindowTitleHint leaves a title bar without close or system
// buttons.
FirmwareUpdateWindow::FirmwareUpdateWindow(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formUpdateIns"));
    setWindowTitle(QStringLiteral("Перепрошивка панели"));
    setWindowModality(Qt::WindowModal);

    Label2 = label(this, "Label2", QStringLiteral("Текущая версия прошивки панели:"));
    lbOldName = label(this, "lbOldName");
    Label1 = label(this, "Label1", QStringLiteral("Доступна следующая версия для перепрошивки:"));
    lbNewName = label(this, "lbNewName");
    lbTimeAfterHead = label(this, "lbTimeAfterHead", QStringLiteral("Времени прошло:"));
    lbTimeAfter = label(this, "lbTimeAfter");
    lbTimeLostHead = label(this, "lbTimeLostHead", QStringLiteral("Времени осталось:"));
    lbTimeLost = label(this, "lbTimeLost");
    lbError = label(this, "lbError");
    lbError->setWordWrap(true);
    // Reserves two lines of height, so a wrapped status message does not resize the dialog when it
    // appears.
    lbError->setMinimumHeight(lbError->fontMetrics().height() * 2);
    for (QLabel *l : {lbOldName, lbNewName})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    // 0..100 is only the idle range; the updater's start sets the range to the transfer's step
    // total.
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setValue(0);

    btnUpdateVer = new QPushButton(QStringLiteral("Перепрошить панель"), this);
    btnUpdateVer->setObjectName(QStringLiteral("btnUpdateVer"));
    btnExit = new QPushButton(QStringLiteral("Выйти без перепрошивки"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnJobDone = new QPushButton(this);
    btnJobDone->setObjectName(QStringLiteral("btnJobDone"));
    // Hidden and kept out of every layout: it exists only as a target for the click the transfer
    // posts when it ends.
    btnJobDone->hide();

    auto *names = new QGridLayout;
    names->addWidget(Label2, 0, 0);
    names->addWidget(lbOldName, 0, 1);
    names->addWidget(Label1, 1, 0);
    names->addWidget(lbNewName, 1, 1);
    names->addWidget(lbTimeAfterHead, 2, 0);
    names->addWidget(lbTimeAfter, 2, 1);
    names->addWidget(lbTimeLostHead, 3, 0);
    names->addWidget(lbTimeLost, 3, 1);
    names->setColumnStretch(1, 1);
    names->setColumnMinimumWidth(1, 260);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdateVer);
    buttons->addWidget(btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(lbError);
    layout->addWidget(RzProgressBar1);
    layout->addLayout(buttons);
    setMinimumWidth(560);
    // The timing rows stay hidden until a transfer starts.
    showTimes(false);
}

// Undoes everything a previous run may have left: a success hides Label1 and lbNewName and renames
// btnExit, and a start disables btnUpdateVer and widens the progress range.
void FirmwareUpdateWindow::prepare(const QString &oldName, const QString &newName)
{
    btnUpdateVer->setEnabled(true);
    btnUpdateVer->setFocus();
    btnExit->setEnabled(true);
    setExitCaption(false);
    showTimes(false);
    lbTimeAfter->clear();
    lbTimeLost->clear();
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setValue(0);
    Label1->show();
    lbNewName->show();
    setStatus(QString(), Qt::black);
    lbOldName->setText(oldName);
    lbNewName->setText(newName);
}

void FirmwareUpdateWindow::showTimes(bool on)
{
    for (QLabel *l : {lbTimeAfterHead, lbTimeAfter, lbTimeLostHead, lbTimeLost})
        l->setVisible(on);
}

void FirmwareUpdateWindow::setStatus(const QString &text, const QColor &color)
{
    lbError->setText(text);
    // The colour goes through the palette's WindowText role, so only this label changes.
    QPalette p = lbError->palette();
    p.setColor(QPalette::WindowText, color);
    lbError->setPalette(p);
}

void FirmwareUpdateWindow::setExitCaption(bool finished)
{
    btnExit->setText(finished ? QStringLiteral("Завершить перепрошивку")
                              : QStringLiteral("Выйти без перепрошивки"));
}

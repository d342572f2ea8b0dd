/*
 * Builds the page of one flag check box and a group of numbered edits, disabling and greying the
 * edits while the box is clear. readFromPanel and writeToPanel run on the worker. The read asks
 * for the flag and then each number, posting values and label colours through the device queue.
 * The write first collects the box and the texts on the main thread through runOnMain, then sends
 * the flag and each number. Both stop the number loop on cancel or stop, and return false when any
 * step failed.
 */
#include "fEnNumber.h"

#include "CaptionClick.h"
#include "EnNumberCodec.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/InputController.h"
#include "link/OutArray.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace EnNumberCodec;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении инженерных номеров!");
const QString kWriteError = QStringLiteral("Ошибка при записи инженерных номеров!");

// True on cancel or device stop; both loops check it before each number.
bool halted(const TDevVelmar &dev)
{
    return dev.CancelRequested || dev.stopping();
}

} // namespace

TFormEnNumber::TFormEnNumber(QWidget *parent)
    : TPageBase(PageCode::EngNumbers, parent)
{
    auto *flagRow = new QHBoxLayout;
    cbEnNumber = new QCheckBox(this);
    cbEnNumber->setObjectName(QStringLiteral("cbEnNumber"));
    // Default mark "false", so the defaults clear the box.
    ControlKind::setDefaultMark(cbEnNumber, QStringLiteral("false"));
    lbEnNumber = new QLabel(QStringLiteral("Флаг включения инженерных номеров"), this);
    lbEnNumber->setObjectName(QStringLiteral("lbEnNumber"));
    clickThroughCaption(lbEnNumber, cbEnNumber);
    flagRow->addWidget(cbEnNumber);
    flagRow->addWidget(lbEnNumber);
    flagRow->addStretch(1);

    auto *group = new QGroupBox(QStringLiteral("Номера"), this);
    group->setObjectName(QStringLiteral("GroupNumbers"));
    auto *grid = new QGridLayout(group);
    for (int n = 0; n < Numbers; ++n) {
        lN[n] = new QLabel(QStringLiteral("Номер %1").arg(n + 1), group);
        lN[n]->setObjectName(QStringLiteral("lN%1").arg(n + 1));
        etN[n] = new QLineEdit(group);
        etN[n]->setObjectName(QStringLiteral("etN%1").arg(n + 1));
        // The same limit the read checks a panel answer against.
        etN[n]->setMaxLength(MaxNumberLength);
        etN[n]->setMinimumWidth(220);
        // No default mark of their own: the defaults empty them.
        ControlKind::setDefaultMark(etN[n], QString());
        TInputController::attach(etN[n], TInputController::Filter::Phone);
        lN[n]->setBuddy(etN[n]);
        grid->addWidget(lN[n], n, 0);
        grid->addWidget(etN[n], n, 1);
    }
    grid->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(flagRow);
    layout->addWidget(group);
    layout->addStretch(1);

    // A change by the user, the queue, the defaults or a settings file alike.
    connect(cbEnNumber, &QCheckBox::toggled, this, &TFormEnNumber::applyFlag);
    // Applied once here, since toggled only fires on a change; a new box is unchecked, so the
    // edits start disabled.
    applyFlag(cbEnNumber->isChecked());
}

void TFormEnNumber::applyFlag(bool on)
{
    for (QLineEdit *e : etN) {
        e->setEnabled(on);
        QPalette p = e->palette();
        // Disabled edits take the window's Button colour as their background so they look greyed.
        p.setColor(QPalette::Base,
                   on ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        e->setPalette(p);
    }
}

void TFormEnNumber::clearPage(int, int)
{
    clearControls(this, true);
}

void TFormEnNumber::resetMarks()
{
    clearControls(this, false);
}

void TFormEnNumber::defaults()
{
    ApplyDefaults(this);
}

void TFormEnNumber::prepareRead()
{
    // Emptied before a read so a read cancelled partway does not leave old numbers beside new
    // ones.
    for (QLineEdit *e : etN)
        e->clear();
}

// ------------------------------------------------------------ worker side

bool TFormEnNumber::request(TDevVelmar &dev, const QString &command, QString &payload)
{
    // An "ERR" answer counts as a failure too, and on any failure payload is emptied, so callers
    // post an empty text.
    const bool ok = dev.Request(command, payload, true, QStringLiteral("OK"), requestTimeoutMs, 3);
    if (ok && payload != QLatin1String("ERR"))
        return true;
    payload.clear();
    return false;
}

bool TFormEnNumber::readFromPanel(TDevVelmar &dev)
{
    // A cancel before the start counts as success and posts nothing.
    if (dev.CancelRequested)
        return true;
    TOutArray *q = dev.queue();
    const auto status = [q](QObject *label, bool ok) {
        q->PostColor(label, ok ? TDevVelmar::okColor() : TDevVelmar::failColor());
    };
    bool fine = true;

    QString p;
    if (request(dev, QStringLiteral("+E"), p)) {
        // An answer that does not decode leaves the box as it was but still marks the label as
        // good.
        if (const auto on = enabled(p))
            q->PostChecked(cbEnNumber, *on);
        status(lbEnNumber, true);
    } else {
        fine = false;
        status(lbEnNumber, false);
    }

    for (int n = 0; n < Numbers && !halted(dev); ++n) {
        const bool ok = request(dev, numberReadCommand(n), p);
        // Posted even on failure, so a failed number shows as an empty edit.
        q->PostControl(etN[n], p);
        // A number longer than the edit's limit is an error, though the text is still posted.
        if (ok && p.size() > MaxNumberLength) {
            // The edit would cut it short and a write would send the stump.
            q->PostLog(kReadError, true, true);
            status(lN[n], false);
            fine = false;
            continue;
        }
        status(lN[n], ok);
        fine = fine && ok;
    }
    return fine;
}

bool TFormEnNumber::writeToPanel(TDevVelmar &dev)
{
    if (dev.CancelRequested)
        return true;
    bool on = false;
    QStringList numbers;
    // The widgets are read on the main thread; if that fails, nothing is sent.
    if (!dev.runOnMain([&] {
            on = cbEnNumber->isChecked();
            for (const QLineEdit *e : etN)
                numbers << e->text();
        }))
        return false;

    TOutArray *q = dev.queue();
    const auto send = [&](const QString &command, QObject *label) {
        q->PostColor(label, TDevVelmar::windowTextColor());
        QString payload;
        const bool ok = request(dev, command, payload);
        q->PostColor(label, ok ? TDevVelmar::okColor() : TDevVelmar::failColor());
        return ok;
    };

    // A set flag with no numbers is sent as off, and the box is unchecked to match.
    if (noNumbers(numbers) && on) {
        on = false;
        q->PostChecked(cbEnNumber, false);
    }
    bool fine = send(enabledCommand(on), lbEnNumber);
    for (int n = 0; n < Numbers && !halted(dev); ++n) {
        if (!validNumber(numbers.at(n))) {
            q->PostColor(lN[n], TDevVelmar::failColor());
            q->PostLog(kWriteError, true, true);
            fine = false;
            continue;
        }
        // send comes first so every number is tried even after an earlier failure.
        fine = send(numberWriteCommand(n, numbers.at(n)), lN[n]) && fine;
    }
    return fine;
}

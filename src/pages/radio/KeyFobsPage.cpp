/*
 * Builds and drives the key fob page: sixteen grid rows, each with a number label, a background
 * frame, six partition boxes and an add/remove button. A row counts as holding a fob when its
 * button shows the remove caption, and markPresent() keeps that caption and the number's green
 * colour together. Once the firmware build supports showcases, box clicks go through
 * FobCodec::showcaseRule. Assignability changes from the attached device's PartitionsModel enable
 * or disable a whole column. The button hands a registration or deletion request to
 * RadioEnrolment.
 */
#include "KeyFobsPage.h"

#include "RadioEnrolment.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/PageRegistry.h"
#include "pages/general/PartitionsModel.h"
#include "ui/Controls.h"
#include "ui/SlotSources.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FobCodec;

namespace {

const QString kAdd = QStringLiteral("Добавить");
const QString kRemove = QStringLiteral("Удалить");

// Two-digit, zero-padded decimal, so fob 3 gives "03". Object names such as "cb031" depend on it.
QString nn(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without auto-fill, the window colour set above would not be painted.
    w->setAutoFillBackground(true);
}

} // namespace

KeyFobsPage::KeyFobsPage(QWidget *parent)
    : GenericSettingsPage(PageCode::KeyFobs, parent)
{
    setObjectName(QStringLiteral("formBibelot"));
    buildForm();
    QList<QStringList> slotNames;
    // The groups are collected after buildForm(), so every row's widgets already exist. Each group
    // lists number, frame and button, then the six boxes.
    for (const Row &r : row) {
        QStringList names{r.lbN->objectName(), r.rlb->objectName(), r.btnAdd->objectName()};
        for (const QCheckBox *cb : r.cb)
            names << cb->objectName();
        slotNames << names;
    }
    new SlotSources(this, slotNames);
    // Falls back to an empty mode while no device is attached.
    shownMode = [this] { return m_dev ? m_dev->mode() : QString(); };
    // Every row starts without a fob: add caption and the button colour as background.
    for (int n = 0; n < Fobs; ++n)
        markPresent(n, false);
}

void KeyFobsPage::buildForm()
{
    auto *group = Controls::make<QGroupBox>(this, "RzGroupBox1");
    group->setTitle(QStringLiteral("Настройка брелоков"));
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    auto *number = new QLabel(QStringLiteral("№ брелока"), group);
    auto *partitions = new QLabel(QStringLiteral("Номер раздела"), group);
    auto *buttons = new QLabel(QStringLiteral("Добавить/удалить брелок"), group);
    for (QLabel *h : {number, partitions, buttons})
        h->setAlignment(Qt::AlignCenter);
    grid->addWidget(number, 0, 0, 2, 1);
    grid->addWidget(partitions, 0, 1, 1, Partitions);
    for (int k = 0; k < Partitions; ++k) {
        auto *h = new QLabel(QString::number(k + 1), group);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 1, 1 + k);
    }
    grid->addWidget(buttons, 0, 1 + Partitions, 2, 1);

    for (int n = 0; n < Fobs; ++n) {
        Row &r = row[n];
        // Rows 0 and 1 hold the headers, so fob n sits on grid row n + 2.
        const int gridRow = n + 2;
        // The row's background, under the number and the boxes.
        r.rlb = new QFrame(group);
        r.rlb->setObjectName(QStringLiteral("rlb") + nn(n + 1));
        // The frame and the first box are watched so that entering them lights a registered fob's
        // number, as eventFilter() does.
        r.rlb->installEventFilter(this);
        // The frame spans the number column and the six box columns, lying under both.
        grid->addWidget(r.rlb, gridRow, 0, 1, 1 + Partitions);
        r.lbN = new QLabel(QString::number(n + 1), group);
        r.lbN->setObjectName(QStringLiteral("lbN") + nn(n + 1));
        r.lbN->setAlignment(Qt::AlignCenter);
        r.lbN->setMinimumWidth(60);
        ControlKind::setKind(r.lbN, "shape");
        grid->addWidget(r.lbN, gridRow, 0);
        for (int k = 0; k < Partitions; ++k) {
            auto *cb = new QCheckBox(group);
            cb->setObjectName(QStringLiteral("cb") + nn(n + 1) + QString::number(k + 1));
            cb->setAccessibleName(QStringLiteral("Брелок %1, раздел %2").arg(n + 1).arg(k + 1));
            Controls::marked(cb, QStringLiteral("false"));
            r.cb[k] = cb;
            grid->addWidget(cb, gridRow, 1 + k, Qt::AlignCenter);
            // n and k are captured by value, so each box reports its own fob and partition.
            connect(cb, &QCheckBox::clicked, this, [this, n, k] { boxClicked(n, k); });
        }
        r.cb[0]->installEventFilter(this);
        r.btnAdd = new QPushButton(kAdd, group);
        r.btnAdd->setObjectName(QStringLiteral("btnAdd%1").arg(n + 1));
        // The buttons start disabled; clearPage() and defaults() enable them.
        r.btnAdd->setEnabled(false);
        grid->addWidget(r.btnAdd, gridRow, 1 + Partitions, Qt::AlignHCenter);
        connect(r.btnAdd, &QPushButton::clicked, this, [this, n] { addClicked(n); });
    }
    for (int k = 0; k < Partitions; ++k)
        grid->setColumnMinimumWidth(1 + k, 36);
    // Only the column after the buttons stretches, keeping the grid packed to the left.
    grid->setColumnStretch(2 + Partitions, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

bool KeyFobsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter is handled, and the event always goes on to the base filter, so nothing is
    // swallowed here.
    if (event->type() == QEvent::Enter)
        for (int n = 0; n < Fobs; ++n)
            if ((watched == row[n].rlb || watched == row[n].cb[0]) && present(n))
                setBackground(row[n].lbN, QColor(0, 255, 0));
    return GenericSettingsPage::eventFilter(watched, event);
}

void KeyFobsPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    setPartitions(dev->shared<PartitionsModel>());
}

void KeyFobsPage::setPartitions(PartitionsModel *model)
{
    // The same model needs nothing, and connecting again would add a second changed() connection.
    if (m_partitions == model)
        return;
    if (m_partitions)
        disconnect(m_partitions, nullptr, this, nullptr);
    m_partitions = model;
    if (model)
        connect(model, &PartitionsModel::changed, this, &KeyFobsPage::assignabilityChanged);
}

bool KeyFobsPage::present(int n) const
{
    // Presence is read off the button caption, so it follows whatever set that text, including
    // captions posted from the worker.
    return row[n].btnAdd->text() == kRemove;
}

void KeyFobsPage::markPresent(int n, bool on)
{
    row[n].btnAdd->setText(on ? kRemove : kAdd);
    setBackground(row[n].lbN, on ? QColor(0, 255, 0) : palette().color(QPalette::Button));
}

void KeyFobsPage::boxClicked(int n, int k)
{
    const PartitionsModel *model = m_partitions;
    // Before the first showcase build, or with no model, a click is left as the check box made it.
    if (!model || TDevVelmar::programBuild < FirstShowcaseBuild)
        return;
    Boxes showcase{}, day24{};
    for (int p = 0; p < Partitions; ++p) {
        showcase[p] = model->isShowcase(p);
        day24[p] = model->is24h(p);
    }
    FobCodec::Row states{};
    for (int p = 0; p < Partitions; ++p)
        states[p] = {row[n].cb[p]->isChecked(), row[n].cb[p]->isEnabled()};
    const FobCodec::Row after = showcaseRule(states, k, showcase, day24);
    for (int p = 0; p < Partitions; ++p) {
        row[n].cb[p]->setChecked(after[p].checked);
        row[n].cb[p]->setEnabled(after[p].enabled);
    }
}

void KeyFobsPage::assignabilityChanged(int k)
{
    const PartitionsModel *model = m_partitions;
    if (!model || k < 0 || k >= Partitions)
        return;
    // Assignability is per partition, so column k is set alike in all sixteen rows, whatever the
    // showcase rule left there.
    const bool allowed = model->assignable(k);
    for (Row &r : row)
        r.cb[k]->setEnabled(allowed);
}

void KeyFobsPage::activated()
{
    // Each activation asks the model to check the partitions again.
    if (m_partitions)
        m_partitions->requestCheck();
}

void KeyFobsPage::clearPage(int a, int b)
{
    // After the base clear, the slot sources are cleared and every row is reset to no fob, with an
    // enabled button and unticked boxes.
    GenericSettingsPage::clearPage(a, b);
    SlotSources::of(this)->clear();
    for (int n = 0; n < Fobs; ++n) {
        markPresent(n, false);
        row[n].btnAdd->setEnabled(true);
        for (QCheckBox *cb : row[n].cb)
            cb->setChecked(false);
    }
}

void KeyFobsPage::defaults()
{
    // Unlike clearPage(), the captions and number colours are left as they are.
    for (Row &r : row) {
        r.btnAdd->setEnabled(true);
        for (QCheckBox *cb : r.cb)
            cb->setChecked(false);
    }
}

QList<QObject *> KeyFobsPage::lockedControls() const
{
    QList<QObject *> out;
    // Only the add/remove buttons are listed, not the boxes.
    for (const Row &r : row)
        out << r.btnAdd;
    return out;
}

void KeyFobsPage::addClicked(int n)
{
    // Recorded before the device check, so it names the pressed fob even when nothing is sent.
    currentFob = n;
    if (!m_dev)
        return;
    RadioEnrolment::Request r;
    r.kind = RadioDevice::KeyFob;
    r.number = n + 1;
    Boxes b{};
    for (int k = 0; k < Partitions; ++k)
        b[k] = row[n].cb[k]->isChecked();
    // With boxes 1 and 3 ticked the mask is 0x05. It travels with both add and remove requests.
    r.fobMask = quint8(FobCodec::mask(b));
    if (present(n))
        RadioEnrolment::remove(*m_dev, this, r);
    else
        RadioEnrolment::add(*m_dev, this, r);
}

void KeyFobsPage::auditValues(QHash<QString, QString> &values) const
{
    for (int n = 0; n < Fobs; ++n)
        if (!present(n))
            for (int k = 0; k < Partitions; ++k)
                values.remove(QStringLiteral("cb") + nn(n + 1) + QString::number(k + 1));
}

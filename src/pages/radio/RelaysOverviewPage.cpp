/*
 * Builds the relay overview: one row per relay with a title, a colour indicator and an add/delete
 * button, plus a button that asks the worker to clear every relay setting. Each relay's presence
 * is kept in its button's "tag" property. postPresence writes that tag through the device queue,
 * and addDelClicked and relayPresent read it back. attachDevice must run first: it stores the
 * device, its RelayMemory and the shared RelayFamily, registers this page as the family's
 * overview, and binds the clear command to clearRelays.
 */
#include "RelaysOverviewPage.h"
#include "RelayFamily.h"

#include "RadioEnrolment.h"
#include "RelayMemory.h"
#include "RelaySteps.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "ui/Controls.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace RelayCodec;
using Controls::make;

namespace {

const QString kAdd = QStringLiteral("Добавить");
const QString kDelete = QStringLiteral("Удалить");

// The note on 24-hour partitions shown under the relays.
const QString k24hInfo = QStringLiteral(
    "<p><b>Круглосуточные разделы.</b> При восстановлении круглосуточного (24-часового) "
    "раздела радиореле выполняет сценарий постановки раздела под охрану: выходы "
    "переходят в состояния, заданные для события «Постановка раздела под охрану».</p>");

// Tens give the relay and the last digit its presence: relay 3 present is 31, absent is 30.
int tagOf(int relay, bool present)
{
    return 10 * relay + (present ? 1 : 0);
}

} // namespace

RelaysOverviewPage::RelaysOverviewPage(QWidget *parent)
    : TPageBase(PageCode::RelayAll, parent)
{
    GroupBox1 = make<QGroupBox>(this, "GroupBox1");
    GroupBox1->setTitle(QStringLiteral("Настройка радиореле"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(12);
    // Relays are numbered from 1, and the arrays are indexed by k - 1. Object names take the
    // number as a suffix, such as "AddDelBut2".
    for (int k = 1; k <= Relays; ++k) {
        const QByteArray n = QByteArray::number(k);
        QLabel *title = make<QLabel>(GroupBox1, ("RzLabel" + n).constData(),
                                     QStringLiteral("Радиореле №%1").arg(k));
        QFrame *shape = make<QFrame>(GroupBox1, ("Shape" + n).constData());
        ControlKind::setKind(shape, "shape");
        shape->setFixedSize(16, 16);
        shape->setFrameShape(QFrame::Box);
        shape->setAutoFillBackground(true);
        QPalette p = shape->palette();
        // Every relay starts as absent: red indicator, a tag ending in 0 and the caption
        // "Добавить", until postPresence reports otherwise.
        p.setColor(QPalette::Window, absentColor());
        shape->setPalette(p);
        QPushButton *button = make<QPushButton>(GroupBox1, ("AddDelBut" + n).constData(), kAdd);
        ControlKind::setKind(button, "extButton");
        button->setProperty("tag", tagOf(k, false));
        button->setAccessibleName(QStringLiteral("Радиореле №%1").arg(k));
        RzLabel[k - 1] = title;
        Shape[k - 1] = shape;
        AddDelBut[k - 1] = button;
        grid->addWidget(title, k - 1, 0);
        grid->addWidget(shape, k - 1, 1);
        grid->addWidget(button, k - 1, 2);
        // k is captured by value so each button reports its own relay number.
        connect(button, &QPushButton::clicked, this, [this, k] { addDelClicked(k); });
    }
    // The empty fourth column takes the spare width, keeping the three used columns packed on the
    // left.
    grid->setColumnStretch(3, 1);

    Button1 =
        make<QPushButton>(this, "Button1", QStringLiteral("Сбросить настройки всех радиореле"));
    lbNote = Controls::note(
        this, "lbNote",
        QStringLiteral("При сохранении настроек радиореле текущее состояние реле не изменяется. "
                       "Изменение текущего состояния производится со страницы требуемого "
                       "радиореле."));
    r24hinfo = make<QTextBrowser>(this, "r24hinfo");
    r24hinfo->setReadOnly(true);
    r24hinfo->setHtml(k24hInfo);
    r24hinfo->setMaximumHeight(90);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Button1);
    buttonRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttonRow);
    layout->addWidget(lbNote);
    layout->addWidget(r24hinfo);
    layout->addStretch(1);

    // The button only posts the command to the worker, where clearRelays runs. Without an attached
    // device or worker nothing happens.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (TModem *worker = m_dev ? m_dev->worker() : nullptr)
            worker->SetCommand(WorkerCommand::ClearRelays);
    });
}

void RelaysOverviewPage::addDelClicked(int relay)
{
    // Before attachDevice there is no device to enrol with, so clicks do nothing.
    if (!m_dev)
        return;
    RadioEnrolment::Request request;
    request.kind = RadioDevice::Relay;
    request.number = relay;
    // The tag tells: ending in 0 absent, in 1 present.
    if (AddDelBut[relay - 1]->property("tag").toInt() % 10 == 0)
        RadioEnrolment::add(*m_dev, this, request);
    else
        RadioEnrolment::remove(*m_dev, this, request);
}

bool RelaysOverviewPage::relayPresent(int relay) const
{
    // Numbers outside 1..Relays count as absent instead of indexing past the array.
    return relay >= 1 && relay <= Relays && AddDelBut[relay - 1]->property("tag").toInt() % 10 == 1;
}

bool RelaysOverviewPage::childPagePresent(int code) const
{
    // Child page codes count from PageCode::Relay1: Relay1 maps to relay 1 and Relay1 + 4 to relay
    // 5.
    return relayPresent(code - PageCode::Relay1 + 1);
}

void RelaysOverviewPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    if (!dev)
        return;
    // The memory is cached here. memory() falls back to RelayMemory::of when this pointer is still
    // null.
    m_memory = &RelayMemory::of(*dev);
    m_family = dev->shared<RelayFamily>();
    m_family->pages.overview = this;
    dev->registerCommand(WorkerCommand::ClearRelays, [this, dev] { clearRelays(*dev); });
}

RelaySteps::Pages RelaysOverviewPage::family() const
{
    // With no family attached yet the pages come back default-constructed.
    return m_family ? m_family->pages : RelaySteps::Pages{};
}

RelayMemory &RelaysOverviewPage::memory(TDevVelmar &dev)
{
    return m_memory ? *m_memory : RelayMemory::of(dev);
}

QList<QObject *> RelaysOverviewPage::lockedControls() const
{
    // Locks the add/delete button of each relay and the clear-all button.
    QList<QObject *> out;
    for (QPushButton *b : AddDelBut)
        out << b;
    out << Button1;
    return out;
}

void RelaysOverviewPage::postPresence(TDevVelmar &dev, int relay, bool present)
{
    if (relay < 1 || relay > Relays)
        return;
    // Runs on the worker, so each change is posted through the device queue rather than applied to
    // the widgets directly. The colour travels as its name, such as "#008000" for present.
    TOutArray &queue = *dev.queue();
    queue.PostCommand(Shape[relay - 1], UiCommand::SetColor,
                      (present ? presentColor() : absentColor()).name());
    // The new tag is what addDelClicked reads next to choose between adding and removing.
    queue.PostCommand(AddDelBut[relay - 1], UiCommand::SetTag, {}, tagOf(relay, present));
    queue.PostCaption(AddDelBut[relay - 1], present ? kDelete : kAdd);
}

void RelaysOverviewPage::radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number)
{
    if (kind != RadioDevice::Relay)
        return;
    // Deletions number relays from 0 while postPresence counts from 1: number 2 clears relay 3.
    // The relay table is then marked to be read again.
    postPresence(dev, number + 1, false);
    memory(dev).markReread();
}

void RelaysOverviewPage::radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar)
{
    if (kind != RadioDevice::Relay)
        return;
    // Registration numbers already run 1..5, so they are passed as they are.
    postPresence(dev, number, true);
    memory(dev).markReread();
}

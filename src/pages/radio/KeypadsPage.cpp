/*
 * Builds the keypad page, which shows each of six slots twice: a table row with number, read-only
 * state text and button, and an indicator row with a round shape, title and second button. Both
 * buttons of a slot send the same request through RadioEnrolment, chosen by whether the table
 * button carries the present caption. showSlot() sets a slot's look directly, while postSlot()
 * sends the same look through the device queue. loadSettings() redraws every slot from the loaded
 * captions.
 */
#include "KeypadsPage.h"

#include "KeypadCodec.h"
#include "RadioEnrolment.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "ui/Controls.h"
#include "ui/SlotSources.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KeypadCodec;
using Controls::make;

namespace {

constexpr int kIndicatorSize = 18;

// A round indicator. The queue colours a shape through its window colour and
// lets it fill its background; the background stays clear here and the
// colour is drawn as a smooth circle instead.
class RoundShape : public QFrame
{
public:
    explicit RoundShape(QWidget *parent)
        : QFrame(parent)
    {
        // The base role is made transparent, so the frame paints no rectangle behind the circle.
        setBackgroundRole(QPalette::Base);
        QPalette p = palette();
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
        setFixedSize(kIndicatorSize, kIndicatorSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The border is a darker shade of the fill colour.
        painter.setPen(QPen(palette().color(QPalette::Window).darker(130), 1));
        painter.setBrush(palette().color(QPalette::Window));
        // Inset by one pixel so the one-pixel pen stays inside the fixed square.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

KeypadsPage::KeypadsPage(QWidget *parent)
    : GenericSettingsPage(PageCode::Keypads, parent)
{
    GroupTable = make<QGroupBox>(this, "GroupTable");
    GroupTable->setTitle(QStringLiteral("Клавиатура"));
    auto *table = new QGridLayout(GroupTable);
    table->addWidget(new QLabel(QStringLiteral("№"), GroupTable), 0, 0);
    table->addWidget(new QLabel(QStringLiteral("Состояние"), GroupTable), 0, 1);
    table->addWidget(new QLabel(QStringLiteral("Действие"), GroupTable), 0, 2);

    GroupIndicators = make<QGroupBox>(this, "GroupIndicators");
    GroupIndicators->setTitle(QStringLiteral("Клавиатура"));
    auto *indicators = new QGridLayout(GroupIndicators);

    for (int i = 0; i < Slots; ++i) {
        const int slot = i + 1;
        const SlotNames names = slotNames(slot);
        lbNum[i] = new QLabel(QString::number(slot), GroupTable);
        lbNum[i]->setObjectName(names.number);
        etState[i] = new QLineEdit(GroupTable);
        etState[i]->setObjectName(names.state);
        etState[i]->setReadOnly(true);
        etState[i]->setFocusPolicy(Qt::NoFocus);
        // Wide enough for the longer of the two state texts, plus a margin.
        etState[i]->setMinimumWidth(
            etState[i]->fontMetrics().horizontalAdvance(QStringLiteral("Отсутствует")) + 24);
        badd[i] = new QPushButton(GroupTable);
        badd[i]->setObjectName(names.tableButton);
        table->addWidget(lbNum[i], slot, 0);
        table->addWidget(etState[i], slot, 1);
        table->addWidget(badd[i], slot, 2);

        Shape[i] = new RoundShape(GroupIndicators);
        Shape[i]->setObjectName(names.indicator);
        ControlKind::setKind(Shape[i], "shape");
        lbKeypad[i] = new QLabel(QStringLiteral("Клавиатура №%1").arg(slot), GroupIndicators);
        lbKeypad[i]->setObjectName(names.title);
        AddDelBut[i] = new QPushButton(GroupIndicators);
        AddDelBut[i]->setObjectName(names.panelButton);
        indicators->addWidget(Shape[i], i, 0);
        indicators->addWidget(lbKeypad[i], i, 1);
        indicators->addWidget(AddDelBut[i], i, 2);

        // Both buttons of a slot do the same.
        connect(badd[i], &QPushButton::clicked, this, [this, slot] { slotClicked(slot); });
        connect(AddDelBut[i], &QPushButton::clicked, this, [this, slot] { slotClicked(slot); });
        // The state text carries its enabled state wherever it comes from
        // (the queue cannot disable an edit).
        connect(etState[i], &QLineEdit::textChanged, etState[i],
                [e = etState[i]](const QString &t) { e->setEnabled(t == slotView(true).state); });
        // Every slot starts shown as absent.
        showSlot(slot, false);
    }
    QList<QStringList> slotControls;
    for (int slot = 1; slot <= Slots; ++slot) {
        const SlotNames n = slotNames(slot);
        // Same order as SlotNames, one group per slot.
        slotControls << QStringList{n.number, n.state,       n.tableButton,
                                    n.indicator, n.title, n.panelButton};
    }
    new SlotSources(this, slotControls);
    // The table's buttons first, then the indicator rows'.
    for (int i = 1; i < Slots; ++i)
        setTabOrder(badd[i - 1], badd[i]);
    setTabOrder(badd[Slots - 1], AddDelBut[0]);
    for (int i = 1; i < Slots; ++i)
        setTabOrder(AddDelBut[i - 1], AddDelBut[i]);
    table->setColumnStretch(1, 1);
    indicators->setColumnStretch(1, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(GroupTable);
    row->addWidget(GroupIndicators);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
}

void KeypadsPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
}

bool KeypadsPage::present(int slot) const
{
    // Presence is read from the table button's caption, which showSlot(), loaded settings and the
    // queue set.
    return badd[slot - 1]->text() == presentCaption();
}

void KeypadsPage::showSlot(int slot, bool on)
{
    const SlotView v = slotView(on);
    const int i = slot - 1;
    // The shape is coloured through the same control command the queue uses, so both paths paint
    // it alike.
    TOutArray::applyControlCommand(Shape[i], UiCommand::SetColor, v.indicator.name());
    badd[i]->setText(v.button);
    AddDelBut[i]->setText(v.button);
    etState[i]->setText(v.state);
    // Set directly as well as through the textChanged hook.
    etState[i]->setEnabled(v.stateEnabled);
}

void KeypadsPage::slotClicked(int slot)
{
    if (!m_dev)
        return;
    RadioEnrolment::Request request;
    request.kind = RadioDevice::Keypad;
    request.number = slot;
    if (present(slot))
        RadioEnrolment::remove(*m_dev, this, request);
    else
        RadioEnrolment::add(*m_dev, this, request);
}

void KeypadsPage::loadSettings(const IniFile &ini)
{
    GenericSettingsPage::loadSettings(ini);
    // The base load restores the captions first; the slots are then redrawn from them so that
    // colours and state texts agree.
    SlotSources::of(this)->markLoaded(ini, settingsSection());
    for (int slot = 1; slot <= Slots; ++slot)
        showSlot(slot, present(slot));
}

void KeypadsPage::postSlot(TDevVelmar &dev, int slot, bool on)
{
    TOutArray *queue = dev.queue();
    // Without a queue, or for a slot outside 1..6, nothing is posted.
    if (!queue || slot < 1 || slot > Slots)
        return;
    const SlotView v = slotView(on);
    const int i = slot - 1;
    queue->PostCommand(Shape[i], UiCommand::SetColor, v.indicator.name());
    queue->PostCaption(badd[i], v.button);
    queue->PostCaption(AddDelBut[i], v.button);
    // Only a present slot's table button is enabled here; an absent one keeps its enabled state.
    if (on)
        queue->PostEnabled(badd[i], true);
    // Its textChanged hook then sets the edit's enabled state.
    queue->PostText(etState[i], v.state);
}

void KeypadsPage::radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number)
{
    if (kind == RadioDevice::Keypad)
        postSlot(dev, number + 1, false);
}

void KeypadsPage::radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar)
{
    if (kind == RadioDevice::Keypad)
        postSlot(dev, number, true);
}

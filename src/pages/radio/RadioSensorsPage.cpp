/*
 * Builds and drives the radio sensor settings page. It has two tabs of sixteen rows, and each row
 * is a slot with a number label, a read-only type field, partition, delay and zone lists, and an
 * add/remove button. The button caption is the page's record of presence: present() compares it
 * with kRemove, and markPresent sets it together with the number's background colour. List changes
 * made in code go through setLists, which calls refreshSlot so the enabled state follows the type
 * text and zone. A user's pick instead triggers applyZoneRules, which applies the SensorCodec zone
 * rules to that slot and then the fixed-zone rule to all slots. A context menu on a number or type
 * copies, pastes or spreads one slot's lists, the add button hands a request to RadioEnrolment,
 * and 24-hour changes in the shared PartitionsModel reset the lists of the affected slots.
 */
#include "RadioSensorsPage.h"

#include "RadioEnrolment.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "pages/general/PartitionsModel.h"
#include "settings/IniFile.h"
#include "ui/Controls.h"
#include "ui/SlotSources.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace SensorCodec;

namespace {

// These captions double as the presence state: present() tests a button's text against kRemove, so
// they must match the literal captions the worker side posts for a slot.
const QString kAdd = QStringLiteral("Добавить");
const QString kRemove = QStringLiteral("Удалить");
// The slots with a rule for their delay list.
constexpr int kDelayRuleSlots = 16;

// Builds an object name from a stem and a 1-based number, zero-padding it to two places when
// twoDigits is set: name("cbR", 3, true) gives "cbR03" and name("lbN", 3, false) gives "lbN3".
// These names must match slotControls in the steps file, which addresses the controls by name.
QString name(const char *stem, int n, bool twoDigits)
{
    return QString::fromLatin1(stem) +
           (twoDigits ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n));
}

// The widget is created with a parent, so Qt deletes it along with that parent.
template <typename W> W *named(QWidget *parent, const QString &objectName)
{
    auto *w = new W(parent);
    w->setObjectName(objectName);
    return w;
}

// The starting index 0 is also given to Controls::marked as the text "0", the same index text
// slotValues posts for an absent slot.
QComboBox *list(QWidget *parent, const QString &objectName, const QStringList &items)
{
    auto *c = named<QComboBox>(parent, objectName);
    c->addItems(items);
    c->setCurrentIndex(0);
    return Controls::marked(c, QStringLiteral("0"));
}

// A QLabel only paints its Window colour when autoFillBackground is on; without it the palette
// change would not show.
void setBackground(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

} // namespace

// Every slot starts with the Empty code before buildForm and emptySlots run refreshSlot, which
// reads panelType.
RadioSensorsPage::RadioSensorsPage(QWidget *parent)
    : GenericSettingsPage(PageCode::RadioSensors, parent)
{
    setObjectName(QStringLiteral("formRadio"));
    setWindowTitle(QStringLiteral("Параметры шлейфов"));
    for (auto &t : panelType)
        t = Empty;
    buildForm();
    // Each slot's names follow the same order as slotControls in the steps file: type, partition,
    // delay, zone, button, number.
    QList<QStringList> slotNames;
    for (const Slot &s : slot)
        slotNames << QStringList{s.etT->objectName(),  s.cbR->objectName(),
                                 s.cbZ->objectName(),  s.cbZn->objectName(),
                                 s.btnAdd->objectName(), s.lbN->objectName()};
    // Owned through its parent; clearPage, loadSettings and readFromPanel find it again with
    // SlotSources::of.
    new SlotSources(this, slotNames);
    // Empty until attachDevice sets m_dev; the steps pass this function to workingModeAgain.
    shownMode = [this] { return m_dev ? m_dev->mode() : QString(); };
    emptySlots();
}

void RadioSensorsPage::buildForm()
{
    // Created first, because buildTab parents each tab to it.
    PageControl1 = Controls::make<QTabWidget>(this, "PageControl1");
    // first = 0 fills slots 0–15; the second tab, with first = 16, fills slots 16–31.
    TabSheet1 = buildTab(0, QStringLiteral("Настройка радиодатчиков с 1 по 16"), "RzGroupBox1");
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = buildTab(16, QStringLiteral("Настройка радиодатчиков с 17 по 32"), "RzGroupBox2");
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Радиодатчики с 1 по 16"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Радиодатчики с 17 по 32"));

    // Side by side: one above the other they would push the page past the screen.
    auto *notes = new QHBoxLayout;
    // The stretch factors 3 and 1 give the first note three quarters of the row.
    notes->addWidget(
        Controls::note(this, "Label3",
                       QStringLiteral("* Для копирования настроек датчика используйте выпадающее "
                                      "меню (наведите курсор на номер или тип датчика и нажмите "
                                      "правую клавишу мыши)")),
        3);
    notes->addWidget(Controls::note(this, "Label4",
                                    QStringLiteral("* В одном разделе может быть только одна "
                                                   "входная зона")),
                     1, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(PageControl1);
    layout->addLayout(notes);
    layout->addStretch(1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    nCopy = PopupMenu1->addAction(QStringLiteral("Копировать настройки радиодатчика"));
    nCopy->setObjectName(QStringLiteral("nCopy"));
    nInsert = PopupMenu1->addAction(QStringLiteral("Вставить настройки радиодатчика"));
    nInsert->setObjectName(QStringLiteral("nInsert"));
    // Stays disabled until copySlot has stored lists to paste.
    nInsert->setEnabled(false);
    PopupMenu1->addSeparator();
    N2 = PopupMenu1->addAction(
        QStringLiteral("Применить настройки ко всем радиодатчикам данного типа"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1->addAction(QStringLiteral("Применить настройки ко всем радиодатчикам"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(nCopy, &QAction::triggered, this, &RadioSensorsPage::copySlot);
    connect(nInsert, &QAction::triggered, this, &RadioSensorsPage::insertSlot);
    // true limits the copy to slots whose type text equals the source's; N3 copies to every slot
    // that has a type.
    connect(N2, &QAction::triggered, this, [this] { applyToAll(true); });
    connect(N3, &QAction::triggered, this, [this] { applyToAll(false); });
}

QWidget *RadioSensorsPage::buildTab(int first, const QString &title, const char *groupName)
{
    auto *tab = new QWidget(PageControl1);
    auto *group = Controls::make<QGroupBox>(tab, groupName);
    group->setTitle(title);
    auto *grid = new QGridLayout(group);
    // Sixteen rows and the notes fit the page area beside the tree at 1366x768.
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    const QStringList headers{
        QStringLiteral("№ датчика"), QStringLiteral("Тип датчика"),
        QStringLiteral("№ раздела"), QStringLiteral("Задержка на вход"),
        QStringLiteral("Тип зоны"),  QStringLiteral("Добавить/удалить радиодатчики")};
    for (int c = 0; c < headers.size(); ++c) {
        auto *h = new QLabel(headers[c], group);
        h->setAlignment(Qt::AlignCenter);
        // Long headers take two lines rather than push the page past a 1024-px screen.
        h->setWordWrap(true);
        grid->addWidget(h, 0, c);
    }
    QStringList partitions;
    // Items run from 1 to Partitions, so a combo index is the partition number minus one;
    // writeToPanel adds the 1 back.
    for (int p = 1; p <= Partitions; ++p)
        partitions << QString::number(p);
    const QStringList delays = delayTexts();
    const QStringList zones = zoneTexts();
    for (int i = 0; i < 16; ++i) {
        // With first = 16 and i = 0, this is slot 16, labelled "17".
        const int n = first + i;
        Slot &s = slot[n];
        s.lbN = named<QLabel>(group, name("lbN", n + 1, false));
        s.lbN->setText(QString::number(n + 1));
        s.lbN->setAlignment(Qt::AlignCenter);
        s.lbN->setMinimumWidth(40);
        // The number's background shows presence; the queue sets it as a colour.
        ControlKind::setKind(s.lbN, "shape");
        s.etT = named<QLineEdit>(group, name("etT", n + 1, false));
        s.etT->setReadOnly(true);
        // The width fits the sample text plus 16 px, so the field does not grow with its content.
        s.etT->setFixedWidth(
            s.etT->fontMetrics().horizontalAdvance(QStringLiteral("ИК \"Объемник\"WW")) + 16);
        Controls::marked(s.etT, QString());
        s.cbR = list(group, name("cbR", n + 1, true), partitions);
        s.cbZ = list(group, name("cbZ", n + 1, true), delays);
        s.cbZ->setMaxVisibleItems(16);
        s.cbZn = list(group, name("cbZn", n + 1, true), zones);
        s.btnAdd = named<QPushButton>(group, name("btnAdd", n + 1, false));
        s.btnAdd->setText(kAdd);
        s.btnAdd->setEnabled(false);
        const int row = i + 1;
        grid->addWidget(s.lbN, row, 0);
        grid->addWidget(s.etT, row, 1);
        grid->addWidget(s.cbR, row, 2);
        grid->addWidget(s.cbZ, row, 3);
        grid->addWidget(s.cbZn, row, 4);
        grid->addWidget(s.btnAdd, row, 5, Qt::AlignHCenter);

        // The number and the type field feed eventFilter, which records the menu slot, opens the
        // context menu and sets the type tooltip.
        for (QWidget *w : {static_cast<QWidget *>(s.lbN), static_cast<QWidget *>(s.etT)}) {
            w->installEventFilter(this);
            w->setContextMenuPolicy(Qt::DefaultContextMenu);
        }
        // Text and zone changes made in code also refresh the enabled lists, including changes
        // posted from the worker queue.
        connect(s.etT, &QLineEdit::textChanged, this, [this, n] { refreshSlot(n); });
        connect(s.cbZn, &QComboBox::currentIndexChanged, this, [this, n] { refreshSlot(n); });
        // activated fires only on a user's pick, so the setLists calls inside the rules do not
        // re-enter applyZoneRules.
        connect(s.cbZn, &QComboBox::activated, this, [this, n] { applyZoneRules(n); });
        connect(s.cbR, &QComboBox::activated, this, [this, n] { applyZoneRules(n); });
        // Only the first tab's slots get the delay rule.
        if (n < kDelayRuleSlots)
            connect(s.cbZ, &QComboBox::activated, this,
                    [this, n] { setLists(n, delayRule(lists(n))); });
        connect(s.btnAdd, &QPushButton::clicked, this, [this, n] { addClicked(n); });
    }
    // The empty seventh column takes the spare width, keeping the six columns packed to the left.
    grid->setColumnStretch(6, 1);
    auto *l = new QVBoxLayout(tab);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(group);
    l->addStretch(1);
    return tab;
}

bool RadioSensorsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Looks for the slot that owns the watched widget and stops after the first match; widgets of
    // no slot go straight to the base filter.
    for (int n = 0; n < Slots; ++n) {
        const Slot &s = slot[n];
        if (watched != s.lbN && watched != s.etT)
            continue;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            menuSlot = n;
            break;
        case QEvent::Enter:
            if (watched == s.etT)
                s.etT->setToolTip(hint(s.etT->text()));
            break;
        case QEvent::ContextMenu:
            menuSlot = n;
            // Returning true consumes the event, so no other context menu opens.
            PopupMenu1->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        default:
            break;
        }
        break;
    }
    return GenericSettingsPage::eventFilter(watched, event);
}

void RadioSensorsPage::attachDevice(TDevVelmar *dev)
{
    // dev is dereferenced on the next line, so it must not be null.
    m_dev = dev;
    setPartitions(dev->shared<PartitionsModel>());
}

void RadioSensorsPage::setPartitions(PartitionsModel *model)
{
    // Drops the old model's connections so changed is not handled twice.
    if (m_partitions)
        disconnect(m_partitions, nullptr, this, nullptr);
    m_partitions = model;
    if (!model)
        return;
    // Snapshots the 24-hour flags so partition24hChanged can tell a real flip from any other
    // change.
    for (int k = 0; k < Partitions; ++k)
        m_day24[k] = model->is24h(k);
    // Also sent for showcase changes: only a change of "24 часа" counts.
    connect(model, &PartitionsModel::changed, this, &RadioSensorsPage::partition24hChanged);
}

void RadioSensorsPage::partition24hChanged(int k)
{
    // Ignores out-of-range partitions, a model that is gone (QPointer nulls itself), and changes
    // that leave the flag as it was.
    if (!m_partitions || k < 0 || k >= Partitions || m_partitions->is24h(k) == m_day24[k])
        return;
    m_day24[k] = m_partitions->is24h(k);
    // For example, if partition 2 (k = 1) becomes 24-hour, every slot with partition index 1 gets
    // delay 0 and the Instant zone.
    for (int n = 0; n < Slots; ++n)
        if (slot[n].cbR->currentIndex() == k)
            setLists(n, {k, 0, Instant});
}

bool RadioSensorsPage::present(int n) const
{
    return slot[n].btnAdd->text() == kRemove;
}

Lists RadioSensorsPage::lists(int n) const
{
    // An index of -1 from an empty combo passes through unchanged; loadSettings and addClicked
    // clamp it to 0.
    return {slot[n].cbR->currentIndex(), slot[n].cbZ->currentIndex(), slot[n].cbZn->currentIndex()};
}

void RadioSensorsPage::setLists(int n, const Lists &l)
{
    slot[n].cbR->setCurrentIndex(l.partition);
    slot[n].cbZ->setCurrentIndex(l.delay);
    slot[n].cbZn->setCurrentIndex(l.zone);
    refreshSlot(n);
}

void RadioSensorsPage::refreshSlot(int n)
{
    const Slot &s = slot[n];
    // The slot counts as present when its button says so, or when its panel code has no text of
    // its own.
    const Enables e =
        enables(s.etT->text(), present(n) || textless(panelType[n]), s.cbZn->currentIndex());
    s.cbR->setEnabled(e.partition);
    s.cbZ->setEnabled(e.delay);
    s.cbZn->setEnabled(e.zone);
}

void RadioSensorsPage::fixedZoneRule()
{
    // Only delay and zone are forced; the partition stays as chosen.
    for (int n = 0; n < Slots; ++n)
        if (fixedZone(slot[n].etT->text())) {
            Lists l = lists(n);
            l.delay = 0;
            l.zone = Instant;
            setLists(n, l);
        }
}

void RadioSensorsPage::applyZoneRules(int n)
{
    setLists(n, zoneRules(slot[n].etT->text(), lists(n)));
    // The fixed-zone rule runs over every slot, so calling this with 0 also re-applies it
    // page-wide.
    fixedZoneRule();
}

void RadioSensorsPage::markPresent(int n, bool on)
{
    slot[n].btnAdd->setText(on ? kRemove : kAdd);
    // Absent slots take the palette's Button colour, the same face colour the steps file posts.
    setBackground(slot[n].lbN, on ? QColor(0, 255, 0) : palette().color(QPalette::Button));
}

void RadioSensorsPage::emptySlots()
{
    for (int n = 0; n < Slots; ++n) {
        panelType[n] = Empty;
        markPresent(n, false);
        setLists(n, {});
    }
    // The rules run only after every slot is reset, so fixedZoneRule never acts on a slot that is
    // still waiting to be cleared.
    for (int n = 0; n < Slots; ++n)
        applyZoneRules(n);
}

void RadioSensorsPage::clearPage(int a, int b)
{
    GenericSettingsPage::clearPage(a, b);
    // Returns to the first tab, then clears the slots and SlotSources' marks.
    PageControl1->setCurrentWidget(TabSheet1);
    emptySlots();
    SlotSources::of(this)->clear();
}

// Unlike emptySlots, this keeps presence and panelType and only resets the lists.
void RadioSensorsPage::defaults()
{
    for (int n = 0; n < Slots; ++n)
        setLists(n, {});
    for (int n = 0; n < Slots; ++n)
        applyZoneRules(n);
}

// Re-applies the rules each time the page is shown.
void RadioSensorsPage::activated()
{
    for (int n = 0; n < Slots; ++n)
        applyZoneRules(n);
}

namespace {
// Each slot's type code beside its text: a code without a text of its own
// (5, 6, 7, B, C, E) is written back with it after a load.
QString typeKey(int n)
{
    // For n = 0 this gives "zType01".
    return QStringLiteral("zType%1").arg(n + 1, 2, 10, QLatin1Char('0'));
}
} // namespace

void RadioSensorsPage::saveSettings(IniFile &ini)
{
    GenericSettingsPage::saveSettings(ini);
    // Stored as uppercase hex; a code of 11 is saved as "B".
    for (int n = 0; n < Slots; ++n)
        ini.setValue(settingsSection(), typeKey(n), QString::number(panelType[n], 16).toUpper());
}

void RadioSensorsPage::loadSettings(const IniFile &ini)
{
    GenericSettingsPage::loadSettings(ini);
    SlotSources::of(this)->markLoaded(ini, settingsSection());
    // A file without the codes knows texts only: its slots are written by
    // their texts. A caption or an entry the file got wrong reads as an
    // empty slot's.
    for (int n = 0; n < Slots; ++n) {
        bool ok = false;
        // A key that is missing or not hex leaves ok false; that, or a code above Empty, stores
        // Empty.
        const int code = ini.value(settingsSection(), typeKey(n)).toInt(&ok, 16);
        panelType[n] = ok && code >= 0 && code <= Empty ? code : int(Empty);
        // The button caption was just loaded from the file, so this repaints the number's colour
        // to match it.
        markPresent(n, present(n));
        const Lists l = lists(n);
        // Clamps a -1 index to 0 so no combo is left without a selection.
        setLists(n, {qMax(0, l.partition), qMax(0, l.delay), qMax(0, l.zone)});
    }
}

QList<QObject *> RadioSensorsPage::lockedControls() const
{
    QList<QObject *> out;
    // Only the add/remove buttons are returned.
    for (const Slot &s : slot)
        out << s.btnAdd;
    return out;
}

// ------------------------------------------------------------ menu

void RadioSensorsPage::copySlot()
{
    // A slot without type text has nothing to copy, and insert stays disabled.
    if (slot[menuSlot].etT->text().isEmpty())
        return;
    m_copied = lists(menuSlot);
    nInsert->setEnabled(true);
}

void RadioSensorsPage::insertSlot()
{
    // Pasting needs a prior copy and a target slot that has a type.
    if (!m_copied || slot[menuSlot].etT->text().isEmpty())
        return;
    setLists(menuSlot, *m_copied);
}

void RadioSensorsPage::applyToAll(bool sameType)
{
    const QString type = slot[menuSlot].etT->text();
    if (type.isEmpty())
        return;
    const Lists source = lists(menuSlot);
    for (int n = 0; n < Slots; ++n) {
        const QString t = slot[n].etT->text();
        // For example, with menuSlot 3 typed "A", N2 copies slot 3's lists to every other slot
        // typed "A", while N3 copies them to every other typed slot.
        if (n != menuSlot && !t.isEmpty() && (!sameType || t == type))
            setLists(n, source);
    }
}

// ------------------------------------------------------------ enrolment

void RadioSensorsPage::addClicked(int n)
{
    // Recorded even when no device is attached.
    currentSlot = n;
    if (!m_dev)
        return;
    RadioEnrolment::Request r;
    r.kind = RadioDevice::Sensor;
    r.number = n + 1;
    // Combo indices are clamped to 0; the caption decides whether to remove or add.
    r.partitionIndex = qMax(0, slot[n].cbR->currentIndex());
    r.delayIndex = qMax(0, slot[n].cbZ->currentIndex());
    if (present(n))
        RadioEnrolment::remove(*m_dev, this, r);
    else
        RadioEnrolment::add(*m_dev, this, r);
}

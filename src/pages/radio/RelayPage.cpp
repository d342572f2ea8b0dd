/*
 * Builds one radio relay page. Each output gets a tab holding a 5×6 grid of reaction buttons,
 * three state buttons and a legend; the page adds a shared pop-up picker, a partition combo,
 * template controls and read/write buttons. Buttons are stored flat, reactions by reactionIndex
 * and states by stateSlot, so reactions, states, templateLegends and applyLegends walk them in the
 * order RelayCodec and the templates use. A click on any relay button opens the picker, which
 * writes the chosen legend into the remembered button. attachDevice registers the page in the
 * device's RelayFamily and finds its RelayMemory; the read and write buttons only post commands to
 * the device worker.
 */
#include "RelayPage.h"
#include "RelayFamily.h"

#include "RelayLegends.h"
#include "RelayMemory.h"
#include "RelaySteps.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace RelayCodec;
using Controls::make;

namespace {

// The captions are in block order 1..3, indexed by block − 1.
const char *const kStateCaptions[StateBlocks] = {
    "Текущее состояние реле:",
    "Состояние реле при потере связи с панелью \"Вельмар\":",
    "Начальное состояние реле при восстановлении питания:",
};

int stateSlot(int output, int block)
{
    // This is stateIndex less the 180 reactions, giving 0..17 for m_states. Output 1 block 1 is 0,
    // and output 2 block 3 is 3+2 = 5.
    return stateIndex(output, block) - ReactionButtons;
}

} // namespace

RelayPage::RelayPage(int relay, QWidget *parent)
    : TPageBase(PageCode::Relay1 + relay - 1, parent)
    , m_relay(relay)
{
    MainGroup = make<QGroupBox>(this, "MainGroup");
    MainGroup->setTitle(QStringLiteral("Настройка радиореле"));

    RzLabel67 = make<QLabel>(MainGroup, "RzLabel67", QStringLiteral("Радиореле №%1").arg(relay));
    QFont title = RzLabel67->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    RzLabel67->setFont(title);

    auto *sectionLabel =
        make<QLabel>(MainGroup, "lbSection",
                     QStringLiteral("Номер раздела, к которому относятся шлейф и тампер:"));
    // The combo offers partitions 1..6, so combo index k stands for partition k+1.
    SectionNumberCombo = Controls::numberList(MainGroup, "SectionNumberCombo", 1, Partitions);
    SectionNumberCombo->setCurrentIndex(0);
    sectionLabel->setBuddy(SectionNumberCombo);

    auto *templLabel = make<QLabel>(MainGroup, "lbTemplates", QStringLiteral("Шаблоны настроек:"));
    TemplatesComboBox = make<QComboBox>(MainGroup, "TemplatesComboBox");
    TemplatesComboBox->setMinimumWidth(110);
    TemplatesComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    templLabel->setBuddy(TemplatesComboBox);
    // The three template tools share this setup, and each gets its tip as its accessible name too.
    const auto tool = [this](const char *name, QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = make<QToolButton>(MainGroup, name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };
    SpeedButton1 =
        tool("SpeedButton1", QStyle::SP_DialogSaveButton, QStringLiteral("Сохранить шаблон"));
    SpeedButton2 = tool("SpeedButton2", QStyle::SP_TrashIcon, QStringLiteral("Удалить шаблон"));
    SpeedButton3 =
        tool("SpeedButton3", QStyle::SP_BrowserReload, QStringLiteral("Обновить список шаблонов"));

    BitBtn1 =
        make<QPushButton>(MainGroup, "BitBtn1", QStringLiteral("Прочитать текущее состояние"));
    BitBtn2 = make<QPushButton>(MainGroup, "BitBtn2", QStringLiteral("Записать текущее состояние"));

    MainPageControl = make<QTabWidget>(MainGroup, "MainPageControl");
    // Tab o−1 holds output o. buildTab fills m_reactions and m_states as it runs, so every
    // accessor depends on this loop having finished.
    for (int o = 1; o <= Outputs; ++o)
        MainPageControl->addTab(buildTab(o), QStringLiteral("Реле %1").arg(o));

    // Two rows above the tabs: the page has to fit beside the tree and the log.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(RzLabel67);
    titleRow->addStretch(1);
    titleRow->addWidget(BitBtn1);
    titleRow->addWidget(BitBtn2);
    // The partition and the templates on rows of their own: side by side
    // they would not fit beside the tree on a 1024 px screen.
    auto *settingsRow = new QHBoxLayout;
    settingsRow->addWidget(sectionLabel);
    settingsRow->addWidget(SectionNumberCombo);
    settingsRow->addStretch(1);
    auto *templatesRow = new QHBoxLayout;
    templatesRow->addWidget(templLabel);
    templatesRow->addWidget(TemplatesComboBox, 1);
    templatesRow->addWidget(SpeedButton1);
    templatesRow->addWidget(SpeedButton2);
    templatesRow->addWidget(SpeedButton3);

    auto *groupLayout = new QVBoxLayout(MainGroup);
    groupLayout->setContentsMargins(6, 4, 6, 4);
    groupLayout->setSpacing(4);
    groupLayout->addLayout(titleRow);
    groupLayout->addLayout(settingsRow);
    groupLayout->addLayout(templatesRow);
    groupLayout->addWidget(MainPageControl);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(MainGroup);
    layout->addStretch(1);

    // The legend picker: a pop-up that a click anywhere else closes.
    ButtonGroup = make<QFrame>(this, "ButtonGroup");
    // As a popup the frame is its own top-level window. This is why pickLegend can move it to the
    // global QCursor::pos().
    ButtonGroup->setWindowFlags(Qt::Popup);
    ButtonGroup->setFrameShape(QFrame::StyledPanel);
    auto *pickerLayout = new QVBoxLayout(ButtonGroup);
    pickerLayout->setContentsMargins(3, 3, 3, 3);
    pickerLayout->setSpacing(1);
    // All 13 items are created once. pickLegend hides those past StateLegends when it opens for a
    // state button.
    for (int l = 0; l < Legends; ++l) {
        auto *item = new QToolButton(ButtonGroup);
        item->setObjectName(QStringLiteral("ButtonGroupItem%1").arg(l));
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setIcon(RelayLegends::image(l));
        item->setIconSize(RelayLegends::ImageSize);
        item->setText(legendCaption(l));
        item->setAutoRaise(true);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pickerLayout->addWidget(item);
        m_pickerItems[l] = item;
        // m_picking is cleared after every pick. A click with no pending button only hides the
        // picker.
        connect(item, &QToolButton::clicked, this, [this, l] {
            if (m_picking)
                m_picking->setLegend(l);
            m_picking = nullptr;
            ButtonGroup->hide();
        });
    }
    ButtonGroup->hide();

    connect(TemplatesComboBox, &QComboBox::activated, this, &RelayPage::templateChosen);
    connect(SpeedButton1, &QToolButton::clicked, this, &RelayPage::saveTemplate);
    connect(SpeedButton2, &QToolButton::clicked, this, &RelayPage::deleteTemplate);
    connect(SpeedButton3, &QToolButton::clicked, this,
            [this] { refillTemplates(TemplatesComboBox->currentText()); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { postCommand(WorkerCommand::ReadPage); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { postCommand(WorkerCommand::WritePage); });

    // The first fill passes no name, so no template is selected (index −1).
    refillTemplates();
}

QWidget *RelayPage::buildTab(int o)
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet%1").arg(o));

    auto *reactions = new QGroupBox(QStringLiteral("Реакция на события"), tab);
    reactions->setObjectName(QStringLiteral("R%1Events").arg(o));
    auto *grid = new QGridLayout(reactions);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(2);
    // The "Событие" label spans both header rows, so event rows start at grid row 2.
    grid->addWidget(make<QLabel>(reactions, "", QStringLiteral("Событие")), 0, 0, 2, 1,
                    Qt::AlignLeft | Qt::AlignBottom);
    auto *partitions = new QLabel(QStringLiteral("Номера разделов"), reactions);
    // The "Номера разделов" label spans the six partition columns 1..6, above their numbers.
    grid->addWidget(partitions, 0, 1, 1, Partitions, Qt::AlignHCenter);
    for (int p = 1; p <= Partitions; ++p)
        grid->addWidget(new QLabel(QString::number(p), reactions), 1, p, Qt::AlignHCenter);
    for (int e = 1; e <= Events; ++e) {
        grid->addWidget(new QLabel(eventCaption(e), reactions), e + 1, 0);
        for (int p = 1; p <= Partitions; ++p) {
            // Every reaction starts as NoReaction, and state buttons start at legend 0. Each
            // button goes into m_reactions at its reactionIndex, so page order and codec order
            // match.
            auto *b = new TRelayButton(reactions, reactionName(o, p, e), NoReaction);
            m_reactions[reactionIndex(o, p, e)] = b;
            grid->addWidget(b, e + 1, p);
            // The picker opens at the cursor and remembers b as the button to change.
            connect(b, &QToolButton::clicked, this, [this, b] { pickLegend(b, QCursor::pos()); });
        }
    }
    // The stretch column after the six partitions keeps the buttons packed to the left.
    grid->setColumnStretch(Partitions + 1, 1);

    auto *states = new QGroupBox(QStringLiteral("Состояния реле"), tab);
    states->setObjectName(QStringLiteral("R%1States").arg(o));
    auto *stateGrid = new QGridLayout(states);
    stateGrid->setContentsMargins(6, 2, 6, 4);
    stateGrid->setVerticalSpacing(2);
    for (int j = 1; j <= StateBlocks; ++j) {
        auto *b = new TRelayButton(states, stateName(o, j), 0);
        // This marks the button as a state, which limits its picker to legends 0..4.
        b->setState(true);
        m_states[stateSlot(o, j)] = b;
        auto *caption = new QLabel(QString::fromUtf8(kStateCaptions[j - 1]), states);
        caption->setBuddy(b);
        stateGrid->addWidget(caption, j - 1, 0);
        stateGrid->addWidget(b, j - 1, 1);
        connect(b, &QToolButton::clicked, this, [this, b] { pickLegend(b, QCursor::pos()); });
    }
    stateGrid->setColumnStretch(2, 1);

    auto *legend = new QGroupBox(QStringLiteral("Легенда"), tab);
    legend->setObjectName(QStringLiteral("R%1LegendGroup").arg(o));
    auto *legendGrid = new QGridLayout(legend);
    legendGrid->setContentsMargins(6, 2, 6, 4);
    legendGrid->setVerticalSpacing(1);
    // The tab's legend lists all 13 images with their captions, in index order.
    for (int l = 0; l < Legends; ++l) {
        auto *image = new QLabel(legend);
        image->setObjectName(QStringLiteral("R%1Legend%2").arg(o).arg(l));
        image->setPixmap(RelayLegends::image(l));
        legendGrid->addWidget(image, l, 0);
        legendGrid->addWidget(new QLabel(legendCaption(l), legend), l, 1);
    }

    // The legend beside the states, under the reactions: beside the
    // reactions the tab would scroll sideways on a small screen.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(states, 0, Qt::AlignTop);
    bottom->addWidget(legend, 0, Qt::AlignTop);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(reactions);
    layout->addLayout(bottom);
    layout->addStretch(1);
    return tab;
}

TRelayButton *RelayPage::reactionButton(int output, int partition, int event) const
{
    // There is no range check; output, partition and event are 1-based.
    return m_reactions[reactionIndex(output, partition, event)];
}

TRelayButton *RelayPage::stateButton(int output, int block) const
{
    return m_states[stateSlot(output, block)];
}

PageReactions RelayPage::reactions() const
{
    PageReactions out{};
    // m_reactions is already in reactionIndex order, so this copy has the PageReactions layout
    // that mergeReactions expects.
    for (int i = 0; i < ReactionButtons; ++i)
        out[i] = m_reactions[i]->legend();
    return out;
}

States RelayPage::states() const
{
    // The buttons are laid out by output, while States is indexed [block − 1][output − 1], hence
    // the swapped indexes.
    States out{};
    for (int o = 1; o <= Outputs; ++o)
        for (int j = 1; j <= StateBlocks; ++j)
            out[j - 1][o - 1] = stateButton(o, j)->legend();
    return out;
}

RelayTemplate::Legends RelayPage::templateLegends() const
{
    // The first 180 entries are the reactions, and the next 18 are the states in slot order. Entry
    // 180+slot is therefore the button's stateIndex.
    RelayTemplate::Legends out{};
    for (int i = 0; i < ReactionButtons; ++i)
        out[i] = m_reactions[i]->legend();
    for (int i = 0; i < StateButtons; ++i)
        out[ReactionButtons + i] = m_states[i]->legend();
    return out;
}

void RelayPage::applyLegends(const RelayTemplate::Legends &legends)
{
    // setLegend changes the tag, so each button redraws itself through its event handler.
    for (int i = 0; i < ReactionButtons; ++i)
        m_reactions[i]->setLegend(legends[i]);
    for (int i = 0; i < StateButtons; ++i)
        m_states[i]->setLegend(legends[ReactionButtons + i]);
}

void RelayPage::pickLegend(TRelayButton *button, const QPoint &at)
{
    m_picking = button;
    // State buttons offer legends 0..4; reaction buttons offer all 13.
    const int shown = button->isState() ? StateLegends : Legends;
    for (int l = 0; l < Legends; ++l)
        m_pickerItems[l]->setVisible(l < shown);
    // The number of visible items changes between reaction and state buttons, so the frame is
    // resized before it is shown.
    ButtonGroup->adjustSize();
    ButtonGroup->move(at);
    ButtonGroup->show();
}

void RelayPage::activated()
{
    // Each time the page is shown, it returns to the first output and closes a picker left open.
    MainPageControl->setCurrentIndex(0);
    ButtonGroup->hide();
}

// ------------------------------------------------------------ templates

void RelayPage::refillTemplates(const QString &select)
{
    TemplatesComboBox->clear();
    TemplatesComboBox->addItems(RelayTemplate::list());
    // findText gives −1 for a name no longer listed, which leaves nothing selected.
    TemplatesComboBox->setCurrentIndex(select.isEmpty() ? -1 : TemplatesComboBox->findText(select));
}

void RelayPage::tell(const QString &name, const QString &text)
{
    // The box is opened without blocking and deletes itself on close. Its object name is the one
    // passed in.
    auto *box =
        new QMessageBox(QMessageBox::Warning, window()->windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void RelayPage::templateChosen(int index)
{
    if (index < 0)
        return;
    const QString name = TemplatesComboBox->itemText(index);
    RelayTemplate::Legends legends{};
    QString why;
    // If loading fails, the buttons keep what they showed.
    if (!RelayTemplate::load(name, legends, &why)) {
        // The page keeps what it showed.
        tell(QStringLiteral("templateError"),
             QStringLiteral("Шаблон \"%1\" не загружен: %2.").arg(name, why));
        return;
    }
    applyLegends(legends);
}

void RelayPage::saveTemplate()
{
    // With nothing selected, the dialog is prefilled with RelayTemplate::NewName.
    const QString current = TemplatesComboBox->currentIndex() >= 0
                                ? TemplatesComboBox->currentText()
                                : RelayTemplate::NewName;
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("templateName"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Сохранение шаблона"));
    dialog->setLabelText(QStringLiteral("Укажите имя нового шаблона"));
    dialog->setTextValue(current);
    connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString &text) {
        const QString name = text.trimmed();
        // A non-empty problem text is shown, and nothing is saved.
        if (const QString problem = RelayTemplate::nameProblem(name); !problem.isEmpty()) {
            tell(QStringLiteral("templateError"), problem);
            return;
        }
        // For a name that already exists, the overwrite goes to the name that find returns.
        const auto existing = RelayTemplate::find(name);
        if (!existing) {
            saveTemplateAs(name);
            return;
        }
        auto *box =
            new QMessageBox(QMessageBox::Question, window()->windowTitle(),
                            QStringLiteral("Шаблон с таким именем существует.\r\nПерезаписать?"),
                            QMessageBox::Yes | QMessageBox::Cancel, this);
        box->setObjectName(QStringLiteral("templateOverwrite"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        const QString target = *existing;
        connect(box, &QMessageBox::finished, this, [this, box, target](int) {
            // Only Yes saves. Cancel or closing the box leaves the stored template as it was.
            if (box->clickedButton() == box->button(QMessageBox::Yes))
                saveTemplateAs(target);
        });
        box->open();
    });
    dialog->open();
}

void RelayPage::saveTemplateAs(const QString &name)
{
    QString why;
    if (!RelayTemplate::save(name, templateLegends(), &why)) {
        tell(QStringLiteral("templateError"),
             QStringLiteral("Шаблон \"%1\" не сохранён: %2.").arg(name, why));
        return;
    }
    // The list is rebuilt with the saved template selected.
    refillTemplates(name);
}

void RelayPage::deleteTemplate()
{
    if (TemplatesComboBox->currentIndex() < 0)
        return;
    const QString name = TemplatesComboBox->currentText();
    auto *box =
        new QMessageBox(QMessageBox::Question, window()->windowTitle(),
                        QStringLiteral("Вы действительно хотите удалить шаблон \"%1\"").arg(name),
                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("templateDelete"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, name](int) {
        if (box->clickedButton() != box->button(QMessageBox::Yes))
            return;
        QString why;
        // The list is refilled even when removal fails, and that refill clears the selection.
        if (!RelayTemplate::remove(name, &why))
            tell(QStringLiteral("templateError"),
                 QStringLiteral("Не могу удалить шаблон \"%1\": %2.").arg(name, why));
        refillTemplates();
    });
    box->open();
}

// ------------------------------------------------------------ session

void RelayPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    // A null device clears m_dev only. m_memory and m_family keep whatever an earlier attach set.
    if (!dev)
        return;
    m_memory = &RelayMemory::of(*dev);
    m_family = dev->shared<RelayFamily>();
    // Relay 1 takes slot 0. This lets the overview and the other pages reach this page through the
    // family.
    m_family->pages.relays[m_relay - 1] = this;
}

RelaySteps::Pages RelayPage::family() const
{
    // Before any attach, the page gets an empty Pages value.
    return m_family ? m_family->pages : RelaySteps::Pages{};
}

RelayMemory &RelayPage::memory(TDevVelmar &dev)
{
    // Before any attach, the memory is found through the device passed in.
    return m_memory ? *m_memory : RelayMemory::of(dev);
}

QList<QObject *> RelayPage::lockedControls() const
{
    // These are the two buttons that post worker commands.
    return {BitBtn1, BitBtn2};
}

void RelayPage::postCommand(quint8 code)
{
    // Without a device or a worker, the click does nothing.
    if (TModem *worker = m_dev ? m_dev->worker() : nullptr)
        worker->SetCommand(code);
}

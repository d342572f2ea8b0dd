/*
 * Shows the live state of the 32 radio sensors in a 16 x 12 grid, sensors 1..16 in the left six
 * columns and 17..32 in the right six. A main-thread timer sets the device's RefreshStatusMap
 * command only while the worker is idle, and the worker then runs refresh(). refresh() queries the
 * panel, writes cell colours into an atomic array and posts cell texts and repaints through the
 * device's queue. The delegate paints from that array on the main thread, and m_counter picks the
 * sensor range each refresh covers. followTimer() runs the timer only while the page is shown,
 * connected, auto refresh is on and the check box is checked.
 */
#include "StatusMapPage.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "link/WorkerCommand.h"
#include "ui/Controls.h"
#include "ui/TextFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace StatusMapCodec;
using Controls::make;

namespace {

const QString kRefreshOn = QStringLiteral("Выключить автоматическое обновление");
const QString kRefreshOff = QStringLiteral("Включить  автоматическое обновление");
// Two-second tick; a tick that finds the worker busy is dropped, so actual refreshes may be spaced
// further apart.
constexpr int kRefreshMs = 2000;

// Coloured cells are filled with their colour; only the attenuation column
// draws its text on it.
class CellDelegate : public QStyledItemDelegate
{
public:
    // The page is not owned here; the grid, as parent, deletes the delegate.
    CellDelegate(const StatusMapPage *page, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_page(page)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Table rows start at the first data row while colour row 0 is the header, hence the +1:
        // table row 0 reads colour row 1.
        const QRgb colour = m_page->cellColour(index.column(), index.row() + 1);
        // Normal (0) keeps the standard drawing, so the number column and uncoloured cells show
        // their text as usual.
        if (colour == Normal) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, QColor(colour));
        // column % 6 is the place within a half, so columns 5 and 11 (11 % 6 = 5) draw their text
        // over the colour; other coloured cells show only the fill.
        if (index.column() % 6 == Attenuation) {
            painter->setPen(Qt::black);
            painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
        }
    }

private:
    const StatusMapPage *m_page;
};

} // namespace

StatusMapPage::StatusMapPage(QWidget *parent)
    : TPageBase(PageCode::StatusMap, parent)
{
    auto *group = make<QGroupBox>(this, "RzGroupBox1");
    group->setTitle(QStringLiteral("Карта состояния датчиков"));
    RzStringGrid1 = make<QTableWidget>(group, "RzStringGrid1");
    RzStringGrid1->setColumnCount(Columns);
    // Rows counts the header row, which the table shows in its own header, so the body has Rows -
    // 1 = 16 rows.
    RzStringGrid1->setRowCount(Rows - 1);
    const QStringList headers{QStringLiteral("№"),      QStringLiteral("Основной"),
                              QStringLiteral("Тампер"), QStringLiteral("Шлейф"),
                              QStringLiteral("Заряд"),  QStringLiteral("Ослабление, дБм")};
    // Both halves carry the same six titles.
    RzStringGrid1->setHorizontalHeaderLabels(headers + headers);
    RzStringGrid1->verticalHeader()->hide();
    RzStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzStringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    RzStringGrid1->setFocusPolicy(Qt::NoFocus);
    RzStringGrid1->setItemDelegate(new CellDelegate(this, RzStringGrid1));
    RzStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RzStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *header = RzStringGrid1->horizontalHeader();
    // Two-line titles keep the twelve columns beside the tree on a small screen.
    TextFit::wrapHeader(header);
    header->setSectionResizeMode(QHeaderView::Fixed);
    RzStringGrid1->verticalHeader()->setDefaultSectionSize(RzStringGrid1->fontMetrics().height() +
                                                           6);
    // Every cell gets a centred item up front, so no cell is left without an item.
    for (int r = 0; r < Rows - 1; ++r)
        for (int c = 0; c < Columns; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            RzStringGrid1->setItem(r, c, item);
        }
    // The whole grid is always in view: it never scrolls.
    const int value = RzStringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("-110")) + 12;
    for (int c = 0; c < Columns; ++c)
        RzStringGrid1->setColumnWidth(
            c, qMax(value, TextFit::sectionWidth(header, headers.at(c % headers.size()))));
    // Width is the column sum plus both frames; height is header, 16 rows and frames; with scroll
    // bars off this fixed size keeps every cell in view.
    int width = 2 * RzStringGrid1->frameWidth();
    for (int c = 0; c < Columns; ++c)
        width += RzStringGrid1->columnWidth(c);
    RzStringGrid1->setFixedSize(width, qMax(header->sizeHint().height(), header->minimumHeight()) +
                                           (Rows - 1) * RzStringGrid1->rowHeight(0) +
                                           2 * RzStringGrid1->frameWidth());
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RzStringGrid1);

    lbNote = Controls::note(this, "lbNote",
                            QStringLiteral("При ослаблении  больше 85 дБ рекомендуется переместить "
                                           "датчик или панель в другое место с лучшими "
                                           "характеристиками радиоприёма."));
    Button1 =
        make<QPushButton>(this, "Button1", QStringLiteral("Включить  автоматическое обновле&ние"));
    // Disabled until sessionChanged(true) enables it.
    Button1->setEnabled(false);
    CheckBox1 = make<QCheckBox>(this, "CheckBox1", QStringLiteral("Обновлять автоматически"));
    // Checked by default, and m_autoRefresh starts false, so nothing refreshes until the button is
    // pressed.
    CheckBox1->setChecked(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kRefreshMs);

    auto *controls = new QHBoxLayout;
    controls->addWidget(Button1);
    controls->addWidget(CheckBox1);
    controls->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(group);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(lbNote);
    layout->addLayout(controls);
    layout->addStretch(1);

    connect(Button1, &QPushButton::clicked, this, &StatusMapPage::button1Clicked);
    connect(CheckBox1, &QCheckBox::toggled, this, &StatusMapPage::followTimer);
    connect(Timer1, &QTimer::timeout, this, &StatusMapPage::timerTick);
}

// Whenever the RefreshStatusMap command is set, the worker calls refresh on this device.
void StatusMapPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    if (dev)
        dev->registerCommand(WorkerCommand::RefreshStatusMap, [this, dev] { refresh(*dev); });
}

// Losing the session also turns auto refresh off and resets the button label, so after
// reconnecting it has to be pressed again.
void StatusMapPage::sessionChanged(bool connected)
{
    m_connected = connected;
    Button1->setEnabled(connected);
    if (!connected) {
        m_autoRefresh = false;
        Button1->setText(kRefreshOff);
    }
    followTimer();
}

void StatusMapPage::activated()
{
    m_shown = true;
    followTimer();
}

void StatusMapPage::deactivated()
{
    m_shown = false;
    followTimer();
}

// The label always names what the next click does: stop while refreshing, start while not.
void StatusMapPage::button1Clicked()
{
    m_autoRefresh = !m_autoRefresh;
    Button1->setText(m_autoRefresh ? kRefreshOn : kRefreshOff);
    followTimer();
}

// Every state change comes through here; starting only when inactive keeps repeated calls from
// restarting the two-second interval.
void StatusMapPage::followTimer()
{
    const bool run = m_shown && m_connected && m_autoRefresh && CheckBox1->isChecked();
    if (run && !Timer1->isActive())
        Timer1->start();
    else if (!run)
        Timer1->stop();
}

// Runs on the main thread; it only sets the worker's command, and the queries happen later on the
// worker.
void StatusMapPage::timerTick()
{
    TModem *worker = m_dev ? m_dev->worker() : nullptr;
    // A refresh still running (or anything else the worker does) keeps this
    // tick from queueing another behind it.
    if (!worker || !m_connected || !m_shown || worker->CurrentCommand() != WorkerCommand::Idle)
        return;
    worker->SetCommand(WorkerCommand::RefreshStatusMap);
}

// Out-of-range places fall back to Normal; the index is row-major, so column 5 of row 1 is element
// 1 * 12 + 5 = 17.
QRgb StatusMapPage::cellColour(int column, int row) const
{
    if (column < 0 || column >= Columns || row < 0 || row >= Rows)
        return Normal;
    // Relaxed atomics let the worker write and the paint read one colour without a lock; no order
    // between cells is kept.
    return m_colours[size_t(row * Columns + column)].load(std::memory_order_relaxed);
}

void StatusMapPage::setCellColour(int column, int row, QRgb colour)
{
    m_colours[size_t(row * Columns + column)].store(colour, std::memory_order_relaxed);
}

// ------------------------------------------------------------ worker side

void StatusMapPage::postText(TDevVelmar &dev, int column, int row, const QString &text)
{
    // Texts go to the grid through the device's queue, with the same column and row as the colour
    // array.
    dev.queue()->PostCommand(RzStringGrid1, UiCommand::GridText, text, column, row);
}

void StatusMapPage::refresh(TDevVelmar &dev)
{
    // Returning here leaves m_counter as it is, so the same range is asked for next time.
    if (dev.CancelRequested || dev.stopping() || !dev.worker() || !dev.queue())
        return;
    dev.postponeKeepAlive();
    // The range comes from m_counter, which pageReadRequested() sets back to 0.
    const Range range = refreshRange(m_counter);
    // Stale input is drained before each request; an unanswered request yields an empty payload,
    // which the checks below reject.
    const auto query = [&dev](const QString &command) {
        dev.worker()->DrainInput();
        QString payload;
        if (!dev.RequestRetried(command, payload))
            payload.clear();
        return payload.trimmed();
    };
    // Every refresh moves the cycle on, also one that ends early.
    const auto leave = [&](int condition) {
        dev.log(QStringLiteral("Выход по условию %1").arg(condition));
        ++m_counter;
    };

    QStringList states, attenuations;
    // A range starting at sensor 17 skips this and fetches its lists at s == 17 instead.
    if (range.first == 1) {
        states = items(query(QStringLiteral("+sz1")));
        attenuations = items(query(QStringLiteral("+sz3")));
        if (states.size() < MinItems || attenuations.size() < MinItems)
            return leave(1);
    }
    for (int s = range.first; s <= range.last; ++s) {
        // A stop in the middle returns without a repaint and without advancing the cycle.
        if (dev.stopping())
            return;
        // On reaching sensor 17 the second-half answers replace the lists; "+sz4" is asked only if
        // "+sz2" starts with a digit, then both must have at least MinItems items and "+sz4" must
        // also start with a digit.
        if (s == Half + 1) {
            const QString second = query(QStringLiteral("+sz2"));
            if (!startsWithDigit(second))
                return leave(2);
            const QString fourth = query(QStringLiteral("+sz4"));
            states = items(second);
            attenuations = items(fourth);
            if (states.size() < MinItems || attenuations.size() < MinItems)
                return leave(3);
            if (!startsWithDigit(fourth))
                return leave(4);
        }
        // Lists of 10 to 15 items: the sensors past the end have no data.
        const int item = (s - 1) % Half;
        QString error;
        const SensorCells cells = sensorCells(
            s, item < states.size() ? std::optional(states[item]) : std::nullopt,
            item < attenuations.size() ? std::optional(attenuations[item]) : std::nullopt, &error);
        // A decoding error is logged but the sensor's cells are still written.
        if (!error.isEmpty())
            dev.log(QStringLiteral("Ошибка в расшифровке: ") + error);
        const int r = row(s);
        postText(dev, column(s, Number), r, cells.number);
        // Colours go straight into the array; only texts are posted.
        setCellColour(column(s, Main), r, cells.main);
        setCellColour(column(s, Tamper), r, cells.tamper);
        setCellColour(column(s, Loop), r, cells.loop);
        setCellColour(column(s, Attenuation), r, cells.attenuation);
        postText(dev, column(s, Attenuation), r, cells.attenuationText);
    }
    // One repaint after the loop shows every colour written above.
    dev.queue()->PostCommand(RzStringGrid1, UiCommand::GridRefresh);
    // The cycle moves on before the charge query, so a failed "+dr" does not hold it back.
    ++m_counter;
    updateCharge(dev);
}

void StatusMapPage::updateCharge(TDevVelmar &dev)
{
    // Builds older than FirstChargeBuild are not asked "+dr"; their charge cells are all painted
    // white.
    if (dev.id.FirmwareBuild < FirstChargeBuild) {
        for (int s = 1; s <= Sensors; ++s)
            setCellColour(column(s, Charge), row(s), White);
    } else {
        dev.worker()->DrainInput();
        QString flags;
        // No answer: the charge cells keep what they showed.
        if (!dev.RequestRetried(QStringLiteral("+dr"), flags) || dev.stopping())
            return;
        flags = flags.trimmed();
        for (int s = 1; s <= Sensors; ++s) {
            // Sensor s reads character s - 1; a 20-character answer gives sensors 21..32 a null
            // QChar.
            const QChar flag = s <= flags.size() ? flags.at(s - 1) : QChar();
            setCellColour(column(s, Charge), row(s),
                          chargeColour(flag, cellColour(column(s, Attenuation), row(s))));
        }
    }
    // Second repaint for the charge cells, on older builds as well.
    dev.queue()->PostCommand(RzStringGrid1, UiCommand::GridRefresh);
}

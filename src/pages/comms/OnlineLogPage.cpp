/*
 * Shows the radio events the panel reports as rows of a seven-column grid, colours and filters
 * them, and exports the rows left visible. Decoded receptions come from the device worker through
 * its queue as grid rows. Each model change records the first changed row, and a zero-interval
 * single-shot timer batches the recolouring and filtering into one applyRows pass, which also
 * recounts shown and total rows for the filter bar. The listening flag lives on the attached
 * device; the button only mirrors it. Export writes CSV, or else an .xlsx workbook, at once on the
 * main thread, and sends .xls or any unrecognised extension to a TExportXLS thread under a wait
 * cursor.
 */
#include "OnlineLogPage.h"
#include "link/ProgramName.h"

#include "EventFilterBar.h"
#include "ExportFileDialog.h"
#include "GridFit.h"

#include "events/ExportXLS.h"
#include "events/TableExport.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "ui/Controls.h"

#include "ui/MainWindow.h"
#include "ui/TextFit.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using Controls::make;

namespace {
// showListening swaps between these two texts, and the button starts with kListenOff.
const QString kListenOff = QStringLiteral("Установить связь с панелью");
const QString kListenOn = QStringLiteral("Разорвать связь с панелью");
} // namespace

OnlineLogPage::OnlineLogPage(QWidget *parent)
    : TPageBase(PageCode::OnlineLog, parent)
{
    GroupBox1 = make<QGroupBox>(this, "GroupBox1");
    GroupBox1->setTitle(QStringLiteral("Журнал событий онлайн"));
    btnCon = make<QPushButton>(GroupBox1, "btnCon", kListenOff);
    btnClear = make<QPushButton>(GroupBox1, "btnClear", QStringLiteral("Очистить таблицу истории"));
    Button1 = make<QPushButton>(GroupBox1, "Button1", QStringLiteral("Экспорт истории в Excel"));
    StringGrid1 = make<QTableWidget>(GroupBox1, "StringGrid1");

    // Columns is 7, and the column order must match the labels in clearLog and the samples and
    // index lists in fitColumns.
    StringGrid1->setColumnCount(Columns);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    // Rows are the font's line height plus a 6 px margin.
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    // clearLog runs before the filter bar exists, which is why it checks filterBar for null. It
    // also sets the header labels that fitColumns measures, so it must come first.
    clearLog();
    fitColumns();
    filterBar = new TEventFilterBar(TEventFilterBar::Kind::Online, GroupBox1);
    filterBar->setCount(0, 0);
    // Single-shot with zero interval, so the many dataChanged signals of one event-loop pass
    // collapse into a single applyRows after them.
    m_applyTimer = new QTimer(this);
    m_applyTimer->setSingleShot(true);
    m_applyTimer->setInterval(0);
    connect(m_applyTimer, &QTimer::timeout, this, &OnlineLogPage::applyRows);
    // Rows come through the queue; they are coloured and filtered right after.
    connect(StringGrid1->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) {
                // applyRows changes item colours, which emits dataChanged itself. Without this
                // guard every pass would schedule another.
                if (m_applying)
                    return;
                // Keeps the lowest changed row, -1 meaning nothing pending: changes at rows 5 then
                // 3 leave 3.
                m_dirtyFrom = m_dirtyFrom < 0 ? topLeft.row() : qMin(m_dirtyFrom, topLeft.row());
                m_applyTimer->start();
            });
    // A new filter affects every row, so the pass starts at row 0 and runs at once, not through
    // the timer.
    connect(filterBar, &TEventFilterBar::changed, this, [this] {
        m_filter = filterBar->filter();
        m_dirtyFrom = 0;
        applyRows();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCon);
    buttons->addWidget(btnClear);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addLayout(buttons);
    inner->addWidget(filterBar);
    inner->addWidget(StringGrid1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addStretch(0);
    GridFit::keepVisible(this, GroupBox1);

    btnCon->setEnabled(false);
    // The toggle reads the device's flag. With no device listening() is false, so each click asks
    // for true and only the button text changes.
    connect(btnCon, &QPushButton::clicked, this, [this] { setListening(!listening()); });
    connect(btnClear, &QPushButton::clicked, this, &OnlineLogPage::clearLog);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The chooser is read at click time, so a replacement set after construction is used. An
        // empty path, whether from cancelling or from no chooser, stops the export.
        const QString path = chooseExportFile ? chooseExportFile() : QString();
        if (path.isEmpty())
            return;
        // Failure shows the error in a message box; success is reported through showResult only
        // when the page's window is a MainWindow.
        exportTo(path, [this, path](bool ok, const QString &error) {
            if (!ok)
                QMessageBox::critical(this, programName(), error);
            else if (auto *form = qobject_cast<MainWindow *>(window()))
                form->showResult(QStringLiteral("Журнал событий выгружен в файл %1")
                                     .arg(QDir::toNativeSeparators(path)));
        });
    });
    chooseExportFile = [this] { return askExportFile(this, caption()); };
}

void OnlineLogPage::fitColumns()
{
    // The short columns take what their header or widest value needs; the
    // event and its details share the rest of the window, so nothing that
    // matters runs off to the right.
    QHeaderView *header = StringGrid1->horizontalHeader();
    const QFontMetrics grid = StringGrid1->fontMetrics();
    // Extra width per sample value for the cell's margins.
    const int pad = 18;
    // Long titles take two lines, so the short columns stay short.
    TextFit::wrapHeader(header);
    // A sample time stamp in the form timeText produces, measured so column 1 fits a full date and
    // time.
    const QString time = RadioMessage::timeText(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)));
    // Per-column sample values to measure; 4 and 5 have none because they stretch.
    const QStringList samples[Columns] = {
        {QStringLiteral("99999")},
        {time},
        {QStringLiteral("Клавиатура"), QStringLiteral("Радиореле")},
        {QStringLiteral("255")},
        {},
        {},
        {QStringLiteral("-110")}};
    // Each short column takes the wider of its wrapped header (40 without a header item) and its
    // samples. For example, a header needing 50 against "99999" at 35 + 18 = 53 gives 53.
    for (int c : {0, 1, 2, 3, 6}) {
        const QTableWidgetItem *h = StringGrid1->horizontalHeaderItem(c);
        int w = h ? TextFit::sectionWidth(header, h->text()) + 6 : 40;
        for (const QString &sample : samples[c])
            w = qMax(w, grid.horizontalAdvance(sample) + pad);
        // Interactive keeps the computed width as a start the user can drag.
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        StringGrid1->setColumnWidth(c, w);
    }
    for (int c : {4, 5})
        header->setSectionResizeMode(c, QHeaderView::Stretch);
    // Otherwise the last column, the signal level, would also take spare width.
    header->setStretchLastSection(false);
}

void OnlineLogPage::applyRows()
{
    // Stops a pending run when applyRows is called directly, so the pass does not happen twice.
    m_applyTimer->stop();
    // -1 becomes 0, so a call with nothing dirty, such as before an export, redoes every row.
    const int from = qMax(0, m_dirtyFrom);
    m_dirtyFrom = -1;
    m_applying = true;
    for (int r = from; r < StringGrid1->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < Columns; ++c) {
            const QTableWidgetItem *item = StringGrid1->item(r, c);
            row << (item ? item->text() : QString());
        }
        // A row with an empty number, such as the spare row clearLog leaves, is never classified,
        // hidden or counted.
        if (row.at(0).isEmpty()) {
            StringGrid1->setRowHidden(r, false);
            continue;
        }
        const auto colours = EventFilter::classColours(EventFilter::classifyOnline(row));
        for (int c = 0; c < Columns; ++c)
            if (QTableWidgetItem *item = StringGrid1->item(r, c)) {
                // Colours are only set when they differ, so unchanged rows cause no model updates
                // or repaints.
                if (item->background().color() != colours.background)
                    item->setBackground(colours.background);
                if (item->foreground().color() != colours.text)
                    item->setForeground(colours.text);
            }
        // Rows are hidden, never removed, so table() keeps every row and shownTable picks by
        // visibility.
        StringGrid1->setRowHidden(r, !EventFilter::matchesOnline(m_filter, row));
    }
    m_applying = false;
    m_shown = 0;
    m_total = 0;
    // The counts scan the whole grid, because rows before `from` still count toward shown and
    // total.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QTableWidgetItem *item = StringGrid1->item(r, 0);
        if (!item || item->text().isEmpty())
            continue;
        ++m_total;
        if (!StringGrid1->isRowHidden(r))
            ++m_shown;
    }
    filterBar->setCount(m_shown, m_total);
}

void OnlineLogPage::setFilter(const EventFilter::Filter &f)
{
    filterBar->setFilter(f);
    m_filter = f;
    // A filter touches every row, so the pass restarts from row 0.
    m_dirtyFrom = 0;
    applyRows();
}

QList<QStringList> OnlineLogPage::shownTable() const
{
    // table() puts the header at index 0, so grid row r is all[r + 1]; value() yields an empty
    // list past the end.
    const QList<QStringList> all = table();
    QList<QStringList> out{all.value(0)};
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (!StringGrid1->isRowHidden(r))
            out << all.value(r + 1);
    return out;
}

void OnlineLogPage::attachDevice(TDevVelmar *dev)
{
    // The pointer is stored even when null, so listening() reports false after a detach.
    m_dev = dev;
    if (!dev)
        return;
    // Called on the worker for every "Get:" line, inside replies or while listening.
    dev->eventSink = [this, dev](const QString &text) {
        const auto rows = m_decoder.decode(text, QDateTime::currentDateTime(), dev->radioFilter);
        for (const QStringList &row : rows)
            dev->queue()->PostGridRow(StringGrid1, row.join(QStringLiteral("\r\n")));
    };
}

void OnlineLogPage::sessionStarting()
{
    // Off for every new connection; the worker is not running yet.
    setListening(false);
    // The decoder keeps state between lines, and forget() makes each session decode from scratch.
    m_decoder.forget();
}

void OnlineLogPage::sessionChanged(bool connected)
{
    TPageBase::sessionChanged(connected);
    // Losing the connection turns listening off and resets the button text.
    if (!connected)
        setListening(false);
}

QList<QObject *> OnlineLogPage::lockedControls() const
{
    return {btnCon};
}

void OnlineLogPage::setListening(bool on)
{
    // With no device attached, only the button text changes.
    if (m_dev)
        m_dev->onlineListening = on;
    showListening(on);
}

bool OnlineLogPage::listening() const
{
    return m_dev && m_dev->onlineListening;
}

void OnlineLogPage::showListening(bool on)
{
    btnCon->setText(on ? kListenOn : kListenOff);
}

void OnlineLogPage::clearLog()
{
    StringGrid1->clearContents();
    // clearContents keeps rows, so the count is cut to one empty row, which applyRows treats as no
    // event.
    StringGrid1->setRowCount(1);
    StringGrid1->setRowHidden(0, false);
    m_shown = m_total = 0;
    if (filterBar)
        filterBar->setCount(0, 0);
    // These labels are what fitColumns measures and what table() gives as the exports' header row.
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Время события"), QStringLiteral("Тип устройства"),
         QStringLiteral("Номер устройства"), QStringLiteral("Тип события"),
         QStringLiteral("Событие"), QStringLiteral("Ослабление сигнала, дБм")});
}

QList<QStringList> OnlineLogPage::table() const
{
    // The workbook's titles are the grid's, in Russian.
    return GridFit::texts(*StringGrid1);
}

void OnlineLogPage::exportTo(const QString &path,
                             const std::function<void(bool, const QString &)> &done)
{
    // The format is chosen by extension; one formatFor does not recognise falls back to Xls.
    const auto format = TableExport::formatFor(path).value_or(TableExport::Format::Xls);
    if (format != TableExport::Format::Xls) {
        // Brings row visibility up to date first, so rows still pending are filtered before the
        // shown ones are taken.
        applyRows();
        QList<QStringList> rows = shownTable();
        const QStringList headers = rows.takeFirst();
        // Drops rows without a number, such as the trailing empty row.
        rows.removeIf([](const QStringList &row) { return row.value(0).isEmpty(); });
        QString error;
        bool ok = false;
        if (format == TableExport::Format::Csv) {
            ok = TableExport::writeCsv(path, QList<QStringList>{headers} + rows, &error);
        } else {
            TableExport::Sheet sheet;
            sheet.name = QStringLiteral("Журнал");
            sheet.headers = headers;
            sheet.rows = rows;
            // Colours come from the same classification the grid uses, computed from the texts, so
            // the workbook matches the screen.
            for (const QStringList &row : std::as_const(rows)) {
                const auto colours = EventFilter::classColours(EventFilter::classifyOnline(row));
                sheet.backgrounds << colours.background;
                sheet.foregrounds << colours.text;
            }
            // One width per grid column, in grid order.
            sheet.widths = {7, 20, 14, 10, 30, 30, 12};
            sheet.timeColumn = 1;
            sheet.parseTime = &EventFilter::onlineWallTime;
            sheet.numberColumns = {0, 3, 6}; // №, the device's number, the level
            ok = TableExport::writeXlsx(path, sheet, &error);
        }
        if (done)
            done(ok, error);
        return;
    }
    // The grid is copied here, on the main thread; the thread only writes.
    auto *thread = new TExportXLS(shownTable(), path, this);
    // m_exports counts running thread exports for exporting(). The wait cursor is pushed once per
    // export and popped once in its exported handler.
    ++m_exports;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    connect(thread, &TExportXLS::exported, this,
            [this, thread, done](bool ok, const QString &error) {
                QApplication::restoreOverrideCursor();
                --m_exports;
                thread->deleteLater();
                if (done)
                    done(ok, error);
            });
    thread->start();
}

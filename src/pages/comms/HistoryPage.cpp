/*
 * Shows the panel's event history in a table, one page at a time, or, with a filter set, every
 * record read in this session. The buttons post worker commands through the device's TModem, and
 * the handlers registered in attachDevice run when the worker takes those commands. Session
 * records are copied from the pager into shared copies under m_mutex by publishCache, and refilter
 * and the session export read those copies. Row colours and the event text come from the loaded
 * message table through HistoryGrid::rowLook. Column widths are kept unscaled and shown through
 * GridFit.
 */
#include "HistoryPage.h"
#include "link/ProgramName.h"

#include "link/SystemErrors.h"

#include "ChannelNames.h"
#include "EventFilterBar.h"
#include "ExportFileDialog.h"
#include "GridFit.h"

#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/HistoryRequests.h"
#include "events/XlsSheet.h"
#include "link/DevVelmar.h"
#include "link/InputController.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "settings/IniFile.h"
#include "ui/Controls.h"
#include "ui/TextFit.h"
#include "ui/WaitingNotice.h"

#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using Controls::make;

namespace {
// Settings section holding the history-in-file switch and the column widths.
const QString kSection = QStringLiteral("formHistory");
const QString kFileName = QStringLiteral("История.txt");

// A column's width key: column 2 gives "width2".
QString widthKey(int column)
{
    return QStringLiteral("width%1").arg(column);
}
} // namespace

HistoryPage::HistoryPage(QWidget *parent)
    : TPageBase(PageCode::History, parent)
{
    btnBackward = make<QPushButton>(this, "btnBackward", QStringLiteral("< Назад"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Вперед >"));
    btnClear = make<QPushButton>(this, "btnClear", QStringLiteral("Очистить"));
    btnStart = make<QPushButton>(this, "btnStart", QStringLiteral("Start"));
    Button4 = make<QPushButton>(this, "Button4", QStringLiteral("+fer"));
    Edit1 = make<QLineEdit>(this, "Edit1");
    // The file type (.xls, .xlsx, .csv) is chosen in the save dialog.
    Button1 = make<QPushButton>(this, "Button1",
                                QStringLiteral("Экспорт в Excel открытой страницы истории"));
    Button3 = make<QPushButton>(
        this, "Button3",
        QStringLiteral("Экспорт в Excel истории, прочитанной за данный сеанс связи"));
    StringGrid1 = make<QTableWidget>(this, "StringGrid1");
    rangeLabel = new QLabel(this);
    filterBar = new TEventFilterBar(TEventFilterBar::Kind::History, this);
    // refilter stops this timer first thing, so a pending timeout never repeats a refilter that
    // has already run.
    m_refilterTimer = new QTimer(this);
    m_refilterTimer->setSingleShot(true);
    m_refilterTimer->setInterval(150);
    connect(m_refilterTimer, &QTimer::timeout, this, &HistoryPage::refilter);
    // The bar's filter is copied into m_filter first, because refilter reads m_filter, not the
    // bar.
    connect(filterBar, &TEventFilterBar::changed, this, [this] {
        m_filter = filterBar->filter();
        refilter();
    });

    Edit1->setMaxLength(4);
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 12);
    TInputController::attach(Edit1, TInputController::Filter::Hex);
    // Uppercases typed hex digits in place and keeps the cursor where it was. Text that is already
    // upper case returns early, so setText runs only when something changes.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text == text.toUpper())
            return;
        const int at = Edit1->cursorPosition();
        Edit1->setText(text.toUpper());
        Edit1->setCursorPosition(at);
    });

    StringGrid1->setColumnCount(Columns);
    StringGrid1->setRowCount(HistoryGrid::RowCount - 1);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    // Rows arrive one by one through the queue: the columns follow once they are in.
    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    // A zero interval merges many dataChanged signals from one pass of the event loop into a
    // single fitColumns.
    m_fitTimer->setInterval(0);
    connect(m_fitTimer, &QTimer::timeout, this, &HistoryPage::fitColumns);
    setWidths(DefaultWidths);
    // Edited text re-colours its row. The setText inside applyRowLook fires this signal again, and
    // m_rowLookBusy stops that.
    connect(StringGrid1, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { applyRowLook(item->row()); });
    // The model speaks even while the grid's own signals are blocked.
    connect(StringGrid1->model(), &QAbstractItemModel::dataChanged, m_fitTimer,
            qOverload<>(&QTimer::start));
    // storedWidth divides by the scale, so a column dragged to 120 px at scale 1.2 is kept as 100.
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // What the installer drags is kept; what fitting does is not.
                if (!m_fitting && column >= 0 && column < Columns)
                    m_widths[column] = GridFit::storedWidth(StringGrid1, size);
            });

    auto *top = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(btnBackward), static_cast<QWidget *>(Button2),
                       static_cast<QWidget *>(btnClear), static_cast<QWidget *>(btnStart),
                       static_cast<QWidget *>(Button4), static_cast<QWidget *>(Edit1)})
        top->addWidget(w);
    top->addSpacing(12);
    top->addWidget(rangeLabel);
    top->addStretch(1);
    auto *exports = new QHBoxLayout;
    exports->addWidget(Button1);
    exports->addWidget(Button3);
    exports->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(exports);
    layout->addWidget(filterBar);
    layout->addWidget(StringGrid1, 1);
    // Takes what is left below a capped grid, so the buttons stay together.
    layout->addStretch(0);
    // The Fitter is parented to the page, so it is destroyed along with the page.
    GridFit::keepVisible(this, StringGrid1);

    btnBackward->setEnabled(false);
    Button2->setEnabled(false);
    btnClear->setEnabled(false);
    // loadSettings shows Start only when HistoryInFile is 1, and shows Button4 and Edit1 only when
    // nspoint in FormNSPoint is 1.
    btnStart->hide();
    Button4->hide();
    Edit1->hide();

    connect(btnBackward, &QPushButton::clicked, this,
            [this] { pageClicked(WorkerCommand::HistoryBack); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { pageClicked(WorkerCommand::HistoryForward); });
    connect(Button4, &QPushButton::clicked, this, &HistoryPage::jumpClicked);
    connect(btnStart, &QPushButton::clicked, this, [this] {
        if (m_dev && m_dev->worker())
            postJob(WorkerCommand::HistoryFromStart);
    });
    connect(btnClear, &QPushButton::clicked, this, &HistoryPage::eraseClicked);
    connect(Button1, &QPushButton::clicked, this, [this] { exportClicked(false); });
    connect(Button3, &QPushButton::clicked, this, [this] { exportClicked(true); });

    // eraseClicked asks this for steps 0, 1 and 2 in turn. Any answer but Yes, or Ok on the
    // warning step, stops the erase.
    confirmErase = [this](int step) {
        static const char *const questions[] = {"Вы уверены, что хотите стереть историю?",
                                                "Её невозможно будет восстановить!", "Точно?"};
        // step indexes the three questions, so only 0 to 2 are valid.
        const QString text = QString::fromUtf8(questions[step]);
        // Enter alone never erases: the default answer keeps the history.
        const bool warning = step == 1;
        QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, caption(), text,
                        warning ? QMessageBox::Ok | QMessageBox::Cancel
                                : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                        this);
        box.setObjectName(QStringLiteral("msgEraseHistory"));
        if (warning) {
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
            box.setDefaultButton(QMessageBox::Cancel);
        } else {
            box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
            box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
            box.setDefaultButton(QMessageBox::No);
        }
        const int answer = box.exec();
        return answer == (warning ? QMessageBox::Ok : QMessageBox::Yes);
    };
    // An empty path from this chooser makes exportClicked return without exporting.
    chooseExportFile = [this] { return askExportFile(this, caption()); };

    resetGrid();
    filterBar->setCount(0, 0);
}

void HistoryPage::setWidths(const std::array<int, Columns> &widths)
{
    m_widths = widths;
    fitColumns();
}

void HistoryPage::fitColumns()
{
    // While this is true, the sectionResized handler leaves m_widths alone, so widths set here
    // never overwrite the widths the installer chose.
    m_fitting = true;
    QHeaderView *header = StringGrid1->horizontalHeader();
    for (int c = 0; c < Columns; ++c) {
        // Each column takes the largest of its scaled stored width, its header text's width and
        // the widest non-empty text in a visible row plus 2. For example, stored 80 at scale 1.2
        // gives 96, widened to 110 if a cell needs 108.
        int width = GridFit::shownWidth(StringGrid1, m_widths[c]);
        if (const QTableWidgetItem *h = StringGrid1->horizontalHeaderItem(c))
            width = qMax(width, TextFit::sectionWidth(header, h->text()));
        for (int r = 0; r < StringGrid1->rowCount(); ++r)
            if (!StringGrid1->isRowHidden(r))
                if (const QTableWidgetItem *item = StringGrid1->item(r, c);
                    item && !item->text().isEmpty())
                    width = qMax(
                        width,
                        TextFit::cellWidth(StringGrid1, StringGrid1->model()->index(r, c)) + 2);
        // Only changed widths are set, so an unchanged pass causes no resizing.
        if (StringGrid1->columnWidth(c) != width)
            StringGrid1->setColumnWidth(c, width);
    }
    m_fitting = false;
}

int HistoryPage::columnWidthSetting(int column) const
{
    return m_widths[column];
}

// Reloads the message table and blanks the page. Under a filter, the session view is rebuilt
// instead of blanking the grid.
void HistoryPage::resetGrid()
{
    // A fresh table each time, so an edited "Messages.txt" shows without a restart.
    QString note;
    m_messages = TMsgFile::loadMessages(QCoreApplication::applicationDirPath(), &note);
    // A message-file note is logged only when it differs from the previous note and a device is
    // attached, so repeated resets do not log it again.
    if (!note.isEmpty() && note != m_messagesNote && m_dev)
        m_dev->log(note);
    m_messagesNote = note;

    // m_pageRows holds the unfiltered page. It is blanked even while filtering, so clearing the
    // filter shows an empty page.
    m_pageRows = QList<QStringList>(HistoryGrid::RowCount - 1, QStringList(Columns));
    if (filtering()) {
        refilter();
        return;
    }
    // Signals are blocked while every item is replaced, so no row is re-coloured cell by cell.
    const QSignalBlocker block(StringGrid1);
    StringGrid1->clearContents();
    StringGrid1->setRowCount(HistoryGrid::RowCount - 1);
    StringGrid1->setHorizontalHeaderLabels(HistoryRecord::headers());
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < Columns; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem);
    fitColumns();
    updateRange();
}

// Restores the unfiltered page from m_pageRows. Blank items are made with signals blocked, then
// the texts are set with signals on, so itemChanged colours each row and the fit timer runs.
void HistoryPage::showPageRows()
{
    {
        const QSignalBlocker block(StringGrid1);
        StringGrid1->clearContents();
        StringGrid1->setRowCount(HistoryGrid::RowCount - 1);
        StringGrid1->setHorizontalHeaderLabels(HistoryRecord::headers());
        for (int r = 0; r < StringGrid1->rowCount(); ++r)
            for (int c = 0; c < Columns; ++c)
                StringGrid1->setItem(r, c, new QTableWidgetItem);
    }
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < Columns; ++c)
            StringGrid1->item(r, c)->setText(m_pageRows.value(r).value(c));
}

void HistoryPage::setFilter(const EventFilter::Filter &f)
{
    // Setting the bar as well keeps the bar and m_filter in agreement whoever sets the filter.
    filterBar->setFilter(f);
    m_filter = f;
    refilter();
}

int HistoryPage::sessionCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_sessionCache.size());
}

void HistoryPage::refilter()
{
    m_refilterTimer->stop();
    if (!filtering()) {
        // The page rows are restored only when m_gridFiltered says the grid still holds session
        // rows.
        if (m_gridFiltered)
            showPageRows();
        m_gridFiltered = false;
        const int total = sessionCount();
        // Without a filter, the shown count and the total are both the session size.
        filterBar->setCount(total, total);
        updateRange();
        return;
    }
    m_gridFiltered = true;
    QList<QStringList> rows;
    int total = 0;
    {
        // The rows are built under the lock because publishCache replaces the cache; the grid is
        // filled after the lock is released.
        QMutexLocker lock(&m_mutex);
        rows = HistoryGrid::gridRows(m_sessionCache, m_sessionTypes, m_messages, m_filter);
        total = int(m_sessionCache.size());
    }
    {
        const QSignalBlocker block(StringGrid1);
        StringGrid1->clearContents();
        // The row count follows the number of matches and is zero when nothing matches.
        StringGrid1->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < Columns; ++c)
                StringGrid1->setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
    }
    // Rows are coloured after the blocked fill, because the blocked signals ran no applyRowLook.
    for (int r = 0; r < rows.size(); ++r)
        applyRowLook(r);
    fitColumns();
    filterBar->setCount(int(rows.size()), total);
    updateRange();
}

// If rows 0 and 7 are the first and last filled rows, the label runs from row 7's index to row
// 0's.
QString HistoryPage::rangeText() const
{
    if (filtering())
        return QStringLiteral("поиск по записям, прочитанным в этом сеансе");
    // A row holds a record when anything beyond its index is filled.
    int newest = -1;
    int oldest = -1;
    for (int r = 0; r < m_pageRows.size(); ++r) {
        const QStringList &row = m_pageRows.at(r);
        bool filled = false;
        // Column 0 is skipped, so a row holding only its index counts as empty.
        for (int c = 1; c < row.size() && !filled; ++c)
            filled = !row.at(c).isEmpty();
        if (!filled)
            continue;
        if (newest < 0)
            newest = r;
        oldest = r;
    }
    if (newest < 0)
        return QStringLiteral("записей нет");
    return QStringLiteral("записи %1–%2")
        .arg(m_pageRows.at(oldest).value(0), m_pageRows.at(newest).value(0));
}

void HistoryPage::updateRange()
{
    rangeLabel->setText(rangeText());
}

// Colours one row from its texts through HistoryGrid::rowLook and fills an empty Event cell with
// the look's event text. When there is no look, the colours are cleared.
void HistoryPage::applyRowLook(int qtRow)
{
    // m_rowLookBusy guards against re-entry, because the setBackground and setText calls below
    // emit itemChanged, which calls this method again.
    if (m_rowLookBusy || qtRow < 0)
        return;
    QStringList fields;
    for (int c = 0; c < Columns; ++c) {
        const QTableWidgetItem *item = StringGrid1->item(qtRow, c);
        fields << (item ? item->text() : QString());
    }
    const auto look = HistoryGrid::rowLook(fields, m_messages);
    m_rowLookBusy = true;
    for (int c = 0; c < Columns; ++c) {
        QTableWidgetItem *item = StringGrid1->item(qtRow, c);
        if (!item)
            continue;
        if (look) {
            item->setBackground(look->background);
            item->setForeground(look->text);
        } else {
            item->setData(Qt::BackgroundRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
    if (look && fields.at(HistoryRecord::Event).isEmpty())
        if (QTableWidgetItem *item = StringGrid1->item(qtRow, HistoryRecord::Event))
            item->setText(look->event);
    m_rowLookBusy = false;
}

void HistoryPage::prepareRead()
{
    resetGrid();
}

void HistoryPage::defaults()
{
    setWidths(DefaultWidths);
}

void HistoryPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    if (!dev)
        return;
    // Each handler holds this and dev as raw pointers, so the page and the device must outlive
    // these registrations.
    dev->registerCommand(WorkerCommand::HistoryBack,
                         [this, dev] { pagingJob(*dev, WorkerCommand::HistoryBack); });
    dev->registerCommand(WorkerCommand::HistoryForward,
                         [this, dev] { pagingJob(*dev, WorkerCommand::HistoryForward); });
    dev->registerCommand(WorkerCommand::HistoryFrom,
                         [this, dev] { pagingJob(*dev, WorkerCommand::HistoryFrom); });
    dev->registerCommand(WorkerCommand::HistoryFromStart, [this, dev] { historyFileJob(*dev); });
    dev->registerCommand(WorkerCommand::ClearHistory, [this, dev] { eraseJob(*dev); });
}

void HistoryPage::sessionStarting()
{
    // The cache and the page belong to the connection; the worker is not
    // running yet, so its state may be reset here.
    m_pager = THistoryPager();
    // The pager was just replaced, so this copies its empty cache and the session view starts
    // empty.
    publishCache();
    refilter();
    btnBackward->setEnabled(false);
    Button2->setEnabled(false);
}

void HistoryPage::sessionChanged(bool connected)
{
    TPageBase::sessionChanged(connected);
    if (!connected) {
        btnBackward->setEnabled(false);
        Button2->setEnabled(false);
    }
}

QList<QObject *> HistoryPage::lockedControls() const
{
    // The paging buttons follow the page's own rule: off until the first read.
    return {btnClear, btnStart, Button4};
}

void HistoryPage::postJob(quint8 code)
{
    // Does nothing when there is no device or no worker.
    if (TModem *worker = m_dev ? m_dev->worker() : nullptr)
        worker->SetCommand(code);
}

void HistoryPage::pageClicked(quint8 code)
{
    if (!m_dev || !m_dev->worker())
        return;
    // Off at once, so a second click cannot queue the same page again.
    btnBackward->setEnabled(false);
    Button2->setEnabled(false);
    // The grid is blanked before the command is posted.
    resetGrid();
    postJob(code);
}

void HistoryPage::jumpClicked()
{
    if (!m_dev || !m_dev->worker())
        return;
    // Text that parseJumpIndex rejects posts nothing and leaves the grid unchanged.
    const auto v = HistoryPaging::parseJumpIndex(Edit1->text());
    if (!v)
        return;
    // The target is stored before HistoryFrom is posted.
    m_jumpTarget = *v;
    btnBackward->setEnabled(false);
    Button2->setEnabled(false);
    resetGrid();
    postJob(WorkerCommand::HistoryFrom);
}

void HistoryPage::eraseClicked()
{
    if (!m_dev || !m_dev->worker())
        return;
    bool go = true;
    // The loop stops at the first refusal. With no confirmErase set, go becomes false and nothing
    // is erased.
    for (int step = 0; step < 3 && go; ++step)
        go = confirmErase && confirmErase(step);
    // Whatever the answers, what was read is let go: the next job starts afresh.
    m_pager.clearCache();
    publishCache();
    resetGrid();
    if (go)
        postJob(WorkerCommand::ClearHistory);
}

void HistoryPage::exportClicked(bool session)
{
    // With no chooser, or a cancelled dialog, the method returns here without any message.
    const QString path = chooseExportFile ? chooseExportFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    const bool ok = session ? exportSession(path, &error) : exportPage(path, &error);
    // A failure shows the error text. On success the path goes to MainWindow::showResult, if the
    // window is a MainWindow.
    if (!ok)
        QMessageBox::critical(this, programName(), error);
    else if (auto *form = qobject_cast<MainWindow *>(window()))
        form->showResult(
            QStringLiteral("История выгружена в файл %1").arg(QDir::toNativeSeparators(path)));
}

QList<QStringList> HistoryPage::shownGrid() const
{
    // The grid exactly as shown, filtered or not, with the header row first.
    return GridFit::texts(*StringGrid1);
}

QList<QStringList> HistoryPage::sessionTable() const
{
    // Read under the lock, because publishCache may be replacing the cache.
    QMutexLocker lock(&m_mutex);
    return HistoryGrid::sessionTable(m_sessionCache, m_sessionTypes, m_messages, m_filter);
}

bool HistoryPage::exportPage(const QString &path, QString *error) const
{
    return HistoryGrid::exportTable(path, shownGrid(), m_messages, error);
}

bool HistoryPage::exportSession(const QString &path, QString *error) const
{
    return HistoryGrid::exportSession(path, sessionTable(), m_messages, error);
}

void HistoryPage::setHistoryFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_historyFile = path;
    // The result is reset with a "not written" error, which lastFileResult returns until a new
    // result is stored.
    m_fileResult = FileResult{};
    m_fileResult.error = QStringLiteral("История не записана");
}

QString HistoryPage::historyFile() const
{
    // An empty path falls back to kFileName in the current directory.
    return m_historyFile.isEmpty() ? QDir::current().filePath(kFileName) : m_historyFile;
}

HistoryPage::FileResult HistoryPage::lastFileResult() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileResult;
}

void HistoryPage::saveSettings(IniFile &ini)
{
    ini.setValue(kSection, QStringLiteral("HistoryInFile"),
                 m_historyInFile ? QStringLiteral("1") : QStringLiteral("0"));
    for (int c = 0; c < Columns; ++c)
        ini.setInt(kSection, widthKey(c), columnWidthSetting(c));
}

void HistoryPage::loadSettings(const IniFile &ini)
{
    // The switch is on only when the trimmed value is exactly "1"; any other text turns it off.
    m_historyInFile =
        ini.value(kSection, QStringLiteral("HistoryInFile")).trimmed() == QLatin1String("1");
    btnStart->setVisible(m_historyInFile);
    std::array<int, Columns> widths = DefaultWidths;
    for (int c = 0; c < Columns; ++c) {
        // A missing key takes the column's default width.
        const int w = ini.intValue(kSection, widthKey(c), DefaultWidths[c]);
        // A width nobody could see or grab is a damaged file, not a choice.
        widths[c] = w > 0 && w <= 2000 ? w : DefaultWidths[c];
    }
    setWidths(widths);
    // The jump controls read key nspoint in another section, FormNSPoint.
    const bool jump =
        ini.value(QStringLiteral("FormNSPoint"), QStringLiteral("nspoint")).trimmed() ==
        QLatin1String("1");
    Button4->setVisible(jump);
    Edit1->setVisible(jump);
}

// Copies the pager's cache and types into the shared copies under the lock. refilter and
// sessionTable read these copies, never the pager itself.
void HistoryPage::publishCache()
{
    QMutexLocker lock(&m_mutex);
    m_sessionCache = m_pager.cache();
    m_sessionTypes = m_types;
}

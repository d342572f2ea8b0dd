/*
 * Shows the panel's online event log in a read-only grid of seven columns. attachDevice installs
 * an event sink that the worker calls with each "Get:" line. The decoder turns each line into
 * rows, which are posted through the device queue instead of being put into the grid directly. The
 * connect button flips the device's onlineListening flag and its own caption, and both a new
 * session and a lost connection switch listening off. Export copies the grid on the main thread,
 * hands the copy to a TExportXLS thread and shows a wait cursor until the thread reports back.
 */
#include "f_Honline.h"

#include "GridFit.h"

#include "events/ExportXLS.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "ui/Controls.h"

#include "ui/MainForm.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using Controls::make;

namespace {
// The button caption while not listening and the caption while listening; showListening picks
// between them.
const QString kListenOff = QStringLiteral("Установить связь с панелью");
const QString kListenOn = QStringLiteral("Разорвать связь с панелью");
} // namespace

TformHonline::TformHonline(QWidget *parent)
    : TPageBase(PageCode::OnlineLog, parent)
{
    GroupBox1 = make<QGroupBox>(this, "GroupBox1");
    GroupBox1->setTitle(QStringLiteral("Журнал событий онлайн"));
    btnCon = make<QPushButton>(GroupBox1, "btnCon", kListenOff);
    btnClear = make<QPushButton>(GroupBox1, "btnClear", QStringLiteral("Очистить таблицу истории"));
    Button1 = make<QPushButton>(GroupBox1, "Button1", QStringLiteral("Экспорт в файл .xls"));
    StringGrid1 = make<QTableWidget>(GroupBox1, "StringGrid1");

    // Columns must match the seven widths below and the seven header labels set in clearLog.
    StringGrid1->setColumnCount(Columns);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    // Row height follows the grid's font, plus 6 pixels.
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    // Each design width goes through GridFit::shownWidth before it is set.
    static constexpr int widths[Columns] = {50, 100, 150, 250, 250, 250, 50};
    for (int c = 0; c < Columns; ++c)
        StringGrid1->setColumnWidth(c, GridFit::shownWidth(StringGrid1, widths[c]));
    // The time column holds the whole date and time.
    const QString sample =
        RadioMessage::timeText(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)));
    // Only widens the column: it becomes the larger of its width and the width of a sample
    // RadioMessage::timeText string plus 14 pixels.
    StringGrid1->setColumnWidth(1, qMax(StringGrid1->columnWidth(1),
                                        StringGrid1->fontMetrics().horizontalAdvance(sample) + 14));
    // The level column's header is longer than its values.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    // clearLog also sets the header labels, so the grid has its titles and one empty row from the
    // start.
    clearLog();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCon);
    buttons->addWidget(btnClear);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addLayout(buttons);
    inner->addWidget(StringGrid1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addStretch(0);
    GridFit::keepVisible(this, GroupBox1);

    // Starts disabled; lockedControls hands this button to the base page.
    btnCon->setEnabled(false);
    // The new state is read from the device's flag through listening(), not from the caption.
    connect(btnCon, &QPushButton::clicked, this, [this] { setListening(!listening()); });
    connect(btnClear, &QPushButton::clicked, this, &TformHonline::clearLog);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // chooseExportFile is a replaceable member. An empty path, whether from cancelling or from
        // having no chooser, ends the click with nothing exported.
        const QString path = chooseExportFile ? chooseExportFile() : QString();
        if (path.isEmpty())
            return;
        // On failure the error goes to a message box. On success the path is shown with native
        // separators, but only when the top window is a TForm1.
        exportTo(path, [this, path](bool ok, const QString &error) {
            if (!ok)
                QMessageBox::critical(this, caption(), error);
            else if (auto *form = qobject_cast<TForm1 *>(window()))
                form->showResult(QStringLiteral("Журнал событий выгружен в файл %1")
                                     .arg(QDir::toNativeSeparators(path)));
        });
    });
    // The default chooser is a save dialog filtered to .xls files that adds the suffix when the
    // name lacks one. It returns the first selected file, or an empty string.
    chooseExportFile = [this] {
        QFileDialog dialog(this, caption(), QString(), QStringLiteral("Microsoft Excel(*.xls)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
}

void TformHonline::attachDevice(TDevVelmar *dev)
{
    // The pointer is stored even when it is null, so listening() reads false once the device is
    // gone.
    m_dev = dev;
    if (!dev)
        return;
    // Called on the worker for every "Get:" line, inside replies or while listening.
    dev->eventSink = [this, dev](const QString &text) {
        // Rows are stamped with the current time and filtered by the device's radio filter. Each
        // row's cells are joined with CRLF, and the row reaches the grid only through the queue.
        const auto rows = m_decoder.decode(text, QDateTime::currentDateTime(), dev->radioFilter);
        for (const QStringList &row : rows)
            dev->queue()->PostGridRow(StringGrid1, row.join(QStringLiteral("\r\n")));
    };
}

void TformHonline::sessionStarting()
{
    // Off for every new connection; the worker is not running yet.
    setListening(false);
    // Clears the decoder's state so nothing from an earlier session shapes the new one.
    m_decoder.forget();
}

void TformHonline::sessionChanged(bool connected)
{
    // The base class handles the change first. A lost connection then resets both the flag and the
    // caption.
    TPageBase::sessionChanged(connected);
    if (!connected)
        setListening(false);
}

QList<QObject *> TformHonline::lockedControls() const
{
    return {btnCon};
}

void TformHonline::setListening(bool on)
{
    // Without a device only the caption changes.
    if (m_dev)
        m_dev->onlineListening = on;
    showListening(on);
}

bool TformHonline::listening() const
{
    return m_dev && m_dev->onlineListening;
}

void TformHonline::showListening(bool on)
{
    btnCon->setText(on ? kListenOn : kListenOff);
}

void TformHonline::clearLog()
{
    // clearContents keeps the row count, so setRowCount(1) then drops every row but one. The
    // labels are set again each time.
    StringGrid1->clearContents();
    StringGrid1->setRowCount(1);
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Время события"), QStringLiteral("Тип устройства"),
         QStringLiteral("Номер устройства"), QStringLiteral("Тип события"),
         QStringLiteral("Событие"), QStringLiteral("Ослабление сигнала, дБм")});
}

QList<QStringList> TformHonline::table() const
{
    // The first row holds the column titles, so index 6 there is the signal column's title.
    QList<QStringList> t = GridFit::texts(*StringGrid1);
    // The workbook keeps the column title other programs look for.
    if (!t.isEmpty() && t.first().size() > 6)
        t.first()[6] = QStringLiteral("Ослабление сигнала, dBm");
    return t;
}

void TformHonline::exportTo(const QString &path,
                            const std::function<void(bool, const QString &)> &done)
{
    // The grid is copied here, on the main thread; the thread only writes.
    auto *thread = new TExportXLS(table(), path, this);
    // m_exports counts exports still running; the exported handler counts each one down.
    ++m_exports;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    connect(thread, &TExportXLS::exported, this,
            [this, thread, done](bool ok, const QString &error) {
                QApplication::restoreOverrideCursor();
                --m_exports;
                // The thread is the sender of the signal being handled, so it is deleted later
                // rather than at once.
                thread->deleteLater();
                // done may be empty, and is called only when set.
                if (done)
                    done(ok, error);
            });
    thread->start();
}

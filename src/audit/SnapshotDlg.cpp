/*
 * Lists the snapshot files in the audit object's snapshot folder in a read-only table with
 * single-row selection, and loads the chosen file into the program's pages through the audit
 * object. refill builds the rows and stores each file's full path in the row's first cell.
 * loadSelected reads that path back from the current row, so column 0 must keep it. The accept
 * button and a double click both go through loadSelected, and the dialog closes only when it
 * returns true.
 */
#include "SnapshotDlg.h"
#include "link/ProgramName.h"

#include "audit/SettingsAudit.h"
#include "audit/SnapshotStore.h"
#include "settings/IniFile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TSnapshotDlg::TSnapshotDlg(QWidget *parent, TSettingsAudit *audit)
    : QDialog(parent)
    , m_audit(audit)
{
    setObjectName(QStringLiteral("dlgSnapshots"));
    setWindowTitle(QStringLiteral("Снимки настроек панелей"));
    // The dialog deletes itself on close, so a pointer returned by showFor must not be used after
    // the dialog is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    folder = new QLabel(this);
    folder->setObjectName(QStringLiteral("lbFolder"));
    folder->setWordWrap(true);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder);
    table = new QTableWidget(0, 4, this);
    table->setObjectName(QStringLiteral("tblSnapshots"));
    table->setHorizontalHeaderLabels({QStringLiteral("Панель"), QStringLiteral("Объект"),
                                      QStringLiteral("Снимок сделан"), QStringLiteral("Файл")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    // Only the file-name column stretches; refill sizes the other three columns to their contents.
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(table, 1);
    auto *buttons = new QDialogButtonBox(this);
    load = buttons->addButton(QStringLiteral("Загрузить в страницы"), QDialogButtonBox::AcceptRole);
    load->setObjectName(QStringLiteral("btnLoadSnapshot"));
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    // accept is called only after a successful load. A failed load keeps the dialog open after its
    // warning.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (loadSelected())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this] {
        if (loadSelected())
            accept();
    });
    // The load button follows the selection, so it is disabled whenever no row is selected.
    connect(table, &QTableWidget::itemSelectionChanged, this,
            [this] { load->setEnabled(!table->selectedItems().isEmpty()); });
    layout->addWidget(buttons);
    resize(720, 420);
    // The table is filled at once, so the dialog opens on the folder's current contents.
    refill();
}

void TSnapshotDlg::refill()
{
    const QString dir = m_audit->snapshotDir();
    const QList<SnapshotStore::Entry> entries = SnapshotStore::list(dir);
    // The label either explains that there are no snapshots or tells how a loaded snapshot reaches
    // the panel. Both texts name the folder in native separators.
    folder->setText(entries.isEmpty()
                        ? QStringLiteral("Снимков нет. Снимок делается перед каждой записью всех "
                                         "настроек и хранится в папке %1.")
                              .arg(QDir::toNativeSeparators(dir))
                        : QStringLiteral("Выбранный снимок загружается в страницы программы; "
                                         "в панель он записывается командой «Записать все "
                                         "настройки». Папка: %1")
                              .arg(QDir::toNativeSeparators(dir)));
    // Rows follow SnapshotStore::list order, newest first, so row 0 is the latest snapshot.
    table->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const SnapshotStore::Entry &e = entries.at(row);
        auto *panel = new QTableWidgetItem(e.panel);
        // The full path is kept in the panel cell's user data, which is where loadSelected reads
        // it.
        panel->setData(Qt::UserRole, e.path);
        table->setItem(row, 0, panel);
        // The object number is what the installer knows the site by.
        IniFile ini;
        // Each file is loaded to read its object number from the formCommon section. A file that
        // fails to load shows an empty object cell.
        const QString object = ini.load(e.path)
                                   ? ini.value(QStringLiteral("formCommon"), QStringLiteral("etO"))
                                   : QString();
        table->setItem(row, 1, new QTableWidgetItem(object));
        table->setItem(
            row, 2, new QTableWidgetItem(e.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
        table->setItem(row, 3, new QTableWidgetItem(QFileInfo(e.path).fileName()));
    }
    for (int col = 0; col < 3; ++col)
        table->resizeColumnToContents(col);
    // Selecting the newest row lets the load button act at once.
    if (!entries.isEmpty())
        table->selectRow(0);
    // The button is also set here, not only on selection changes, so it is covered when the list
    // is empty.
    load->setEnabled(!entries.isEmpty());
}

bool TSnapshotDlg::loadSelected()
{
    // With no current row, or no item in its first column, nothing is loaded and false is returned
    // without a message.
    const int row = table->currentRow();
    QTableWidgetItem *item = row >= 0 ? table->item(row, 0) : nullptr;
    if (!item)
        return false;
    QString error;
    if (m_audit->restoreSnapshot(item->data(Qt::UserRole).toString(), &error))
        return true;
    // The error text from the audit object is shown with the program name as the title.
    QMessageBox::warning(this, programName(), error);
    return false;
}

// The dialog is shown without blocking, then raised and activated. It deletes itself when closed.
TSnapshotDlg *TSnapshotDlg::showFor(QWidget *parent, TSettingsAudit *audit)
{
    auto *dlg = new TSnapshotDlg(parent, audit);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

/*
 * A dialog for browsing and editing the site register: a searchable list of sites beside a card
 * with tabs for the site's fields, its settings versions with their changes, history events and
 * operations. The register is opened on demand through a caller-supplied opener and then kept for
 * the dialog's life. Choosing a site reloads every tab of the card, choosing a version fills its
 * change list, saving the fields rewrites the site and reselects it, and saving a version writes
 * the register's file for it, asking for the passphrase when the version holds secrets.
 */
#include "SitesWindow.h"

#include "link/PageRegistry.h"
#include "link/ProgramName.h"
#include "sites/SiteRegister.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every table is read-only, with one whole row selectable at a time.
QTableWidget *table(QWidget *parent, const char *name, const QStringList &headings)
{
    auto *t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headings);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Rows are cleared first so no old items survive; cells beyond the table's column count are
// dropped.
void fill(QTableWidget *t, const QList<QStringList> &rows)
{
    t->setRowCount(0);
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < t->columnCount(); ++c)
            t->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    t->resizeColumnsToContents();
}

QString when(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The page's caption for a settings section, the section itself otherwise.
QString pageOf(const QString &section)
{
    // Sections are matched ignoring case; the first matching entry wins.
    for (const PageEntry &e : PageRegistry::all())
        if (e.sectionName().compare(section, Qt::CaseInsensitive) == 0)
            return PageRegistry::caption(e.code);
    return section;
}

} // namespace

SitesWindow::SitesWindow(Opener opener, QWidget *parent)
    : QDialog(parent)
    , m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("SitesWindow"));
    setWindowTitle(QStringLiteral("Объекты"));
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edSiteSearch"));
    m_search->setPlaceholderText(QStringLiteral("Поиск: название, адрес, номер объекта или IMEI"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);
    m_sites = table(split, "tblSites",
                    {QStringLiteral("Название"), QStringLiteral("Номер объекта"),
                     QStringLiteral("IMEI"), QStringLiteral("Адрес")});
    m_card = new QTabWidget(split);
    m_card->setObjectName(QStringLiteral("tabSiteCard"));
    split->setSizes({430, 570});

    auto *fields = new QWidget(m_card);
    auto *form = new QFormLayout(fields);
    m_name = new QLineEdit(fields);
    m_name->setObjectName(QStringLiteral("edSiteName"));
    m_address = new QLineEdit(fields);
    m_address->setObjectName(QStringLiteral("edSiteAddress"));
    m_contact = new QLineEdit(fields);
    m_contact->setObjectName(QStringLiteral("edSiteContact"));
    m_notes = new QPlainTextEdit(fields);
    m_notes->setObjectName(QStringLiteral("edSiteNotes"));
    m_identity = new QLabel(fields);
    m_identity->setObjectName(QStringLiteral("lbSiteIdentity"));
    m_identity->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_identity->setWordWrap(true);
    m_save = new QPushButton(QStringLiteral("Сохранить"), fields);
    m_save->setObjectName(QStringLiteral("btnSiteSave"));
    form->addRow(QStringLiteral("Название:"), m_name);
    form->addRow(QStringLiteral("Адрес:"), m_address);
    form->addRow(QStringLiteral("Контакт:"), m_contact);
    form->addRow(QStringLiteral("Примечания:"), m_notes);
    form->addRow(QStringLiteral("Панель:"), m_identity);
    form->addRow(QString(), m_save);
    m_card->addTab(fields, QStringLiteral("Объект"));

    auto *versions = new QWidget(m_card);
    auto *vl = new QVBoxLayout(versions);
    auto *vsplit = new QSplitter(Qt::Vertical, versions);
    m_versionTable = table(vsplit, "tblSiteVersions",
                           {QStringLiteral("№"), QStringLiteral("Время"),
                            QStringLiteral("Пользователь"), QStringLiteral("Операция"),
                            QStringLiteral("Прошивка"), QStringLiteral("Изменений")});
    m_changes = table(vsplit, "tblSiteChanges",
                      {QStringLiteral("Страница"), QStringLiteral("Настройка"),
                       QStringLiteral("Было"), QStringLiteral("Стало")});
    vl->addWidget(vsplit, 1);
    m_saveVersion = new QPushButton(QStringLiteral("Сохранить версию в файл…"), versions);
    m_saveVersion->setObjectName(QStringLiteral("btnSiteVersionSave"));
    vl->addWidget(m_saveVersion, 0, Qt::AlignRight);
    m_card->addTab(versions, QStringLiteral("Версии настроек"));

    m_events =
        table(m_card, "tblSiteEvents",
              {QStringLiteral("№ в панели"), QStringLiteral("Время"), QStringLiteral("Событие")});
    m_card->addTab(m_events, QStringLiteral("События"));
    m_operations =
        table(m_card, "tblSiteOperations",
              {QStringLiteral("Время"), QStringLiteral("Пользователь"), QStringLiteral("Операция"),
               QStringLiteral("Результат"), QStringLiteral("Подробности")});
    m_card->addTab(m_operations, QStringLiteral("Операции"));
    // The card stays disabled until a site is chosen, so its buttons cannot act on an empty site.
    m_card->setEnabled(false);
    resize(1000, 620);

    connect(m_search, &QLineEdit::textChanged, this, &SitesWindow::search);
    connect(m_sites, &QTableWidget::itemSelectionChanged, this, &SitesWindow::siteChosen);
    connect(m_versionTable, &QTableWidget::itemSelectionChanged, this, &SitesWindow::versionChosen);
    connect(m_save, &QPushButton::clicked, this, &SitesWindow::saveSite);
    connect(m_saveVersion, &QPushButton::clicked, this, &SitesWindow::saveVersion);
}

SitesWindow::~SitesWindow() = default;

// The text is kept in m_error as well as shown in a warning box.
void SitesWindow::failed(const QString &text)
{
    m_error = text;
    QMessageBox::warning(this, programName(), text);
}

// Opens the register once and fills the list using the current search text. On failure nothing is
// kept, so a later call tries again.
bool SitesWindow::openRegister()
{
    if (m_register)
        return true;
    QString error;
    m_register = m_opener(&error);
    if (!m_register) {
        failed(error);
        return false;
    }
    search();
    return true;
}

void SitesWindow::search()
{
    if (!m_register)
        return;
    QString error;
    // The search text is passed to the register as its filter; an error shows a message and leaves
    // the table as it was.
    const QList<Site> sites = m_register->sites(m_search->text(), &error);
    if (!error.isEmpty())
        return failed(error);
    // Selection signals are blocked while rows are rebuilt, so clearing the table does not run
    // siteChosen, and the card keeps showing the previous site.
    const QSignalBlocker block(m_sites);
    m_sites->setRowCount(0);
    m_sites->setRowCount(int(sites.size()));
    for (int r = 0; r < sites.size(); ++r) {
        const Site &s = sites[r];
        const QStringList row{s.name, s.objectNumber, s.imei, s.address};
        for (int c = 0; c < row.size(); ++c) {
            auto *item = new QTableWidgetItem(row[c]);
            // Every cell carries the site's id, so any selected cell identifies the site; showSite
            // reads it from the first column.
            item->setData(Qt::UserRole, s.id);
            m_sites->setItem(r, c, item);
        }
    }
    m_sites->resizeColumnsToContents();
}

// Selecting the matching row fires siteChosen, which reloads the card; an id not in the list
// changes nothing.
void SitesWindow::showSite(qint64 id)
{
    for (int r = 0; r < m_sites->rowCount(); ++r)
        if (m_sites->item(r, 0)->data(Qt::UserRole).toLongLong() == id) {
            m_sites->selectRow(r);
            return;
        }
}

void SitesWindow::siteChosen()
{
    const QList<QTableWidgetItem *> chosen = m_sites->selectedItems();
    if (chosen.isEmpty() || !m_register) {
        m_card->setEnabled(false);
        return;
    }
    QString error;
    // The site is reloaded by id from the register, so the card shows stored values rather than
    // the list's copy.
    const std::optional<Site> site =
        m_register->siteById(chosen.first()->data(Qt::UserRole).toLongLong(), &error);
    if (!site)
        return failed(error);
    m_site = *site;
    m_card->setEnabled(true);
    m_name->setText(m_site.name);
    m_address->setText(m_site.address);
    m_contact->setText(m_site.contact);
    m_notes->setPlainText(m_site.notes);
    QStringList identity;
    for (const auto &[caption, value] :
         {std::pair{QStringLiteral("IMEI"), m_site.imei},
          std::pair{QStringLiteral("номер объекта"), m_site.objectNumber},
          std::pair{QStringLiteral("прошивка"), m_site.firmware},
          std::pair{QStringLiteral("плата"), m_site.board}})
        if (!value.isEmpty())
            identity << caption + QLatin1Char(' ') + value;
    m_identity->setText(identity.isEmpty() ? QStringLiteral("панель ещё не подключалась")
                                           : identity.join(QStringLiteral(", ")));
    m_versions = m_register->versions(m_site.id, &error);
    QList<QStringList> rows;
    // Versions are shown in reverse order of m_versions; versionChosen and saveVersion map back
    // with size - 1 - row: with 3 versions, row 0 is index 2.
    for (auto it = m_versions.crbegin(); it != m_versions.crend(); ++it)
        rows.append({QString::number(it->id), when(it->time), it->osUser, it->operation,
                     it->firmwareVersion, QString::number(it->changes.size())});
    fill(m_versionTable, rows);
    // The change list is emptied until a version is chosen again.
    m_changes->setRowCount(0);
    rows.clear();
    // The card shows the newest thousand; the history page searches them all.
    for (const SiteEvent &e : m_register->events(m_site.id, 1000, &error))
        rows.append({QString::number(e.panelIndex), e.time, e.message});
    fill(m_events, rows);
    rows.clear();
    // Prepending shows the operations in reverse of the order the register returns them.
    for (const OperationRecord &o : m_register->operations(m_site.id, &error))
        rows.prepend({when(o.time), o.osUser, o.operation, o.result, o.details});
    fill(m_operations, rows);
    // One error string serves the versions, events and operations queries, so at most one message
    // is shown, after all tables are filled.
    if (!error.isEmpty())
        failed(error);
}

void SitesWindow::versionChosen()
{
    const int row = m_versionTable->currentRow();
    const int index = int(m_versions.size()) - 1 - row;
    QList<QStringList> rows;
    // A row that maps outside m_versions, or no current row, leaves the change list empty.
    if (row >= 0 && index >= 0 && index < m_versions.size())
        for (const SettingsText::Change &c : m_versions[index].changes)
            rows.append({pageOf(c.section), c.key, c.before, c.after});
    fill(m_changes, rows);
}

void SitesWindow::saveSite()
{
    // Starts from the loaded site, so fields not in the form keep their stored values; only the
    // name is trimmed.
    Site edited = m_site;
    edited.name = m_name->text().trimmed();
    edited.address = m_address->text();
    edited.contact = m_contact->text();
    edited.notes = m_notes->toPlainText();
    QString error;
    if (!m_register->updateSite(edited, &error))
        return failed(error);
    m_site = edited;
    const qint64 id = m_site.id;
    // The list is rebuilt because the edited name or address may change it, then the same site is
    // selected again by id, which reloads the card.
    search();
    showSite(id);
}

void SitesWindow::saveVersion()
{
    const int index = int(m_versions.size()) - 1 - m_versionTable->currentRow();
    if (m_versionTable->currentRow() < 0 || index < 0 || index >= m_versions.size())
        return;
    const VersionInfo &v = m_versions[index];
    // Only a sealed version needs the passphrase for its secrets; other versions are written whole
    // straight away.
    bool whole = v.sealed;
    // The passphrase is asked once a session.
    if (whole && !m_register->unlocked()) {
        bool ok = false;
        const QString pass = QInputDialog::getText(
            this, windowTitle(),
            QStringLiteral("Пароль реестра (без него версия сохранится без мастер-ключа, кодов "
                           "и паролей):"),
            QLineEdit::Password, QString(), &ok);
        QString error;
        // Cancelling or leaving the passphrase empty continues without secrets; a wrong passphrase
        // stops with a message.
        if (ok && !pass.isEmpty() && !m_register->unlock(pass, &error))
            return failed(error);
        // whole now tells whether unlocking succeeded, so a skipped passphrase writes the file
        // without secrets.
        whole = m_register->unlocked();
    }
    const QString path = QFileDialog::getSaveFileName(
        this, m_saveVersion->text(), QStringLiteral("%1_%2.ini").arg(m_site.name).arg(v.id),
        QStringLiteral("Файлы настроек (*.ini)"));
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<QByteArray> bytes = m_register->versionFile(v.id, whole, &error);
    if (!bytes)
        return failed(error);
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
    // intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        failed(QStringLiteral("Не удалось записать файл %1: %2").arg(path, out.errorString()));
}

/*
 * Implements the main window's commands for pages, settings files and the exchange log. Read
 * commands may first ask confirmUnwritten about unwritten pages, then ready the affected pages
 * with prepareForRead and post a command to the worker. Write commands reset marks as the registry
 * entry asks before posting theirs. Stop sets the device's cancel flag and runs the onStop chain.
 * The file commands open a dialog, call the save or load routine, and report either the error or a
 * status line.
 */
#include "MainWindow.h"

#include "ConnectDialog.h"
#include "PageBase.h"
#include "PageTree.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/PageRegistry.h"
#include "link/SystemErrors.h"
#include "link/WorkerCommand.h"
#include "settings/ConfigPaths.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringEncoder>

// The commands that act on the pages, the settings files and the exchange
// log; the menus, the toolbar and batch mode share them.

namespace {
// Used to find the auto-refresh check box on the status map page by its caption text.
const QString kAutoRefresh = QStringLiteral("Обновлять автоматически");
} // namespace

void MainWindow::readPageCommand()
{
    if (!worker() || !m_current)
        return;
    // The read overwrites the page and the pages it reads with it.
    const int code = m_current->pageCode();
    // The confirmation covers the current page, the pages its entry reads before and after it, and
    // their children. It is skipped in unattended mode or when no confirmation handler is set.
    if (!m_unattended && confirmUnwritten) {
        QList<int> pages{code};
        if (const PageEntry *entry = PageRegistry::find(code))
            pages += entry->readBefore + entry->readAfter;
        // The loop runs over a copy, so children appended during it are not expanded themselves:
        // only one level of children is added.
        for (int c : QList<int>(pages))
            pages += PageRegistry::children(c);
        // The confirmation may write pages and move the selection. Afterwards the worker is
        // checked again and the original page reselected; if either fails, the read is abandoned.
        if (!confirmUnwritten(Leave::Read, pages))
            return;
        // Writing them first went through the other pages.
        if (!worker() || (m_current->pageCode() != code && !tree()->selectPage(code)))
            return;
    }
    // The auto-refresh state is saved before pageReadRequested and restored after the command is
    // posted, so reading any page leaves the box as the user set it.
    TPageBase *statusMap = page(PageCode::StatusMap);
    QCheckBox *autoRefresh = nullptr;
    if (statusMap) {
        for (QCheckBox *c : statusMap->findChildren<QCheckBox *>())
            if (c->text() == kAutoRefresh)
                autoRefresh = c;
    }
    const bool autoWas = autoRefresh && autoRefresh->isChecked();
    if (statusMap)
        statusMap->pageReadRequested();

    // Prepared as a single-page read, so the entry's before-read step applies.
    m_current->prepareForRead(PageRegistry::find(m_current->pageCode()), false);
    worker()->SetCommand(WorkerCommand::ReadPage);
    if (autoRefresh)
        autoRefresh->setChecked(autoWas);
}

void MainWindow::writePageCommand()
{
    if (!worker() || !m_current)
        return;
    const PageEntry *entry = PageRegistry::find(m_current->pageCode());
    // A page with no registry entry always has its marks reset.
    if (!entry || entry->resetMarksOnWrite)
        m_current->resetMarks();
    worker()->SetCommand(WorkerCommand::WritePage);
}

void MainWindow::readAllCommand()
{
    if (!worker())
        return;
    if (!m_unattended && confirmUnwritten) {
        QList<int> pages = PageRegistry::readAllOrder();
        for (int c : PageRegistry::readAllOrder())
            pages += PageRegistry::children(c);
        if (!confirmUnwritten(Leave::Read, pages) || !worker())
            return;
    }
    // Every registered page that exists gets the bulk preparation, not only those in the read-all
    // order.
    for (const PageEntry &entry : PageRegistry::all())
        if (TPageBase *p = page(entry.code))
            p->prepareForRead(&entry, true);
    worker()->SetCommand(WorkerCommand::ReadAll);
}

void MainWindow::writeAllCommand()
{
    if (!worker())
        return;
    for (const PageEntry &entry : PageRegistry::all())
        if (TPageBase *p = page(entry.code); p && entry.bulkResetMarks)
            p->resetMarks();
    worker()->SetCommand(WorkerCommand::WriteAll);
}

void MainWindow::defaultsPageCommand()
{
    const PageEntry *entry = m_current ? PageRegistry::find(m_current->pageCode()) : nullptr;
    if (entry && entry->defaults)
        m_current->defaults();
}

void MainWindow::allDefaultsCommand()
{
    for (int code : PageRegistry::allDefaultsOrder())
        if (TPageBase *p = page(code))
            p->defaults();
}

void MainWindow::stopCommand()
{
    // The flag is set before onStop runs, so the worker sees the cancel whatever the handlers do.
    m_device->CancelRequested = true;
    if (onStop)
        onStop();
}

void MainWindow::firmwareUpdateCommand()
{
    const QString text = QStringLiteral(
        "Внимание: в момент перепрошивки необходимо обеспечить постоянное питание прибора!\n"
        "Во избежание поломки прибора не прерывайте связь между программой и прибором\n"
        "во время перепрошивки!\n"
        "Настройки прибора после перепрошивки останутся прежними.\n"
        "После окончания перепрошивки необходимо подождать 10 минут перед подключением\n"
        "к прибору, после того как вы убедитесь что версия прошивки изменилась, очистите "
        "историю прибора.\n\nПродолжить?");
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setObjectName(QStringLiteral("msgFirmwareConfirm"));
    box.setDefaultButton(QMessageBox::No);
    // No is the default button, so Enter declines. The update runs only on Yes and only when a
    // handler is set.
    if (box.exec() == QMessageBox::Yes && onFirmwareUpdate)
        onFirmwareUpdate();
}

bool MainWindow::saveSettingsTo(const QString &path, QString *error)
{
    return saveSettingsFile(path, m_connectDlg, settingsPages(), error);
}

bool MainWindow::loadSettingsFrom(const QString &path, QString *error, bool *blank)
{
    // settingsLoaded is emitted only after a successful load.
    if (!loadSettingsFile(path, m_connectDlg, settingsPages(), error, blank))
        return false;
    Q_EMIT settingsLoaded(path);
    return true;
}

bool MainWindow::saveLogTo(const QString &path, QString *error) const
{
    QString text = m_log->toPlainText();
    // Line ends become CR LF, and a non-empty log gets a final CR LF before the text is encoded as
    // windows-1251.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (!text.isEmpty())
        text += QLatin1String("\r\n");
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was. A short write also counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              SystemErrors::fileError(file.error(), file.errorString()));
        return false;
    }
    return true;
}

void MainWindow::saveLogDialog()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить"), configDir(),
                       QStringLiteral("Текстовые файлы (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!saveLogTo(path, &error))
        reportError(error);
    else
        showResult(
            QStringLiteral("Журнал обмена сохранён в файл %1").arg(QDir::toNativeSeparators(path)));
}

void MainWindow::saveSettingsDialog()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить"), configDir(),
                       QStringLiteral("Файл настроек(*.ini)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!saveSettingsTo(path, &error))
        reportError(error);
    else
        showResult(
            QStringLiteral("Настройки сохранены в файл %1").arg(QDir::toNativeSeparators(path)));
}

void MainWindow::loadSettingsDialog()
{
    // During a session, the user must agree to leave unwritten changes before the file dialog
    // opens.
    if (hasSession() && confirmUnwritten && !confirmUnwritten(Leave::LoadFile, {}))
        return;
    QFileDialog dialog(this, QStringLiteral("Загрузить"), configDir(),
                       QStringLiteral("Файл настроек (*.ini);;Все файлы (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!loadSettingsFrom(path, &error))
        reportError(error);
    else
        showResult(
            QStringLiteral("Настройки загружены из файла %1").arg(QDir::toNativeSeparators(path)));
}

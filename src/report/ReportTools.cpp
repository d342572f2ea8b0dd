/*
 * Adds two commands to the window's menus and runs them: the settings report and the comparison
 * with factory defaults. The constructor creates both actions with the window as parent, puts them
 * into the file and settings menus when those menus exist, and connects each one to its command.
 * of() finds the instance again by its object name among the window's direct children. The report
 * command asks for the installer's name and stores it in the window's configuration, asks for a
 * save path, and passes the collected data to SettingsReport::write. The comparison command opens
 * a dialog that deletes itself when it is closed.
 */
#include "ReportTools.h"
#include "link/ProgramName.h"

#include "DefaultsDiffDlg.h"
#include "SettingsReport.h"

#include "ui/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

TReportTools::TReportTools(MainWindow *form, PageFactory factory)
    : QObject(form)
    , m_form(form)
    , m_factory(std::move(factory))
{
    // of() searches by this exact name, so the two must change together.
    setObjectName(QStringLiteral("ReportTools"));
    m_report = new QAction(QStringLiteral("Отчёт о настройках…"), form);
    m_report->setObjectName(QStringLiteral("mnuReport"));
    m_diff = new QAction(QStringLiteral("Изменено относительно заводских…"), form);
    m_diff->setObjectName(QStringLiteral("mnuDiffDefaults"));
    if (QMenu *file = form->menu(QStringLiteral("Файл"))) {
        // Before "Выход", which stays last.
        QAction *first = file->actions().value(0);
        file->insertAction(first, m_report);
        file->insertSeparator(first);
    }
    if (QMenu *settings = form->menu(QStringLiteral("Настройки"))) {
        settings->addSeparator();
        settings->addAction(m_diff);
    }
    connect(m_report, &QAction::triggered, this, &TReportTools::reportCommand);
    connect(m_diff, &QAction::triggered, this, &TReportTools::diffCommand);
}

TReportTools *TReportTools::of(MainWindow *form)
{
    // Only direct children are searched, which holds because the constructor parents the tools to
    // the window through QObject(form).
    return form ? form->findChild<TReportTools *>(QStringLiteral("ReportTools"),
                                                  Qt::FindDirectChildrenOnly)
                : nullptr;
}

void TReportTools::reportCommand()
{
    // m_form is a QPointer, so it turns null once the window is destroyed.
    if (!m_form)
        return;
    IniFile &config = m_form->config().ini();
    bool ok = false;
    const QString name = QInputDialog::getText(
        m_form, m_report->text(), QStringLiteral("Кто составил отчёт (имя монтажника):"),
        QLineEdit::Normal, SettingsReport::rememberedInstaller(config), &ok);
    // Cancel leaves the stored name as it was; an accepted blank name is stored as an empty string
    // after trimming.
    if (!ok)
        return;
    SettingsReport::rememberInstaller(config, name.trimmed());
    QFileDialog dialog(m_form, m_report->text());
    dialog.setNameFilters(
        {QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("Страница HTML (*.html)")});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Keeps the default suffix in step with the chosen filter, so a name typed without an
    // extension gets .html or .pdf, the only suffixes write() accepts.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
        dialog.setDefaultSuffix(f.contains(u"html") ? QStringLiteral("html")
                                                    : QStringLiteral("pdf"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().first();
    if (!SettingsReport::write(path, SettingsReport::collect(m_form, name.trimmed()), &error))
        QMessageBox::critical(m_form, programName(), error);
    else
        m_form->showResult(QStringLiteral("Отчёт о настройках сохранён в файл %1")
                               .arg(QDir::toNativeSeparators(path)));
}

void TReportTools::diffCommand()
{
    if (!m_form)
        return;
    // The window is its parent and it is deleted on close, so no other code owns it; open() shows
    // it window-modal without blocking this call.
    auto *dlg = new TDefaultsDiffDlg(m_form, m_factory, m_form);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

/*
 * Puts the settings file writer and reader behind file dialogs that open in the config folder. A
 * cancelled dialog, or one with no file selected, returns false without a message. When saving or
 * loading fails, a warning titled with the program name shows the error text, and false is
 * returned.
 */
#include "SettingsMenu.h"
#include "link/ProgramName.h"

#include "settings/ConfigPaths.h"
#include "settings/SettingsFile.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

void tellFailure(QWidget *parent, const QString &error)
{
    QMessageBox::warning(parent, programName(), error);
}

} // namespace

bool saveSettingsWithDialog(QWidget *parent, QWidget *connectDialog,
                            const QList<ISettingsPage *> &pages)
{
    QFileDialog dialog(parent, QStringLiteral("Сохранить настройки"), configDir(),
                       QStringLiteral("Файл настроек(*.ini)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A typed name without a suffix gets ".ini" added.
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString error;
    if (!saveSettingsFile(dialog.selectedFiles().first(), connectDialog, pages, &error)) {
        tellFailure(parent, error);
        return false;
    }
    return true;
}

bool loadSettingsWithDialog(QWidget *parent, QWidget *connectDialog,
                            const QList<ISettingsPage *> &pages)
{
    QFileDialog dialog(parent, QStringLiteral("Загрузить настройки"), configDir(),
                       QStringLiteral("Файл настроек (*.ini);;Все файлы (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The open dialog accepts only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString error;
    if (!loadSettingsFile(dialog.selectedFiles().first(), connectDialog, pages, &error)) {
        tellFailure(parent, error);
        return false;
    }
    return true;
}

/*
 * Runs a modal save dialog for .xls, .xlsx or .csv and returns the chosen path, with the default
 * suffix following the form picked.
 */
#include "ExportFileDialog.h"

#include <QFileDialog>

QString askExportFile(QWidget *parent, const QString &caption)
{
    QFileDialog dialog(parent, caption, QString(), QStringLiteral("Microsoft Excel(*.xls)"));
    dialog.setNameFilters({QStringLiteral("Microsoft Excel(*.xls)"),
                           QStringLiteral("Книга Excel (*.xlsx)"),
                           QStringLiteral("CSV (разделитель - точка с запятой) (*.csv)")});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    // Choosing the CSV form makes a bare name such as "report" save as "report.csv"; any form not
    // naming xlsx or csv gives .xls.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
        dialog.setDefaultSuffix(f.contains(u"xlsx")  ? QStringLiteral("xlsx")
                                : f.contains(u"csv") ? QStringLiteral("csv")
                                                     : QStringLiteral("xls"));
    });
    // An empty string both for a cancel and for an accept with no file selected.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

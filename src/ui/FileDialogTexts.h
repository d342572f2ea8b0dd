#pragma once

#include <QString>

class QApplication;
class QFileDialog;

// Qt's own file dialog names folders, file types and sizes in English
// ("Folder", "KiB") whatever its translation says: every file dialog of the
// program shows them in Russian instead.
namespace FileDialogTexts {

// Watches the application: each file dialog gets the Russian texts when it
// is first shown, however it was made (static helpers included).
void install(QApplication *app);
// For one dialog (idempotent).
void apply(QFileDialog *dialog);
// "512 байт", "1,5 КБ", "12,0 МБ".
QString sizeText(qint64 bytes);

} // namespace FileDialogTexts

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class IniFile;
class MainWindow;

// The settings report for the handover: the panel's identity and every
// settings page as the program holds it, with the date and the installer's
// name. Keys, codes and passwords are shown as "****".
namespace SettingsReport {

struct Row
{
    QString setting;
    QString value;
};
// Devices and other rows of a page's table: one row per slot in use, its
// number first, then the slot's settings under the page's headings.
struct Table
{
    QString title;
    QStringList columns;
    QList<QStringList> rows;
    int at = 0; // stands after this many of the section's rows
};
struct Section
{
    QString title;
    QList<Row> rows;
    QList<Table> tables = {};
};
struct Data
{
    QDateTime made;
    QString installer;
    QList<Row> identity; // IMEI, firmware, board, chip, object number
    QList<Section> pages;
};

// Main thread: what the window's pages hold now.
Data collect(MainWindow *form, const QString &installer);
// The document (HTML that QTextDocument renders); every text escaped.
QString html(const Data &data);
// .pdf (QPdfWriter) or .html/.htm; written whole or not at all.
bool write(const QString &path, const Data &data, QString *error = nullptr);

// The installer's name, remembered in current.ini.
QString rememberedInstaller(const IniFile &config);
void rememberInstaller(IniFile &config, const QString &name);

} // namespace SettingsReport

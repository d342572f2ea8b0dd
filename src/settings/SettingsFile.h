#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;
class ISettingsPage;
class QWidget;

// The settings writer and reader, shared by the files of the menu
// "Настройки" and by "current.ini". Both run on the main thread.

// Page sections in the order they are written and read; pages whose
// sections are not listed follow, in the order they were given.
QStringList settingsWriteOrder();
QStringList settingsReadOrder();

// "Connect" (from the connection dialog, skipped when it is null) and
// "Debug", then every page. Keys the writer does not produce stay as they are.
void writeSettings(IniFile &ini, QWidget *connectDialog, const QList<ISettingsPage *> &pages);
// "Connect" into the connection dialog, whose mode change handling then
// runs (its slot "applyConnectMode", when it has one), then every page.
void readSettings(const IniFile &ini, QWidget *connectDialog, const QList<ISettingsPage *> &pages);

// "Сохранить": the chosen file is read first so other programs' sections in
// it are kept, then written whole. False with *error when it failed; the old
// file is then as it was.
bool saveSettingsFile(const QString &path, QWidget *connectDialog,
                      const QList<ISettingsPage *> &pages, QString *error = nullptr);
// "Загрузить": false with *error when the file cannot be read or holds no
// page's section (another program's file, a text, random bytes); no page is
// touched then. A missing or blank file loads every key as missing and sets
// *blank.
bool loadSettingsFile(const QString &path, QWidget *connectDialog,
                      const QList<ISettingsPage *> &pages, QString *error = nullptr,
                      bool *blank = nullptr);

#pragma once

#include <QList>

class ISettingsPage;
class QWidget;

// The menu "Настройки": "Сохранить" (Ctrl+S) and "Загрузить" (Ctrl+L). Each
// asks for a file in the config folder, runs the settings writer or reader
// and tells the user why when the file could not be written or read. A
// cancelled dialog does nothing. Both return true when the file was saved
// or loaded.
bool saveSettingsWithDialog(QWidget *parent, QWidget *connectDialog,
                            const QList<ISettingsPage *> &pages);
bool loadSettingsWithDialog(QWidget *parent, QWidget *connectDialog,
                            const QList<ISettingsPage *> &pages);

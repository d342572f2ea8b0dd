#pragma once

#include "settings/IniFile.h"

#include <QList>
#include <QString>

class ISettingsPage;
class QWidget;

// "current.ini": opened at start, kept in memory for the whole run, loaded
// into the connection dialog and the pages once they exist, written back at
// exit. The main window's own keys in it are read through ini().
class CurrentIni
{
public:
    // An empty path means currentIniPath(). A missing file is an empty
    // document; a file that cannot be read gives false and *error, and is
    // then never overwritten.
    bool open(const QString &path = {}, QString *error = nullptr);

    IniFile &ini() { return m_ini; }
    const IniFile &ini() const { return m_ini; }
    QString path() const { return m_path; }

    // "Connect"/"RTS": raise RTS while a modem is initialised (default true).
    bool rts() const { return m_rts; }
    void setRts(bool rts) { m_rts = rts; }
    // "formMain"/"PROTO": the modem bearer until a mode is chosen (default 0).
    int proto() const;

    void loadPages(QWidget *connectDialog, const QList<ISettingsPage *> &pages) const;
    // At exit: "Connect"/"RTS", the connection dialog and every page, then
    // the whole file.
    bool writeBack(QWidget *connectDialog, const QList<ISettingsPage *> &pages,
                   QString *error = nullptr);

private:
    IniFile m_ini;
    QString m_path;
    bool m_rts = true;
    bool m_readable = true;
};

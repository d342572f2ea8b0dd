/*
 * Keeps one IniFile in memory for the whole run. open loads it and caches the RTS flag, loadPages
 * and writeBack pass it to readSettings and writeSettings, and writeBack saves it whole to the
 * path that open resolved.
 */
#include "CurrentIni.h"

#include "settings/ConfigPaths.h"
#include "settings/SettingsFile.h"

#include <QDir>

namespace {
const QString Connect = QStringLiteral("Connect");
const QString Rts = QStringLiteral("RTS");
} // namespace

bool CurrentIni::open(const QString &path, QString *error)
{
    m_path = path.isEmpty() ? currentIniPath() : path;
    m_readable = m_ini.load(m_path, error);
    // RTS is read once here. From then on m_rts is the source, and writeBack overwrites the key
    // with it.
    m_rts = m_ini.boolValue(Connect, Rts, true);
    return m_readable;
}

int CurrentIni::proto() const
{
    return m_ini.intValue(QStringLiteral("formMain"), QStringLiteral("PROTO"), 0);
}

void CurrentIni::loadPages(QWidget *connectDialog, const QList<ISettingsPage *> &pages) const
{
    readSettings(m_ini, connectDialog, pages);
}

bool CurrentIni::writeBack(QWidget *connectDialog, const QList<ISettingsPage *> &pages,
                           QString *error)
{
    if (!m_readable) {
        // Writing now would replace contents we never saw.
        if (error)
            *error = QStringLiteral("Файл %1 не удалось прочитать при запуске, поэтому он не "
                                    "перезаписан.")
                         .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // m_path is empty only if open was never called; m_readable then keeps its default of true.
    if (m_path.isEmpty())
        m_path = currentIniPath();
    // RTS is stored before the pages are written, so a page writing the same key would win.
    m_ini.setBool(Connect, Rts, m_rts);
    writeSettings(m_ini, connectDialog, pages);
    return m_ini.save(m_path, error);
}

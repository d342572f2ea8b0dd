/*
 * Chooses the folder for the configuration files. An override set through setConfigDir comes
 * first. Otherwise the program folder is used when it is writable and not an installed layout, and
 * failing that the user's configuration location, which is created when needed. The override lives
 * in a function-local static, so the whole process shares it.
 */
#include "ConfigPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &overrideDir()
{
    static QString dir;
    return dir;
}

} // namespace

QString installedDataDir(const QString &programDir)
{
    const QDir dir(programDir);
    if (dir.dirName() != QLatin1String("bin"))
        return {};
    // The share folder beside "bin" counts only if it exists as a directory.
    const QString data = QDir::cleanPath(dir.filePath(QStringLiteral("../share/velmar-config")));
    return QFileInfo(data).isDir() ? data : QString();
}

QString configDirFor(const QString &programDir)
{
    if (installedDataDir(programDir).isEmpty() && QFileInfo(programDir).isWritable())
        return programDir;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(user);
    return user;
}

QString configDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return configDirFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath());
}

void setConfigDir(const QString &dir)
{
    // An empty dir clears the override, so configDir() falls back to configDirFor.
    if (dir.isEmpty()) {
        overrideDir().clear();
        return;
    }
    const QString path = QDir(dir).absolutePath();
    // The folder is created as soon as the override is set.
    QDir().mkpath(path);
    overrideDir() = path;
}

QString currentIniPath()
{
    return QDir(configDir()).filePath(QStringLiteral("current.ini"));
}

QString windowsIniPath()
{
    return QDir(configDir()).filePath(QStringLiteral("windows.ini"));
}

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

QString configDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (QFileInfo(program).isWritable())
        return program;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(user);
    return user;
}

void setConfigDir(const QString &dir)
{
    if (dir.isEmpty()) {
        overrideDir().clear();
        return;
    }
    const QString path = QDir(dir).absolutePath();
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

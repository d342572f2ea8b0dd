#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Whole-file reads and writes for tests: an unreadable file reads empty.
namespace TestFiles {
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes the file into dir and returns its path.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    writeAll(path, bytes);
    return path;
}
// A state file for the panel simulator (its "--state" or loadState): the
// JSON as given, in dir. Empty when it could not be written.
inline QString writeState(const QTemporaryDir &dir, const QByteArray &json,
                          const QString &name = QStringLiteral("state.json"))
{
    const QString path = dir.filePath(name);
    return writeAll(path, json) ? path : QString();
}
} // namespace TestFiles

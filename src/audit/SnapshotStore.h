#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// Snapshots of a panel's settings taken before a write-all: ordinary settings
// files in one folder, named "<panel>_<yyyyMMdd-HHmmss-zzz>.ini", the newest
// Keep of each panel kept.
namespace SnapshotStore {

constexpr int Keep = 50;

struct Entry
{
    QString path;
    QString panel;
    QDateTime time;
};

// "snapshots" in the configuration folder.
QString defaultDir();
// The panel's name in file names: the IMEI's digits, else "obj" and the
// object number, else "panel". Only letters and digits ever reach a name.
QString panelId(const QString &imeiText, const QString &objectNumber);
QString fileName(const QString &panel, const QDateTime &time);
// Parses a file name of the store; false for anything else.
bool parseName(const QString &name, Entry *entry);
// The snapshots in dir, newest first; panel empty: of every panel.
QList<Entry> list(const QString &dir, const QString &panel = {});
// Removes the panel's snapshots beyond the newest keep; the removed paths.
QStringList prune(const QString &dir, const QString &panel, int keep = Keep);
// Saves ini as the panel's snapshot taken at time (never over another one),
// then prunes. False with *error when the folder or the file could not be
// written.
bool save(const QString &dir, const QString &panel, const IniFile &ini, const QDateTime &time,
          QString *path, QString *error);

} // namespace SnapshotStore

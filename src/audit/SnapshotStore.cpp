/*
 * Keeps each panel's snapshot settings files in one folder. Each file is named by a panel id and a
 * millisecond timestamp, and is found again by parsing that name. save writes under a name not yet
 * taken and then calls prune, which relies on list's newest-first order to delete all but the
 * newest Keep files of that panel. Files whose names do not round-trip through the timestamp
 * format are ignored by list, so prune never touches them.
 */
#include "SnapshotStore.h"

#include "settings/ConfigPaths.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace SnapshotStore {

namespace {
// The same format both writes and parses names, so changing it would leave existing files
// unlisted.
const QString kStamp = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// Keeps digits and ASCII letters only: "Об-12a" gives "12a".
QString alnum(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit() || (c.unicode() < 128 && c.isLetter()))
            out += c;
    return out;
}
} // namespace

QString defaultDir()
{
    return QDir(configDir()).filePath(QStringLiteral("snapshots"));
}

// An IMEI text such as "35-209900-176148-1" gives "352099001761481". With no digits, an object
// number "12a" gives "obj12A"; with neither, the result is "panel".
QString panelId(const QString &imeiText, const QString &objectNumber)
{
    QString digits;
    for (QChar c : imeiText)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    if (!digits.isEmpty())
        return digits;
    const QString object = alnum(objectNumber).toUpper();
    return object.isEmpty() ? QStringLiteral("panel") : QStringLiteral("obj") + object;
}

QString fileName(const QString &panel, const QDateTime &time)
{
    return panel + QLatin1Char('_') + time.toString(kStamp) + QStringLiteral(".ini");
}

bool parseName(const QString &name, Entry *entry)
{
    static const QRegularExpression re(
        QStringLiteral("\\A([0-9A-Za-z]+)_(\\d{8}-\\d{6}-\\d{3})\\.ini\\z"));
    const auto m = re.match(name);
    if (!m.hasMatch())
        return false;
    // The captured stamp must print back identically, so any text that QDateTime would turn into a
    // different time is rejected.
    const QDateTime time = QDateTime::fromString(m.captured(2), kStamp);
    // A local time that never was (a clock change) would come back as another.
    if (!time.isValid() || time.toString(kStamp) != m.captured(2))
        return false;
    if (entry) {
        entry->panel = m.captured(1);
        entry->time = time;
    }
    return true;
}

QList<Entry> list(const QString &dir, const QString &panel)
{
    QList<Entry> out;
    const QDir d(dir);
    for (const QString &name : d.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        Entry e;
        // When a panel is given, only that panel's files are kept.
        if (!parseName(name, &e) || (!panel.isEmpty() && e.panel != panel))
            continue;
        e.path = d.filePath(name);
        out.append(e);
    }
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
        // Newest first. Equal times fall back to the path in descending order, so the order is
        // fixed.
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return out;
}

QStringList prune(const QString &dir, const QString &panel, int keep)
{
    QStringList removed;
    const QList<Entry> entries = list(dir, panel);
    // Entries from index keep onward are the older ones. A negative keep counts as zero and
    // removes every file. A file that cannot be removed is left out of the result.
    for (qsizetype i = std::max(keep, 0); i < entries.size(); ++i)
        if (QFile::remove(entries.at(i).path))
            removed.append(entries.at(i).path);
    return removed;
}

bool save(const QString &dir, const QString &panel, const IniFile &ini, const QDateTime &time,
          QString *path, QString *error)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Не удалось создать папку снимков %1")
                         .arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Two snapshots in one millisecond must not share a file.
    QDateTime at = time;
    QString target = QDir(dir).filePath(fileName(panel, at));
    // Each clash moves the stamp one millisecond later: a second save at 12:00:00.500 lands at
    // .501.
    while (QFile::exists(target)) {
        at = at.addMSecs(1);
        target = QDir(dir).filePath(fileName(panel, at));
    }
    if (!ini.save(target, error))
        return false;
    if (path)
        *path = target;
    // Pruning runs only after a successful save, and its result is not used.
    prune(dir, panel);
    return true;
}

} // namespace SnapshotStore

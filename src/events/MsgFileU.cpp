/*
 * Keeps a table read from Windows-1251 text, either a user's "Messages.txt" or the copy built into
 * the program's resources, and answers lookups by key. parse splits at any line end and keeps only
 * lines that hold "|", split into columns. load rejects files that cannot be opened, are over 4
 * MiB or fail to read, and leaves the table empty in each case. find gives the first row with the
 * key whose asked column is filled; text, background and fontColor give their defaults when there
 * is none. loadMessages falls back to the built-in table whenever the file is missing, unreadable
 * or has no row.
 */
#include "MsgFileU.h"
#include "link/SystemErrors.h"

#include "link/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Resources of a static library must be pulled in by name.
static void initEventResources()
{
    Q_INIT_RESOURCE(events);
}

void TMsgFile::parse(const QByteArray &bytes)
{
    m_rows.clear();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = Cp1251::decode(bytes).split(lineEnd);
    for (const QString &line : lines) {
        if (line.contains(u'|'))
            m_rows.append(line.split(u'|'));
    }
}

bool TMsgFile::load(const QString &path, QString *error)
{
    // Cleared first, so every failed load leaves an empty table, not the previous one.
    m_rows.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = SystemErrors::fileError(f.error(), f.errorString());
        return false;
    }
    // A text table is small; anything larger is not one.
    constexpr qint64 Limit = 4 * 1024 * 1024;
    if (f.size() > Limit) {
        if (error)
            *error = QStringLiteral("файл больше %1 байт").arg(Limit);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = SystemErrors::fileError(f.error(), f.errorString());
        return false;
    }
    parse(bytes);
    return true;
}

int TMsgFile::columnCount(int row) const
{
    return row >= 0 && row < m_rows.size() ? int(m_rows.at(row).size()) : 0;
}

QString TMsgFile::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(column);
}

const QStringList *TMsgFile::find(const QString &key, int column) const
{
    for (const QStringList &row : m_rows) {
        // Each row holds at least two items, since only lines with "|" become rows; value(column)
        // gives an empty string for a short row, which is then skipped.
        if (row.at(0) == key && !row.value(column).isEmpty())
            return &row;
    }
    return nullptr;
}

QString TMsgFile::text(const QString &key) const
{
    if (const QStringList *row = find(key, 1))
        return row->at(1);
    // A restore the table has no row for is still named after its event, so
    // the history never shows a bare "Событие" for a code the table knows.
    if (key.size() > 1 && key.endsWith(u'3')) {
        if (const QStringList *event = find(key.chopped(1) + u'1', 1)) {
            QString what = event->at(1);
            if (what.size() > 1 && !what.at(1).isUpper())
                what[0] = what.at(0).toLower();
            return QStringLiteral("Восстановление: ") + what;
        }
    }
    // A single blank when nothing is found.
    return QStringLiteral(" ");
}

static int numberOr(const QStringList *row, int column, int fallback)
{
    if (!row)
        return fallback;
    bool ok = false;
    // at(column) is in range: find returns only rows whose asked column is filled.
    const int v = row->at(column).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int TMsgFile::background(const QString &key) const
{
    return numberOr(find(key, 2), 2, 16777215);
}

int TMsgFile::fontColor(const QString &key) const
{
    return numberOr(find(key, 3), 3, 0);
}

QString TMsgFile::eventKey(const QString &code, bool restore)
{
    return code + (restore ? u'3' : u'1');
}

QColor TMsgFile::toColor(int value)
{
    // E.g. 255 gives red, 16711680 blue and 16777215 white.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TMsgFile TMsgFile::builtInMessages()
{
    initEventResources();
    TMsgFile table;
    // The result of load is not checked: a resource that cannot be read gives an empty table.
    table.load(QStringLiteral(":/events/Messages.txt"));
    return table;
}

TMsgFile TMsgFile::loadMessages(const QString &folder, QString *message)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Messages.txt"));
    QString why;
    if (message)
        message->clear();
    TMsgFile table;
    if (!QFileInfo::exists(path)) {
        why = QStringLiteral("файл не найден");
    } else if (!table.load(path, &why)) {
        // why holds the reason
    } else if (table.rowCount() == 0) {
        why = QStringLiteral("в файле нет ни одной строки таблицы");
    } else {
        return table;
    }
    if (message)
        *message = QStringLiteral("Тексты событий \"%1\" не прочитаны (%2): используются "
                                  "встроенные тексты программы.")
                       .arg(QDir::toNativeSeparators(path), why);
    return builtInMessages();
}

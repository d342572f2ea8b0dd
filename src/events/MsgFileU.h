#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// A table file: one row per line, columns split at "|", no quoting. Lines
// without "|" are not rows. Lookups never fail: they give their defaults.
class TMsgFile
{
public:
    // Windows-1251 bytes of a whole file; replaces the table.
    void parse(const QByteArray &bytes);
    // Reads a file into the table; false (table empty) with the reason.
    bool load(const QString &path, QString *error = nullptr);
    void clear() { m_rows.clear(); }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount(int row) const;
    QString cell(int row, int column) const;

    // The first row whose column 0 is key and whose asked column is filled.
    QString text(const QString &key) const;   // column 1, " " when missing
    int background(const QString &key) const; // column 2, 16777215 (white) when missing
    int fontColor(const QString &key) const;  // column 3, 0 (black) when missing

    // Event code + "1" for a new event, + "3" for a restore.
    static QString eventKey(const QString &code, bool restore);
    // The colour numbers hold blue in the high byte and red in the low one.
    static QColor toColor(int value);

    // The event texts: "Messages.txt" in folder, or the copy built into the
    // program when that file is missing or holds no row. message tells the
    // user what happened in that case (empty when the file was read).
    static TMsgFile loadMessages(const QString &folder, QString *message = nullptr);
    static TMsgFile builtInMessages();

private:
    const QStringList *find(const QString &key, int column) const;

    QList<QStringList> m_rows;
};

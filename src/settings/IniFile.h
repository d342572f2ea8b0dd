#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI document kept in memory as the lines of its Windows-1251 text.
// Section and key names compare without regard to case; lines nobody set
// (comments, foreign sections and keys, malformed lines) are written back
// byte for byte in their place. Output lines end with CR LF.
class IniFile
{
public:
    // Larger files are refused: a settings file is a few hundred kilobytes.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

    IniFile() = default;

    // A missing file gives an empty document and is not an error. On an
    // error the document is left empty and *error says why.
    bool load(const QString &path, QString *error = nullptr);
    static IniFile fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
    // Writes the whole text to a temporary file beside the target and renames
    // it over the target only when complete, so a failure keeps the old file.
    bool save(const QString &path, QString *error = nullptr) const;

    // The path of the last load(), for writing back.
    QString fileName() const { return m_fileName; }
    bool isEmpty() const { return m_sections.isEmpty(); }
    void clear();

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    bool contains(const QString &section, const QString &key) const;
    // A new key goes after the last line of its section, a new section at the
    // end. Line breaks in the value are turned into blanks so a value never
    // adds lines to the file.
    void setValue(const QString &section, const QString &key, const QString &value);

    // Decimal; a value that is not a number gives def.
    int intValue(const QString &section, const QString &key, int def) const;
    // A number, non-zero meaning true; a value that is not a number gives def.
    bool boolValue(const QString &section, const QString &key, bool def) const;
    void setInt(const QString &section, const QString &key, int value);
    void setBool(const QString &section, const QString &key, bool value);

    // First spellings, in file order, each name once.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

private:
    struct Line
    {
        QByteArray raw;              // as read, without the line end; rebuilt when set
        QString key;                 // empty for lines that are not key lines
        QString value;               // decoded value of a key line
        qsizetype keyPartLength = 0; // bytes of raw up to and including '='
    };
    struct Section
    {
        QString name;       // as spelt in the file
        bool named = false; // false for the lines before the first section and
                            // after a broken section line: never looked up
        QByteArray header;  // raw "[name]" line; empty for the leading lines
        QList<Line> lines;
        QHash<QString, qsizetype> keyIndex; // folded key -> first line with it
    };

    const Line *findLine(const QString &section, const QString &key) const;
    Line *findLine(const QString &section, const QString &key);
    void indexSection(Section &s);
    void rebuildSectionIndex();

    QList<Section> m_sections;
    QHash<QString, QList<qsizetype>> m_sectionIndex; // folded name -> sections
    QString m_fileName;
};

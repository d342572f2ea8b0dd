#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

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
    // error (also when memory runs out) the document is left empty and
    // *error says why.
    bool load(const QString &path, QString *error = nullptr);
    static IniFile fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
    // Writes the whole text to a temporary file beside the target and renames
    // it over the target only when complete, so a failure keeps the old file.
    bool save(const QString &path, QString *error = nullptr) const;

    // The path of the last load(), for writing back.
    QString fileName() const { return m_fileName; }
    bool isEmpty() const { return m_text.isEmpty() && m_newSections.isEmpty(); }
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
    // The text as read stays one byte array; what load() learns about it is a
    // few integers per section and per key line, so memory stays a small
    // multiple of the file however it is cut into lines. Changes live beside
    // it and are merged in when the text is written.
    struct KeyRef
    {
        quint32 section; // first section of the same name
        quint32 hash;    // of the folded key
        quint32 line;    // offset of the key line in m_text
    };
    struct NameRef
    {
        quint32 hash;    // of the folded section name
        quint32 section; // first section with this name
    };
    // Where a key lives: an original line (offset) or an added line (index).
    struct Where
    {
        qsizetype line = -1;
        qsizetype added = -1;
        bool found() const { return line >= 0 || added >= 0; }
    };
    struct AddedLine
    {
        QByteArray raw;
        QString key;
        qsizetype keyPartLength = 0;
    };
    struct NewSection
    {
        QString name;
        QByteArray header;
        bool blankBefore = false;
        QList<qsizetype> lines; // into m_added
    };

    Where find(const QString &section, const QString &key) const;
    QString valueOf(const Where &w) const;
    // Index of the first original section named so, or -1.
    qsizetype findSection(const QString &folded) const;
    QByteArrayView nameBytes(qsizetype section) const;
    QString sectionName(qsizetype section) const;
    qsizetype sectionEnd(qsizetype section) const;
    // The raw line at an offset of m_text, as changed.
    QByteArray lineAt(qsizetype offset) const;
    bool endsWithBlank() const;

    QByteArray m_text;
    std::vector<quint32> m_sectionStart; // offsets of the "[" lines
    std::vector<NameRef> m_names;        // sorted by hash
    std::vector<KeyRef> m_keys;          // sorted by section, hash, line

    QHash<qsizetype, QByteArray> m_changed;          // original key line -> new raw
    QList<AddedLine> m_added;                        // every key line setValue added
    QHash<qsizetype, QList<qsizetype>> m_appendedTo; // original section -> added lines
    QList<NewSection> m_newSections;
    QHash<QString, qsizetype> m_newSectionIndex;                // folded name -> new section
    QHash<std::pair<QString, QString>, qsizetype> m_addedIndex; // folded names -> added
    QString m_fileName;
};

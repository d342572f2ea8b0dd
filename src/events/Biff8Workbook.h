#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An Excel 97 (BIFF8) workbook of text cells: named sheets, each up to 65536
// rows and 256 columns. Empty texts leave the cell empty.
class Biff8Workbook
{
public:
    void removeAllSheets() { m_sheets.clear(); }
    void insertSheet(int at, const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const { return m_sheets.value(sheet).name; }
    void setText(int sheet, int column, int row, const QString &text);

    // The "Workbook" stream, and the whole file around it.
    QByteArray stream() const;
    QByteArray fileBytes() const;
    // The file is written whole or not at all; false with the reason.
    bool save(const QString &path, QString *error = nullptr) const;

    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 255; // characters of one text cell

private:
    struct Sheet
    {
        QString name;
        QList<QStringList> rows;
    };
    QByteArray sheetStream(const Sheet &sheet, bool first) const;

    QList<Sheet> m_sheets;
};

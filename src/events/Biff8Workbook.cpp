/*
 * Writes a BIFF8 workbook stream of text cells and wraps it in a compound file. Record builds each
 * record as a little-endian type, a 16-bit data length and the data. stream writes the workbook
 * globals (fonts, cell formats, one sheet record per sheet) and then each sheet's substream,
 * patching each sheet record with the offset where its substream lands. setText only grows rows
 * inside MaxRows and MaxColumns, and sheetStream skips empty cells, so unset cells are never
 * written.
 */
#include "Biff8Workbook.h"
#include "link/SystemErrors.h"

#include "CompoundFile.h"

#include <QSaveFile>
#include <QtEndian>

namespace {

// Index 15 is the xf(false) record that stream writes after fifteen xf(true) records. Changing
// that order would change the format of every cell.
constexpr quint16 CellXf = 15; // the first cell format after the 15 style formats

class Record
{
public:
    explicit Record(quint16 type)
        : m_type(type)
    {}
    Record &u8(quint8 v)
    {
        m_data.append(char(v));
        return *this;
    }
    Record &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
        return *this;
    }
    Record &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
        return *this;
    }
    Record &bytes(const QByteArray &b)
    {
        m_data.append(b);
        return *this;
    }
    // Characters as one byte each when they fit, else UTF-16.
    Record &chars(const QString &text)
    {
        // One flag byte, 0 or 1, gives the width. "Arial" is 0 followed by five bytes; "Панель" is
        // 1 followed by twelve bytes.
        bool wide = false;
        for (QChar c : text)
            wide = wide || c.unicode() > 0xFF;
        u8(wide ? 1 : 0);
        for (QChar c : text) {
            if (wide)
                u16(c.unicode());
            else
                u8(quint8(c.unicode()));
        }
        return *this;
    }
    // The type and the data length, both 16-bit little-endian, come before the data, so a record's
    // data must stay under 65536 bytes.
    QByteArray bytes() const
    {
        QByteArray out;
        char b[2];
        qToLittleEndian(m_type, b);
        out.append(b, 2);
        qToLittleEndian(quint16(m_data.size()), b);
        out.append(b, 2);
        out.append(m_data);
        return out;
    }

private:
    quint16 m_type;
    QByteArray m_data;
};

QByteArray bof(quint16 kind)
{
    return Record(0x0809).u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).bytes();
}

QByteArray eof()
{
    return Record(0x000A).bytes();
}

QByteArray font()
{
    const QString name = QStringLiteral("Arial");
    // The name's length byte is written before chars adds its width flag.
    return Record(0x0031)
        .u16(200)    // 10 points
        .u16(0)      // plain
        .u16(0x7FFF) // automatic colour
        .u16(400)    // normal weight
        .u16(0)
        .u8(0)
        .u8(0)
        .u8(204) // Cyrillic character set
        .u8(0)
        .u8(quint8(name.size()))
        .chars(name)
        .bytes();
}

QByteArray xf(bool style)
{
    return Record(0x00E0)
        .u16(0)
        .u16(0)
        .u16(style ? 0xFFF5 : 0x0001) // locked; a style format has no parent
        .u16(0x0020)                  // bottom aligned, no rotation
        .u16(0)                       // no indent, attributes as the parent
        .u32(0)                       // no borders
        .u32(0)
        .u16(0x20C0) // automatic pattern colours
        .bytes();
}

} // namespace

void Biff8Workbook::insertSheet(int at, const QString &name)
{
    // An out-of-range position is clamped: -1 inserts first and a large value appends.
    m_sheets.insert(qBound(0, at, int(m_sheets.size())), Sheet{name, {}});
}

void Biff8Workbook::setText(int sheet, int column, int row, const QString &text)
{
    // Cells outside the sheet list or the row and column limits are dropped without notice.
    if (sheet < 0 || sheet >= m_sheets.size() || row < 0 || row >= MaxRows || column < 0 ||
        column >= MaxColumns)
        return;
    QList<QStringList> &rows = m_sheets[sheet].rows;
    // Rows and cells grow to reach the target, and the gap is filled with empty strings, which
    // sheetStream skips.
    if (rows.size() <= row)
        rows.resize(row + 1);
    QStringList &cells = rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
}

QByteArray Biff8Workbook::sheetStream(const Sheet &sheet, bool first) const
{
    // The column count is the length of the longest row, and it is written next to the row count.
    int columns = 0;
    for (const QStringList &row : sheet.rows)
        columns = qMax(columns, int(row.size()));
    QByteArray out = bof(0x0010);
    out += Record(0x0200)
               .u32(0)
               .u32(quint32(sheet.rows.size()))
               .u16(0)
               .u16(quint16(columns))
               .u16(0)
               .bytes();
    out += Record(0x023E)
               .u16(first ? 0x06B6 : 0x00B6)
               .u16(0)
               .u16(0)
               .u32(0x40)
               .u16(0)
               .u16(0)
               .u32(0)
               .bytes();
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList &cells = sheet.rows.at(r);
        for (int c = 0; c < cells.size(); ++c) {
            // Empty cells get no record at all.
            if (cells.at(c).isEmpty())
                continue;
            const QString text = cells.at(c).left(MaxTextLength);
            // Each cell record carries the row, the column, format CellXf and the character count,
            // followed by the text with its width flag.
            out += Record(0x0204)
                       .u16(quint16(r))
                       .u16(quint16(c))
                       .u16(CellXf)
                       .u16(quint16(text.size()))
                       .chars(text)
                       .bytes();
        }
    }
    out += eof();
    return out;
}

QByteArray Biff8Workbook::stream() const
{
    QByteArray globals = bof(0x0005);
    globals += Record(0x0042).u16(1200).bytes(); // texts are Unicode
    globals += Record(0x003D)
                   .u16(0)
                   .u16(0)
                   .u16(0x3000)
                   .u16(0x2000)
                   .u16(0x0038)
                   .u16(0)
                   .u16(0)
                   .u16(1)
                   .u16(600)
                   .bytes();
    // Font 4 does not exist in this format; four fonts cover 0..3.
    for (int i = 0; i < 4; ++i)
        globals += font();
    // Fifteen style formats come first, then the one cell format, matching the index CellXf names.
    for (int i = 0; i < 15; ++i)
        globals += xf(true);
    globals += xf(false);
    globals += Record(0x0293).u16(0x8000).u8(0).u8(0xFF).bytes();

    // Each entry is the offset of a sheet record's first data field, four bytes past the record
    // header. That field is left zero for now.
    QList<int> offsetAt;
    for (const Sheet &s : m_sheets) {
        // Sheet names are cut to 31 characters before their length byte is written.
        const QString name = s.name.left(31);
        offsetAt << int(globals.size()) + 4;
        globals += Record(0x0085).u32(0).u8(0).u8(0).u8(quint8(name.size())).chars(name).bytes();
    }
    globals += eof();

    QByteArray out = globals;
    for (int i = 0; i < m_sheets.size(); ++i) {
        // The zero left in the sheet record is overwritten with the absolute offset where this
        // sheet's substream starts. The globals do not change size after the offsets are taken, so
        // those offsets stay right.
        qToLittleEndian(quint32(out.size()), out.data() + offsetAt.at(i));
        out += sheetStream(m_sheets.at(i), i == 0);
    }
    return out;
}

QByteArray Biff8Workbook::fileBytes() const
{
    return CompoundFile::build(QStringLiteral("Workbook"), stream());
}

bool Biff8Workbook::save(const QString &path, QString *error) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(fileBytes()) < 0 || !f.commit()) {
        if (error)
            *error = SystemErrors::fileError(f.error(), f.errorString());
        return false;
    }
    return true;
}

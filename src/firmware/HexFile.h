#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One 16-byte row of a firmware file: its number (the address divided by 16,
// four hex digits) and its bytes as 32 hex digits; bytes no record gave are FF.
struct HexRow
{
    QString number;
    QString data;

    QString cell(int column) const { return data.mid(column * 2, 2); } // column 0..15
};

// An Intel HEX firmware file read into rows, as toolchains write it (objcopy:
// 16-byte records, CR LF, extended address records). Rows must follow one
// another or repeat (a repeated row is overwritten from its start); a file
// without extended records that passes FFF0 goes on in the next segment. The
// first break ends the reading; the rows before it are kept.
struct HexReadResult
{
    enum class Stop {
        EndOfFile,   // no more lines
        EndRecord,   // the end-of-file record
        Gap,         // a row that neither repeats nor follows the previous one
        BadLine,     // not a record
        BadChecksum, // the record's checksum does not match
    };
    QList<HexRow> rows;
    Stop stop = Stop::EndOfFile;
    int line = 0; // 1-based line where the reading stopped (0 at the end of the file)

    bool clean() const { return stop == Stop::EndOfFile || stop == Stop::EndRecord; }
    // Why the reading stopped early, for the user; empty when it did not.
    QString stopText() const;
};

HexReadResult readHexFile(const QByteArray &bytes);

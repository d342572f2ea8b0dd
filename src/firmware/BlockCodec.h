#pragma once

#include "FirmwareImage.h"
#include "HexFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// One block of the transfer: up to four 16-byte rows.
struct FirmwareBlock
{
    QString number;   // four hex digits
    QString data;     // the rows' hex digits in row order
    int firstRow = 0; // 0-based index of its first row in the image
    int rows = 0;
};

// Blocks of an installed image: numbered by the index of their first record;
// a short last block carries only the records that exist.
QList<FirmwareBlock> imageBlocks(const FirmwareImage &image);
// Blocks of a file: numbered by their first row's number; a short last block
// is filled up with rows of FF.
QList<FirmwareBlock> fileBlocks(const QList<HexRow> &rows);

// The exclusive-or of the block's data bytes.
quint8 blockCheckByte(QStringView data);
// "+W" + number + ":" + data + ":" + check byte.
QString blockCommand(const FirmwareBlock &block);
// The panel confirmed the block: its trimmed answer begins with the block number.
bool blockConfirmed(const QString &payload, const QString &number);

// The four check bytes A..D of a transfer and the rotating index 1..8 that
// says which of them the next block's check byte goes into.
struct TransferSum
{
    int index = 1;
    std::array<quint8, 4> bytes{};

    void fold(quint8 check);
    // "+EE" + A + B + C + D.
    QString finishCommand() const;
    bool operator==(const TransferSum &) const = default;
};

// Where an interrupted transfer goes on: the 1-based row the next block starts
// at, and the sum so far. Kept for one image only: another image starts afresh.
struct ResumeState
{
    int nextRow = 1;
    TransferSum sum;
    QByteArray imageKey;

    void reset() { *this = ResumeState(); }
};
// What tells one image's blocks from another's.
QByteArray blocksKey(const QList<FirmwareBlock> &blocks);

// Progress steps: the installed image's line count includes its "VER" line,
// the file's grid row count its header row.
int imageProgressTotal(int imageLines);
int fileProgressTotal(int gridRows);

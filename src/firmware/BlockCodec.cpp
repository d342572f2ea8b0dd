/*
 * Cuts firmware rows into blocks of four 16-byte rows and turns each block into a "+W" command
 * that ends with the exclusive-or of its data bytes. A panel answer confirms a block by its
 * number. TransferSum folds each block's check byte into the four bytes that the "+EE" command
 * carries. blocksKey fingerprints a block list so a resume state can be matched to its image, and
 * the two totals size the progress.
 */
#include "BlockCodec.h"

#include <QCryptographicHash>

namespace {
constexpr int kBlockRows = 4;
const QString kPadRow = QString(32, QLatin1Char('F'));

// Upper-case, zero-padded hex: hex(8, 4) gives "0008".
QString hex(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}
} // namespace

QList<FirmwareBlock> imageBlocks(const FirmwareImage &image)
{
    QList<FirmwareBlock> blocks;
    const int records = image.recordCount();
    for (int first = 0; first < records; first += kBlockRows) {
        FirmwareBlock b;
        b.number = hex(first, 4);
        b.firstRow = first;
        for (int r = first; r < first + kBlockRows && r < records; ++r) {
            // Image records are 1-based, so 0-based row r is record r + 1.
            b.data += image.recordData(r + 1);
            ++b.rows;
        }
        blocks.append(b);
    }
    return blocks;
}

QList<FirmwareBlock> fileBlocks(const QList<HexRow> &rows)
{
    QList<FirmwareBlock> blocks;
    for (int first = 0; first < rows.size(); first += kBlockRows) {
        FirmwareBlock b;
        b.number = rows.at(first).number;
        b.firstRow = first;
        for (int r = first; r < first + kBlockRows; ++r) {
            // A short last block is padded with FF rows, but rows counts only the real ones.
            b.data += r < rows.size() ? rows.at(r).data : kPadRow;
            if (r < rows.size())
                ++b.rows;
        }
        blocks.append(b);
    }
    return blocks;
}

quint8 blockCheckByte(QStringView data)
{
    quint8 x = 0;
    // Two hex digits make one byte, and an odd last digit is ignored: "01FF" gives 0x01 ^ 0xFF =
    // 0xFE.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        x ^= quint8(data.mid(i, 2).toUInt(nullptr, 16));
    return x;
}

QString blockCommand(const FirmwareBlock &block)
{
    return QStringLiteral("+W") + block.number + QLatin1Char(':') + block.data + QLatin1Char(':') +
           hex(blockCheckByte(block.data), 2);
}

bool blockConfirmed(const QString &payload, const QString &number)
{
    const QString t = payload.trimmed();
    return !t.isEmpty() && t.left(4) == number;
}

void TransferSum::fold(quint8 check)
{
    // Indexes 1 and 2 go into A, 3 and 4 into B, 5 and 6 into C, and 7 and 8 into D. After 8 the
    // index wraps to 1, so index must stay in 1..8.
    bytes[(index - 1) / 2] ^= check;
    index = index % 8 + 1;
}

QString TransferSum::finishCommand() const
{
    QString c = QStringLiteral("+EE");
    for (quint8 b : bytes)
        c += hex(b, 2);
    return c;
}

QByteArray blocksKey(const QList<FirmwareBlock> &blocks)
{
    // SHA-1 over every block's number and data, so the same image cut the same way gives the same
    // key.
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const FirmwareBlock &b : blocks) {
        h.addData(b.number.toLatin1());
        h.addData(b.data.toLatin1());
    }
    return h.result();
}

int imageProgressTotal(int imageLines)
{
    // The VER line is not a record: 9 lines make 8 records, and 8 / 4 + 303 = 305.
    return (imageLines - 1) / 4 + 303;
}

int fileProgressTotal(int gridRows)
{
    // The header row holds no data: 10 grid rows give 9 / 4 + 102 = 104.
    return (gridRows - 1) / 4 + 102;
}

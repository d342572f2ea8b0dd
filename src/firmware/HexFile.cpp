/*
 * Parses Intel HEX text into consecutive 16-byte rows of hex digits, and stops at the first
 * malformed, mis-summed or non-contiguous record. readHexFile checks each line with recordBytes
 * and the checksum, takes a base address from type 02 and 04 records, and writes each data byte
 * into the row its absolute address falls in. A row is appended only when the address moves on to
 * the next row. stopText turns the stop reason and line into a message for the user.
 */
#include "HexFile.h"

#include <QList>

namespace {
// A row holds 16 bytes as 32 hex digits; kEmptyRow pre-fills a new row with F, so bytes no record
// supplies read FF.
constexpr int kRowBytes = 16;
const QString kEmptyRow = QString(kRowBytes * 2, QLatin1Char('F'));

// Hex pairs of a record after its ':'; false when the text is not that.
bool recordBytes(const QByteArray &text, QByteArray &out)
{
    // An odd length cannot be whole byte pairs.
    if (text.size() % 2 != 0)
        return false;
    out = QByteArray::fromHex(text);
    // fromHex skips characters that are not hex digits, so a shorter result means the text was not
    // all pairs; the loop below rejects any other non-digit.
    if (out.size() * 2 != text.size())
        return false;
    for (char c : text)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}
} // namespace

QString HexReadResult::stopText() const
{
    // EndOfFile and EndRecord are normal ends and give empty text; every other reason names the
    // line.
    switch (stop) {
    case Stop::EndOfFile:
    case Stop::EndRecord:
        return {};
    case Stop::Gap:
        return QStringLiteral("Разрыв адресов в строке %1: прочитано до неё").arg(line);
    case Stop::BadLine:
        return QStringLiteral("Строка %1 не является записью HEX: прочитано до неё").arg(line);
    case Stop::BadChecksum:
        return QStringLiteral("Неверная контрольная сумма в строке %1: прочитано до неё").arg(line);
    }
    return {};
}

HexReadResult readHexFile(const QByteArray &bytes)
{
    HexReadResult result;
    // Splits only on LF; trimmed() below drops the CR of CR LF lines.
    const QList<QByteArray> lines = bytes.split('\n');
    quint32 base = 0;        // from the extended address records
    bool extended = false;   // the file has said where its segments are
    // -1 means no byte has been placed yet, so the first data byte may start at any row.
    qint64 previousRow = -1; // absolute row of the last byte placed
    // Points into the last element of result.rows and is reset after every append, so it never
    // refers to storage an append may have moved.
    QString *current = nullptr;

    // Records the reason and the 1-based line, and returns the rows read so far.
    const auto stopAt = [&result](HexReadResult::Stop why, int line) {
        result.stop = why;
        result.line = line;
        return result;
    };

    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QByteArray text = lines.at(i).trimmed();
        if (text.isEmpty())
            continue;
        QByteArray rec;
        // Five bytes is the smallest record: count, two address bytes, type and checksum.
        if (text.at(0) != ':' || !recordBytes(text.mid(1), rec) || rec.size() < 5)
            return stopAt(HexReadResult::Stop::BadLine, lineNo);
        const int count = quint8(rec.at(0));
        // For example, count 0x10 needs 21 bytes.
        if (rec.size() != count + 5)
            return stopAt(HexReadResult::Stop::BadLine, lineNo);
        // All bytes including the checksum must add to 0 modulo 256. For example, 01 00 00 00 01
        // FE sums to 0x100, and quint8 wraps it to 0.
        quint8 sum = 0;
        for (char b : rec)
            sum += quint8(b);
        if (sum != 0)
            return stopAt(HexReadResult::Stop::BadChecksum, lineNo);
        // A big-endian 16-bit offset within the current segment.
        const quint32 address = quint8(rec.at(1)) << 8 | quint8(rec.at(2));
        const int type = quint8(rec.at(3));
        const QByteArray data = rec.mid(4, count);

        switch (type) {
        case 0x00:
            break;
        case 0x01:
            return stopAt(HexReadResult::Stop::EndRecord, lineNo);
        case 0x02:
            if (count != 2)
                return stopAt(HexReadResult::Stop::BadLine, lineNo);
            // Type 02 is a segment times 16: a value of 1000 gives base 0x10000.
            base = (quint8(data.at(0)) << 8 | quint8(data.at(1))) * 16u;
            extended = true;
            continue;
        case 0x04:
            if (count != 2)
                return stopAt(HexReadResult::Stop::BadLine, lineNo);
            // Type 04 supplies the upper 16 bits: a value of 0001 gives base 0x10000.
            base = quint32(quint8(data.at(0)) << 8 | quint8(data.at(1))) << 16;
            extended = true;
            continue;
        case 0x03:
        case 0x05:
            continue; // start addresses mean nothing to the panel
        default:
            // Any other record type ends the reading.
            return stopAt(HexReadResult::Stop::BadLine, lineNo);
        }

        // Without extended records, a file that ran past FFF0 goes on in the next segment.
        if (!extended && previousRow >= 0 && (previousRow & 0xFFF) == 0xFFF && address < 16 &&
            (quint32(previousRow) << 4 & 0xFFFF0000u) == base)
            base += 0x10000;
        // The offset wraps within its 64 KB segment. With base 0x10000, address 0xFFFF and b = 1,
        // the byte lands at 0x10000, not 0x20000.
        for (int b = 0; b < count; ++b) {
            const quint32 at = base + ((address + b) & 0xFFFF);
            const qint64 row = at / kRowBytes;
            if (row != previousRow) {
                // A new row must directly follow the previous one. A row above 0xFFFF would not
                // fit the four-digit row number.
                if ((previousRow >= 0 && row != previousRow + 1) || row > 0xFFFF)
                    return stopAt(HexReadResult::Stop::Gap, lineNo);
                result.rows.append(
                    {QStringLiteral("%1").arg(row, 4, 16, QLatin1Char('0')).toUpper(), kEmptyRow});
                current = &result.rows.last().data;
                previousRow = row;
            }
            const QString hex =
                QStringLiteral("%1").arg(quint8(data.at(b)), 2, 16, QLatin1Char('0')).toUpper();
            // The column is at % 16; for example, byte 5 of a row replaces characters 10 and 11.
            current->replace(int(at % kRowBytes) * 2, 2, hex);
        }
    }
    // The lines ran out, so stop stays EndOfFile and line stays 0.
    return result;
}

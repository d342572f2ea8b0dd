/*
 * Reads the picked bytes as an installed image when they start with "VER", and as an Intel HEX
 * file otherwise. It keeps the rows for the grid and, when the file cannot be sent, the reason.
 * blocks() cuts a usable file the way its kind needs.
 */
#include "FirmwareFile.h"

QList<HexRow> imageRows(const FirmwareImage &image)
{
    QList<HexRow> rows;
    rows.reserve(image.recordCount());
    for (int k = 1; k <= image.recordCount(); ++k)
        rows.append({QStringLiteral("%1").arg(k - 1, 4, 16, QLatin1Char('0')).toUpper(),
                     image.recordData(k).toUpper()});
    return rows;
}

QList<FirmwareBlock> FirmwareFile::blocks() const
{
    // A file with an error gives no blocks, so a partly read file cannot go out.
    if (!usable())
        return {};
    return kind == Kind::Image ? imageBlocks(image) : fileBlocks(rows);
}

int FirmwareFile::progressTotal() const
{
    // Either kind goes out by the file job, which waits as long for either.
    return fileProgressTotal(int(rows.size()) + 1);
}

FirmwareFile readFirmwareFile(const QByteArray &bytes)
{
    FirmwareFile file;
    if (bytes.startsWith("VER")) {
        QString why;
        if (!readImageContainer(bytes, file.image, &why)) {
            file.error = QStringLiteral("Образ прошивки не прочитан: %1").arg(why);
            return file;
        }
        file.kind = FirmwareFile::Kind::Image;
        file.rows = imageRows(file.image);
        return file;
    }
    const HexReadResult hex = readHexFile(bytes);
    file.rows = hex.rows;
    // A bad first line with no rows read leaves kind None, because the bytes are neither form.
    if (hex.stop == HexReadResult::Stop::BadLine && hex.rows.isEmpty()) {
        file.error = QStringLiteral("Это не файл прошивки: ни HEX-файл, ни образ прошивки");
        return file;
    }
    file.kind = FirmwareFile::Kind::Hex;
    // Rows read before an early stop stay for the grid, but the error keeps the file from going
    // out.
    if (!hex.clean())
        file.error = hex.stopText();
    else if (hex.rows.isEmpty())
        file.error = QStringLiteral("В файле прошивки нет данных");
    return file;
}

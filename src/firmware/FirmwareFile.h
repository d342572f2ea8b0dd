#pragma once

#include "BlockCodec.h"
#include "FirmwareImage.h"
#include "HexFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A firmware file the installer picks: an Intel HEX file or an installed
// image (its "VER" line first). Only a file read to its end may go out: a
// part of a firmware would leave the panel without a working one.
struct FirmwareFile
{
    enum class Kind { None, Hex, Image };
    Kind kind = Kind::None;
    QList<HexRow> rows;  // what the grid shows, up to where the reading stopped
    FirmwareImage image; // Kind::Image
    QString error;       // why the file cannot be sent; empty when it can

    bool usable() const { return kind != Kind::None && error.isEmpty() && !rows.isEmpty(); }
    // An image goes out as the installed images do; a HEX file by its rows.
    QList<FirmwareBlock> blocks() const;
    int progressTotal() const;
};

FirmwareFile readFirmwareFile(const QByteArray &bytes);
// The rows of an installed image: record k is row k - 1, its data unchanged.
QList<HexRow> imageRows(const FirmwareImage &image);

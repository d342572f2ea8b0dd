#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace sim {

// What the panel keeps of a firmware transfer: the rows of the blocks it took
// ("+W"), and after a good "+EE" the stored image. A test may have a block
// refused or the call dropped at a chosen block (see ModemFront::dropCallOn).
struct FirmwareReceiver
{
    QMap<int, QString> blocks; // block number -> data as received (the last copy counts)
    QStringList storedRows;    // rows of the last image taken, 32 hex digits each
    int imagesStored = 0;
    int finishRefused = 0;
    int refuseBlock = -1; // this block number is answered "ERR" (once)

    // The rows of the received blocks, in block order.
    QStringList receivedRows() const;
    // A test image names its version in its first row: "TEST" + "14.010.059".
    static QString versionIn(const QStringList &rows);
};

} // namespace sim

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the system knows of a serial port, for a list a person can choose from.
struct SerialPortDetails
{
    QString name; // the device, as the connection opens it ("/dev/ttyUSB0")
    QString description;
    QString manufacturer;
    bool usb = false; // a USB serial adapter: it has a USB vendor id
    quint16 vendorId = 0;
    quint16 productId = 0;
};

namespace PortList {

// Every serial port of the system with its details (QSerialPortInfo).
QList<SerialPortDetails> systemPorts();
// The text of a port in the list: the device, then what is known of it in
// brackets: "/dev/ttyUSB0 (FT232R USB UART, FTDI, USB 0403:6001)". Just the
// device when nothing is known.
QString itemText(const SerialPortDetails &port);
// USB serial adapters first, each group in natural order of the device names
// ("ttyUSB2" before "ttyUSB10").
void order(QList<SerialPortDetails> &ports);
bool naturalLess(const QString &a, const QString &b);

} // namespace PortList

/*
 * Lists the system's serial ports as SerialPortDetails, labels them and sorts them. itemText joins
 * description, manufacturer and USB ids, dropping empty, "n/a" and repeated parts, then strips
 * brackets so the device name stays the text before " (". order puts USB adapters first and sorts
 * names with naturalLess, which compares digit runs by numeric value.
 */
#include "PortList.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace PortList {

QList<SerialPortDetails> systemPorts()
{
    QList<SerialPortDetails> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        SerialPortDetails p;
        p.name = info.systemLocation();
        p.description = info.description().trimmed();
        p.manufacturer = info.manufacturer().trimmed();
        p.usb = info.hasVendorIdentifier();
        p.vendorId = info.vendorIdentifier();
        p.productId = info.productIdentifier();
        ports.append(p);
    }
    return ports;
}

QString itemText(const SerialPortDetails &port)
{
    QStringList parts;
    const auto add = [&parts](const QString &text) {
        // Drivers repeat themselves ("FTDI", "FT232R USB UART FTDI"): say each once.
        if (text.isEmpty() || text == QLatin1String("n/a"))
            return;
        // Case-insensitive containment: a manufacturer "FTDI" is dropped after a description that
        // holds it, but a longer text after a shorter one is still kept.
        for (const QString &p : parts)
            if (p.contains(text, Qt::CaseInsensitive))
                return;
        parts.append(text);
    };
    add(port.description);
    add(port.manufacturer);
    if (port.usb)
        parts.append(QStringLiteral("USB %1:%2")
                         .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                         .arg(port.productId, 4, 16, QLatin1Char('0')));
    // A label must not hide the device: the port name is the text before " (".
    QString label = parts.join(QStringLiteral(", "));
    // Example: a description "Port (COM)" ends up as "Port COM".
    label.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return label.isEmpty() ? port.name
                           : port.name + QStringLiteral(" (") + label + QLatin1Char(')');
}

bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros do not count; then the longer number is the larger.
            while (i + 1 < ei && a[i] == QLatin1Char('0'))
                ++i;
            while (j + 1 < ej && b[j] == QLatin1Char('0'))
                ++j;
            // Example: "COM02" against "COM10" compares "2" with "10"; the shorter run is the
            // smaller number, so true.
            if (ei - i != ej - j)
                return ei - i < ej - j;
            // Runs of equal length compare digit by digit, which matches their numeric order.
            const int c = QStringView(a).mid(i, ei - i).compare(QStringView(b).mid(j, ej - j));
            if (c != 0)
                return c < 0;
            i = ei;
            j = ej;
        } else {
            // Other characters compare by UTF-16 code unit, so case matters.
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // With the compared parts equal, the string with less left over comes first; equal strings
    // give false both ways.
    return a.size() - i < b.size() - j;
}

void order(QList<SerialPortDetails> &ports)
{
    std::stable_sort(ports.begin(), ports.end(),
                     [](const SerialPortDetails &a, const SerialPortDetails &b) {
                         // A USB port sorts first; stable_sort keeps the system's order for equal
                         // names.
                         if (a.usb != b.usb)
                             return a.usb;
                         return naturalLess(a.name, b.name);
                     });
}

} // namespace PortList

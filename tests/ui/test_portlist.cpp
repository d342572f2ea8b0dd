// Ports a person recognises: what the system knows of each port beside its
// device, USB serial adapters first, the port used last chosen again.
#include "ui/ConnectDialog.h"
#include "ui/PortList.h"

#include <QComboBox>
#include <QTest>

namespace {

// Builds a USB port's details with vendor and product ids; plainPort below sets only the name and
// description, leaving the rest as SerialPortDetails default-constructs them.
SerialPortDetails usbPort(const QString &name, const QString &description,
                          const QString &manufacturer, quint16 vid, quint16 pid)
{
    SerialPortDetails p;
    p.name = name;
    p.description = description;
    p.manufacturer = manufacturer;
    p.usb = true;
    p.vendorId = vid;
    p.productId = pid;
    return p;
}

SerialPortDetails plainPort(const QString &name, const QString &description = {})
{
    SerialPortDetails p;
    p.name = name;
    p.description = description;
    return p;
}

// Lists a combo box's item texts in order, so a whole list can be compared at once.
QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

// Lets QTest data columns and QFETCH hold SerialPortDetails values.
Q_DECLARE_METATYPE(SerialPortDetails)

class TestPortList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows trace the text: the device, then in brackets the description, the manufacturer unless
    // the description already names it, and "USB vid:pid" as four lowercase hex digits each;
    // brackets inside a description are dropped, and "n/a" counts as empty.
    void itemText_data()
    {
        QTest::addColumn<SerialPortDetails>("port");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing known") << plainPort("/dev/ttyS0") << "/dev/ttyS0";
        QTest::newRow("usb adapter")
            << usbPort("/dev/ttyUSB0", "FT232R USB UART", "FTDI", 0x0403, 0x6001)
            << "/dev/ttyUSB0 (FT232R USB UART, FTDI, USB 0403:6001)";
        QTest::newRow("maker already in the description")
            << usbPort("/dev/ttyUSB1", "Prolific PL2303 adapter", "Prolific", 0x067b, 0x2303)
            << "/dev/ttyUSB1 (Prolific PL2303 adapter, USB 067b:2303)";
        QTest::newRow("usb ids only")
            << usbPort("/dev/ttyACM0", "", "", 0x1a86, 0x7523) << "/dev/ttyACM0 (USB 1a86:7523)";
        QTest::newRow("brackets in a description do not hide the device")
            << plainPort("/dev/ttyS1", "16550A (onboard)") << "/dev/ttyS1 (16550A onboard)";
        QTest::newRow("n/a is nothing") << plainPort("/dev/ttyS2", "n/a") << "/dev/ttyS2";
    }
    void itemText()
    {
        QFETCH(SerialPortDetails, port);
        QFETCH(QString, text);
        QCOMPARE(PortList::itemText(port), text);
        // The connection takes the device back out of the text.
        QCOMPARE(ConnectDialog::portNameOf(text), port.name);
    }

    // USB adapters come first, and names compare numerically where digits differ, so ttyUSB2 sorts
    // before ttyUSB10; the plain ports follow, with /dev/pts/3 before /dev/ttyS0.
    void usbAdaptersFirstThenByName()
    {
        QList<SerialPortDetails> ports{
            plainPort("/dev/ttyS0"), usbPort("/dev/ttyUSB10", "B", "", 1, 2),
            plainPort("/dev/pts/3"), usbPort("/dev/ttyUSB2", "A", "", 1, 2)};
        PortList::order(ports);
        QStringList names;
        for (const SerialPortDetails &p : ports)
            names << p.name;
        QCOMPARE(names, (QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/pts/3", "/dev/ttyS0"}));
    }

    // The dialog lists the ports with their details and keeps the port used
    // last, found by its device even when its description changed.
    void dialogShowsDetailsAndKeepsTheLastPort()
    {
        QList<SerialPortDetails> known{
            plainPort("/dev/ttyS0"),
            usbPort("/dev/ttyUSB0", "CP2102 USB to UART Bridge Controller", "Silicon Labs", 0x10c4,
                    0xea60),
            usbPort("/dev/ttyUSB1", "FT232R USB UART", "FTDI", 0x0403, 0x6001)};
        ConnectDialog dlg;
        // Both sources capture known by reference, so the description changed below reaches the
        // dialog when it next reads the ports.
        dlg.setPortSource([&known] {
            QStringList names;
            for (const SerialPortDetails &p : known)
                names << p.name;
            return names;
        });
        dlg.setPortDetailsSource([&known] { return known; });
        dlg.refreshPorts();
        // The USB adapters come first and ttyS0 last, as PortList::order sorts them.
        QCOMPARE(
            items(dlg.portsBox()),
            (QStringList{"/dev/ttyUSB0 (CP2102 USB to UART Bridge Controller, Silicon Labs, USB "
                         "10c4:ea60)",
                         "/dev/ttyUSB1 (FT232R USB UART, FTDI, USB 0403:6001)", "/dev/ttyS0"}));

        // The last session's port, as current.ini keeps its text.
        dlg.setPortText(QStringLiteral("/dev/ttyUSB1 (FT232R USB UART, FTDI, USB 0403:6001)"));
        known[2].description = QStringLiteral("FT232R USB UART rev 2");
        // The expected text below carries the new description, so showing the dialog re-reads the
        // details and finds the saved port by its device, not by its old text.
        dlg.show();
        QCOMPARE(dlg.portName(), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(dlg.portText(),
                 QStringLiteral("/dev/ttyUSB1 (FT232R USB UART rev 2, FTDI, USB 0403:6001)"));
        dlg.reject();
    }
};

QTEST_MAIN(TestPortList)
#include "test_portlist.moc"

// The simulated panel's sensor and key fob records: what a write may hold.
#include "sim/PanelModel.h"
#include "sim/RadioDevices.h"

#include <QTest>

using sim::Answer;
using sim::PanelModel;
namespace Devices = sim::RadioDevices;

class TestDeviceRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writes_data();
    void writes();
};

void TestDeviceRecords::writes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("read");   // the read after it
    QTest::addColumn<QString>("stored"); // its answer
    // Each row writes a slot record and then reads a slot back. A refused write leaves the empty
    // form: the slot number followed by FFFFF for sensors, or by FF for fobs.
    QTest::newRow("sensor") << "+z07=0741031" << true << "+z07"
                            << "0741031";
    // Type F turns the whole record into the empty form, whatever the other digits held.
    QTest::newRow("type F empties the slot") << "+z07=07F1000" << true << "+z07"
                                             << "07FFFFF";
    QTest::newRow("textless type") << "+z07=07E6000" << true << "+z07"
                                   << "07E6000";
    QTest::newRow("delay 240 s") << "+z20=20163C2" << true << "+z20"
                                 << "20163C2";
    QTest::newRow("type 0") << "+z07=0701000" << false << "+z07"
                            << "07FFFFF";
    QTest::newRow("partition 7") << "+z07=0747031" << false << "+z07"
                                 << "07FFFFF";
    QTest::newRow("delay 3D") << "+z07=07413D1" << false << "+z07"
                              << "07FFFFF";
    QTest::newRow("zone 3") << "+z07=0741033" << false << "+z07"
                            << "07FFFFF";
    // The record must begin with the command's own slot number, so 08 written under z07 is
    // refused.
    QTest::newRow("another slot's record") << "+z07=0841031" << false << "+z07"
                                           << "07FFFFF";
    QTest::newRow("fob") << "+b03=0305" << true << "+b03"
                         << "0305";
    QTest::newRow("fob with no partition") << "+b03=0300" << true << "+b03"
                                           << "0300";
    QTest::newRow("fob emptied") << "+b03=03FF" << true << "+b03"
                                 << "03FF";
    QTest::newRow("fob partition 7") << "+b03=0340" << false << "+b03"
                                     << "03FF";
    // Slot 0x11 (17) is refused, and slot 10 still reads as empty, so nothing reached the
    // neighbouring slot.
    QTest::newRow("fob 17") << "+b11=1101" << false << "+b10"
                            << "10FF";
}

// After each row the plain name store is also checked, so slot parsing does not swallow names that
// begin with z.
void TestDeviceRecords::writes()
{
    QFETCH(QString, command);
    QFETCH(bool, accepted);
    QFETCH(QString, read);
    QFETCH(QString, stored);
    PanelModel m;
    QCOMPARE(m.answer(command).kind, accepted ? Answer::Kind::Ok : Answer::Kind::Err);
    QCOMPARE(m.answer(read).text, stored);
    // Names that are no slot command stay the plain store's.
    m.setSetting("zz", "12");
    QCOMPARE(m.answer("+zz").text, "12");
}

// No application object is created, because these slots use no timers or events.
QTEST_APPLESS_MAIN(TestDeviceRecords)
#include "test_device_records.moc"

// The block transfer against the simulated panel: a whole image, a resumed
// one, a reply naming another block, a refused finish, a lost link, and
// transfers dropped by the GSM modem and resumed on the next call.
#include "transfer_fixture.h"

#include "firmware/BlockCodec.h"
#include "link/Timeouts.h"
#include "sim/PanelModel.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
QStringList recordsOf(const FirmwareImage &image)
{
    QStringList rows;
    for (int k = 1; k <= image.recordCount(); ++k)
        rows << image.recordData(k);
    return rows;
}

QStringList blockCommands(const QStringList &commands)
{
    QStringList out;
    for (const QString &c : commands)
        if (c.startsWith(QLatin1String("+W")) || c.startsWith(QLatin1String("+EE")))
            out << c;
    return out;
}
} // namespace

class FirmwareTransferTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeImage();
    void resumeAtRow41();
    void otherBlockNumberFails();
    void refusedFinish();
    void lostLinkEndsAtOnce();
    void deadLineEndsTransfer();
    void droppedCallsResume_data();
    void droppedCallsResume();
};

void FirmwareTransferTest::wholeImage()
{
    TransferRig t;
    QVERIFY(t.connect());
    const FirmwareImage image = testImage(2);
    const QList<FirmwareBlock> blocks = imageBlocks(image);
    t.rig.panel.clearCommands();
    QCOMPARE(t.send(blocks), TransferOutcome::Sent);

    const QStringList sent = blockCommands(t.rig.panel.commands());
    QCOMPARE(sent.size(), 1966 + 1);
    QVERIFY(sent.at(1965).startsWith(QLatin1String("+W1EB4:")));
    QVERIFY(sent.last().startsWith(QLatin1String("+EE")));
    QCOMPARE(t.steps, 1966);
    const sim::FirmwareReceiver fw = t.receiver();
    QCOMPARE(fw.imagesStored, 1);
    QCOMPARE(fw.storedRows, recordsOf(image));
    // The finished transfer leaves nothing to resume.
    QCOMPARE(t.resume.nextRow, 1);
    QString payload;
    QVERIFY(t.rig.dev.Request("+v", payload, {.endMarker = "OK\r", .attempts = 1}));
    QCOMPARE(payload, QStringLiteral("14.010.059"));
}

void FirmwareTransferTest::resumeAtRow41()
{
    TransferRig t;
    QVERIFY(t.connect());
    const FirmwareImage image = testImage(1);
    const QList<FirmwareBlock> blocks = imageBlocks(image);
    // An earlier call took blocks 0000..0024 (rows 1..40).
    TransferSum sum;
    t.rig.panel.withModel([&](sim::PanelModel &m) {
        for (int b = 0; b < 10; ++b) {
            m.firmware->blocks.insert(b * 4, blocks.at(b).data);
            sum.fold(blockCheckByte(blocks.at(b).data));
        }
    });
    QCOMPARE(sum.index, 3);
    t.resume.nextRow = 41;
    t.resume.sum = sum;
    t.resume.imageKey = blocksKey(blocks);
    t.rig.panel.clearCommands();
    QCOMPARE(t.send(blocks), TransferOutcome::Sent);

    const QStringList sent = blockCommands(t.rig.panel.commands());
    QCOMPARE(sent.first(), blockCommand(blocks.at(10)));
    QVERIFY(sent.first().startsWith(QLatin1String("+W0028:")));
    QCOMPARE(sent.size(), 1966 - 10 + 1);
    QCOMPARE(t.steps, 1966); // skipped blocks count too
    const sim::FirmwareReceiver fw = t.receiver();
    QCOMPARE(fw.finishRefused, 0);
    QCOMPARE(fw.storedRows, recordsOf(image));
}

void FirmwareTransferTest::otherBlockNumberFails()
{
    TransferRig t;
    QVERIFY(t.connect());
    const QList<FirmwareBlock> blocks = imageBlocks(testImage(2));
    const QString first = blockCommand(blocks.at(0));
    // Each try ends with "OK", but names block 0004.
    for (int i = 0; i < 3; ++i)
        t.rig.panel.expect(first, {{(first + "\r\n0004\r\nOK\r\n").toLatin1(), 0}});
    t.rig.panel.clearCommands();
    QCOMPARE(t.send(blocks), TransferOutcome::BlockFailed);
    QCOMPARE(blockCommands(t.rig.panel.commands()), QStringList(3, first));
    QCOMPARE(t.resume.nextRow, 1);
    QCOMPARE(t.steps, 0);
}

void FirmwareTransferTest::refusedFinish()
{
    TransferRig t;
    QVERIFY(t.connect());
    FirmwareImage image = testImage(3);
    image.lines = image.lines.mid(0, 1 + 12); // three blocks are enough here
    const QList<FirmwareBlock> blocks = imageBlocks(image);
    // A check byte the panel never saw: its sum differs.
    t.rig.panel.withModel([&](sim::PanelModel &m) { m.firmware->blocks.insert(0x40, "5A"); });
    t.rig.panel.clearCommands();
    QCOMPARE(t.send(blocks), TransferOutcome::FinishFailed);
    const QStringList sent = blockCommands(t.rig.panel.commands());
    QCOMPARE(sent.size(), 3 + 3);
    QCOMPARE(sent.mid(3), QStringList(3, sent.last()));
    QCOMPARE(t.receiver().finishRefused, 3);
    QCOMPARE(t.receiver().imagesStored, 0);
    // Every block was confirmed: the next attempt sends the whole image again.
    QCOMPARE(t.resume.nextRow, 1);
}

void FirmwareTransferTest::lostLinkEndsAtOnce()
{
    TransferRig t(true);
    QVERIFY(t.connect());
    const QList<FirmwareBlock> blocks = imageBlocks(testImage(2));
    t.rig.panel.clearCommands();
    t.rig.panel.linkLossInNextReply();
    QCOMPARE(t.send(blocks), TransferOutcome::BlockFailed);
    QCOMPARE(blockCommands(t.rig.panel.commands()), QStringList{blockCommand(blocks.at(0))});
    QVERIFY(t.workerEnded());
}

void FirmwareTransferTest::deadLineEndsTransfer()
{
    // The real waits of a transfer (3 tries of 3 attempts of 30 s a block)
    // at a tenth: a line that dies ends it at the dead-line time, not 27 s.
    Timeouts::setScale(0.1);
    struct Restore
    {
        ~Restore() { Timeouts::setScale(1); }
    } restore;
    TransferRig t;
    t.timings = TransferTimings{};
    QVERIFY(t.connect());
    const QList<FirmwareBlock> blocks = imageBlocks(testImage(2));
    // Ten blocks go through, then nothing answers.
    t.rig.panel.setDieAfter(int(t.rig.panel.commands().size()) + 10,
                            sim::PanelSim::DieMode::Silent);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(t.send(blocks), TransferOutcome::BlockFailed);
    const qint64 took = clock.elapsed();
    const int deadMs = Timeouts::scaled(Timeouts::DeadLineMs);
    QVERIFY2(took >= deadMs - 100 && took < deadMs + 4000, qPrintable(QString::number(took)));
    QVERIFY(t.workerEnded());
    QVERIFY(t.rig.modem->lineDead());
    // The next session goes on after the ten blocks the panel confirmed.
    QCOMPARE(t.resume.nextRow, 10 * 4 + 1);
}

void FirmwareTransferTest::droppedCallsResume_data()
{
    QTest::addColumn<int>("dropAt"); // block index
    QTest::newRow("first block") << 0;
    QTest::newRow("block 0028") << 10;
    QTest::newRow("last block") << 1965;
}

void FirmwareTransferTest::droppedCallsResume()
{
    QFETCH(int, dropAt);
    TransferRig t(true);
    QVERIFY(t.connect());
    const FirmwareImage image = testImage(2);
    const QList<FirmwareBlock> blocks = imageBlocks(image);
    t.modem->dropCallOn(blockCommand(blocks.at(dropAt)));
    QCOMPARE(t.send(blocks), TransferOutcome::BlockFailed);
    QVERIFY(t.workerEnded());
    QCOMPARE(t.resume.nextRow, dropAt * 4 + 1);
    t.modem->dropCallOn(QString());

    // The next call goes on with the first block the panel did not confirm.
    QVERIFY(t.connect());
    t.rig.panel.clearCommands();
    QCOMPARE(t.send(blocks), TransferOutcome::Sent);
    const QStringList sent = blockCommands(t.rig.panel.commands());
    QCOMPARE(sent.first(), blockCommand(blocks.at(dropAt)));
    QCOMPARE(sent.size(), 1966 - dropAt + 1);
    const sim::FirmwareReceiver fw = t.receiver();
    QCOMPARE(fw.finishRefused, 0);
    QCOMPARE(fw.storedRows, recordsOf(image));
}

QTEST_MAIN(FirmwareTransferTest)
#include "test_firmware_transfer.moc"

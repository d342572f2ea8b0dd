// The pure parts of the firmware update: the installed-image container and
// its version, the Intel HEX reader, blocks, check bytes, the transfer sum,
// the confirmation, the offer rule and the image picking.
#include "transfer_fixture.h"

#include "firmware/BlockCodec.h"
#include "firmware/FirmwareImage.h"
#include "firmware/HexFile.h"
#include "firmware/UpdateRules.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"

#include <QFile>
#include <QTest>

namespace {
// An Intel HEX data record with its checksum.
QByteArray record(int address, const QByteArray &bytes, int type = 0)
{
    // Writes the byte count, two address bytes (high first), the type, the data, and a checksum
    // that brings the sum of all bytes to zero modulo 256. For example, record(0, {}, 1) sums to
    // 1, gets checksum FF and yields ":00000001FF\r\n". The char casts keep only the address's low
    // 16 bits.
    QByteArray rec;
    rec.append(char(bytes.size()));
    rec.append(char(address >> 8));
    rec.append(char(address));
    rec.append(char(type));
    rec.append(bytes);
    quint8 sum = 0;
    for (char b : rec)
        sum += quint8(b);
    rec.append(char(quint8(-sum)));
    return ':' + rec.toHex().toUpper() + "\r\n";
}

QByteArray row(int fill)
{
    // Sixteen bytes of one value, the size of one row.
    return QByteArray(16, char(fill));
}

QString hexRow(int fill)
{
    // The row as 32 upper-case hex digits, the form records and blocks are compared in.
    return QString::fromLatin1(row(fill).toHex().toUpper());
}

// Container text of n records with the given VER line.
QByteArray container(const QByteArray &ver, int records)
{
    QByteArray text = ver + "\r\n";
    // Addresses step by 16 and wrap at 0x10000, so record 4096 starts a new segment at address 0.
    // Fill values wrap at 256.
    for (int r = 0; r < records; ++r)
        text += record(r * 16 & 0xFFFF, row(r & 0xFF));
    return text;
}
} // namespace

class FirmwareCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void containerAccepted();
    void containerRefused_data();
    void containerRefused();
    void version_data();
    void version();
    void imageBlocksOfTestImages_data();
    void imageBlocksOfTestImages();
    void shortLastBlocks();
    void checkByteAndCommand();
    void transferSumRotates();
    void confirmation_data();
    void confirmation();
    void hexReader_data();
    void hexReader();
    void objcopyFile();
    void offerRule_data();
    void offerRule();
    void offerRuleByTheImageSent_data();
    void offerRuleByTheImageSent();
    void imagePicking_data();
    void imagePicking();
    void progressTotals();
};

void FirmwareCodecTest::containerAccepted()
{
    FirmwareImage image;
    QString error;
    // Two segments, LF line ends and a trailing blank line are fine.
    QByteArray text = container("VER 14.010.059", 4097);
    text.replace("\r\n", "\n");
    QVERIFY2(readImageContainer(text + "\n", image, &error), qPrintable(error));
    // 4097 records are 4096 in the first segment plus one in the second.
    QCOMPARE(image.recordCount(), 4097);
    // recordData counts from 1, so record 4097 is loop index 4096, whose fill is 4096 & 0xFF = 0.
    QCOMPARE(image.recordData(4097), hexRow(4096 & 0xFF));
    QCOMPARE(image.verLine(), QStringLiteral("VER 14.010.059"));
}

void FirmwareCodecTest::containerRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    const QByteArray good = container("VER 14.010.053", 3);
    QTest::newRow("empty") << QByteArray() << "VER";
    // Cutting up to the first newline removes the VER line.
    QTest::newRow("no VER line") << good.mid(good.indexOf('\n') + 1) << "VER";
    QTest::newRow("VER without a version")
        << QByteArray("VER test\r\n") + record(0, row(1)) << "версии";
    QTest::newRow("no records") << QByteArray("VER 14.010.053\r\n") << "нет записей";
    QTest::newRow("8-byte record")
        << QByteArray("VER 14.010.053\r\n") + record(0, QByteArray(8, 'a')) << "строка 2";
    QTest::newRow("address record")
        << QByteArray("VER 14.010.053\r\n") + record(0, QByteArray(16, 0), 4) << "строка 2";
    // Address 0x10 is skipped between 0 and 0x20, so the error names the third line.
    QTest::newRow("address out of order")
        << QByteArray("VER 14.010.053\r\n") + record(0, row(0)) + record(0x20, row(1))
        << "строка 3";
    QTest::newRow("not hex") << QByteArray("VER 14.010.053\r\n:10000000") + QByteArray(34, 'G')
                             << "строка 2";
    // 8193 records wrap the address twice, and the error cites the limit 8192.
    QTest::newRow("three segments") << container("VER 14.010.053", 8193) << "8192";
}

void FirmwareCodecTest::containerRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    FirmwareImage image;
    // The image starts with stale content, so the test proves that a refused container leaves it
    // empty.
    image.lines = {QStringLiteral("stale")};
    QString message;
    QVERIFY(!readImageContainer(text, image, &message));
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY(image.isEmpty());
}

void FirmwareCodecTest::version_data()
{
    QTest::addColumn<QString>("ver");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("suffix");

    // The second and third number groups give line and build. In the too-large case, the oversized
    // middle group gives line -1 while the build is still read.
    QTest::newRow("image 1") << "VER 14.010.053" << true << 10 << 53 << "";
    QTest::newRow("image 2, test mark")
        << "VER 14.010.059 TEST IMAGE, simulator only" << true << 10 << 59 << "";
    QTest::newRow("letter suffix") << "VER 14.010.060b" << true << 10 << 60 << "b";
    QTest::newRow("too large") << "VER 14.99999999999.1" << true << -1 << 1 << "";
    QTest::newRow("none") << "VER" << false << -1 << -1 << "";
}

void FirmwareCodecTest::version()
{
    QFETCH(QString, ver);
    const ImageVersion v = readImageVersion(ver);
    QTEST(v.found, "found");
    QTEST(v.line, "line");
    QTEST(v.build, "build");
    QTEST(v.suffix, "suffix");
}

void FirmwareCodecTest::imageBlocksOfTestImages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("last");

    // 7864 records in blocks of four give 1966 blocks. The last block starts at zero-based record
    // 7860 = 0x1EB4.
    QTest::newRow("image 1") << 1 << 7864 << 1966 << "1EB4";
    QTest::newRow("image 2") << 2 << 7864 << 1966 << "1EB4";
    // 7856 records give 1964 blocks, and the last starts at record 7852 = 0x1EAC.
    QTest::newRow("image 3") << 3 << 7856 << 1964 << "1EAC";
}

void FirmwareCodecTest::imageBlocksOfTestImages()
{
    QFETCH(int, id);
    const FirmwareImage image = testImage(id);
    QTEST(image.recordCount(), "records");
    const QList<FirmwareBlock> blocks = imageBlocks(image);
    QTEST(int(blocks.size()), "blocks");
    QTEST(blocks.last().number, "last");
    // A block number is the zero-based index of its first record in four hex digits, while
    // recordData counts from 1, so block 0004 holds records 5 to 8.
    QCOMPARE(blocks.at(1).number, QStringLiteral("0004"));
    QCOMPARE(blocks.at(1).data,
             image.recordData(5) + image.recordData(6) + image.recordData(7) + image.recordData(8));
    QVERIFY(readImageVersion(image.verLine()).found);
    QVERIFY(image.verLine().contains(QLatin1String("TEST IMAGE")));
}

void FirmwareCodecTest::shortLastBlocks()
{
    // An installed image sends only the records it has ...
    FirmwareImage image;
    QVERIFY(readImageContainer(container("VER 14.010.053", 9), image));
    const QList<FirmwareBlock> blocks = imageBlocks(image);
    // 9 records make blocks of 4, 4 and 1. The last, numbered 0008, holds a single row with no
    // padding.
    QCOMPARE(blocks.size(), 3);
    QCOMPARE(blocks.last().number, QStringLiteral("0008"));
    QCOMPARE(blocks.last().data, hexRow(8));
    QCOMPARE(blocks.last().rows, 1);

    // ... a file fills its last block up with FF.
    QList<HexRow> rows;
    for (int r = 0; r < 5; ++r)
        rows.append(
            {QStringLiteral("%1").arg(0x100 + r, 4, 16, QLatin1Char('0')).toUpper(), hexRow(r)});
    const QList<FirmwareBlock> fb = fileBlocks(rows);
    // Five rows numbered 0100 to 0104 make one full block and one of a single row. The second is
    // filled up with three rows of FF, which is 96 hex digits.
    QCOMPARE(fb.size(), 2);
    QCOMPARE(fb.at(1).number, QStringLiteral("0104"));
    QCOMPARE(fb.at(1).data, hexRow(4) + QString(96, QLatin1Char('F')));
    // Sixteen equal bytes and the FF padding cancel out.
    QCOMPARE(blockCommand(fb.at(1)),
             QStringLiteral("+W0104:") + fb.at(1).data + QStringLiteral(":00"));
}

void FirmwareCodecTest::checkByteAndCommand()
{
    // These cases match an XOR of the bytes: 01 ^ 02 = 03, FF ^ FF ^ 0F = 0F, and no bytes at all
    // give 0.
    QCOMPARE(blockCheckByte(u""), quint8(0));
    QCOMPARE(blockCheckByte(u"0102"), quint8(3));
    QCOMPARE(blockCheckByte(u"FFFF0F"), quint8(0x0F));
    FirmwareBlock b{QStringLiteral("1EB4"), QStringLiteral("5A0F") + hexRow(0x33), 0, 1};
    // 5A ^ 0F = 55, and the sixteen 33 bytes cancel in pairs, so the command ends in :55.
    QCOMPARE(blockCommand(b), QStringLiteral("+W1EB4:") + b.data + QStringLiteral(":55"));
}

void FirmwareCodecTest::transferSumRotates()
{
    TransferSum s;
    // Blocks 0 and 1 into A, 2 and 3 into B, 4 and 5 into C, 6 and 7 into D, 8 into A again.
    const quint8 checks[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x03};
    for (quint8 c : checks)
        s.fold(c);
    // Taken as XOR: A = 01 ^ 02 ^ 03 = 00, B = 04 ^ 08 = 0C, C = 10 ^ 20 = 30 and D = 40 ^ 80 =
    // C0, written after +EE in that order.
    QCOMPARE(s.finishCommand(), QStringLiteral("+EE000C30C0"));
    QCOMPARE(s.index, 2);
    TransferSum t;
    for (int i = 0; i < 8; ++i)
        t.fold(0xAB);
    // Eight equal check bytes go two into each of A to D and cancel, leaving all four zero.
    QCOMPARE(t.finishCommand(), QStringLiteral("+EE00000000"));
    QCOMPARE(t.index, 1);
}

void FirmwareCodecTest::confirmation_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("its number") << "0028" << true;
    // Blanks around the number and text after it are accepted. A different or shorter number, an
    // empty payload or ERR is not.
    QTest::newRow("blanks around") << " 0028\r\n" << true;
    QTest::newRow("more after the number") << "0028 OK" << true;
    QTest::newRow("another block") << "002C" << false;
    QTest::newRow("short") << "002" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("ERR") << "ERR" << false;
}

void FirmwareCodecTest::confirmation()
{
    QFETCH(QString, payload);
    QTEST(blockConfirmed(payload, QStringLiteral("0028")), "confirmed");
}

void FirmwareCodecTest::hexReader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("line");

    using Stop = HexReadResult::Stop;
    const QString ff = QString(32, QLatin1Char('F'));
    QTest::newRow("0, 10, 30 ends after the second row")
        << record(0, row(1)) + record(0x10, row(2)) + record(0x30, row(3))
        << QStringList{"0000", "0001"} << QStringList{hexRow(1), hexRow(2)} << int(Stop::Gap) << 3;
    QTest::newRow("a repeated address overwrites its row")
        << record(0x20, row(1)) + record(0x20, row(2)) + record(0x30, row(3))
        << QStringList{"0002", "0003"} << QStringList{hexRow(2), hexRow(3)} << int(Stop::EndOfFile)
        << 0;
    // Without address records, addresses that wrap past FFF0 continue as rows 1000 and on instead
    // of overwriting row 0000.
    QTest::newRow("past FFF0 without address records: rows 1000 on")
        << record(0xFFE0, row(1)) + record(0xFFF0, row(2)) + record(0, row(3)) +
               record(0x10, row(4))
        << QStringList{"0FFE", "0FFF", "1000", "1001"}
        << QStringList{hexRow(1), hexRow(2), hexRow(3), hexRow(4)} << int(Stop::EndOfFile) << 0;
    QTest::newRow("extended linear address record")
        << record(0xFFF0, row(1)) + record(0, QByteArray::fromHex("0001"), 4) + record(0, row(2)) +
               record(0, QByteArray(), 1) + record(0x10, row(9))
        << QStringList{"0FFF", "1000"} << QStringList{hexRow(1), hexRow(2)} << int(Stop::EndRecord)
        << 4;
    // The segment value 1000 counts sixteen times over, 0x10000, which again is row 1000.
    QTest::newRow("extended segment address record")
        << record(0, QByteArray::fromHex("1000"), 2) + record(0, row(5)) << QStringList{"1000"}
        << QStringList{hexRow(5)} << int(Stop::EndOfFile) << 0;
    // An 8-byte record fills half a row, and a 16-byte record at 0x08 spills into the next row.
    // Bytes never written stay FF.
    QTest::newRow("short records leave FF; a record may cross rows")
        << record(0, QByteArray(8, 1)) + record(0x08, QByteArray(16, 2))
        << QStringList{"0000", "0001"}
        << QStringList{QStringLiteral("01").repeated(8) + QStringLiteral("02").repeated(8),
                       QStringLiteral("02").repeated(8) + ff.left(16)}
        << int(Stop::EndOfFile) << 0;
    QTest::newRow("bad checksum ends the reading")
        << record(0, row(1)) + QByteArray(record(0x10, row(2))).replace(41, 1, "0")
        << QStringList{"0000"} << QStringList{hexRow(1)} << int(Stop::BadChecksum) << 2;
    QTest::newRow("line too short for an address")
        << record(0, row(1)) + ":0100\r\n"
        << QStringList{"0000"} << QStringList{hexRow(1)} << int(Stop::BadLine) << 2;
    QTest::newRow("not a record") << QByteArray("hello\r\n") << QStringList{} << QStringList{}
                                  << int(Stop::BadLine) << 1;
    // Type-5 records are skipped, and lower-case digits and LF line ends read like upper case and
    // CR LF.
    QTest::newRow("start address records are skipped; lower case, LF")
        << record(0, QByteArray::fromHex("00001000"), 5).toLower().replace("\r", "") +
               record(0, row(0xAB)).toLower()
        << QStringList{"0000"} << QStringList{hexRow(0xAB)} << int(Stop::EndOfFile) << 0;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{}
                                << int(Stop::EndOfFile) << 0;
}

void FirmwareCodecTest::hexReader()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, data);
    const HexReadResult r = readHexFile(file);
    QStringList gotNumbers, gotData;
    for (const HexRow &row : r.rows) {
        gotNumbers << row.number;
        gotData << row.data;
    }
    QCOMPARE(gotNumbers, numbers);
    QCOMPARE(gotData, data);
    QTEST(int(r.stop), "stop");
    QTEST(r.line, "line");
    // The stop text must be empty exactly when the result is clean.
    QCOMPARE(r.stopText().isEmpty(), r.clean());
}

void FirmwareCodecTest::objcopyFile()
{
    QFile bin(QStringLiteral(OBJCOPY_BIN));
    QFile hex(QStringLiteral(OBJCOPY_HEX));
    QVERIFY(bin.open(QIODevice::ReadOnly));
    QVERIFY(hex.open(QIODevice::ReadOnly));
    const QByteArray bytes = bin.readAll();
    const QByteArray text = hex.readAll();
    // objcopy's own address record, CR LF line ends.
    QVERIFY(text.contains(":020000021000EC\r\n") || text.contains(":020000040001F9\r\n"));
    const HexReadResult r = readHexFile(text);
    QCOMPARE(r.stop, HexReadResult::Stop::EndRecord);
    // There is one row per 16 bytes of the binary, rounded up.
    QCOMPARE(r.rows.size(), (bytes.size() + 15) / 16);
    QCOMPARE(r.rows.at(0x1000).number, QStringLiteral("1000"));
    QString all;
    for (const HexRow &row : r.rows)
        all += row.data;
    QString expected = QString::fromLatin1(bytes.toHex().toUpper());
    // Unused bytes of the last row read FF, so the expected text is padded with F to the rows'
    // full length.
    expected += QString(all.size() - expected.size(), QLatin1Char('F'));
    QCOMPARE(all, expected);
}

void FirmwareCodecTest::offerRule_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("offered");

    QTest::newRow("14.010.053 against 059") << 10 << 53 << "VER 14.010.059" << true;
    QTest::newRow("14.010.059 against 059") << 10 << 59 << "VER 14.010.059" << false;
    QTest::newRow("14.010.060 against 059") << 10 << 60 << "VER 14.010.059" << false;
    QTest::newRow("build 18 is never offered") << 10 << 18 << "VER 14.010.059" << false;
    QTest::newRow("line 3") << 3 << 39 << "VER 14.010.059" << false;
    QTest::newRow("older line of the image") << 10 << 1 << "VER 14.011.001" << true;
    QTest::newRow("no reference version") << 10 << 53 << "VER" << false;
}

void FirmwareCodecTest::offerRule()
{
    QFETCH(int, line);
    QFETCH(int, build);
    QFETCH(QString, reference);
    // Only line and build are set on the identity, and the rest keeps its defaults.
    PanelIdentity id;
    id.FirmwareLine = quint16(line);
    id.FirmwareBuild = quint16(build);
    QTEST(updateOffered(id, readImageVersion(reference)), "offered");
}

// Image 2 says an update is due, but the image that fits the panel is what
// goes out: the version the panel runs (or an older one) is no update.
void FirmwareCodecTest::offerRuleByTheImageSent_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("offered");
    QTest::newRow("053 panel, image 1 is 053") << 53 << "VER 14.010.053" << false;
    QTest::newRow("053 panel, image 2 is 059") << 53 << "VER 14.010.059" << true;
    QTest::newRow("055 panel, image 053 would go back") << 55 << "VER 14.010.053" << false;
    QTest::newRow("053 panel, image 054") << 53 << "VER 14.010.054" << true;
    QTest::newRow("image without a version") << 53 << "VER" << false;
}

void FirmwareCodecTest::offerRuleByTheImageSent()
{
    QFETCH(int, build);
    QFETCH(QString, chosen);
    PanelIdentity id;
    id.FirmwareLine = 10;
    id.FirmwareBuild = quint16(build);
    // The first version is the reference image's and the second the chosen image's. Per the cases
    // above, the chosen one must be newer than the panel's build.
    QTEST(updateOffered(id, readImageVersion(QStringLiteral("VER 14.010.059")),
                        readImageVersion(chosen)),
          "offered");
}

void FirmwareCodecTest::imagePicking_data()
{
    QTest::addColumn<int>("chip");
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("dk");
    QTest::addColumn<int>("image");
    // Chip, board and dk kinds select the image id, and 0 means that no image fits.
    QTest::newRow("PIC18F6722") << 1 << 2 << 2 << 1;
    QTest::newRow("PIC18F67K22, standard board") << 2 << 1 << 2 << 2;
    QTest::newRow("variant board, dk 2") << 2 << 2 << 2 << 3;
    QTest::newRow("variant board, dk 1") << 2 << 2 << 1 << 2;
    QTest::newRow("unknown board") << 2 << 5 << 1 << 0;
}

void FirmwareCodecTest::imagePicking()
{
    QFETCH(int, chip);
    QFETCH(int, board);
    QFETCH(int, dk);
    TOutArray queue;
    // The device is built on a queue of its own, and only ImageChoice is called on it.
    TDevVelmar dev(&queue);
    dev.id.ChipKind = chip;
    dev.id.BoardKind = board;
    dev.id.DkKind = dk;
    QTEST(dev.ImageChoice(0), "image");
}

void FirmwareCodecTest::progressTotals()
{
    // The totals are written as a block count plus a second term: 1966 + 303 for 7865 records, and
    // 2 + 102 for 9 file rows, which make two blocks of four rows.
    QCOMPARE(imageProgressTotal(7865), 1966 + 303);
    QCOMPARE(fileProgressTotal(9), 2 + 102);
}

QTEST_MAIN(FirmwareCodecTest)
#include "test_firmware_codec.moc"

// A firmware file the installer picks: HEX or an installed image, sent only
// when read to its end; the file dialog offers both under one filter and
// keeps OK off, with the reason, for a file that cannot go out.
#include "firmware/BlockCodec.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareFileDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// An Intel HEX data record with its checksum.
QByteArray record(int address, int fill, int type = 0, int count = 16)
{
    // Each record is built as raw bytes first (count, big-endian 16-bit address, type, then count
    // copies of fill) so the checksum can be summed over exactly these bytes before the text form
    // is made.
    QByteArray rec;
    rec.append(char(count));
    rec.append(char(address >> 8));
    rec.append(char(address));
    rec.append(char(type));
    rec.append(QByteArray(count, char(fill)));
    quint8 sum = 0;
    for (char b : rec)
        sum += quint8(b);
    // Two's complement of the byte sum makes all bytes plus the checksum add to zero modulo 256.
    // For example, record(0, 0) sums to 0x10 and so gets checksum 0xF0.
    rec.append(char(quint8(-sum)));
    // Hex digits are uppercased, and every record ends in CRLF. A 16-byte record is therefore 1 +
    // 42 + 2 = 45 characters, which is why callers cut files at multiples of 45.
    return ':' + rec.toHex().toUpper() + "\r\n";
}

// Writes rows data records at addresses 0, 16, 32 and so on, each filled with its own row index,
// followed by the end-of-file record.
QByteArray hexFile(int rows)
{
    QByteArray text;
    for (int r = 0; r < rows; ++r)
        text += record(r * 16, r);
    return text + ":00000001FF\r\n";
}

// An installed image: "VER" line, then records that run on past FFF0.
QByteArray imageFile(const QByteArray &ver, int records)
{
    QByteArray text = ver + "\r\n";
    for (int r = 0; r < records; ++r)
        text += record(r * 16 & 0xFFFF, r & 0xFF);
    return text;
}
} // namespace

class FirmwareFileTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The error column holds a fragment of the expected message. An empty value means the file
    // must be usable, with no error at all.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error"); // empty: it may be sent

        // The kinds are stored as ints so the data table needs no metatype for the enum.
        const int hex = int(FirmwareFile::Kind::Hex);
        const int image = int(FirmwareFile::Kind::Image);
        const int none = int(FirmwareFile::Kind::None);
        QTest::newRow("hex file") << hexFile(5) << hex << 5 << "";
        QTest::newRow("installed image over two segments")
            << imageFile("VER 14.010.059", 4097) << image << 4097 << "";
        QTest::newRow("hex with a gap: the rows before it are shown, none sent")
            << hexFile(2).left(2 * 45) + record(0x40, 9) << hex << 2 << "Разрыв адресов";
        QTest::newRow("hex with a bad checksum")
            << QByteArray(":10000000000000000000000000000000000000000F\r\n") << hex << 0
            << "контрольная сумма";
        // An empty input is still expected to be classified as Hex.
        QTest::newRow("empty file") << QByteArray() << hex << 0 << "нет данных";
        QTest::newRow("text, not firmware")
            << QByteArray("hello\r\n") << none << 0 << "не файл прошивки";
        QTest::newRow("image with a record out of order")
            << QByteArray("VER 14.010.053\r\n") + record(0, 1) + record(0x20, 2) << none << 0
            << "строка 3";
        QTest::newRow("image without records")
            << QByteArray("VER 14.010.053\r\n") << none << 0 << "нет записей";
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(int, rows);
        QFETCH(QString, error);
        const FirmwareFile file = readFirmwareFile(bytes);
        QCOMPARE(int(file.kind), kind);
        QCOMPARE(file.rows.size(), rows);
        // usable() must agree exactly with whether an error is expected, and an unusable file must
        // yield no blocks.
        QCOMPARE(file.usable(), error.isEmpty());
        QVERIFY2(error.isEmpty() ? file.error.isEmpty() : file.error.contains(error),
                 qPrintable(file.error));
        if (!file.usable())
            QVERIFY(file.blocks().isEmpty());
    }

    // An image picked as a file goes out block for block as the installed
    // image would, its rows numbered on into the second segment.
    void imageGoesOutAsAnInstalledImage()
    {
        // 4097 + 2 records give 4099 rows. With four rows to a block, that leaves 3 rows in the
        // last block.
        const QByteArray bytes = imageFile("VER 14.010.059", 4097 + 2);
        const FirmwareFile file = readFirmwareFile(bytes);
        QVERIFY(file.usable());
        // Row index 0x1000 is the record whose address wrapped to 0. Its number keeps counting as
        // "1000" rather than restarting.
        QCOMPARE(file.rows.at(0x1000).number, QStringLiteral("1000"));
        FirmwareImage image;
        // The same bytes are read a second time through the installed-image path, so the file path
        // and the image path can be compared block for block.
        QVERIFY(readImageContainer(bytes, image));
        const QList<FirmwareBlock> expected = imageBlocks(image);
        const QList<FirmwareBlock> blocks = file.blocks();
        QCOMPARE(blocks.size(), expected.size());
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks.at(i).number, expected.at(i).number);
            QCOMPARE(blocks.at(i).data, expected.at(i).data);
        }
        // A short last block carries no invented rows.
        QCOMPARE(blocks.last().rows, 3);
        // Each 16-byte row adds 32 characters of block data.
        QCOMPARE(blocks.last().data.size(), 3 * 32);
    }

    void dialogOffersEveryFileUnderOneFilter()
    {
        const QString filter = FirmwareFileDialog::fileFilter();
        QVERIFY(filter.startsWith(QStringLiteral("Файлы прошивки (")));
        // ";;" separates filters in a Qt filter string, so its absence proves there is a single
        // filter.
        QVERIFY(!filter.contains(QStringLiteral(";;")));
        QVERIFY(filter.contains(QStringLiteral("*.hex")));
        QVERIFY(filter.contains(QStringLiteral("*.fw")));
    }

    void dialogOkOnlyForAFileThatCanGoOut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("status");
        QTest::newRow("hex") << hexFile(3) << true << "Строк прочитано: 3";
        QTest::newRow("image") << imageFile("VER 14.010.059", 8) << true
                               << "Образ прошивки 14.010.059, строк: 8";
        QTest::newRow("broken hex") << hexFile(2).left(45) + record(0x30, 1) << false
                                    << "Файл нельзя отправить в панель. Разрыв адресов в строке 2";
        QTest::newRow("not firmware") << QByteArray("MZ\x90\x00", 4) << false << "не файл прошивки";
    }
    void dialogOkOnlyForAFileThatCanGoOut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, status);
        FirmwareFileDialog dlg;
        // OK starts disabled before any file is loaded.
        QPushButton *okButton = dlg.buttons->button(QDialogButtonBox::Ok);
        QVERIFY(!okButton->isEnabled());
        // A good file first: a bad one after it must take OK back.
        const QString good = m_dir.filePath(QStringLiteral("good.hex"));
        const QString path = m_dir.filePath(QStringLiteral("picked.fw"));
        // The known-good one-row HEX file and the case's file are both written to the temporary
        // directory before any load.
        for (const auto &[name, content] : {std::pair{good, hexFile(1)}, std::pair{path, bytes}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(dlg.loadFile(good));
        QVERIFY(okButton->isEnabled());
        // loadFile returns whether the file can be sent, and the OK button is expected to follow
        // that result.
        QCOMPARE(dlg.loadFile(path), ok);
        QCOMPARE(okButton->isEnabled(), ok);
        QVERIFY2(dlg.lbStatus->text().contains(status), qPrintable(dlg.lbStatus->text()));
        // path() reports the last file picked even when that file was rejected.
        QCOMPARE(dlg.path(), path);

        // A file that cannot be opened also takes OK back.
        QVERIFY(!dlg.loadFile(m_dir.filePath(QStringLiteral("missing.hex"))));
        QVERIFY(!okButton->isEnabled());
        QVERIFY(dlg.lbStatus->text().startsWith(QStringLiteral("Не удалось открыть файл")));
    }
};

QTEST_MAIN(FirmwareFileTest)
#include "test_firmware_file.moc"

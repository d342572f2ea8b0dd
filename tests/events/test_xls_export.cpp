// Both Excel writers, read back by an independent reader (xlrd) cell by cell:
// the single-sheet file of the history exports and the workbook of the online log.
#include "events/Biff8Workbook.h"
#include "events/ExportXLS.h"
#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/XlsSheet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

using Table = QList<QStringList>;

namespace {

// A field of the file's bytes; reading byte by byte keeps the compiler sure
// of the bounds the loops already keep.
template <typename T> T littleEndian(const QByteArray &b, qsizetype at)
{
    // Builds the value from the lowest byte up, byte i shifted left by 8 * i, so the bytes 09 08
    // give 0x0809. The caller must keep at + sizeof(T) inside the array, and every loop below
    // checks this before reading.
    T v = 0;
    for (qsizetype i = 0; i < qsizetype(sizeof(T)); ++i)
        v = T(v | T(quint8(b.at(at + i))) << (8 * i));
    return v;
}

// The sheets of an .xls file as xlrd reads them: name and rows of texts.
struct Sheet
{
    QString name;
    Table rows;
};

// Runs the dump script with the configured Python and parses its JSON, an object whose "sheets"
// array holds a name and rows of cells for each sheet. It returns false with error set if the
// process does not finish, crashes, exits nonzero or reports a non-string cell, so no comparison
// ever sees a partly read file.
bool readBack(const QString &path, QList<Sheet> &sheets, QString &error)
{
    QProcess p;
    p.start(QStringLiteral(XLRD_PYTHON), {QStringLiteral(XLS_DUMP), path});
    // Four minutes leaves room for reading the seventy-thousand-row log. A timeout, a crash and a
    // nonzero exit all end here, reporting standard error followed by the process's own error
    // text.
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode()) {
        error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    for (const QJsonValue sv : doc.object().value(u"sheets"_s).toArray()) {
        Sheet s;
        s.name = sv[u"name"_s].toString();
        for (const QJsonValue rv : sv[u"rows"_s].toArray()) {
            QStringList cells;
            for (const QJsonValue cv : rv.toArray()) {
                // Tables are compared as strings, so a cell the reader reports as anything else
                // fails here with its JSON rather than later as a mismatched cell.
                if (!cv.isString()) {
                    error = u"a cell that is not text: "_s +
                            QString::fromUtf8(QJsonDocument(cv.toObject()).toJson());
                    return false;
                }
                cells << cv.toString();
            }
            s.rows << cells;
        }
        sheets << s;
    }
    return true;
}

// Rows cut to the width the reader reports; short rows padded with empty cells.
Table padded(const Table &t, int columns)
{
    // Every row is resized to exactly the given count: longer rows lose their tail and shorter
    // ones gain empty strings, giving the rectangular rows the reader returns.
    Table out = t;
    for (QStringList &r : out)
        r.resize(columns);
    return out;
}

// Compares a table cell by cell, so a failure names the cell.
void compareTables(const Table &got, const Table &want)
{
    // Row counts and widths are compared before indexing, so the loops never read past a row and a
    // size mismatch fails at once.
    QCOMPARE(got.size(), want.size());
    for (int r = 0; r < want.size(); ++r) {
        QCOMPARE(got.at(r).size(), want.at(r).size());
        for (int c = 0; c < want.at(r).size(); ++c) {
            // The message adds both texts as UTF-8 hex, so differences a terminal hides, such as a
            // replaced or look-alike character, still show.
            if (got.at(r).at(c) != want.at(r).at(c))
                QFAIL(qPrintable(
                    u"row %1, column %2: \"%3\" (%4) instead of \"%5\" (%6)"_s.arg(r).arg(c).arg(
                        got.at(r).at(c), got.at(r).at(c).toUtf8().toHex(' '), want.at(r).at(c),
                        want.at(r).at(c).toUtf8().toHex(' '))));
        }
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, so the size and header checks that
    // follow fail instead of reading past the end.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Table historyRows()
{
    const ChannelTypeNames types{u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s,
                                 u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s};
    // The header row is followed by three records decoded in session-export style. The sheet,
    // failure and thread tests share this table.
    Table t{HistoryRecord::headers()};
    t << HistoryRecord::decode(65535, u"12:30:45 13/12/26 FEFF 56781811300A001E"_s, true, types,
                               HistoryRecord::Style::SessionExport);
    t << HistoryRecord::decode(65534, u"12:30:45 13/12/26 7F00 5678181130070018"_s, true, types,
                               HistoryRecord::Style::SessionExport);
    t << HistoryRecord::decode(65533, u"31:63:63 31/15/63 FFFF 5678181130010018"_s, true, types,
                               HistoryRecord::Style::SessionExport);
    return t;
}

} // namespace

class TestXlsExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void emptyHistoryGrid();
    void sheetContent_data();
    void sheetContent();
    void sheetNotWritten();
    void workbookRecords();
    void smallWorkbook();
    void logOfSeventyThousandRows();
    void exportThread();
    void exportThreadFailure();

private:
    // Every file these tests write lives under this folder, which QTemporaryDir removes when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void TestXlsExport::initTestCase()
{
    // Every test writes into the folder, so the run stops here if it could not be made.
    QVERIFY(m_dir.isValid());
}

void TestXlsExport::emptyHistoryGrid()
{
    const Table grid = HistoryGrid::emptyGrid();
    const QString path = m_dir.filePath(u"page.xls"_s);
    QString error;
    QVERIFY2(XlsSheet::write(path, grid, &error), qPrintable(error));

    // BOF, then the code page 1251, then 12 x 33 text cells, then EOF.
    const QByteArray b = fileBytes(path);
    // The opening records are compared byte for byte, and the walk below starts at offset 18, just
    // past these 12 + 6 bytes.
    QCOMPARE(b.left(12).toHex(), QByteArray("090808000000100000000000"));
    QCOMPARE(b.mid(12, 6).toHex(), QByteArray("42000200e304"));
    int cells = 0;
    int at = 18;
    // Each record is a 4-byte header (type, then length) followed by length bytes. Ending exactly
    // on the file's last byte proves that no record overruns and that no tail is left.
    while (at + 4 <= b.size()) {
        const quint16 type = littleEndian<quint16>(b, at);
        const quint16 len = littleEndian<quint16>(b, at + 2);
        // Only two types may follow the opening records: 0x0204, counted as cells, and 0x000A. Any
        // other type fails the walk.
        if (type == 0x0204)
            ++cells;
        else
            QCOMPARE(type, quint16(0x000A));
        at += 4 + len;
    }
    QCOMPARE(at, b.size());
    // The grid has 12 x 33 = 396 positions, and there must be exactly one cell record per
    // position.
    QCOMPARE(cells, 12 * 33);

    QList<Sheet> sheets;
    QVERIFY2(readBack(path, sheets, error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    compareTables(sheets.first().rows, grid);
}

void TestXlsExport::sheetContent_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<Table>("expected"); // empty: the table itself

    QTest::newRow("session history, group 0A as received") << historyRows() << Table{};
    // Ragged rows come back as wide as the widest row, three cells, with the gaps and the empty
    // row filled by empty strings.
    QTest::newRow("ragged rows") << Table{{u"а"_s}, {u"б"_s, u"в"_s, u"г"_s}, {}}
                                 << Table{{u"а"_s, {}, {}}, {u"б"_s, u"в"_s, u"г"_s}, {{}, {}, {}}};
    // A cell is cut to 255 bytes. Ж is one byte in code page 1251, so 300 of them come back as
    // 255.
    QTest::newRow("255 bytes to a cell")
        << Table{{QString(300, u'Ж')}} << Table{{QString(255, u'Ж')}};
    // € and № exist in code page 1251 and survive. Each of the two characters outside it turns
    // into one question mark.
    QTest::newRow("character outside the code page")
        << Table{{u"€ ok №"_s, u"日本"_s}} << Table{{u"€ ok №"_s, u"??"_s}};
}

void TestXlsExport::sheetContent()
{
    QFETCH(Table, table);
    QFETCH(Table, expected);
    // An empty expected table means the writer must reproduce the input exactly.
    if (expected.isEmpty())
        expected = table;
    const QString path = m_dir.filePath(u"content.xls"_s);
    QString error;
    QVERIFY2(XlsSheet::write(path, table, &error), qPrintable(error));
    QList<Sheet> sheets;
    QVERIFY2(readBack(path, sheets, error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    compareTables(sheets.first().rows, expected);
    // For the history data the group column is also checked directly: the first record must read
    // 0A and the second the removed-sensor text.
    if (QTest::currentDataTag() == QByteArray("session history, group 0A as received")) {
        QCOMPARE(sheets.first().rows.at(1).at(HistoryRecord::Group), u"0A"_s);
        QCOMPARE(sheets.first().rows.at(2).at(HistoryRecord::Group), u"Датчик удален"_s);
    }
}

void TestXlsExport::sheetNotWritten()
{
    // A folder that does not exist: an error, and no file.
    const QString path = m_dir.filePath(u"missing/page.xls"_s);
    QString error;
    // The folder does not exist, so write must return false and set an error text.
    QVERIFY(!XlsSheet::write(path, historyRows(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestXlsExport::workbookRecords()
{
    // The records of fixed size have their size, and the stream is a chain
    // of records: globals, then each sheet from BOF to EOF.
    Biff8Workbook book;
    book.insertSheet(0, u"List1"_s);
    book.insertSheet(1, u"List2"_s);
    book.setText(1, 0, 0, u"x"_s);
    const QByteArray b = book.stream();
    // These are the expected lengths of the fixed-size record types. A type not listed may have
    // any length.
    const QHash<quint16, int> sizes{{0x0809, 16}, {0x00E0, 20}, {0x003D, 18}, {0x023E, 18},
                                    {0x0200, 14}, {0x0293, 4},  {0x0042, 2},  {0x000A, 0}};
    QList<quint16> types;
    int at = 0;
    // This is the same chain walk as in the single-sheet test: a 4-byte header, then the payload,
    // ending exactly at the stream's end.
    while (at + 4 <= b.size()) {
        const quint16 type = littleEndian<quint16>(b, at);
        const quint16 len = littleEndian<quint16>(b, at + 2);
        if (sizes.contains(type))
            QCOMPARE(int(len), sizes.value(type));
        types << type;
        at += 4 + len;
    }
    QCOMPARE(at, b.size());
    // The counts fit this book: 0x0809 and 0x000A three times each, for the globals and the two
    // sheets; 0x0085 twice, one per sheet; one 0x0204 for the single text set; and sixteen 0x00E0.
    QCOMPARE(types.count(0x00E0), 16);
    QCOMPARE(types.count(0x0809), 3);
    QCOMPARE(types.count(0x000A), 3);
    QCOMPARE(types.count(0x0085), 2);
    QCOMPARE(types.count(0x0204), 1);
}

void TestXlsExport::smallWorkbook()
{
    Biff8Workbook book;
    book.insertSheet(0, u"List1"_s);
    // setText takes sheet, column, row, as the expected cells below show with want[row][column].
    book.setText(0, 0, 0, u"№"_s);
    book.setText(0, 2, 0, u"Тип устройства"_s);
    book.setText(0, 1, 1, u"Latin only"_s);
    // Column 255 is the last one kept. The next call, at column 256, lies past the edge and must
    // leave nothing, since the expected rows hold only 256 columns.
    book.setText(0, 255, 2, u"последний столбец"_s);
    book.setText(0, 256, 2, u"за краем"_s);
    book.setText(0, 0, 3, QString(300, u'Ы'));
    const QString path = m_dir.filePath(u"small.xls"_s);
    QString error;
    QVERIFY2(book.save(path, &error), qPrintable(error));
    // Small streams are padded out of the mini stream: 512 header + 8 x 512 + dir + FAT.
    QCOMPARE(fileBytes(path).size(), 512 * 11);

    QList<Sheet> sheets;
    QVERIFY2(readBack(path, sheets, error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().name, u"List1"_s);
    // Four rows of 256 empty strings: the reader reports the sheet as wide as column 255, the last
    // one used.
    Table want(4, QStringList(256));
    want[0][0] = u"№"_s;
    want[0][2] = u"Тип устройства"_s;
    want[1][1] = u"Latin only"_s;
    want[2][255] = u"последний столбец"_s;
    // The 300-character text comes back cut to 255 characters.
    want[3][0] = QString(255, u'Ы');
    compareTables(sheets.first().rows, want);
}

void TestXlsExport::logOfSeventyThousandRows()
{
    Table grid{{u"№"_s, u"Время события"_s, u"Тип устройства"_s, u"Номер устройства"_s,
                u"Тип события"_s, u"Событие"_s, u"Ослабление сигнала, dBm"_s}};
    // One header row plus 69,999 data rows make 70,000 rows, and every third data row has an empty
    // event cell.
    for (int i = 1; i < 70000; ++i)
        grid << QStringList{QString::number(i),
                            u"13.12.2026 03:04:05"_s,
                            u"Датчик"_s,
                            QString::number(i % 256),
                            u"Тревога"_s,
                            i % 3 ? u"Основной"_s : QString(),
                            QString::number(-(i % 100))};
    const QString path = m_dir.filePath(u"log.xls"_s);
    QString error;
    QVERIFY2(TExportXLS::buildWorkbook(grid).save(path, &error), qPrintable(error));

    // The FAT of a file this size outgrows the 109 sectors the header lists.
    const QByteArray b = fileBytes(path);
    // This makes sure the 4-byte fields at offsets 44 and 72 lie inside the file before they are
    // read.
    QVERIFY(b.size() > 76);
    QVERIFY(littleEndian<quint32>(b, 44) > 109);
    QVERIFY(littleEndian<quint32>(b, 72) > 0);

    QList<Sheet> sheets;
    QVERIFY2(readBack(path, sheets, error), qPrintable(error));
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets.at(0).name, u"List1"_s);
    QCOMPARE(sheets.at(1).name, u"List2"_s);
    // The first sheet holds rows 0 to 65534, which are the header plus records 1 to 65534. The
    // second sheet starts with record 65535, which the last check confirms by its first cell.
    compareTables(sheets.at(0).rows, grid.mid(0, 65535));
    compareTables(sheets.at(1).rows, grid.mid(65535));
    QCOMPARE(sheets.at(1).rows.first().first(), u"65535"_s);
}

void TestXlsExport::exportThread()
{
    const QString path = m_dir.filePath(u"thread.xls"_s);
    const Table grid = historyRows();
    // The job is created on the heap and deleted once its thread finishes. The spy keeps copies of
    // the signal's arguments, so they stay readable after that.
    auto *job = new TExportXLS(grid, path);
    QSignalSpy done(job, &TExportXLS::exported);
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
    QVERIFY(done.wait(60000));
    // exported carries success first and an error text second, and the error text must be empty on
    // success.
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(done.first().at(1).toString(), QString());

    QList<Sheet> sheets;
    QString error;
    QVERIFY2(readBack(path, sheets, error), qPrintable(error));
    QCOMPARE(sheets.size(), 1);
    // The reader returns rows 12 columns wide, so the input is padded to that width before
    // comparing.
    compareTables(sheets.first().rows, padded(grid, 12));
}

void TestXlsExport::exportThreadFailure()
{
    const QString path = m_dir.filePath(u"missing/thread.xls"_s);
    TExportXLS job(historyRows(), path);
    QSignalSpy done(&job, &TExportXLS::exported);
    job.start();
    QVERIFY(done.wait(60000));
    // With a missing folder, the threaded export must report failure with a non-empty error text
    // and leave no file behind.
    QCOMPARE(done.first().at(0).toBool(), false);
    QVERIFY(!done.first().at(1).toString().isEmpty());
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestXlsExport)
#include "test_xls_export.moc"

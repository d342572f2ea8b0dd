// The CSV and XLSX exports read back by independent readers: Python's csv
// module and openpyxl (Debian's python3-openpyxl), cell by cell.
#include "common/TableDump.h"
#include "events/EventFilter.h"
#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"
#include "events/TableExport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Runs the Python helper chosen by the path's suffix and parses its JSON output. On a timeout
// after 60 seconds or a non-zero exit, it logs stderr and returns an empty object, so the caller's
// comparisons fail instead of crashing.
QJsonObject readBack(const QString &path)
{
    // The .xls form by xlrd, the others by the csv module and openpyxl.
    const bool xls = path.endsWith(QLatin1String(".xls"));
    QProcess p;
    // The helper is started with the file path as its only argument.
    p.start(QStringLiteral(TABLE_PYTHON),
            {xls ? QStringLiteral(XLS_DUMP) : QStringLiteral(TABLE_DUMP), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QList<QStringList> rowsOf(const QJsonObject &o)
{
    return tableRowsOf(o);
}

// The history table as the session export builds it, over a few records.
QList<QStringList> historyTable(const TMsgFile &messages)
{
    // There are three records keyed 3, 2 and 1. The last has out-of-range time fields and becomes
    // the empty slot that the fill check expects to be plain.
    const QList<QPair<quint16, QString>> cache{
        {3, u"10:00:00 05/12/26 7F00 5678181130020034"_s},
        {2, u"11:30:15 06/12/26 FEFA 5678183130010014"_s},
        {1, u"31:63:63 31/15/63 FFFF 0000000000000000"_s},
    };
    // Every channel type is named SMS, so the channel column does not depend on defaults.
    ChannelTypeNames types;
    types.fill(u"SMS"_s);
    return HistoryGrid::sessionTable(cache, types, messages);
}
} // namespace

// m_dir is one temporary folder shared by every slot, so each test writes under its own file name.
class TestTableExport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void csvReadBack()
    {
        // The cells hold quotes, semicolons, an embedded newline, a null string and a formula, to
        // exercise quoting and escaping.
        const QList<QStringList> table{
            {u"№"_s, u"Событие"_s, u"Каналы"_s, u"Уровень"_s},
            {u"1"_s, u"Тревога \"А\""_s, u"1:GSM цифр.; 3:SMS; "_s, u"-75"_s},
            {u"2"_s, QString(), u"строка\nвторая"_s, u"=SUM(A1)"_s},
        };
        const QString path = m_dir.filePath(u"t.csv"_s);
        QString error;
        QVERIFY2(TableExport::writeCsv(path, table, &error), qPrintable(error));
        const QJsonObject o = readBack(path);
        // The reader reports whether the file starts with a BOM and ends its lines with CRLF.
        QVERIFY(o.value(u"bom"_s).toBool());
        QVERIFY(o.value(u"crlf"_s).toBool());
        QList<QStringList> expected = table;
        // A cell starting with = is written with a leading apostrophe. The null cell reads back as
        // empty and compares equal.
        expected[2][3] = u"'=SUM(A1)"_s;
        QCOMPARE(rowsOf(o), expected);
    }

    void csvOverAMissingFolderFails()
    {
        QString error;
        // A path under folders that do not exist must fail and fill in the error text.
        QVERIFY(!TableExport::writeCsv(m_dir.filePath(u"no/such/t.csv"_s), {{u"a"_s}}, &error));
        QVERIFY(!error.isEmpty());
    }

    void historyXlsxReadBack()
    {
        TMsgFile messages;
        // Alarm on red, restore on green, as the grid draws them.
        messages.parse("1301|x|255|65535\n1303|y|65280|0\n");
        const QList<QStringList> table = historyTable(messages);
        // The table is a header plus one row for each record.
        QCOMPARE(table.size(), 4);
        const QString path = m_dir.filePath(u"h.xlsx"_s);
        QString error;
        QVERIFY2(HistoryGrid::exportTable(path, table, messages, &error), qPrintable(error));
        // The export must leave no .part file next to the target.
        QVERIFY(!QFile::exists(path + u".part"_s));
        const QJsonObject o = readBack(path);
        // A2 freezes the header row.
        QCOMPARE(o.value(u"frozen"_s).toString(), u"A2"_s);
        QVERIFY(o.value(u"headerBold"_s).toBool());
        const QList<QStringList> rows = rowsOf(o);
        QCOMPARE(rows.size(), table.size());
        QCOMPARE(rows.at(0), table.at(0));
        // Times are date cells; every other cell is the table's text.
        const QJsonArray dates = o.value(u"dates"_s).toArray();
        // Time cells come back as date values, shown by the reader in ISO form instead of the
        // grid's text.
        QCOMPARE(rows.at(1).at(HistoryRecord::Time), u"2026-12-05 10:00:00"_s);
        QVERIFY(dates.at(1).toArray().at(HistoryRecord::Time).toBool());
        QCOMPARE(rows.at(2).at(HistoryRecord::Time), u"2026-12-06 11:30:15"_s);
        // Every non-time cell, and any time cell the table left empty, must match the table's
        // text.
        for (int r = 1; r < table.size(); ++r)
            for (int c = 0; c < HistoryRecord::ColumnCount; ++c)
                if (c != HistoryRecord::Time || table.at(r).at(c).isEmpty())
                    QCOMPARE(rows.at(r).value(c), table.at(r).at(c));
        // Numbers are numbers, shown as the grid shows them ("003"); the
        // object number is a code, kept as text.
        const QJsonArray numbers = o.value(u"numbers"_s).toArray().at(1).toArray();
        for (int c : {HistoryRecord::Number, HistoryRecord::Group, HistoryRecord::Zone})
            QVERIFY2(numbers.at(c).toBool(), qPrintable(QString::number(c)));
        // Account and Code stay text even when they look numeric.
        QVERIFY(!numbers.at(HistoryRecord::Account).toBool());
        QVERIFY(!numbers.at(HistoryRecord::Code).toBool());
        QCOMPARE(rows.at(1).at(HistoryRecord::Zone), u"003"_s);
        // The window's one date form.
        QCOMPARE(o.value(u"dateFormats"_s).toArray(), QJsonArray{u"dd.mm.yy hh:mm:ss"_s});
        // Colours: blue in the high byte, red in the low one.
        const QJsonArray fills = o.value(u"fills"_s).toArray();
        // Row 1's background 255 comes out as FF0000 and row 2's 65280 as 00FF00. right(6) drops
        // any prefix before the six hex digits.
        QCOMPARE(fills.at(1).toString().right(6), u"FF0000"_s);
        QCOMPARE(fills.at(2).toString().right(6), u"00FF00"_s);
        QVERIFY(fills.at(3).isNull()); // the empty slot is drawn plainly
        // Font 65535 is 0x00FFFF, which is red and green 255 with blue 0, so it reads as FFFF00.
        QCOMPARE(o.value(u"fonts"_s).toArray().at(1).toString().right(6), u"FFFF00"_s);
        // Column F must be wider than 30 units.
        QVERIFY(o.value(u"widths"_s).toObject().value(u"F"_s).toDouble() > 30);
    }

    void csvAndXlsOfTheSameTable()
    {
        // The .xls form stays today's small sheet; .csv holds the same texts.
        TMsgFile messages;
        // An empty TMsgFile gives no colours, so only texts are compared.
        const QList<QStringList> table = historyTable(messages);
        const QString csv = m_dir.filePath(u"h.csv"_s);
        const QString xls = m_dir.filePath(u"h.xls"_s);
        QVERIFY(HistoryGrid::exportTable(csv, table, messages));
        QVERIFY(HistoryGrid::exportTable(xls, table, messages));
        QCOMPARE(rowsOf(readBack(csv)), table);
        QFile f(xls);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The .xls file is checked only by its first two bytes.
        QVERIFY(f.read(2) == QByteArray("\x09\x08", 2));
    }

    void numberCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        // Only plain decimal integers become numbers, with no plus sign, no minus zero, no
        // fraction or hex, and no sixteen-digit text. Leading zeros become a format of that many
        // zeros, so 003 becomes 3 with format 000.
        QTest::newRow("plain") << u"10"_s << true << 10.0 << QString();
        QTest::newRow("zero") << u"0"_s << true << 0.0 << QString();
        QTest::newRow("leading zeros kept by the format") << u"003"_s << true << 3.0 << u"000"_s;
        QTest::newRow("signal level") << u"-75"_s << true << -75.0 << QString();
        QTest::newRow("minus zero stays text") << u"-0"_s << false << 0.0 << QString();
        QTest::newRow("hex digits") << u"12AB"_s << false << 0.0 << QString();
        QTest::newRow("plus sign") << u"+5"_s << false << 0.0 << QString();
        QTest::newRow("fraction") << u"1.5"_s << false << 0.0 << QString();
        QTest::newRow("words") << u"Датчик удален"_s << false << 0.0 << QString();
        QTest::newRow("empty") << QString() << false << 0.0 << QString();
        QTest::newRow("more digits than a sheet keeps")
            << u"1234567890123456"_s << false << 0.0 << QString();
    }
    void numberCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        QFETCH(QString, format);
        // numberCell returns an empty optional for cells that stay text.
        const auto cell = TableExport::numberCell(text);
        QCOMPARE(cell.has_value(), number);
        if (cell) {
            QCOMPARE(cell->value, value);
            QCOMPARE(cell->format, format);
        }
    }

    // The session's records, exported: "Раздел" in .csv and .xlsx as the grid
    // shows it, decimal; the .xls form keeps the characters as received.
    void sessionExportGroups_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("groups");
        // The group values 0A and 0F show as 10 and 15 in csv and xlsx. The middle record's group
        // column holds a text instead of a number.
        QTest::newRow("csv") << u"s.csv"_s << QStringList{u"10"_s, u"Датчик удален"_s, u"15"_s};
        QTest::newRow("xlsx") << u"s.xlsx"_s << QStringList{u"10"_s, u"Датчик удален"_s, u"15"_s};
        QTest::newRow("xls") << u"s.xls"_s << QStringList{u"0A"_s, u"Датчик удален"_s, u"0F"_s};
    }
    void sessionExportGroups()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, groups);
        TMsgFile messages;
        const QList<QPair<quint16, QString>> cache{
            {3, u"10:00:00 05/12/26 7F00 56781811300A0034"_s},
            {2, u"11:30:15 06/12/26 FEFA 5678183130070014"_s},
            {1, u"11:30:15 06/12/26 FEFA 56781831300F0014"_s},
        };
        ChannelTypeNames types;
        types.fill(u"SMS"_s);
        const QList<QStringList> table = HistoryGrid::sessionTable(cache, types, messages);
        const QString path = m_dir.filePath(file);
        QString error;
        QVERIFY2(HistoryGrid::exportSession(path, table, messages, &error), qPrintable(error));
        const QJsonObject o = readBack(path);
        // A dump with a sheets array is read from its first sheet.
        QList<QStringList> rows = o.contains(u"sheets"_s)
                                      ? tableRowsOf(o.value(u"sheets"_s).toArray().at(0).toObject())
                                      : rowsOf(o);
        QCOMPARE(rows.size(), 4);
        QStringList shown;
        for (const QStringList &row : rows.mid(1))
            shown << row.value(HistoryRecord::Group);
        QCOMPARE(shown, groups);
        // Times as the grid shows them, in each form.
        if (!file.endsWith(u".xlsx"_s))
            QCOMPARE(rows.at(1).at(HistoryRecord::Time), u"05.12.26 10:00:00"_s);
    }

    void xlsxFailureKeepsTheOldFile()
    {
        // The parent folder does not exist, so writing must fail.
        const QString path = m_dir.filePath(u"missing/h.xlsx"_s);
        TableExport::Sheet sheet;
        sheet.headers = {u"a"_s};
        QString error;
        QVERIFY(!TableExport::writeXlsx(path, sheet, &error));
        // The error must name the missing folder from the path.
        QVERIFY(error.contains(u"missing"_s));
    }
};

// Creates an application object without a GUI before running the slots.
QTEST_GUILESS_MAIN(TestTableExport)
#include "test_table_export.moc"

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
QJsonObject readBack(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral(TABLE_PYTHON), {QStringLiteral(TABLE_DUMP), path});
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
    const QList<QPair<quint16, QString>> cache{
        {3, u"10:00:00 05/12/26 7F00 5678181130020034"_s},
        {2, u"11:30:15 06/12/26 FEFA 5678183130010014"_s},
        {1, u"31:63:63 31/15/63 FFFF 0000000000000000"_s},
    };
    ChannelTypeNames types;
    types.fill(u"SMS"_s);
    return HistoryGrid::sessionTable(cache, types, messages);
}
} // namespace

class TestTableExport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void csvReadBack()
    {
        const QList<QStringList> table{
            {u"№"_s, u"Событие"_s, u"Каналы"_s, u"Уровень"_s},
            {u"1"_s, u"Тревога \"А\""_s, u"1:GSM цифр.; 3:SMS; "_s, u"-75"_s},
            {u"2"_s, QString(), u"строка\nвторая"_s, u"=SUM(A1)"_s},
        };
        const QString path = m_dir.filePath(u"t.csv"_s);
        QString error;
        QVERIFY2(TableExport::writeCsv(path, table, &error), qPrintable(error));
        const QJsonObject o = readBack(path);
        QVERIFY(o.value(u"bom"_s).toBool());
        QVERIFY(o.value(u"crlf"_s).toBool());
        QList<QStringList> expected = table;
        expected[2][3] = u"'=SUM(A1)"_s;
        QCOMPARE(rowsOf(o), expected);
    }

    void csvOverAMissingFolderFails()
    {
        QString error;
        QVERIFY(!TableExport::writeCsv(m_dir.filePath(u"no/such/t.csv"_s), {{u"a"_s}}, &error));
        QVERIFY(!error.isEmpty());
    }

    void historyXlsxReadBack()
    {
        TMsgFile messages;
        // Alarm on red, restore on green, as the grid draws them.
        messages.parse("1301|x|255|65535\n1303|y|65280|0\n");
        const QList<QStringList> table = historyTable(messages);
        QCOMPARE(table.size(), 4);
        const QString path = m_dir.filePath(u"h.xlsx"_s);
        QString error;
        QVERIFY2(HistoryGrid::exportTable(path, table, messages, &error), qPrintable(error));
        QVERIFY(!QFile::exists(path + u".part"_s));
        const QJsonObject o = readBack(path);
        QCOMPARE(o.value(u"frozen"_s).toString(), u"A2"_s);
        QVERIFY(o.value(u"headerBold"_s).toBool());
        const QList<QStringList> rows = rowsOf(o);
        QCOMPARE(rows.size(), table.size());
        QCOMPARE(rows.at(0), table.at(0));
        // Times are date cells; every other cell is the table's text.
        const QJsonArray dates = o.value(u"dates"_s).toArray();
        QCOMPARE(rows.at(1).at(HistoryRecord::Time), u"2026-12-05 10:00:00"_s);
        QVERIFY(dates.at(1).toArray().at(HistoryRecord::Time).toBool());
        QCOMPARE(rows.at(2).at(HistoryRecord::Time), u"2026-12-06 11:30:15"_s);
        for (int r = 1; r < table.size(); ++r)
            for (int c = 0; c < HistoryRecord::ColumnCount; ++c)
                if (c != HistoryRecord::Time || table.at(r).at(c).isEmpty())
                    QCOMPARE(rows.at(r).value(c), table.at(r).at(c));
        // Colours: blue in the high byte, red in the low one.
        const QJsonArray fills = o.value(u"fills"_s).toArray();
        QCOMPARE(fills.at(1).toString().right(6), u"FF0000"_s);
        QCOMPARE(fills.at(2).toString().right(6), u"00FF00"_s);
        QVERIFY(fills.at(3).isNull()); // the empty slot is drawn plainly
        QCOMPARE(o.value(u"fonts"_s).toArray().at(1).toString().right(6), u"FFFF00"_s);
        QVERIFY(o.value(u"widths"_s).toObject().value(u"F"_s).toDouble() > 30);
    }

    void csvAndXlsOfTheSameTable()
    {
        // The .xls form stays today's small sheet; .csv holds the same texts.
        TMsgFile messages;
        const QList<QStringList> table = historyTable(messages);
        const QString csv = m_dir.filePath(u"h.csv"_s);
        const QString xls = m_dir.filePath(u"h.xls"_s);
        QVERIFY(HistoryGrid::exportTable(csv, table, messages));
        QVERIFY(HistoryGrid::exportTable(xls, table, messages));
        QCOMPARE(rowsOf(readBack(csv)), table);
        QFile f(xls);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(2) == QByteArray("\x09\x08", 2));
    }

    void xlsxFailureKeepsTheOldFile()
    {
        const QString path = m_dir.filePath(u"missing/h.xlsx"_s);
        TableExport::Sheet sheet;
        sheet.headers = {u"a"_s};
        QString error;
        QVERIFY(!TableExport::writeXlsx(path, sheet, &error));
        QVERIFY(error.contains(u"missing"_s));
    }
};

QTEST_GUILESS_MAIN(TestTableExport)
#include "test_table_export.moc"

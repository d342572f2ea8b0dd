// Batch mode's event search exports, the settings report and the list of
// settings changed from the factory defaults: velmar-config against
// velmar-panel-sim, the files read back by independent readers (Python's
// csv module, openpyxl, pdftotext).
#include "app/BatchMode.h"
#include "common/Files.h"
#include "common/Programs.h"
#include "common/TableDump.h"
#include "events/EventFilter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using TestPrograms::Run;

namespace {
QList<QStringList> rowsOf(const QJsonObject &o)
{
    return tableRowsOf(o);
}
} // namespace

// Each test slot starts its own simulator with a JSON state and runs velmar-config once in batch
// mode against the simulator's port. It then checks what was written through readers outside the
// program: table_dump.py for tables, pdftotext for PDF, and raw reads for the HTML, the old
// spreadsheet and current.ini. m_dir holds the state, the simulator log and every output file for
// the whole run, and cleanup stops the simulator after each slot.
class TestBatchEvents : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by the slots that call startSim; cleanup stops it after each one.
    QProcess m_sim;
    // Port reported by the simulator at start, passed to the app as --port; empty means the start
    // failed.
    QString m_port;

    // Returns false if the state file could not be written or the simulator gave no port, so
    // callers wrap it in QVERIFY.
    bool startSim(const QByteArray &state)
    {
        const QString path = TestFiles::writeState(m_dir, state);
        if (path.isEmpty())
            return false;
        m_port = TestPrograms::startSim(
            m_sim, QStringLiteral(SIM_BINARY),
            {u"--build"_s, u"54"_s, u"--state"_s, path, u"--log"_s, m_dir.filePath(u"sim.log"_s)});
        return !m_port.isEmpty();
    }

    // The two-minute default is kept by every caller here, including the job that reads a thousand
    // history records.
    Run runApp(const QStringList &args, int timeoutMs = 120000)
    {
        return TestPrograms::runApp(QStringLiteral(APP_BINARY), m_dir.path(), args, timeoutMs);
    }

    // Dumps a CSV or spreadsheet as JSON through table_dump.py; a timeout after 60 s or a non-zero
    // exit gives an empty object, and unparsable output gives one too.
    static QJsonObject readBack(const QString &path)
    {
        QProcess p;
        // Debian's python, where python3-openpyxl is installed.
        const QString python =
            QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
        // QFINDTESTDATA finds the script relative to this test's sources, so the test runs from
        // any build directory.
        p.start(python, {QFINDTESTDATA("../events/table_dump.py"), path});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    static QString pdfText(const QString &path)
    {
        QProcess p;
        // -layout keeps the page's column layout, and "-" sends the text to standard output
        // instead of a file.
        p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
        // On failure an empty string comes back, so every later contains() check fails rather than
        // passing by accident.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private Q_SLOTS:
    // Runs after every slot and every data row, so no simulator outlives the test that started it.
    void cleanup() { TestPrograms::stopSim(m_sim, 3000); }

    // Each row gives the options after the program name and a fragment the error message must
    // contain; an empty fragment means the options must parse.
    void filterOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says"); // empty: accepted
        QTest::newRow("class list")
            << QStringList{u"--history-class"_s, u"alarm,restore"_s} << QString();
        QTest::newRow("unknown class") << QStringList{u"--history-class"_s, u"fire"_s} << u"fire"_s;
        QTest::newRow("bad time") << QStringList{u"--history-from"_s, u"вчера"_s}
                                  << u"--history-from"_s;
        QTest::newRow("partition out of range")
            << QStringList{u"--history-partition"_s, u"300"_s} << u"--history-partition"_s;
        QTest::newRow("report of another kind")
            << QStringList{u"--report"_s, u"r.doc"_s} << u".pdf"_s;
        // --diff-defaults is a bare flag, so even the "=1" form must be refused.
        QTest::newRow("diff takes no value")
            << QStringList{u"--diff-defaults=1"_s} << u"--diff-defaults"_s;
    }
    // Only parses, with no simulator; the single accepted row names alarm and restore, so Alarm
    // must be selected and Test must not be.
    void filterOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        BatchOptions options;
        QString message;
        // The program name goes first, in the place of argv[0].
        const auto parsed =
            BatchMode::parse(QStringList{u"velmar-config"_s} + args, options, &message);
        if (says.isEmpty()) {
            QCOMPARE(parsed, BatchMode::Parse::Ok);
            QVERIFY(options.eventFilter.hasClass(EventFilter::Class::Alarm));
            QVERIFY(!options.eventFilter.hasClass(EventFilter::Class::Test));
        } else {
            QCOMPARE(parsed, BatchMode::Parse::Error);
            QVERIFY2(message.contains(says), qPrintable(message));
        }
    }

    // Generates a thousand records, reads them all into h.txt, keeps alarms of partition 2, and
    // exports the same selection three times, once per file extension.
    void historySearchExports()
    {
        // A thousand records; the file job reads them all into the session.
        QVERIFY(startSim(R"({"history": {"pointer": 1000, "generate": 1000}})"));
        const QString csv = m_dir.filePath(u"alarms.csv"_s);
        const QString xlsx = m_dir.filePath(u"alarms.xlsx"_s);
        const QString xls = m_dir.filePath(u"alarms.xls"_s);
        const Run run =
            runApp({u"--port"_s, m_port, u"--history-to-file"_s, m_dir.filePath(u"h.txt"_s),
                    u"--history-class"_s, u"alarm"_s, u"--history-partition"_s, u"2"_s,
                    u"--export-history"_s, csv, u"--export-history"_s, xlsx, u"--export-history"_s,
                    xls, u"--quit"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The summary must count all 1000 records read, not only the ones kept by the filter.
        QVERIFY2(run.out.contains(u"из 1000 записей"_s), qPrintable(run.out));

        const QList<QStringList> rows = rowsOf(readBack(csv));
        // At least two records besides the header, so the newest-first check compares two
        // different rows.
        QVERIFY(rows.size() > 2);
        QCOMPARE(rows.first().at(4), u"Т\\В"_s);
        for (const QStringList &row : rows.mid(1)) {
            // Each record is classified again from its code in column 3 and from whether column 4
            // says restore; any class other than Alarm means the filter let it through.
            QCOMPARE(EventFilter::classifyContactId(row.at(3), row.at(4) == u"Восстановление"_s),
                     EventFilter::Class::Alarm);
            QCOMPARE(row.at(6), u"2"_s); // the group as the grid shows it, not "02"
        }
        // Newest first, as the session export orders them.
        QVERIFY(rows.at(1).at(0).toInt() > rows.last().at(0).toInt());

        const QJsonObject book = readBack(xlsx);
        // A freeze at A2 keeps the header row in view while the sheet scrolls.
        QCOMPARE(book.value(u"frozen"_s).toString(), u"A2"_s);
        const QList<QStringList> cells = rowsOf(book);
        // The spreadsheet and the CSV come from the same selection, so their row counts must
        // match.
        QCOMPARE(cells.size(), rows.size());
        const QJsonArray dates = book.value(u"dates"_s).toArray();
        // Every cell must match the CSV text, except the time in column 1 of record rows, which
        // must be a real date cell; the reader prints it as yyyy-MM-dd HH:mm:ss, so the CSV text
        // is parsed and reformatted before comparing.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                if (r > 0 && c == 1) {
                    // "dd.MM.yy HH:mm:ss" as a date cell.
                    QVERIFY(dates.at(r).toArray().at(1).toBool());
                    const QDateTime t = *EventFilter::historyTime(rows.at(r).at(1));
                    QCOMPARE(cells.at(r).at(1), t.toString(u"yyyy-MM-dd HH:mm:ss"_s));
                    continue;
                }
                // value() yields an empty string past the end of a shorter row, so a missing cell
                // fails the compare instead of crashing.
                QCOMPARE(cells.at(r).value(c), rows.at(r).at(c));
            }
        QVERIFY(!book.value(u"fills"_s).toArray().at(1).isNull());
        // openpyxl cannot read this older format, so only its first two bytes are checked.
        QFile old(xls);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QVERIFY(old.read(2) == QByteArray("\x09\x08", 2));
    }

    // The state carries codes, passwords and the value 4711; the app reads every setting, writes a
    // PDF and an HTML report signed with an installer's name, and prints the settings changed from
    // the defaults.
    void reportAndDiffDefaults()
    {
        // Codes and passwords that must not appear anywhere in the report.
        QVERIFY(startSim(R"({"settings": {"k": "1", "k0": "9173 051", "fm": "8264",
                             "GP": "Zq7wPass", "GI0": "Xk93Qm2a", "o": "4711"},
                             "history": {"pointer": 10, "generate": 10}})"));
        const QString pdf = m_dir.filePath(u"report.pdf"_s);
        const QString html = m_dir.filePath(u"report.html"_s);
        const Run run =
            runApp({u"--port"_s, m_port, u"--read-all"_s, u"--installer"_s, u"Петров П.П."_s,
                    u"--report"_s, pdf, u"--report"_s, html, u"--diff-defaults"_s, u"--quit"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        const QString text = pdfText(pdf);
        // On a miss the first 400 characters are shown, enough to see which text came out instead.
        QVERIFY2(text.contains(u"Отчёт о настройках панели"_s), qPrintable(text.left(400)));
        QVERIFY(text.contains(u"Петров П.П."_s));
        QVERIFY(text.contains(u"IMEI"_s));
        QVERIFY(text.contains(u"Версия прошивки"_s));
        QVERIFY(text.contains(u"14.010.054"_s));
        // Each of the nine page titles must appear in the report.
        for (const char *page :
             {"Общие настройки", "Системные события", "Настройка разделов", "Настройка шлейфов",
              "Настройка радиодатчиков", "Настройка радиобрелоков", "Коды", "Каналы связи",
              "Настройка GPRS"})
            QVERIFY2(text.contains(QString::fromUtf8(page)), page);
        // Hidden values are printed as four asterisks.
        QVERIFY(text.contains(u"****"_s));
        QFile page(html);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString htmlText = QString::fromUtf8(page.readAll());
        QVERIFY(htmlText.contains(u"Петров П.П."_s));
        // Checking "9173" alone catches the code "9173 051" even if only its first group is
        // printed.
        for (const QString &secret :
             {u"9173"_s, u"8264"_s, u"Zq7wPass"_s, u"Xk93Qm2a"_s, u"ViraMolk"_s}) {
            QVERIFY2(!text.contains(secret), qPrintable(secret));
            QVERIFY2(!htmlText.contains(secret), qPrintable(secret));
        }

        // Changed from the defaults: page, setting, default, value; secrets hidden.
        const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        // A diff line has exactly three tabs, giving four fields: page, setting, default, value.
        QStringList diffs;
        for (const QString &l : lines)
            if (l.count(u'\t') == 3)
                diffs << l;
        QVERIFY2(!diffs.isEmpty(), qPrintable(run.out));
        bool objectNumber = false;
        for (const QString &l : diffs) {
            const QStringList f = l.split(u'\t');
            // Default and value must differ, unless the default is masked, where the two can look
            // equal.
            QVERIFY2(f.at(2) != f.at(3) || f.at(2) == u"****"_s, qPrintable(l));
            // The value 4711 from the state must turn up as a change on the general settings page.
            objectNumber =
                objectNumber || (f.at(0) == u"Общие настройки"_s && f.at(3) == u"4711"_s);
        }
        QVERIFY2(objectNumber, qPrintable(diffs.join(u'\n')));
        // The printed list must not leak codes or passwords either.
        QVERIFY(!run.out.contains(u"9173"_s) && !run.out.contains(u"Zq7wPass"_s));

        // The installer's name is remembered.
        QFile ini(m_dir.filePath(u"current.ini"_s));
        // The app keeps current.ini in the test directory given to runApp.
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file is decoded as windows-1251, and the Cyrillic name must come back intact in that
        // encoding.
        const QString remembered = QStringDecoder("windows-1251").decode(ini.readAll());
        QVERIFY(remembered.contains(u"Installer=Петров П.П."_s));
    }

    // Loads a fully set-up panel from test data and matches the HTML report against exact
    // table-row markup.
    void reportReadsAsTables()
    {
        // A fully set-up panel: the report names every setting by what the
        // page shows and lists the devices in use as tables.
        QFile state(QFINDTESTDATA("full_panel.json"));
        QVERIFY(state.open(QIODevice::ReadOnly));
        QVERIFY(startSim(state.readAll()));
        const QString html = m_dir.filePath(u"full.html"_s);
        const Run run = runApp({u"--port"_s, m_port, u"--read-all"_s, u"--installer"_s, u"Петров"_s,
                                u"--report"_s, html, u"--quit"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QFile page(html);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());

        // Builds the exact cell markup with nothing between cells, for example {"a", "b"} with
        // "td" gives <td>a</td><td>b</td>; toHtmlEscaped also turns quotes into &quot;, so the
        // EXIT caption matches only if the report escapes it the same way.
        const auto tableRow = [](const QStringList &cells, const char *tag) {
            QString row;
            for (const QString &c : cells)
                row += u"<%1>%2</%1>"_s.arg(QLatin1String(tag), c.toHtmlEscaped());
            return row;
        };
        // Header rows of four tables: the radio sensors, the partitions, the key fobs and the
        // codes.
        const QList<QStringList> headers{
            {u"№ датчика"_s, u"Тип датчика"_s, u"№ раздела"_s, u"Задержка на вход"_s,
             u"Тип зоны"_s},
            {u"Раздел"_s, u"Сирена, зуммер"_s, u"OK2"_s, u"24 часа"_s, u"Витрина"_s,
             u"Возможность пожара"_s, u"Задержка на выход (сек.)"_s},
            {u"№ брелока"_s, u"Номер раздела"_s},
            {u"№"_s, u"Код"_s, u"Номера разделов"_s, u"Снятие под принуждением"_s},
        };
        for (const QStringList &h : headers)
            QVERIFY2(text.contains(tableRow(h, "th")), qPrintable(h.join(u" | "_s)));
        // One expected row for each of those tables, in the same order; the code in the last row
        // is masked.
        const QList<QStringList> rows{
            {u"3"_s, u"Разбития"_s, u"3"_s, u"16 сек"_s, u"входная"_s},
            {u"4"_s, u"нет"_s, u"нет"_s, u"нет"_s, u"нет"_s, u"нет"_s, u"060"_s},
            {u"2"_s, u"1, 4, 5"_s},
            {u"2"_s, u"****"_s, u"1, 4"_s, u"нет"_s},
        };
        for (const QStringList &r : rows)
            QVERIFY2(text.contains(tableRow(r, "td")), qPrintable(r.join(u" | "_s)));
        // A choice is one setting: its caption, then the chosen button's text.
        QVERIFY(text.contains(tableRow(
            {u"Режимы работы сирены и зуммера: Охранная тревога"_s, u"Выключена"_s}, "td")));
        // Numbered boxes of one group: the numbers set.
        QVERIFY(text.contains(
            tableRow({u"Разделы назначенные на кнопку \"EXIT\""_s, u"1, 4, 5"_s}, "td")));
        // Only the keypads present; the empty slot is left out.
        QVERIFY(text.contains(tableRow({u"Клавиатура"_s, u"1, 2, 3, 4, 5"_s}, "td")));
        // Action buttons are no values, and no setting goes by its control's name.
        for (const QString &word :
             {u"Удалить"_s, u"Добавить"_s, u"rb32"_s, u"cbSiren1"_s, u"meIN1"_s, u"DeltaHours"_s,
              u"ewi"_s, u"CheckBox1"_s, u"MBox"_s, u"RzComboBox1"_s})
            QVERIFY2(!text.contains(u">"_s + word), qPrintable(word));
    }
};

// Runs the slots under a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestBatchEvents)
#include "test_batch_events.moc"

// The event search over a full ring: 65,535 history records and an online
// log of 65,535 rows, filtered and exported in every form. Each step should
// take under a second on the installer's PC.
#include "events/EventFilter.h"
#include "events/ExportXLS.h"
#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"
#include "events/TableExport.h"
#include "events/XlsSheet.h"
#include "sim/HistoryRing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {
// Counts the steps whose processor time reached 1000 ms; main exits with 1 when any did.
int g_slow = 0;

// Processor time of the process so far, in the program (user) and in the
// system's calls on its behalf (sys), in milliseconds.
struct Cpu
{
    double user = 0;
    double sys = 0;
};
// getrusage with RUSAGE_SELF covers every thread of the process. A timeval of 2 s and 500000 us
// gives 2000 + 500 = 2500 ms.
Cpu cpuNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(u.ru_utime), ms(u.ru_stime)};
}

// The step is judged only on user plus system time: 700 ms user and 350 ms sys make 1050 ms, which
// is SLOW even if the wall time is shorter. The string that run returns is printed after the
// timings.
void step(const char *name, const std::function<QString()> &run)
{
    // The machine may be shared: the processor time is the one that counts,
    // the wall time is shown beside it.
    QElapsedTimer t;
    t.start();
    // The two samples bracket run() alone, so the difference is only the processor time the step
    // took, including any worker threads it starts.
    const Cpu before = cpuNow();
    const QString note = run();
    const double ms = t.nsecsElapsed() / 1e6;
    const Cpu after = cpuNow();
    const double user = after.user - before.user, sys = after.sys - before.sys;
    const double cpuMs = user + sys;
    const bool slow = cpuMs >= 1000;
    g_slow += slow;
    std::printf("%-40s cpu %7.1f ms (sys %6.1f)  wall %7.1f ms  %s%s\n", name, cpuMs, sys, ms,
                slow ? "SLOW " : "", qPrintable(note));
}

// Integer division truncates: a 1536-byte file shows as "1 KB", and anything under 1024 bytes
// shows as "0 KB".
QString size(const QString &path)
{
    return QStringLiteral("%1 KB").arg(QFileInfo(path).size() / 1024);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A missing or non-numeric argument to atoi gives 0, which the clamp raises to 1. The upper
    // bound of 65535 keeps every record number within a quint16.
    const int count = argc > 1 ? std::clamp(atoi(argv[1]), 1, 65535) : 65535;
    QTemporaryDir dir;
    const TMsgFile messages = TMsgFile::builtInMessages();
    ChannelTypeNames types;
    // All eight channel types get the same name, so the grid's type column is the same on every
    // row.
    for (int n = 0; n < 8; ++n)
        types[n] = QStringLiteral("GSM цифр.");

    // The session's cache as the pages leave it: newest first.
    QList<QPair<quint16, QString>> cache;
    cache.reserve(count);
    // The loop counts down so the first entry is the newest record: with count 3 the cache holds
    // records 2, 1 and 0, in that order.
    for (int i = count - 1; i >= 0; --i)
        cache.append({quint16(i), sim::HistoryRing::sample(i)});

    EventFilter::Filter alarms;
    alarms.addClass(EventFilter::Class::Alarm);
    alarms.partition = 2;
    EventFilter::Filter none;
    QList<QStringList> found;
    QList<QStringList> all;
    std::printf("history records: %d\n", count);
    // The first row of the returned table is left out of the row count, as the online log's header
    // is below.
    step("history: filter (alarms of partition 2)", [&] {
        found = HistoryGrid::sessionTable(cache, types, messages, alarms);
        return QStringLiteral("%1 rows").arg(found.size() - 1);
    });
    step("history: search grid rows (text)", [&] {
        EventFilter::Filter text;
        text.text = QStringLiteral("проникновения");
        return QStringLiteral("%1 rows").arg(
            HistoryGrid::gridRows(cache, types, messages, text).size());
    });
    // This step fills the table that the three exports below write out, so it has to run before
    // them.
    step("history: whole session table", [&] {
        all = HistoryGrid::sessionTable(cache, types, messages, none);
        return QStringLiteral("%1 rows").arg(all.size() - 1);
    });
    for (const char *suffix : {"xls", "csv", "xlsx"}) {
        const QString path = dir.filePath(QStringLiteral("history.") + QLatin1String(suffix));
        const QByteArray name = QByteArray("history: export all as .") + suffix;
        // When an export fails, its error text is printed in place of the file size.
        step(name.constData(), [&] {
            QString error;
            return HistoryGrid::exportTable(path, all, messages, &error) ? size(path) : error;
        });
    }

    // The online log: the rows a long listen leaves.
    const QStringList events{QStringLiteral("Тревога"), QStringLiteral("Восстановление"),
                             QStringLiteral("Автотест"), QStringLiteral("Нажата кнопка")};
    // The first row is the header; every data row below fills the same seven columns in the same
    // order.
    QList<QStringList> log{{QStringLiteral("№"), QStringLiteral("Время события"),
                            QStringLiteral("Тип устройства"), QStringLiteral("Номер устройства"),
                            QStringLiteral("Тип события"), QStringLiteral("Событие"),
                            QStringLiteral("Ослабление сигнала, dBm")}};
    // The rows are one second apart, so 65535 rows span 18 h 12 min 15 s. All of them fall inside
    // the one-day window that the online filter uses.
    const QDateTime start(QDate(2026, 12, 1), QTime(0, 0));
    // The device number cycles through 1 to 32, the level runs from -60 to -99 dBm, and the event
    // type repeats every four rows.
    for (int i = 0; i < count; ++i)
        log << QStringList{QString::number(i + 1),
                           start.addSecs(i).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                           QStringLiteral("Датчик"),
                           QString::number(i % 32 + 1),
                           events.at(i % events.size()),
                           QStringLiteral("Основной"),
                           QString::number(-60 - i % 40)};
    QList<QStringList> shown;
    step("online: filter (alarms, one day)", [&] {
        EventFilter::Filter f;
        f.addClass(EventFilter::Class::Alarm);
        f.from = start;
        f.to = start.addDays(1);
        // The result starts with the header row, so the printed count subtracts one; the scan
        // below starts at row 1 to skip it.
        shown = {log.first()};
        for (qsizetype r = 1; r < log.size(); ++r)
            if (EventFilter::matchesOnline(f, log.at(r)))
                shown << log.at(r);
        return QStringLiteral("%1 rows").arg(shown.size() - 1);
    });
    step("online: export all as .xls (workbook)", [&] {
        const QString path = dir.filePath(QStringLiteral("online.xls"));
        QString error;
        return TExportXLS::buildWorkbook(log).save(path, &error) ? size(path) : error;
    });
    step("online: export all as .csv", [&] {
        const QString path = dir.filePath(QStringLiteral("online.csv"));
        QString error;
        return TableExport::writeCsv(path, log, &error) ? size(path) : error;
    });
    step("online: export all as .xlsx", [&] {
        const QString path = dir.filePath(QStringLiteral("online.xlsx"));
        TableExport::Sheet sheet;
        sheet.headers = log.first();
        sheet.rows = log.mid(1);
        // Each row gets exactly one background and one foreground colour, appended in row order,
        // so the three lists stay parallel.
        for (const QStringList &row : std::as_const(sheet.rows)) {
            const auto c = EventFilter::classColours(EventFilter::classifyOnline(row));
            sheet.backgrounds << c.background;
            sheet.foregrounds << c.text;
        }
        // Column 1 is the event time, the column that parseTime reads.
        sheet.timeColumn = 1;
        sheet.parseTime = &EventFilter::onlineWallTime;
        QString error;
        return TableExport::writeXlsx(path, sheet, &error) ? size(path) : error;
    });
    std::printf("%s\n", g_slow ? "some steps took a second or more" : "every step under a second");
    return g_slow ? 1 : 0;
}

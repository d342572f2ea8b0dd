// The event search: the classes the event texts give, the filter over
// history and online log rows, the times it reads, and the CSV form.
#include "events/EventFilter.h"
#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"
#include "events/TableExport.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;
using EventFilter::Class;

// Registered so the data tables can carry Class and Filter values in their columns.
Q_DECLARE_METATYPE(EventFilter::Class)
Q_DECLARE_METATYPE(EventFilter::Filter)

namespace {
// A grid row: time, code, kind, group, zone, channels; Событие left empty.
QStringList row(const QString &time, const QString &code, const QString &kind, const QString &group,
                const QString &zone, const QString &channels)
{
    // Every column starts empty, so a test sets only the fields it means; Number is always 7.
    QStringList f(HistoryRecord::ColumnCount);
    f[HistoryRecord::Number] = u"7"_s;
    f[HistoryRecord::Time] = time;
    f[HistoryRecord::Code] = code;
    f[HistoryRecord::Kind] = kind;
    f[HistoryRecord::Group] = group;
    f[HistoryRecord::Zone] = zone;
    f[HistoryRecord::Channels] = channels;
    return f;
}
} // namespace

class TestEventFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contactIdClasses_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<Class>("expected");
        // By these rows, 100, 130 and 200 are alarms, 301 and 570 troubles, 401 arm or disarm, 602
        // and 611 tests, and 621 falls to Other.
        QTest::newRow("burglary") << u"130"_s << false << Class::Alarm;
        QTest::newRow("burglary restored") << u"130"_s << true << Class::Restore;
        QTest::newRow("medical") << u"100"_s << false << Class::Alarm;
        QTest::newRow("fire supervisory") << u"200"_s << false << Class::Alarm;
        QTest::newRow("mains lost") << u"301"_s << false << Class::Trouble;
        QTest::newRow("mains back") << u"301"_s << true << Class::Restore;
        QTest::newRow("bypass") << u"570"_s << false << Class::Trouble;
        QTest::newRow("bypass lifted") << u"570"_s << true << Class::Restore;
        QTest::newRow("disarm") << u"401"_s << false << Class::ArmDisarm;
        // A restore turns alarms and troubles into Restore, but a 4xx code stays ArmDisarm either
        // way.
        QTest::newRow("arm is a 4xx restore") << u"401"_s << true << Class::ArmDisarm;
        QTest::newRow("periodic test") << u"602"_s << false << Class::Test;
        QTest::newRow("fire zone tested") << u"611"_s << false << Class::Test;
        QTest::newRow("log reset") << u"621"_s << false << Class::Other;
        // A code must be exactly three decimal digits; an empty, hex or four-digit code is Other.
        QTest::newRow("no code") << QString() << false << Class::Other;
        QTest::newRow("hex garbage") << u"1A0"_s << false << Class::Other;
        QTest::newRow("too long") << u"1300"_s << false << Class::Other;
    }
    void contactIdClasses()
    {
        QFETCH(QString, code);
        QFETCH(bool, restore);
        QFETCH(Class, expected);
        QCOMPARE(EventFilter::classifyContactId(code, restore), expected);
    }

    void historyRowWithoutKindIsOther()
    {
        // An empty entry or an error row has neither code nor kind.
        QCOMPARE(EventFilter::classifyHistory(row({}, u"130"_s, {}, {}, {}, {})), Class::Other);
        // The kind column, not the code, decides whether a history row gets a class: the same code
        // 130 is Other without a kind and Alarm with one.
        QCOMPARE(EventFilter::classifyHistory(row({}, u"130"_s, u"Тревога"_s, {}, {}, {})),
                 Class::Alarm);
    }

    void onlineClasses_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("details");
        QTest::addColumn<Class>("expected");
        QTest::newRow("sensor alarm") << u"Тревога"_s << u"Основной"_s << Class::Alarm;
        // The details can move a class: Тревога with Тампер details is a trouble, not an alarm.
        QTest::newRow("keypad tamper") << u"Тревога"_s << u"Тампер"_s << Class::Trouble;
        QTest::newRow("restore") << u"Восстановление"_s << u"Тампер"_s << Class::Restore;
        QTest::newRow("self-test") << u"Автотест"_s << QString() << Class::Test;
        QTest::newRow("self-test failed")
            << u"Автотест"_s << u"Автотест не прошел"_s << Class::Trouble;
        QTest::newRow("fob arms") << u"Нажата кнопка"_s << u"Постановка под охрану"_s
                                  << Class::ArmDisarm;
        QTest::newRow("fob disarms")
            << u"Нажата кнопка"_s << u"Снятие с охраны"_s << Class::ArmDisarm;
        QTest::newRow("fob panic") << u"Нажата кнопка"_s << u"Тревога"_s << Class::Alarm;
        QTest::newRow("keypad fire") << u"Нажата кнопка"_s << u"Пожарная тревога"_s << Class::Alarm;
        // For a pressed button the details decide the class, and a keypad digit is Other.
        QTest::newRow("keypad digit") << u"Нажата кнопка"_s << u"5"_s << Class::Other;
        QTest::newRow("relay state")
            << u"Реле 1: Текущее состояние"_s << u"Включено"_s << Class::Other;
    }
    void onlineClasses()
    {
        QFETCH(QString, event);
        QFETCH(QString, details);
        QFETCH(Class, expected);
        // classifyOnline reads the event at index 4 and the details at index 5. The number at
        // index 3 is the one a filter's number is compared with in
        // onlineIgnoresPartitionAndChannel.
        const QStringList r{u"1"_s,  u"01.12.2026 10:00:00"_s, u"Датчик"_s, u"7"_s, event, details,
                            u"-75"_s};
        QCOMPARE(EventFilter::classifyOnline(r), expected);
    }

    void classNames()
    {
        // Each class name parses back even when upper-cased, and parseClass trims blanks. disarm
        // is also accepted for ArmDisarm, while near words such as alarms are refused.
        for (int c = 0; c < EventFilter::ClassCount; ++c) {
            const QString name = EventFilter::className(Class(c));
            QVERIFY(!name.isEmpty());
            QCOMPARE(EventFilter::parseClass(name.toUpper()), Class(c));
        }
        QCOMPARE(EventFilter::parseClass(u" Alarm "_s), Class::Alarm);
        QCOMPARE(EventFilter::parseClass(u"disarm"_s), Class::ArmDisarm);
        QVERIFY(!EventFilter::parseClass(u"alarms"_s));
        QVERIFY(!EventFilter::parseClass(QString()));
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("end");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        const QDateTime ten(QDate(2026, 12, 1), QTime(10, 0));
        // A date alone starts at 00:00:00, or ends at 23:59:59 when read as an end. A time given
        // with the date is kept either way: the Russian form with end true still gives 10:00.
        QTest::newRow("date") << u"2026-12-01"_s << false
                              << QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        QTest::newRow("date as an end")
            << u"2026-12-01"_s << true << QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59));
        QTest::newRow("date and time") << u"2026-12-01 10:00"_s << false << ten;
        QTest::newRow("T form") << u"2026-12-01T10:00:30"_s << false << ten.addSecs(30);
        QTest::newRow("Russian form") << u"01.12.2026 10:00"_s << true << ten;
        QTest::newRow("Russian date")
            << u" 01.12.2026 "_s << false << QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        // The window's two-digit year 26 reads as 2026.
        QTest::newRow("the window's form") << u"01.12.26 10:00:30"_s << false << ten.addSecs(30);
        QTest::newRow("the window's form without seconds") << u"01.12.26 10:00"_s << false << ten;
        QTest::newRow("the window's date as an end")
            << u"01.12.26"_s << true << QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59));
        // An impossible date gives no time at all rather than a rolled-over one.
        QTest::newRow("no such day") << u"2026-02-30"_s << false << QDateTime();
        QTest::newRow("no such day, short form") << u"30.02.26 10:00"_s << false << QDateTime();
        QTest::newRow("words") << u"вчера"_s << false << QDateTime();
        QTest::newRow("empty") << QString() << false << QDateTime();
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(bool, end);
        QFETCH(QDateTime, expected);
        // parseTime gives an empty optional for refused text, which the rows mark with an invalid
        // QDateTime.
        const auto t = EventFilter::parseTime(text, end);
        QCOMPARE(t.has_value(), expected.isValid());
        if (t)
            QCOMPARE(*t, expected);
    }

    // The grid's times: the program's one form, and the forms rows had before.
    void gridTimes_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: no time
        const QDateTime late(QDate(2026, 12, 28), QTime(23, 59, 58));
        QTest::newRow("history, the grid's form") << false << u"28.12.26 23:59:58"_s << late;
        // History times take dots or slashes, but only one kind throughout.
        QTest::newRow("history, the panel's form") << false << u"28/12/26 23:59:58"_s << late;
        QTest::newRow("history, mixed separators")
            << false << u"28/12.26 23:59:58"_s << QDateTime();
        // The unset time of an empty slot is no time at all.
        QTest::newRow("history, unset") << false << u"31.15.63 31:63:63"_s << QDateTime();
        QTest::newRow("history, empty") << false << QString() << QDateTime();
        QTest::newRow("online, the grid's form") << true << u"28.12.26 23:59:58"_s << late;
        // Online times take a two- or four-digit year but need a time of day.
        QTest::newRow("online, four-digit year") << true << u"28.12.2026 23:59:58"_s << late;
        QTest::newRow("online, no time") << true << u"28.12.26"_s << QDateTime();
    }
    void gridTimes()
    {
        QFETCH(bool, online);
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto t = online ? EventFilter::onlineTime(text) : EventFilter::historyTime(text);
        QCOMPARE(t.has_value(), expected.isValid());
        if (t)
            QCOMPARE(*t, expected);
    }

    void historyMatches_data()
    {
        QTest::addColumn<EventFilter::Filter>("filter");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("expected");
        const QStringList alarm2 = row(u"05/12/26 10:00:00"_s, u"130"_s, u"Тревога"_s, u"2"_s,
                                       u"003"_s, u"GPRS online SIM; 1:GSM цифр.; 3:SMS; "_s);
        const QStringList restore1 = row(u"06/12/26 08:30:00"_s, u"130"_s, u"Восстановление"_s,
                                         u"1"_s, u"012"_s, u"2:GPRS; "_s);
        // A default Filter restricts nothing.
        EventFilter::Filter none;
        QTest::newRow("no filter") << none << restore1 << true;
        EventFilter::Filter alarms;
        alarms.addClass(Class::Alarm);
        QTest::newRow("alarm kept") << alarms << alarm2 << true;
        QTest::newRow("restore dropped") << alarms << restore1 << false;
        EventFilter::Filter two;
        two.partition = 2;
        QTest::newRow("partition 2") << two << alarm2 << true;
        QTest::newRow("partition 1 is not 2") << two << restore1 << false;
        EventFilter::Filter zone;
        zone.number = 12;
        // The zone is compared as a number, so 12 matches the stored 012.
        QTest::newRow("zone 12 as 012") << zone << restore1 << true;
        QTest::newRow("zone 3 is not 12") << zone << alarm2 << false;
        EventFilter::Filter week;
        week.from = QDateTime(QDate(2026, 12, 5), QTime(10, 0));
        week.to = QDateTime(QDate(2026, 12, 6), QTime(8, 0));
        // alarm2 is at exactly 10:00 on the 5th, the from bound, and is kept. restore1 at 08:30 on
        // the 6th is past to at 08:00, so it is dropped.
        QTest::newRow("from is inclusive") << week << alarm2 << true;
        QTest::newRow("after to") << week << restore1 << false;
        // A row with no readable time fails any time range rather than passing it.
        QTest::newRow("no time never in a range") << week << row({}, {}, {}, {}, {}, {}) << false;
        EventFilter::Filter ch3;
        ch3.channel = 3;
        QTest::newRow("channel 3 listed") << ch3 << alarm2 << true;
        QTest::newRow("channel 3 not listed") << ch3 << restore1 << false;
        EventFilter::Filter ch1;
        ch1.channel = 1;
        // Channels match as whole numbers before the colon in the "n:name; " list, so 11: does not
        // hold channel 1. GPRS online counts only through GprsOnline.
        QTest::newRow("channel 1 is not 11 or GPRS")
            << ch1 << row({}, {}, {}, {}, {}, u"2:SMS; 11:x; "_s) << false;
        EventFilter::Filter gprs;
        gprs.channel = EventFilter::GprsOnline;
        QTest::newRow("GPRS online") << gprs << alarm2 << true;
        QTest::newRow("no GPRS online") << gprs << restore1 << false;
        EventFilter::Filter text;
        // An upper-case query against a lower-case description: the text match ignores case and
        // looks in the Event column.
        text.text = u"ПРОНИКНОВЕНИЯ"_s;
        QStringList described = alarm2;
        described[HistoryRecord::Event] = u"Тревога проникновения"_s;
        QTest::newRow("text in the description, any case") << text << described << true;
        QTest::newRow("text not there") << text << restore1 << false;
    }
    void historyMatches()
    {
        QFETCH(EventFilter::Filter, filter);
        QFETCH(QStringList, fields);
        QFETCH(bool, expected);
        QCOMPARE(EventFilter::matchesHistory(filter, fields), expected);
    }

    void textSearchUsesTheEventTexts()
    {
        // The grid fills "Событие" only when it draws a row; the search asks the table.
        TMsgFile messages;
        // The message table is built from the windows-1251 bytes of one line carrying the
        // description text.
        messages.parse(QStringEncoder("windows-1251")
                           .encode(u"1303|Восстановление: тревога проникновения|1|2\n"_s));
        EventFilter::Filter f;
        f.text = u"проникнов"_s;
        const QStringList r = row({}, u"130"_s, u"Восстановление"_s, u"1"_s, u"001"_s, {});
        // With no table the row's Event column is empty and nothing is found; with the table the
        // description is found.
        QVERIFY(!EventFilter::matchesHistory(f, r));
        QVERIFY(EventFilter::matchesHistory(f, r, &messages));
    }

    void onlineIgnoresPartitionAndChannel()
    {
        EventFilter::Filter f;
        f.partition = 3;
        f.channel = 2;
        f.number = 7;
        const QStringList r{
            u"1"_s,  u"01.12.2026 10:00:00"_s, u"Датчик"_s, u"7"_s, u"Тревога"_s, u"Основной"_s,
            u"-75"_s};
        // Only the number filter applies to online rows; the partition 3 and channel 2 set here
        // are not looked at.
        QVERIFY(EventFilter::matchesOnline(f, r));
        f.number = 8;
        QVERIFY(!EventFilter::matchesOnline(f, r));
    }

    void sessionTableFiltered()
    {
        // Matched as the grid shows a row, written as the session export does.
        const QString a = u"10:00:00 05/12/26 7F00 5678181130020034"_s; // alarm, group 02
        const QString r = u"11:00:00 05/12/26 7F00 5678183130010014"_s; // restore, group 01
        // Entries are given newest first (5, then 4); the test checks only which record is kept.
        const QList<QPair<quint16, QString>> cache{{5, r}, {4, a}};
        EventFilter::Filter f;
        f.partition = 2;
        const ChannelTypeNames types;
        TMsgFile messages;
        const QList<QStringList> table = HistoryGrid::sessionTable(cache, types, messages, f);
        // The table has one row beyond the records it keeps, so row 1 is the first kept record.
        // That gives 2 rows for the one match and 3 with no filter for both records.
        QCOMPARE(table.size(), 2);
        QCOMPARE(table.at(1).at(0), u"4"_s);
        QCOMPARE(table.at(1).at(HistoryRecord::Group), u"02"_s);
        QCOMPARE(HistoryGrid::sessionTable(cache, types, messages, {}).size(), 3);
    }

    void csvForm_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QStringList{u"1"_s, u"Тревога"_s} << "1;Тревога\r\n"_ba;
        // A cell is quoted when it holds the separator, a quote or a line break, and quotes inside
        // it are doubled.
        QTest::newRow("separator quoted")
            << QStringList{u"1:GSM; 3:SMS; "_s} << "\"1:GSM; 3:SMS; \"\r\n"_ba;
        QTest::newRow("quote doubled") << QStringList{u"a\"b"_s} << "\"a\"\"b\"\r\n"_ba;
        QTest::newRow("line break quoted") << QStringList{u"a\nb"_s} << "\"a\nb\"\r\n"_ba;
        QTest::newRow("empty cells kept") << QStringList{QString(), QString()} << ";\r\n"_ba;
        // A leading = or + gets an apostrophe so a spreadsheet does not read the cell as a
        // formula. A signed number such as -75 stays as it is.
        QTest::newRow("level stays a number") << QStringList{u"-75"_s} << "-75\r\n"_ba;
        QTest::newRow("formula defused") << QStringList{u"=1+1"_s} << "'=1+1\r\n"_ba;
        QTest::newRow("plus text defused") << QStringList{u"+cmd"_s} << "'+cmd\r\n"_ba;
    }
    void csvForm()
    {
        QFETCH(QStringList, cells);
        QFETCH(QByteArray, line);
        const QByteArray bytes = TableExport::csvBytes({cells});
        // Each export starts with the UTF-8 byte order mark. Cells are joined by semicolons and
        // each line ends in CR LF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes.mid(3), line);
    }

    void formatByExtension()
    {
        // The format comes from the extension, in any letter case. A name without a dot, such as
        // xlsx, or an unknown extension gives none.
        QCOMPARE(TableExport::formatFor(u"a/b.CSV"_s), TableExport::Format::Csv);
        QCOMPARE(TableExport::formatFor(u"b.xlsx"_s), TableExport::Format::Xlsx);
        QCOMPARE(TableExport::formatFor(u"b.xls"_s), TableExport::Format::Xls);
        QVERIFY(!TableExport::formatFor(u"b.txt"_s));
        QVERIFY(!TableExport::formatFor(u"xlsx"_s));
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, which is enough for these tests since they use no
// widgets.
QTEST_GUILESS_MAIN(TestEventFilter)
#include "test_event_filter.moc"

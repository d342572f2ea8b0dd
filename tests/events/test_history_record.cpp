// The 39-character history record: validity, the twelve display fields (grid
// and session workbook) and the line of the history text file.
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"
#include "sim/HistoryRing.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const ChannelTypeNames Types{u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s,
                             u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s};
// Channel list for flags with all eight channels on: "n:name; " for each channel, in order.
const QString AllChannels =
    u"1:GSM цифр.; 2:GPRS; 3:SMS; 4:Голос; 5:GSM цифр.; 6:GPRS; 7:SMS; 8:Голос; "_s;

// index, time, account, code, kind, event, group, zone, message, checksum, delivered, channels
QStringList row(std::initializer_list<QString> cells)
{
    QStringList r(cells);
    // Pads the row to ColumnCount with empty cells, so each case lists only its leading cells.
    r.resize(HistoryRecord::ColumnCount);
    return r;
}

} // namespace

class TestHistoryRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validity_data();
    void validity();
    void gridFields_data();
    void gridFields();
    void sessionExportFields_data();
    void sessionExportFields();
    void fileLine_data();
    void fileLine();
    void headers();
    void simulatorSamples();
};

void TestHistoryRecord::validity_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("record"); // empty: no record in the payload
    QTest::addColumn<bool>("valid");

    // 39 characters: time, date, four flag digits and a 16-digit message, separated by blanks.
    const QString good = u"12:30:45 13/12/26 7F00 5678181130010018"_s;
    QTest::newRow("record") << good << good << true;
    // fromPayload drops the blanks and line ends around the record.
    QTest::newRow("blanks and line ends around") << u"  "_s + good + u"\r\n"_s << good << true;
    // Longer payloads are cut to their first 39 characters.
    QTest::newRow("longer payload: first 39") << good + u"77 extra"_s << good << true;
    // Shorter than 39 characters: no record at all.
    QTest::newRow("38 characters") << good.left(38) << QString() << false;
    // Upper-case hex is required, so lower-case flags fail.
    QTest::newRow("lower-case hex") << u"12:30:45 13/12/26 7f00 5678181130010018"_s
                                    << u"12:30:45 13/12/26 7f00 5678181130010018"_s << false;
    QTest::newRow("letter outside A-F") << u"12:30:45 13/12/26 7F00 567818113001001G"_s
                                        << u"12:30:45 13/12/26 7F00 567818113001001G"_s << false;
    QTest::newRow("sign of a message") << u"12:30:45 13/12/26 7F00 5678181130+,0018"_s
                                       << u"12:30:45 13/12/26 7F00 5678181130+,0018"_s << false;
    // Flags and message all F with a set time are invalid; the same with the unset time 31:63:63
    // is valid.
    QTest::newRow("flags and message all F")
        << u"12:30:45 13/12/26 FFFF FFFFFFFFFFFFFFFF"_s
        << u"12:30:45 13/12/26 FFFF FFFFFFFFFFFFFFFF"_s << false;
    QTest::newRow("empty entry is valid") << u"31:63:63 31/15/63 FFFF 5678181130010018"_s
                                          << u"31:63:63 31/15/63 FFFF 5678181130010018"_s << true;
    // The check digit is compared lower-cased.
    QTest::newRow("lower-case check digit") << u"12:30:45 13/12/26 7F00 222218111001001d"_s
                                            << u"12:30:45 13/12/26 7F00 222218111001001d"_s << true;
    // Only the final check digit may be lower-case.
    QTest::newRow("lower-case letter before the check digit")
        << u"12:30:45 13/12/26 7F00 5678181130010a1E"_s
        << u"12:30:45 13/12/26 7F00 5678181130010a1E"_s << false;
    // A slot never written: its time unset, flags and message all "F".
    QTest::newRow("empty entry with flags and message all F")
        << u"31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"_s
        << u"31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"_s << true;
}

void TestHistoryRecord::validity()
{
    QFETCH(QString, payload);
    QFETCH(QString, record);
    QFETCH(bool, valid);
    // fromPayload extracts the record, and isValid judges the result on its own.
    const QString got = HistoryRecord::fromPayload(payload);
    QCOMPARE(got, record);
    QCOMPARE(HistoryRecord::isValid(got), valid);
}

void TestHistoryRecord::gridFields_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("fields");

    // "12:30:45 13/12/26" is shown date first, with dots.
    const QString t = u"13.12.26 12:30:45"_s;
    // The message 5678181130010018 splits as account 5678, the two digits 18, qualifier 1 (alarm),
    // code 130, group 01, zone 001 and check digit 8.
    QTest::newRow("alarm 130, group 01, zone 001")
        << u"12:30:45 13/12/26 7F00 5678181130010018"_s << true
        << row({u"5"_s,
                t,
                u"5678"_s,
                u"130"_s,
                u"Тревога"_s,
                {},
                u"1"_s,
                u"001"_s,
                u"5678181130010018"_s,
                u"Да"_s,
                u"Да"_s,
                AllChannels});
    QTest::newRow("lower-case check digit passes")
        << u"12:30:45 13/12/26 7F00 222218111001001d"_s << true
        << row({u"5"_s,
                t,
                u"2222"_s,
                u"110"_s,
                u"Тревога"_s,
                {},
                u"1"_s,
                u"001"_s,
                u"222218111001001d"_s,
                u"Да"_s,
                u"Да"_s,
                AllChannels});
    // Unset time with flags and message all F: only the index is shown.
    QTest::newRow("empty entry with flags and message all F: the index only")
        << u"31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"_s << true << row({u"5"_s});
    // Group 07 is shown as text; this message's check digit does not match, so the check column
    // reads Нет.
    QTest::newRow("group 07: sensor removed")
        << u"12:30:45 13/12/26 7F00 5678181130070018"_s << true
        << row({u"5"_s,
                t,
                u"5678"_s,
                u"130"_s,
                u"Тревога"_s,
                {},
                u"Датчик удален"_s,
                u"001"_s,
                u"5678181130070018"_s,
                u"Нет"_s,
                u"Да"_s,
                AllChannels});
    // The group is hex shown in decimal: 0A becomes 10.
    QTest::newRow("group 0A shows 10") << u"12:30:45 13/12/26 7F00 56781811300A001E"_s << true
                                       << row({u"5"_s,
                                               t,
                                               u"5678"_s,
                                               u"130"_s,
                                               u"Тревога"_s,
                                               {},
                                               u"10"_s,
                                               u"001"_s,
                                               u"56781811300A001E"_s,
                                               u"Да"_s,
                                               u"Да"_s,
                                               AllChannels});
    // A non-hex group stays empty while the rest of the record still decodes.
    QTest::newRow("group not hex stays empty")
        << u"12:30:45 13/12/26 7F00 5678181130+,0014"_s << true
        << row({u"5"_s,
                t,
                u"5678"_s,
                u"130"_s,
                u"Тревога"_s,
                {},
                {},
                u"001"_s,
                u"5678181130+,0014"_s,
                u"Да"_s,
                u"Да"_s,
                AllChannels});
    // Flags FFFF give Нет in the delivered column and no channels.
    QTest::newRow("flags FFFF: not delivered, no channel")
        << u"12:30:45 13/12/26 FFFF 5678181130010018"_s << true
        << row({u"5"_s,
                t,
                u"5678"_s,
                u"130"_s,
                u"Тревога"_s,
                {},
                u"1"_s,
                u"001"_s,
                u"5678181130010018"_s,
                u"Да"_s,
                u"Нет"_s,
                {}});
    // Qualifier 3 shows a restore; flags FEFA list GPRS online and channels 1 and 3.
    QTest::newRow("GPRS online and channels 1, 3, restore")
        << u"12:30:45 13/12/26 FEFA 5678183130010016"_s << true
        << row({u"5"_s,
                t,
                u"5678"_s,
                u"130"_s,
                u"Восстановление"_s,
                {},
                u"1"_s,
                u"001"_s,
                u"5678183130010016"_s,
                u"Да"_s,
                u"Нет"_s,
                u"GPRS online SIM; 1:GSM цифр.; 3:SMS; "_s});
    // Flags that are not hex leave both delivery columns empty.
    QTest::newRow("flags not hex: no delivery columns")
        << u"12:30:45 13/12/26 7F:0 5678181130010018"_s << true
        << row({u"5"_s,
                t,
                u"5678"_s,
                u"130"_s,
                u"Тревога"_s,
                {},
                u"1"_s,
                u"001"_s,
                u"5678181130010018"_s,
                u"Да"_s,
                {},
                {}});
    // Qualifier 6 leaves the kind empty.
    QTest::newRow("qualifier 6: no kind") << u"12:30:45 13/12/26 7F00 5678186130010013"_s << true
                                          << row({u"5"_s,
                                                  t,
                                                  u"5678"_s,
                                                  u"130"_s,
                                                  {},
                                                  {},
                                                  u"1"_s,
                                                  u"001"_s,
                                                  u"5678186130010013"_s,
                                                  u"Да"_s,
                                                  u"Да"_s,
                                                  AllChannels});
    // Not read: the index, an empty time cell and "Ошибка".
    QTest::newRow("not read") << QString() << false << row({u"5"_s, {}, u"Ошибка"_s});
    QTest::newRow("empty entry") << u"31:63:63 31/15/63 FFFF 5678181130010018"_s << true
                                 << row({u"5"_s});
    // A blank inside the message makes the record unreadable, the same as not read.
    QTest::newRow("message cut by a blank")
        << u"12:30:45 13/12/26 7F00 5678 81130010018"_s << true << row({u"5"_s, {}, u"Ошибка"_s});
    // A message of all F shows only the index.
    QTest::newRow("blank message")
        << u"12:30:45 13/12/26 7F00 FFFFFFFFFFFFFFFF"_s << true << row({u"5"_s});
}

void TestHistoryRecord::gridFields()
{
    QFETCH(QString, record);
    QFETCH(bool, read);
    QFETCH(QStringList, fields);
    // Grid style with index 5 and no message table; the event column stays empty in every case
    // here.
    QCOMPARE(HistoryRecord::decode(5, record, read, Types), fields);
}

void TestHistoryRecord::sessionExportFields_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("fields");

    const QString t = u"13.12.26 12:30:45"_s;
    // Session style keeps the group as received and looks up the event by code and qualifier: 130
    // with 1 gives key 1301.
    QTest::newRow("group 0A as received, event text for 1301")
        << u"12:30:45 13/12/26 FEFF 56781811300A001E"_s
        << row({u"5"_s, t, u"5678"_s, u"130"_s, u"Тревога"_s, u"Проникновение"_s, u"0A"_s, u"001"_s,
                u"56781811300A001E"_s, u"Да"_s, u"Нет"_s, u"GPRS online SIM1; "_s});
    // Group 07 still shows as "Датчик удален" in this style.
    QTest::newRow("group 07, restore key 1303")
        << u"12:30:45 13/12/26 7F00 5678183130070016"_s
        << row({u"5"_s, t, u"5678"_s, u"130"_s, u"Восстановление"_s, u"Норма"_s, u"Датчик удален"_s,
                u"001"_s, u"5678183130070016"_s, u"Нет"_s, u"Да"_s, AllChannels});
    // With no kind (qualifier 6) the lookup uses the alarm key, 1301.
    QTest::newRow("no kind looks up 1") << u"12:30:45 13/12/26 FFFF 5678186130+,0013"_s
                                        << row({u"5"_s,
                                                t,
                                                u"5678"_s,
                                                u"130"_s,
                                                {},
                                                u"Проникновение"_s,
                                                u"+,"_s,
                                                u"001"_s,
                                                u"5678186130+,0013"_s,
                                                u"Нет"_s,
                                                u"Нет"_s,
                                                {}});
    // Code 999 has no entry, so the event is a single blank.
    QTest::newRow("code without text") << u"12:30:45 13/12/26 FFFF 5678181999010018"_s
                                       << row({u"5"_s,
                                               t,
                                               u"5678"_s,
                                               u"999"_s,
                                               u"Тревога"_s,
                                               u" "_s,
                                               u"01"_s,
                                               u"001"_s,
                                               u"5678181999010018"_s,
                                               u"Нет"_s,
                                               u"Нет"_s,
                                               {}});
    // In session style the marker with flags and message all F gives only the number.
    QTest::newRow("unread marker: number only")
        << u"12:30:45 13/12/26 FFFF FFFFFFFFFFFFFFFF"_s << row({u"5"_s});
    QTest::newRow("empty entry: number only")
        << u"31:63:63 31/15/63 FFFF 5678181130010018"_s << row({u"5"_s});
}

void TestHistoryRecord::sessionExportFields()
{
    QFETCH(QString, record);
    QFETCH(QStringList, fields);
    TMsgFile messages;
    // Two-line message table in single-byte text, with keys 1301 and 1303 and their texts and
    // colours.
    messages.parse("1301|\xcf\xf0\xee\xed\xe8\xea\xed\xee\xe2\xe5\xed\xe8\xe5|255|0\r\n"
                   "1303|\xcd\xee\xf0\xec\xe0|65280|0\r\n");
    QCOMPARE(HistoryRecord::decode(5, record, true, Types, HistoryRecord::Style::SessionExport,
                                   &messages),
             fields);
}

void TestHistoryRecord::fileLine_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("line");

    // File line order: index, date, time, message, account, code, kind, group, zone, check,
    // delivered, channels, then a trailing blank.
    QTest::newRow("alarm with every channel")
        << u"12:30:45 13/12/26 7F00 5678181130010018"_s << true
        << u"2 13/12/26 12:30:45 5678181130010018 5678 130 Тревога 1 001 Да Да "_s + AllChannels +
               u" "_s;
    // Group 07 is written as 7 here, not as the sensor text.
    QTest::newRow("group 07 in decimal, GPRS online")
        << u"12:30:45 13/12/26 FEFF 5678181130070018"_s << true
        << u"2 13/12/26 12:30:45 5678181130070018 5678 130 Тревога 7 001 Нет Нет GPRS online "
           u"SIM;  "_s;
    // A non-hex group is left out, the kind is empty, and unreadable flags end the line after the
    // check column.
    QTest::newRow("group not hex is left out, no kind")
        << u"12:30:45 13/12/26 7F:0 5678186130+,0013"_s << true
        << u"2 13/12/26 12:30:45 5678186130+,0013 5678 130  001 Нет "_s;
    QTest::newRow("not read") << QString() << false << u"2 Ошибка "_s;
    // Unset time: the index is written twice.
    QTest::newRow("empty entry") << u"31:63:63 31/15/63 FFFF 5678181130010018"_s << true
                                 << u"2 2 "_s;
    // A blank inside the message gives "Ошибка", as for a record that was not read.
    QTest::newRow("message cut by a blank")
        << u"12:30:45 13/12/26 7F00 5678 81130010018"_s << true << u"2 Ошибка  "_s;
    QTest::newRow("blank message")
        << u"12:30:45 13/12/26 7F00 FFFFFFFFFFFFFFFF"_s << true << u"2   "_s;
}

void TestHistoryRecord::fileLine()
{
    QFETCH(QString, record);
    QFETCH(bool, read);
    QFETCH(QString, line);
    // Every case is written as index 2.
    QCOMPARE(HistoryRecord::fileLine(2, record, read, Types), line);
}

void TestHistoryRecord::headers()
{
    const QStringList h = HistoryRecord::headers();
    QCOMPARE(h.size(), HistoryRecord::ColumnCount);
    // Column 4 heads the kind; column 11 heads the channels.
    QCOMPARE(h.at(4), u"Т\\В"_s);
    QCOMPARE(h.at(11), u"Каналы"_s);
}

void TestHistoryRecord::simulatorSamples()
{
    // The simulator's made-up records are what a panel would send: valid, with
    // a matching check digit, and covering group 07 and 0A.
    QSet<QString> groups;
    // 200 samples are enough to reach groups 07 and 0A, as the checks below require.
    for (int i = 0; i < 200; ++i) {
        const QString record = sim::HistoryRing::sample(i);
        QVERIFY2(HistoryRecord::isValid(record), qPrintable(record));
        const QStringList f = HistoryRecord::decode(i, record, true, Types);
        QCOMPARE(f.at(HistoryRecord::Checksum), u"Да"_s);
        // Decoded group cells are collected: 07 appears as its text and 0A as 10.
        groups << f.at(HistoryRecord::Group);
    }
    QVERIFY(groups.contains(u"Датчик удален"_s));
    QVERIFY(groups.contains(u"10"_s));
}

QTEST_APPLESS_MAIN(TestHistoryRecord)
#include "test_history_record.moc"

// The history grid's content without the widget: reset, row colours from the
// event texts, and the table of the session's records.
#include "events/HistoryGrid.h"
#include "events/HistoryRecord.h"
#include "events/MsgFileU.h"

#include "link/Cp1251.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Same eight channel names as in the other event tests.
const ChannelTypeNames Types{u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s,
                             u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s};
TMsgFile table()
{
    TMsgFile t;
    // Each line is key|event text|background|text colour, with red in the low byte: 255 gives
    // (255,0,0) and 65280 gives (0,255,0), which is what rowLook is expected to return.
    t.parse(Cp1251::encode(u"1301|Проникновение|255|65280\r\n1303|Норма|65280|0\r\n"_s));
    return t;
}
} // namespace

class TestHistoryGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyGrid();
    void rowLook_data();
    void rowLook();
    void sessionTable();
};

void TestHistoryGrid::emptyGrid()
{
    const auto grid = HistoryGrid::emptyGrid();
    // A header row plus 32 empty rows of twelve cells: one page.
    QCOMPARE(grid.size(), 33);
    QCOMPARE(grid.first(), HistoryRecord::headers());
    for (int r = 1; r < 33; ++r)
        QCOMPARE(grid.at(r), QStringList(12));
}

void TestHistoryGrid::rowLook_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QString>("event");

    QTest::newRow("alarm") << "130" << u"Тревога"_s << true << QColor(255, 0, 0)
                           << QColor(0, 255, 0) << u"Проникновение"_s;
    QTest::newRow("restore") << "130" << u"Восстановление"_s << true << QColor(0, 255, 0)
                             << QColor(0, 0, 0) << u"Норма"_s;
    // Code 999 has no key in the table: white background, black text and a single blank as the
    // event.
    QTest::newRow("code not in the table")
        << "999" << u"Тревога"_s << true << QColor(255, 255, 255) << QColor(0, 0, 0) << u" "_s;
    // Without a kind or without a code, rowLook returns nothing and the row is drawn plain.
    QTest::newRow("no kind: plain")
        << "130" << QString() << false << QColor() << QColor() << QString();
    QTest::newRow("no code: plain")
        << "" << u"Тревога"_s << false << QColor() << QColor() << QString();
}

void TestHistoryGrid::rowLook()
{
    QFETCH(QString, code);
    QFETCH(QString, kind);
    QFETCH(bool, drawn);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(QString, event);
    QStringList fields(12);
    fields[HistoryRecord::Code] = code;
    fields[HistoryRecord::Kind] = kind;
    // The key joins the code with the kind's qualifier: 130 with Тревога finds 1301, and 130 with
    // Восстановление finds 1303.
    const auto look = HistoryGrid::rowLook(fields, table());
    QCOMPARE(bool(look), drawn);
    if (!look)
        return;
    QCOMPARE(look->background, background);
    QCOMPARE(look->text, text);
    QCOMPARE(look->event, event);
}

void TestHistoryGrid::sessionTable()
{
    // Cache entries are index and record, highest index first; index 7 holds an empty entry whose
    // time was never set.
    const QList<QPair<quint16, QString>> cache{{9, u"12:30:45 13/12/26 FEFF 56781811300A001E"_s},
                                               {8, u"12:30:45 13/12/26 7F00 5678183130070016"_s},
                                               {7, u"31:63:63 31/15/63 FFFF 5678181130010018"_s}};
    const auto t = HistoryGrid::sessionTable(cache, Types, table());
    QCOMPARE(t.size(), 4);
    QCOMPARE(t.at(0), HistoryRecord::headers());
    QCOMPARE(t.at(1).at(HistoryRecord::Number), u"9"_s);
    // In the session table the group stays as received, "0A", not the decimal 10.
    QCOMPARE(t.at(1).at(HistoryRecord::Group), u"0A"_s);
    QCOMPARE(t.at(1).at(HistoryRecord::Event), u"Проникновение"_s);
    QCOMPARE(t.at(1).at(HistoryRecord::Channels), u"GPRS online SIM1; "_s);
    QCOMPARE(t.at(2).at(HistoryRecord::Group), u"Датчик удален"_s);
    QCOMPARE(t.at(2).at(HistoryRecord::Event), u"Норма"_s);
    QStringList only(12);
    only[0] = u"7"_s;
    // The empty entry yields only its number; the other eleven cells are blank.
    QCOMPARE(t.at(3), only);
}

QTEST_APPLESS_MAIN(TestHistoryGrid)
#include "test_history_grid.moc"

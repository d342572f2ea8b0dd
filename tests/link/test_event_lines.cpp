// Receptions taken out of the input as the line delivers it: whole ones
// only, wherever the reads cut them.
#include "link/EventLines.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Turns each reception into body|level, so rows can compare whole lists as plain strings.
QStringList shown(const QList<EventLines::Reception> &receptions)
{
    QStringList out;
    for (const auto &r : receptions)
        out << r.body + u'|' + r.level;
    return out;
}

// Feeds text in pieces cut at the given places, each read after what was
// held before, as the worker does.
EventLines::Split feed(const QString &text, const QList<qsizetype> &cuts)
{
    EventLines::Split total;
    QString held;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    // The text's end closes the last piece, so with cuts {a, b} there are three reads, any of
    // which may be empty.
    ends << text.size();
    for (qsizetype to : ends) {
        const EventLines::Split s = EventLines::split(held + text.mid(from, to - from));
        total.rest += s.rest;
        total.receptions += s.receptions;
        // Rest and receptions add up over reads but held does not, since each read starts from
        // what the previous one kept back; only the last held is reported.
        held = s.held;
        from = to;
    }
    total.held = held;
    return total;
}

} // namespace

class TestEventLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
    void cutAnywhere_data();
    void cutAnywhere();
};

// Each row is one call to split. A reception is a Get: line with the next line as its level, rest
// is everything else, and held is an unfinished tail kept for the next read. Once a reception is
// taken out, rest's lines end with a lone CR, whether the input used CRLF or LF; a text with no
// reception comes back unchanged.
void TestEventLines::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("receptions"); // body|level

    QTest::newRow("reply without receptions stays as it came")
        << u"+e\r\n57\r\nOK\r\n"_s << u"+e\r\n57\r\nOK\r\n"_s << QString() << QStringList();
    QTest::newRow("reception inside a reply")
        << u"+e\r\nGet:01K03t0\r\n-81\r\n57\r\nOK\r\n"_s << u"+e\r57\rOK\r"_s << QString()
        << QStringList{u"01K03t0|-81"_s};
    QTest::newRow("body cut") << u"OK\r\nGet:01K0"_s << u"OK\r"_s << u"Get:01K0"_s << QStringList();
    QTest::newRow("body without its line end")
        << u"Get:"_s << QString() << u"Get:"_s << QStringList();
    QTest::newRow("level still to come")
        << u"Get:01K0335\r\n"_s << QString() << u"Get:01K0335\r\n"_s << QStringList();
    QTest::newRow("level cut") << u"Get:01K0335\r\n-8"_s << QString() << u"Get:01K0335\r\n-8"_s
                               << QStringList();
    QTest::newRow("CR of the body, LF still to come")
        << u"Get:01K0335\r"_s << QString() << u"Get:01K0335\r"_s << QStringList();
    // A line not starting with a dash is no level, so the reception gets 0 and that line goes to
    // rest.
    QTest::newRow("next line without a dash is no level")
        << u"Get:01K0335\r\n+v\r\n"_s << u"+v\r"_s << QString() << QStringList{u"01K0335|0"_s};
    QTest::newRow("a lone dash is level 0")
        << u"Get:01K0335\r\n-\r\n"_s << QString() << QString() << QStringList{u"01K0335|0"_s};
    QTest::newRow("level with a colon") << u"Get:01Z0703\r\n-90:5\r\n"_s << QString() << QString()
                                        << QStringList{u"01Z0703|-90:5"_s};
    QTest::newRow("two in a row") << u"Get:01B0501\r\n-75\r\nGet:01R02FF\r\n-150\r\n"_s << QString()
                                  << QString() << QStringList{u"01B0501|-75"_s, u"01R02FF|-150"_s};
    QTest::newRow("first whole, second cut") << u"Get:01B0501\r\n-75\r\nGet:01R0"_s << QString()
                                             << u"Get:01R0"_s << QStringList{u"01B0501|-75"_s};
    // A tail that could still grow into Get: is held only when it starts a line; after "+", or
    // when it cannot become Get:, it is plain text.
    QTest::newRow("the start of Get: at the end")
        << u"OK\r\nGe"_s << u"OK\r\n"_s << u"Ge"_s << QStringList();
    QTest::newRow("a lone G at the end") << u"57\r\nG"_s << u"57\r\n"_s << u"G"_s << QStringList();
    QTest::newRow("a G ending other text stays")
        << u"+e\r\n+G"_s << u"+e\r\n+G"_s << QString() << QStringList();
    QTest::newRow("other letters at the end stay")
        << u"OK\r\nabcg"_s << u"OK\r\nabcg"_s << QString() << QStringList();
    // Text after the last reception with no line end of its own goes to rest bare, not held.
    QTest::newRow("an unfinished reply line gets no line end")
        << u"Get:01B0501\r\n-75\r\n12:3"_s << u"12:3"_s << QString()
        << QStringList{u"01B0501|-75"_s};
    QTest::newRow("LF line ends") << u"+e\nGet:01B0501\n-75\nOK\n"_s << u"+e\rOK\r"_s << QString()
                                  << QStringList{u"01B0501|-75"_s};
}

void TestEventLines::split()
{
    QFETCH(QString, text);
    QFETCH(QString, rest);
    QFETCH(QString, held);
    QFETCH(QStringList, receptions);
    const EventLines::Split s = EventLines::split(text);
    QCOMPARE(s.rest, rest);
    QCOMPARE(s.held, held);
    QCOMPARE(shown(s.receptions), receptions);
}

// Only rest and receptions are listed, because after the last read nothing may be held.
void TestEventLines::cutAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QStringList>("receptions");
    QTest::newRow("inside a reply") << u"+e\r\nGet:01K0335\r\n-82\r\n57\r\nOK\r\n"_s
                                    << u"+e\r57\rOK\r"_s << QStringList{u"01K0335|-82"_s};
    QTest::newRow("after a reply") << u"+e\r\n57\r\nOK\r\nGet:01Z0703\r\n-90:5\r\n"_s
                                   << u"+e\r57\rOK\r"_s << QStringList{u"01Z0703|-90:5"_s};
    QTest::newRow("relay report, then a reply")
        << u"Get:01R034001235C\r\n-70\r\n+v\r\nOK\r\n"_s << u"+v\rOK\r"_s
        << QStringList{u"01R034001235C|-70"_s};
}

void TestEventLines::cutAnywhere()
{
    // Every place for one cut and for two: the reception is taken once, whole.
    QFETCH(QString, text);
    QFETCH(QString, rest);
    QFETCH(QStringList, receptions);
    // a runs over every position and b over every position from a on, so each pair of cuts is
    // tried once, including two cuts at one place or at either end.
    for (qsizetype a = 0; a <= text.size(); ++a)
        for (qsizetype b = a; b <= text.size(); ++b) {
            const EventLines::Split s = feed(text, {a, b});
            const QByteArray where = QByteArray::number(a) + ", " + QByteArray::number(b);
            QVERIFY2(shown(s.receptions) == receptions, where.constData());
            QVERIFY2(s.held.isEmpty(), where.constData());
            // The reply's lines keep their bytes and order, whatever became of
            // a line end the reads cut in two.
            static const QRegularExpression ends(u"[\r\n]+"_s);
            QVERIFY2(s.rest.split(ends, Qt::SkipEmptyParts) == rest.split(ends, Qt::SkipEmptyParts),
                     (where + ": " + s.rest.toLatin1()).constData());
        }
}

QTEST_MAIN(TestEventLines)
#include "test_event_lines.moc"

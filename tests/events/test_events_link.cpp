// Events over a real line: receptions from the simulator through the command
// channel into online log rows, and the history read from the simulator's ring.
#include "common/Rig.h"
#include "events/HistoryPager.h"
#include "events/HistoryRequests.h"
#include "events/RadioMessage.h"
#include "sim/Receptions.h"

#include "link/Cp1251.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Eight channel names, the same four twice over; the history file export takes them to name the
// channels in each record's line.
const ChannelTypeNames Types{u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s,
                             u"GSM цифр."_s, u"GPRS"_s, u"SMS"_s, u"Голос"_s};
// Cancel check that never asks to stop, so every planned record is requested.
const auto never = [] { return false; };

// Keeps only the "+fer" record reads, in order, from the commands the simulator saw, so pointer
// reads and other exchanges do not upset counts and order.
QStringList ferCommands(const QStringList &commands)
{
    QStringList out;
    for (const QString &c : commands) {
        if (c.startsWith(u"+fer"_s))
            out << c;
    }
    return out;
}
} // namespace

class TestEventsLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void receptionInsideReply();
    void receptionWhileIdle();
    void receptionCutAnywhere_data();
    void receptionCutAnywhere();
    void newestPageThenBackAndForward();
    void historyFileOfPointer3();
    void eraseEmptiesRing();
    void pointerUnusable();
};

void TestEventsLink::receptionInsideReply()
{
    Rig rig;
    rig.panel.setSetting(u"e"_s, u"57"_s);
    rig.openHere();
    // The reception is placed inside the reply to the next request, between the echo and the
    // answer.
    rig.panel.injectEventInNextReply(sim::receptionText(u"01K03t0"_s, u"-81"_s));
    QString payload;
    // A single attempt: if the reception spoiled the reply, the request would fail here instead of
    // being retried.
    QVERIFY(rig.dev.Request(u"+e"_s, payload, {.attempts = 1}));
    QCOMPARE(payload, u"57"_s);
    // The event arrives apart from the payload, its code line and level line joined by CRLF.
    QCOMPARE(rig.events, QStringList{u"01K03t0\r\n-81"_s});

    TRadioDecoder decoder;
    const auto rows = decoder.decode(rig.events.first(), QDateTime::currentDateTime(), false);
    QCOMPARE(rows.size(), 1);
    // mid(1) skips the first cell, which this test leaves unchecked; the other five are compared.
    QCOMPARE(rows.first().mid(1),
             (QStringList{u"Клавиатура"_s, u"3"_s, u"Восстановление"_s, u"Тампер"_s, u"-81"_s}));
}

void TestEventsLink::receptionWhileIdle()
{
    // A reception with nobody asking waits in the port; the next exchange takes it.
    Rig rig;
    rig.panel.setSetting(u"e"_s, u"57"_s);
    rig.openHere();
    sim::sendReception(rig.panel, u"01Z0777"_s, u"-150"_s);
    // Waiting until the simulator has finished sending puts the whole reception in the port before
    // the request is written.
    QVERIFY(rig.panel.waitForIdle(5000));
    QString payload;
    QVERIFY(rig.dev.Request(u"+e"_s, payload, {.attempts = 1}));
    QCOMPARE(payload, u"57"_s);
    QCOMPARE(rig.events, QStringList{u"01Z0777\r\n-150"_s});
    const auto rows = RadioMessage::decode(rig.events.first(), QDateTime::currentDateTime());
    // This reception decodes into two rows, the alarm first and the restore second.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(3), u"Тревога"_s);
    QCOMPARE(rows.at(1).at(3), u"Восстановление"_s);
    QCOMPARE(rows.at(1).at(5), u"-50"_s);
}

void TestEventsLink::receptionCutAnywhere_data()
{
    // The reception cut at every byte: inside a reply, and after the reply's
    // "OK" (its end comes with the next exchange).
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("cut");
    // Two is added for the CRLF that is appended to the wire form below, and cuts run from 1 to
    // length − 1, so the first piece is never empty.
    const int length = int(sim::receptionText(u"01K0335"_s, u"-82"_s).size()) + 2;
    for (bool inside : {true, false})
        for (int cut = 1; cut < length; ++cut)
            QTest::addRow("%s, cut after %d", inside ? "inside" : "after", cut) << inside << cut;
}

void TestEventsLink::receptionCutAnywhere()
{
    QFETCH(bool, inside);
    QFETCH(int, cut);
    Rig rig;
    rig.panel.setSetting(u"e"_s, u"57"_s);
    rig.openHere();
    // Wire form of the reception with its line end; this is the unit that gets cut.
    const QByteArray reception = sim::toWire(sim::receptionText(u"01K0335"_s, u"-82"_s)) + "\r\n";
    // The answer to "+e": the payload line, then OK.
    const QByteArray reply = "57\r\nOK\r\n";
    // The pause makes the worker read the first piece on its own.
    if (inside)
        rig.panel.expect(u"+e"_s,
                         {{"+e\r\n" + reception.left(cut), 0}, {reception.mid(cut) + reply, 40}});
    else
        rig.panel.expect(u"+e"_s,
                         {{"+e\r\n" + reply + reception.left(cut), 0}, {reception.mid(cut), 40}});
    // In the inside case both pieces come before OK; in the after case the rest comes only after
    // the first request has ended, so it must be kept and joined on the next exchange.
    QString payload;
    QVERIFY(rig.dev.Request(u"+e"_s, payload, {.attempts = 1}));
    QCOMPARE(payload, u"57"_s);
    // The next exchange takes what the last one left.
    QVERIFY(rig.dev.Request(u"+e"_s, payload, {.attempts = 1}));
    QCOMPARE(payload, u"57"_s);
    // Exactly one whole event: the two pieces were joined and never reported apart.
    QCOMPARE(rig.events, QStringList{u"01K0335\r\n-82"_s});
    const QString log = rig.log();
    // A single "GET:[" log entry with both code and level shows that the reception was decoded
    // once.
    QCOMPARE(log.count(u"GET:["_s), 1);
    QVERIFY(log.contains(u"GET:[01K0335], INT:[-82]"_s));
}

void TestEventsLink::newestPageThenBackAndForward()
{
    Rig rig;
    rig.panel.withModel([](sim::PanelModel &m) {
        // Ring pointer 10, with 100 records generated behind it.
        m.history.pointer = 10;
        m.history.generate(100);
    });
    rig.openHere();
    const auto p = HistoryRequests::readPointer(rig.dev);
    QVERIFY(p);
    QCOMPARE(*p, quint16(10));

    THistoryPager pager;
    QList<THistoryPager::Row> rows;
    const auto show = [&](const THistoryPager::Row &r) { rows << r; };
    const RecordRequest request = HistoryRequests::recordRequest(rig.dev);
    // The newest page ends at pointer − 1 = 9 and starts 32 records back: 10 − 32 = −22 wraps to
    // 65514, which is 0xFFEA.
    pager.run(pager.newest(*p), request, show, never);
    QCOMPARE(rows.size(), 32);
    QCOMPARE(rows.last().index, quint16(9));
    QCOMPARE(rows.last().row, 1);
    QCOMPARE(rows.first().index, quint16(65514));
    for (const auto &r : rows) {
        QVERIFY(r.read);
        // Each record, wrapped indices included, equals the simulator's sample for that index.
        QCOMPARE(r.record, sim::HistoryRing::sample(r.index));
    }
    // Indices go out as four upper-case hex digits, oldest first: FFEA up to 0009.
    QCOMPARE(ferCommands(rig.panel.commands()).first(), u"+ferFFEA"_s);
    QCOMPARE(ferCommands(rig.panel.commands()).last(), u"+fer0009"_s);

    pager.run(*pager.backward(), request, show, never);
    // Going back reads 32 more records over the line, so there are 64 "+fer" in all.
    QCOMPARE(ferCommands(rig.panel.commands()).size(), 64);
    rig.panel.clearCommands();
    rows.clear();
    // Forward returns to the page that is already cached.
    pager.run(*pager.forward(), request, show, never);
    QCOMPARE(rows.size(), 32);
    // A marker after the page: only it reached the panel.
    QString payload;
    rig.dev.Request(u"+v"_s, payload, {.attempts = 1});
    // Only the marker reached the panel, so the forward page sent no "+fer".
    QCOMPARE(rig.panel.commands(), QStringList{u"+v"_s});
}

void TestEventsLink::historyFileOfPointer3()
{
    Rig rig;
    rig.panel.withModel([](sim::PanelModel &m) {
        m.history.pointer = 3;
        m.history.generate(3);
    });
    rig.openHere();
    const auto p = HistoryRequests::readPointer(rig.dev);
    QVERIFY(p);
    QByteArray file;
    // historyToFile reads from pointer − 1 down to 0 and hands each piece of text to the sink.
    HistoryPaging::historyToFile(*p, HistoryRequests::recordRequest(rig.dev), Types, never,
                                 [&](const QByteArray &b) { file += b; });
    const QStringList lines = Cp1251::decode(file).split(u"\r\n"_s);
    // Three records make six CRLF-ended lines, so the split leaves a seventh, empty piece.
    QCOMPARE(lines.size(), 7);
    for (int k = 0; k < 3; ++k) {
        // Each record gives a line that starts with its index and a blank, then the record itself;
        // the newest comes first, 2 down to 0.
        QVERIFY(lines.at(2 * k).startsWith(QString::number(2 - k) + u' '));
        QCOMPARE(lines.at(2 * k + 1), sim::HistoryRing::sample(2 - k));
    }
    QCOMPARE(ferCommands(rig.panel.commands()),
             (QStringList{u"+fer0002"_s, u"+fer0001"_s, u"+fer0000"_s}));
}

void TestEventsLink::eraseEmptiesRing()
{
    Rig rig;
    rig.panel.withModel([](sim::PanelModel &m) {
        m.history.pointer = 50;
        m.history.generate(50);
    });
    rig.openHere();
    QVERIFY(HistoryRequests::erase(rig.dev));
    // After erase the pointer reads 0; value_or(0xFFFF) makes a failed read fail this compare
    // instead of passing as 0.
    QCOMPARE(HistoryRequests::readPointer(rig.dev).value_or(0xFFFF), quint16(0));
}

void TestEventsLink::pointerUnusable()
{
    // Three answers without a "C": three requests, then no pointer.
    Rig rig;
    rig.openHere();
    for (int k = 0; k < 3; ++k)
        rig.panel.expect(u"+FP"_s, {{"+FP\r\nN00003 X0003\r\nOK\r"}});
    QVERIFY(!HistoryRequests::readPointer(rig.dev));
    QCOMPARE(rig.panel.commands(), (QStringList{u"+FP"_s, u"+FP"_s, u"+FP"_s}));
    // No expectation is left over: all three attempts were used and there was no fourth.
    QCOMPARE(rig.panel.pendingExpectations(), 0);
}

QTEST_MAIN(TestEventsLink)
#include "test_events_link.moc"

// Exchange primitives of the worker against the simulator in script mode.
#include "common/Rig.h"
#include "link/SettingNames.h"

#include <QElapsedTimer>
#include <QTest>

using sim::Chunk;

// Qt Test case: each private slot is one test, and each slot ending in _data fills a table whose
// rows its namesake runs once each, reading the columns through QFETCH.
class ExchangeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replyShapes_data();
    void replyShapes();
    void noEndMarkerEchoInSameRead();
    void answersInOnePiece();
    void retriedRequestKeepsItsTimeout();
    void settingsEchoMustMatch_data();
    void settingsEchoMustMatch();
    void corruptedIntoAnotherSetting_data();
    void corruptedIntoAnotherSetting();
    void refusedWrite_data();
    void refusedWrite();
    void settingNames_data();
    void settingNames();
    void eventLinesInReply_data();
    void eventLinesInReply();
    void nonStrictPartialSucceedsOnLastAttempt();
    void strictPartialFails();
    void nothingSentAfterStop();
    void quickWaitIgnoresStop();
    void linkLossStopsSession_data();
    void linkLossStopsSession();
    void valuesHoldingResultCodes_data();
    void valuesHoldingResultCodes();
    void errorOnlyStopsRemoteLink();
    void portClosedMidReply();
    void garbageBeforeReply();
    void phoneFilter();
};

// Rows give the command, the chunks the panel writes back, the end marker, whether Exchange must
// report failure and the exact reply it leaves; for example "+e\r\n57\r\nOK\r" with marker "OK\r"
// leaves "\r\n57\r\nOK\r", the echo "+e" taken off.
void ExchangeTest::replyShapes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("reply");

    QTest::newRow("echo and answer in one read")
        << "+e" << QList<QByteArray>{"+e\r\n57\r\nOK\r"} << "OK\r" << false << "\r\n57\r\nOK\r";
    QTest::newRow("split in three reads") << "+e" << QList<QByteArray>{"+e\r", "\n57\r\n", "OK\r"}
                                          << "OK\r" << false << "\r\n57\r\nOK\r";
    // The first chunk already holds "OK" inside the value "captionOK", yet the expected reply also
    // holds the second chunk, so that inner "OK" must not end the read.
    QTest::newRow("a value holding OK, in pieces")
        << "+GN" << QList<QByteArray>{"+GN\r\ncaptionOK", "\r\nOK\r"} << "OK" << false
        << "\r\ncaptionOK\r\nOK\r";
    // The marker is matched without regard to case: "ok\r" ends a read that waits for "OK\r".
    QTest::newRow("lower-case ok")
        << "+e" << QList<QByteArray>{"+e\r\n57\r\nok\r"} << "OK\r" << false << "\r\n57\r\nok\r";
    // With an empty marker the echo line "+t\r" is dropped and the reply is what the next read
    // brings, here "\nOK\r".
    QTest::newRow("no end marker: echo line dropped")
        << "+t" << QList<QByteArray>{"+t\r", "\nOK\r"} << "" << false << "\nOK\r";
    // For "AT" and "AT+GMR" the expected reply is only the "\r" that ends the echo read, so
    // nothing of the second chunk, neither "OK" nor "REV", reaches it.
    QTest::newRow("AT keeps its first line")
        << "AT" << QList<QByteArray>{"AT\r", "\r\nOK\r\n"} << "" << false << "\r";
    QTest::newRow("AT+GMR keeps its first line")
        << "AT+GMR" << QList<QByteArray>{"AT+GMR\r", "\r\nREV\r\n"} << "" << false << "\r";
}

// Runs one row: scripts the chunks for the command, opens the link here, and checks result, reply
// text and the logged send.
void ExchangeTest::replyShapes()
{
    QFETCH(QString, command);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, marker);
    QFETCH(bool, failed);
    QFETCH(QString, reply);

    Rig rig;
    QList<Chunk> script;
    // Where the reads end decides some shapes: chunks far enough apart that
    // a loaded machine still reads them one by one.
    for (const QByteArray &c : chunks)
        script << Chunk{c, 300};
    rig.panel.expect(command, script);
    TModem &m = rig.openHere();
    QString got;
    // Exchange takes command, reply, attempts, timeout in ms, end marker and a strict flag, and
    // returns true on failure, which is why the row's failed column is compared with it directly.
    QCOMPARE(m.Exchange(command, got, 1, 5000, marker, true), failed);
    QCOMPARE(got, reply);
    QVERIFY(rig.log().contains("-> com: " + command));
}

// Three attempts are allowed, yet the panel must see "+t" once: the answer read together with the
// echo ends the first attempt at once, with no wait for a later read.
void ExchangeTest::noEndMarkerEchoInSameRead()
{
    // The answer came with its echo: it is the reply, at once.
    Rig rig;
    rig.panel.expect("+t", {Chunk{"+t\r\nOK\r", 0}});
    TModem &m = rig.openHere();
    QString got;
    QVERIFY(!m.Exchange("+t", got, 3, 5000, QString(), false));
    QCOMPARE(got, "\nOK\r");
    QCOMPARE(rig.panel.commands(), QStringList{"+t"});
}

// No script here, so the simulator answers by itself; LampTest and RequestNoError must each send
// "+t" exactly once.
void ExchangeTest::answersInOnePiece()
{
    // The simulator's own answers: echo and reply in one write.
    Rig rig;
    TModem &m = rig.openHere();
    rig.dev.LampTest();
    QCOMPARE(rig.panel.commands(), QStringList{"+t"});
    QVERIFY(rig.dev.RequestNoError("+t"));
    QCOMPARE(rig.panel.commands(), QStringList({"+t", "+t"}));
    QVERIFY(!m.stopRequested());
}

// Three scripted silences precede the setting's real answer, so the fourth command is the one that
// succeeds.
void ExchangeTest::retriedRequestKeepsItsTimeout()
{
    // Three silent attempts of 300 ms, then an answer: not three of 6 s.
    Rig rig;
    for (int i = 0; i < 3; ++i)
        rig.panel.expect("+e", {});
    rig.panel.setSetting("e", "57");
    rig.openHere();
    QString payload;
    QElapsedTimer t;
    t.start();
    // The last argument is the per-attempt timeout; with 300 ms each the whole call stays well
    // under the 5000 ms bound, which one wait of 6 s would already break.
    QVERIFY(rig.dev.RequestRetried("+e", payload, nullptr, 300));
    QCOMPARE(payload, "57");
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(rig.panel.commands().size(), 4);
}

// Rows give the command, the wrong echo its first try gets, how often the panel must receive the
// command and whether a line distortion is logged. Only a settings write whose echo differs is
// sent again; noise before a correct echo, a read ("+GN") and "+FH=1" go once.
void ExchangeTest::settingsEchoMustMatch_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("firstEcho"); // what came back to the first try
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("distortion");
    QTest::newRow("value flipped on the way") << "+GN=apn" << QByteArray("+GN=apo") << 2 << true;
    QTest::newRow("byte lost") << "+GN=apn" << QByteArray("+GN=ap") << 2 << true;
    QTest::newRow("two commands run together")
        << "+GN=apn" << QByteArray("+GN=ap\xf2+GN=apn") << 2 << true;
    QTest::newRow("noise before the echo") << "+GN=apn" << QByteArray("\x01+GN=apn") << 1 << false;
    QTest::newRow("a read is not repeated") << "+GN" << QByteArray("+GM") << 1 << false;
    QTest::newRow("an acting command is not repeated")
        << "+FH=1" << QByteArray("+FH=2") << 1 << false;
}

void ExchangeTest::settingsEchoMustMatch()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, firstEcho);
    QFETCH(int, sent);
    QFETCH(bool, distortion);
    Rig rig;
    // Two answers in turn: the distorted echo for the first try, then the clean echo for a retry,
    // if any.
    rig.panel.expect(command, {Chunk{firstEcho + "\r\nOK\r", 0}});
    rig.panel.expect(command, {Chunk{command.toLatin1() + "\r\nOK\r", 0}});
    TModem &m = rig.openHere();
    QString got;
    // The exchange succeeds in every row; the rows differ only in what was sent and logged.
    QVERIFY(!m.Exchange(command, got, 3, 1000, "OK", true));
    // QStringList(sent, command) is a list of sent copies of the command.
    QCOMPARE(rig.panel.commands(), QStringList(sent, command));
    QCOMPARE(rig.log().count(" # Искажение на линии"), distortion ? 1 : 0);
}

void ExchangeTest::refusedWrite_data()
{
    // A settings write answered "ERR" has its whole answer: no attempt waits
    // out its timeout for an "OK".
    QTest::addColumn<QList<QByteArray>>("answers"); // to each attempt, in turn
    // failed is Exchange's result; sent counts the commands the panel received.
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("sent");
    const QByteArray ok = "+aa=0000\r\nOK\r";
    const QByteArray err = "+aa=0000\r\nERR\r\n";
    // Three refusals use up all three attempts: the call fails after exactly three sends.
    QTest::newRow("the panel refuses the command") << QList<QByteArray>{err, err, err} << true << 3;
    // A lost line end merged two attempts: the panel refused what it heard,
    // which says nothing of the command; the next attempt is not one of its three.
    QTest::newRow("the panel refuses two attempts merged")
        << QList<QByteArray>{"+aa=0000+aa=0000\r\nERR\r\n", err, err, ok} << false << 4;
}

// Each attempt has a 30 s timeout, so the elapsed-time bound below shows an "ERR" answer ends its
// attempt without waiting for "OK".
void ExchangeTest::refusedWrite()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(bool, failed);
    QFETCH(int, sent);
    Rig rig;
    for (const QByteArray &a : answers)
        rig.panel.expect("+aa=0000", {Chunk{a, 0}});
    TModem &m = rig.openHere();
    QElapsedTimer clock;
    clock.start();
    QString got;
    QCOMPARE(m.Exchange("+aa=0000", got, 3, 30000, "OK", true), failed);
    QCOMPARE(rig.panel.commands().size(), sent);
    // Each attempt waiting out its timeout would take 30 s.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

// Rows of names SettingNames::known must accept, then names it must reject, among them an empty
// one and names with a leading "+" or a trailing "=".
void ExchangeTest::settingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    for (const char *n :
         {"p2",  "p5",  "AND5", "z1E", "b0F", "SM0A", "GS1", "GI0", "Order3", "dr00A1", "dz2",
          "df4", "fmw", "FMW",  "k",   "k9",  "H7",   "J4",  "Rk",  "dw",     "yt"})
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    // What the line made of "+AND5=", "+dx=", "+p3=", "+AM1=", "+GI1=" … on
    // the way back.
    for (const char *n : {"AJD5", "ANd5", "dh", "P3", "p6", "z1G", "SM1", "AM9", "GI9", "z21",
                          "b11", "", "+p2", "p2="})
        QTest::newRow(*n ? n : "empty") << QString::fromLatin1(n) << false;
}

void ExchangeTest::settingNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QCOMPARE(SettingNames::known(name), known);
}

// Rows give the settings written cleanly first, the echo the first "+p3=" write gets, the exact
// commands the panel receives and the stray keys left for takeStrayKeys.
void ExchangeTest::corruptedIntoAnotherSetting_data()
{
    // "+p3=…" with one bit flipped reaches the panel as "+p2=…", which it
    // takes and echoes: the retry mends p3, not p2.
    QTest::addColumn<QStringList>("before"); // written cleanly first
    QTest::addColumn<QByteArray>("firstEcho");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("stray");
    const QString p2 = "+p2=0000000002", p3 = "+p3=0000000003";
    // p2 was written before and the echo shows p2 overwritten with p3's value, so after the p3
    // retry p2 is sent again with its earlier value: p2, p3, p3, p2.
    QTest::newRow("a setting written before is sent again")
        << QStringList{p2} << QByteArray("+p2=0000000003\r\nOK\r")
        << QStringList{p2, p3, p3, p2} << QStringList{};
    // p2 was never written, so there is no value to send again; its key "+p2=" is left as a stray
    // key instead.
    QTest::newRow("a setting not written yet is named")
        << QStringList{} << QByteArray("+p2=0000000003\r\nOK\r") << QStringList{p3, p3}
        << QStringList{"+p2="};
    // An "ERROR" answer changed nothing, so only p3 is retried and p2 is not sent again.
    QTest::newRow("a command the panel refused set nothing")
        << QStringList{p2} << QByteArray("+p2=0000000003\r\nERROR\r")
        << QStringList{p2, p3, p3} << QStringList{};
    QTest::newRow("a name no command has came back corrupted")
        << QStringList{p2} << QByteArray("+\xc8" "2=0000000003\r\nOK\r") << QStringList{p2, p3, p3}
        << QStringList{};
    QTest::newRow("a name the panel does not know came back corrupted")
        << QStringList{} << QByteArray("+P3=0000000003\r\nOK\r") << QStringList{p3, p3}
        << QStringList{};
    // "+p" is not a known setting name, so a short echo naming it resends nothing but p3.
    QTest::newRow("a setting not written yet, a byte short, came back corrupted")
        << QStringList{} << QByteArray("+p=0000000003\r\nOK\r") << QStringList{p3, p3}
        << QStringList{};
    // "+p2" is known, so even with a value one digit short p2 is sent again.
    QTest::newRow("a setting written before, a byte short, is sent again")
        << QStringList{p2} << QByteArray("+p2=000000003\r\nOK\r")
        << QStringList{p2, p3, p3, p2} << QStringList{};
    // No "=" after the name: an echo shaped like a read names no setting.
    QTest::newRow("a read is no setting")
        << QStringList{p2} << QByteArray("+p\r\nOK\r") << QStringList{p2, p3, p3}
        << QStringList{};
}

// Scripts, in send order, the clean writes of before, the distorted then clean answers for p3, and
// again clean answers for any resend of before.
void ExchangeTest::corruptedIntoAnotherSetting()
{
    QFETCH(QStringList, before);
    QFETCH(QByteArray, firstEcho);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, stray);
    Rig rig;
    const QString p3 = "+p3=0000000003";
    for (const QString &c : before)
        rig.panel.expect(c, {Chunk{c.toLatin1() + "\r\nOK\r", 0}});
    rig.panel.expect(p3, {Chunk{firstEcho, 0}});
    rig.panel.expect(p3, {Chunk{p3.toLatin1() + "\r\nOK\r", 0}});
    for (const QString &c : before)
        rig.panel.expect(c, {Chunk{c.toLatin1() + "\r\nOK\r", 0}});
    TModem &m = rig.openHere();
    QString got;
    for (const QString &c : before)
        QVERIFY(!m.Exchange(c, got, 3, 1000, "OK", true));
    QVERIFY(!m.Exchange(p3, got, 3, 1000, "OK", true));
    QCOMPARE(rig.panel.commands(), sent);
    QCOMPARE(m.takeStrayKeys(), stray);
    // A later write of the named setting puts it right.
    if (!stray.isEmpty()) {
        rig.panel.expect("+p2=0000000002", {Chunk{"+p2=0000000002\r\nOK\r", 0}});
        QVERIFY(!m.Exchange("+p2=0000000002", got, 3, 1000, "OK", true));
        QVERIFY(m.takeStrayKeys().isEmpty());
    }
}

// Rows give the raw bytes, the reply left over and the events reported. A line after "Get:"
// becomes an event of its own line and the next one joined by "\r\n", a lone "-" counting as "0",
// for example "E1301\r\n0"; the reply keeps its other lines, each ended by "\r".
void ExchangeTest::eventLinesInReply_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("event between echo and payload")
        << QByteArray("+e\r\nGet:E1301\r\n57\r\nOK\r") << "\r57\rOK\r" << QStringList{"E1301\r\n0"};
    QTest::newRow("companion dash alone counts as 0")
        << QByteArray("+e\r\nGet:E1\r\n-\r\n57\r\nOK\r") << "\r57\rOK\r" << QStringList{"E1\r\n0"};
    QTest::newRow("companion with a dash") << QByteArray("+e\r\nGet:E1\r\n12-34\r\n57\r\nOK\r")
                                           << "\r57\rOK\r" << QStringList{"E1\r\n12-34"};
    // Both "E1" and the later line "xget1" are taken out as events, leaving only "\rOK\r" as the
    // reply.
    QTest::newRow("any GET line goes once Get: is seen")
        << QByteArray("+e\r\nGet:E1\r\nxget1\r\nOK\r") << "\rOK\r"
        << QStringList{"E1\r\n0", "\r\n0"};
}

void ExchangeTest::eventLinesInReply()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, reply);
    QFETCH(QStringList, events);

    Rig rig;
    rig.panel.expect("+e", {Chunk{wire, 0}});
    TModem &m = rig.openHere();
    QString got;
    QVERIFY(!m.Exchange("+e", got, 1, 1000, "OK\r", true));
    QCOMPARE(got, reply);
    QCOMPARE(rig.events, events);
    QVERIFY(rig.log().contains("GET:[E1"));
}

// Three answers that stop after "5" and never send "OK": not strict, so the third and last attempt
// succeeds with the partial reply "\r\n5", and its number is logged.
void ExchangeTest::nonStrictPartialSucceedsOnLastAttempt()
{
    Rig rig;
    for (int i = 0; i < 3; ++i)
        rig.panel.expect("+e", {Chunk{"+e\r\n5", 0}});
    TModem &m = rig.openHere();
    QString got;
    QVERIFY(!m.Exchange("+e", got, 3, 200, "OK", false));
    QCOMPARE(rig.panel.commands(), QStringList({"+e", "+e", "+e"}));
    QCOMPARE(got, "\r\n5");
    const QString log = rig.log();
    QVERIFY(log.contains(" # Попытка № 3"));
}

// The same partial answer in strict mode makes Exchange fail after both attempts.
void ExchangeTest::strictPartialFails()
{
    Rig rig;
    for (int i = 0; i < 2; ++i)
        rig.panel.expect("+e", {Chunk{"+e\r\n5", 0}});
    TModem &m = rig.openHere();
    QString got;
    QVERIFY(m.Exchange("+e", got, 2, 150, "OK", true));
}

// After Stop, Exchange fails, Request returns false and SendLine sends nothing; the panel must
// receive only the raw "+e".
void ExchangeTest::nothingSentAfterStop()
{
    Rig rig;
    TModem &m = rig.openHere();
    m.Stop();
    QString got;
    QVERIFY(m.Exchange("+v", got, 3, 500, "OK", true));
    QString payload;
    QVERIFY(!rig.dev.Request("+v", payload, {.timeoutMs = 500, .attempts = 1}));
    m.SendLine("+l");
    // A raw write ignores the stop: what the calls above sent would come before it.
    m.WriteRaw("+e\r");
    QVERIFY(rig.panel.waitForCommand("+e", 2000));
    QCOMPARE(rig.panel.commands(), QStringList{"+e"});
}

// After Stop, WaitForMarkerQuick still waits out its 200 ms (190 allows timer slack), while
// WaitForMarker returns within 100 ms of its 2000.
void ExchangeTest::quickWaitIgnoresStop()
{
    Rig rig;
    TModem &m = rig.openHere();
    m.Stop();
    QElapsedTimer t;
    t.start();
    QString got;
    QVERIFY(!m.WaitForMarkerQuick(got, 200, "OK"));
    QVERIFY(t.elapsed() >= 190);
    t.restart();
    QVERIFY(!m.WaitForMarker(got, 2000, "OK"));
    QVERIFY(t.elapsed() < 100);
}

// Words in a reply that must end the link.
void ExchangeTest::linkLossStopsSession_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("NO CARRIER") << "NO CARRIER";
    QTest::newRow("DISCONNECT") << "DISCONNECT";
    QTest::newRow("BUSY") << "BUSY";
}

// One such word in the reply of "+l": the request fails, the session is asked to stop and the
// broken-link message is logged.
void ExchangeTest::linkLossStopsSession()
{
    QFETCH(QString, word);
    Rig rig;
    rig.panel.linkLossInNextReply(word);
    TModem &m = rig.openHere();
    QString payload;
    QVERIFY(!rig.dev.Request("+l", payload, {.timeoutMs = 300, .attempts = 1}));
    QVERIFY(m.stopRequested());
    QVERIFY(rig.log().contains("ОШИБКА! Цифровое соединение разорвано!"));
}

void ExchangeTest::valuesHoldingResultCodes_data()
{
    QTest::addColumn<QString>("value");
    for (const char *v :
         {"BUSY.net", "line BUSY", "NO CARRIER 2", "DISCONNECT.ru", "ERROR.ru", "TERRA", "ERR.net"})
        QTest::newRow(v) << QString::fromLatin1(v);
}

// An APN or an SMS text may hold the letters of a result code or of the
// panel's refusal: it is a value, over a cable and over a call alike.
void ExchangeTest::valuesHoldingResultCodes()
{
    QFETCH(QString, value);
    // Each value is tried on a rig without a phone number and on one with a number.
    for (const QString &phone : {QString(), QStringLiteral("+79001234567")}) {
        Rig rig(phone);
        rig.panel.expect("+GN", {Chunk{"+GN\r\n" + value.toLatin1() + "\r\nOK\r\n", 0}});
        TModem &m = rig.openHere();
        QString payload;
        QVERIFY(rig.dev.Request("+GN", payload, {.timeoutMs = 1000, .attempts = 1}));
        QCOMPARE(payload, value);
        // The value must be returned whole and must raise neither a cancel nor a stop.
        QVERIFY(!rig.dev.CancelRequested);
        QVERIFY(!m.stopRequested());
        QVERIFY(!rig.log().contains("ОШИБКА! Цифровое соединение разорвано!"));
    }
}

// An "ERROR" line fails the request with an empty payload and sets CancelRequested on both rigs,
// but stops the session only on the rig with a phone number.
void ExchangeTest::errorOnlyStopsRemoteLink()
{
    for (const QString &phone : {QString(), QStringLiteral("+79001234567")}) {
        Rig rig(phone);
        rig.panel.expect("+l", {Chunk{"+l\r\nERROR\r\nOK\r", 0}});
        TModem &m = rig.openHere();
        QString payload;
        QVERIFY(!rig.dev.Request("+l", payload, {.timeoutMs = 500, .attempts = 1}));
        QVERIFY(payload.isEmpty());
        QVERIFY(rig.dev.CancelRequested);
        QCOMPARE(m.stopRequested(), !phone.isEmpty());
    }
}

// A port closed in the middle of a reply ends the request in under 2500 ms, less than its 3000 ms
// timeout, stops the session and logs the read error.
void ExchangeTest::portClosedMidReply()
{
    Rig rig;
    rig.panel.closeInNextReply();
    TModem &m = rig.openHere();
    QString payload;
    QElapsedTimer t;
    t.start();
    QVERIFY(!rig.dev.Request("+v", payload, {.timeoutMs = 3000}));
    QVERIFY(m.stopRequested());
    QVERIFY(t.elapsed() < 2500);
    QVERIFY(rig.log().contains(" # !!! Ошибка при чтении данных из COM порта: "));
}

// Garbage bytes before every reply must not keep the request from succeeding with the whole
// version payload.
void ExchangeTest::garbageBeforeReply()
{
    Rig rig;
    sim::LineBehaviour b;
    b.garbage = QByteArray("\x01\xff#x", 4);
    rig.panel.setBehaviour(b);
    rig.openHere();
    QString payload;
    QVERIFY(rig.dev.Request("+v", payload, {.timeoutMs = 1000, .attempts = 1}));
    QCOMPARE(payload, "14.010.053");
}

// In this example spaces, brackets, dashes and "x" go; digits, the leading "+" and "W", "," and
// ";" stay.
void ExchangeTest::phoneFilter()
{
    QCOMPARE(TModem::filterPhone("+7 (900) 123-45-67 W,;x"), "+79001234567W,;");
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ExchangeTest)
#include "test_exchange.moc"

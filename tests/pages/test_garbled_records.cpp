// A page's answer its decoder refuses may have been hit by line noise: the
// record pages ask for it again (twice at most), take the panel's true answer
// when it comes, and fail loudly when it never does.
#include "common/PageSession.h"
#include "pages/comms/GprsPage.h"
#include "pages/comms/ChannelsPage.h"
#include "pages/general/CodesPage.h"
#include "pages/general/PartitionsPage.h"
#include "pages/general/LoopsPage.h"
#include "pages/radio/KeyFobsPage.h"
#include "pages/radio/RadioSystemPage.h"
#include "pages/radio/RadioSensorsPage.h"

#include <QLineEdit>
#include <QTest>

namespace {

const QString kAskedAgain = QStringLiteral(" не разобран, запрос повторяется");

struct Outcome
{
    bool up = false;
    bool ok = false;
    int asked = 0;
    QString log;
};

// Reads (or reads, then writes) the page with the first `times` answers to
// `command` replaced by `payload`.
template <typename Page>
Outcome garble(bool write, const QString &command, const QByteArray &payload, int times)
{
    PageSession<Page> s;
    s.page.requestTimeoutMs = kRequestTimeoutMs;
    Outcome out;
    if (!s.connect() || (write && !s.read()))
        return out;
    out.up = true;
    s.rig.panel.setSetting(QStringLiteral("k"), QStringLiteral("2")); // two codes in use
    const QByteArray reply = command.toLatin1() + "\r\n" + payload + "\r\nOK\r\n";
    for (int i = 0; i < times; ++i)
        s.rig.panel.expect(command, {sim::Chunk{reply, 0}});
    s.rig.panel.clearCommands();
    out.ok = (write ? s.write() : s.read()) && s.rig.dev.lastOperationOk;
    out.asked = s.sent().count(command);
    out.log = s.rig.log();
    return out;
}

Outcome garble(const QString &page, bool write, const QString &command, const QByteArray &payload,
               int times)
{
    if (page == u"codes")
        return garble<CodesPage>(write, command, payload, times);
    if (page == u"sensors")
        return garble<RadioSensorsPage>(write, command, payload, times);
    if (page == u"fobs")
        return garble<KeyFobsPage>(write, command, payload, times);
    if (page == u"radio system")
        return garble<RadioSystemPage>(write, command, payload, times);
    if (page == u"channels")
        return garble<ChannelsPage>(write, command, payload, times);
    if (page == u"gprs")
        return garble<GprsPage>(write, command, payload, times);
    if (page == u"partitions")
        return garble<PartitionsPage>(write, command, payload, times);
    if (page == u"loops")
        return garble<LoopsPage>(write, command, payload, times);
    return {};
}

} // namespace

class TestGarbledRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void askedAgain_data();
    void askedAgain();
    void garbledEchoAskedAgain_data();
    void garbledEchoAskedAgain();
};

void TestGarbledRecords::askedAgain_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("write"); // the answer comes during the page's write
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("times"); // how many answers in a row are garbled
    const struct
    {
        const char *page;
        bool write;
        const char *command;
        const char *payload;
    } cases[] = {
        {"codes", false, "+k", "#"},
        {"codes", false, "+fmr", "12"},
        {"codes", false, "+k0", "#"},
        {"sensors", false, "+z01", "#"},
        {"fobs", false, "+b01", "#"},
        {"radio system", false, "+Rt", "#"},
        {"radio system", false, "+Rk", "12#4"},
        {"channels", false, "+D", "#"},
        {"channels", false, "+DO", ""},
        {"gprs", false, "+GT", "#"},
        {"partitions", false, "+p", "#"},
        {"partitions", false, "+CA", "#"},
        // The states are read first when the page is written.
        {"partitions", true, "+p", "#"},
        {"loops", false, "+wz", "X11011E011000"},
        {"loops", false, "+wz", "1101"},
    };
    for (const auto &c : cases)
        for (int times : {1, 3})
            QTest::addRow("%s %s %s, %d garbled", c.page, c.write ? "write" : "read", c.command,
                          times)
                << QString::fromLatin1(c.page) << c.write << QString::fromLatin1(c.command)
                << QByteArray(c.payload) << times;
}

void TestGarbledRecords::askedAgain()
{
    QFETCH(QString, page);
    QFETCH(bool, write);
    QFETCH(QString, command);
    QFETCH(QByteArray, payload);
    QFETCH(int, times);
    const Outcome o = garble(page, write, command, payload, times);
    QVERIFY(o.up);
    const QString line = QStringLiteral(" # Искажение на линии: ответ на ") + command + kAskedAgain;
    if (write) {
        // A read the write builds on goes on until two answers agree: the
        // garbled ones, then the panel's own answer twice.
        QVERIFY2(o.ok, qPrintable(o.log.right(600)));
        QCOMPARE(o.asked, times + 2);
        QCOMPARE(o.log.count(line), times == 1 ? 1 : 2);
    } else if (times == 1) {
        // The panel's own answer the second time: the page is read as if
        // nothing had happened.
        QVERIFY2(o.ok, qPrintable(o.log.right(600)));
        QCOMPARE(o.asked, 2);
        QCOMPARE(o.log.count(line), 1);
    } else {
        // Three garbled answers: asked no more, and the page says it failed.
        QVERIFY(!o.ok);
        QCOMPARE(o.asked, 3);
        QCOMPARE(o.log.count(line), 2);
    }
}

void TestGarbledRecords::garbledEchoAskedAgain_data()
{
    QTest::addColumn<QByteArray>("reply"); // the first answer to "+h7"
    QTest::newRow("a letter of the echo lost") << QByteArray("+7\r\n\r\nOK\r\n");
    QTest::newRow("the echo's line end hit") << QByteArray("+h7\x0b\r\n\r\nOK\r\n");
    QTest::newRow("a letter of the echo flipped") << QByteArray("+h5\r\n\r\nOK\r\n");
}

// A read whose echo came garbled may carry a garbled answer that any text
// field would take: the read goes again, and the panel's value is shown.
void TestGarbledRecords::garbledEchoAskedAgain()
{
    QFETCH(QByteArray, reply);
    PageSession<ChannelsPage> s;
    s.page.requestTimeoutMs = kRequestTimeoutMs;
    QVERIFY(s.connect());
    s.rig.panel.setSetting(QStringLiteral("h7"), QStringLiteral("555"));
    s.rig.panel.expect(QStringLiteral("+h7"), {sim::Chunk{reply, 0}});
    QVERIFY(s.read());
    QVERIFY(s.rig.dev.lastOperationOk);
    QCOMPARE(s.sent().count(QStringLiteral("+h7")), 2);
    QCOMPARE(s.page.etP[7]->text(), QStringLiteral("555"));
    QCOMPARE(s.rig.log().count(" # Искажение на линии: эхо команды +h7 искажено"), 1);
}

QTEST_MAIN(TestGarbledRecords)
#include "test_garbled_records.moc"

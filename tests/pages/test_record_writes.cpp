// A radio sensor or key fob record the line hits on its way is written again,
// as a setting is: its echo must come back byte for byte and its "OK" must
// come, or the record goes once more; the page fails only when the panel
// keeps refusing or never answers.
#include "common/PageSession.h"
#include "pages/general/PartitionsPage.h"
#include "pages/radio/KeyFobsPage.h"
#include "pages/radio/RadioSensorsPage.h"
#include "sim/RadioDevices.h"

#include <QTest>

namespace Devices = sim::RadioDevices;

namespace {

// The panel holds sensors in slots 2 and 4 and fobs 1 and 3, read on a clean line.
template <typename Page> struct RecordRig : PageSession<Page>
{
    PartitionsPage razd;

    RecordRig()
    {
        this->page.requestTimeoutMs = 300;
        this->page.shownMode = [this] { return this->rig.status(4); };
        razd.attachDevice(&this->rig.dev);
        this->rig.dev.registerPage(&razd);
        this->rig.panel.withModel([](sim::PanelModel &m) {
            Devices::setSensor(m, 2, "0211000");
            Devices::setSensor(m, 4, "0412031");
            Devices::setFob(m, 1, "0103");
            Devices::setFob(m, 3, "0305");
        });
    }
    QStringList records()
    {
        QStringList out;
        this->rig.panel.withModel([&](sim::PanelModel &m) {
            out << Devices::sensor(m, 2) << Devices::sensor(m, 4) << Devices::fob(m, 1)
                << Devices::fob(m, 3);
        });
        return out;
    }
};

const QStringList kRecords{"0211000", "0412031", "0103", "0305"};

struct Outcome
{
    bool up = false;
    bool ok = false;
    QStringList sent;
    QStringList records;
    QString log;
};

// Reads the page, then writes it with the first answers to command replaced
// by the replies given (one each, in order).
template <typename Page> Outcome writeHit(const QString &command, const QList<QByteArray> &replies)
{
    RecordRig<Page> r;
    Outcome out;
    if (!r.connect() || !r.read())
        return out;
    out.up = true;
    for (const QByteArray &reply : replies)
        r.rig.panel.expect(command, reply.isEmpty() ? QList<sim::Chunk>{}
                                                    : QList<sim::Chunk>{sim::Chunk{reply, 0}});
    r.rig.panel.clearCommands();
    out.ok = r.write() && r.rig.dev.lastOperationOk;
    out.sent = r.written();
    out.records = r.records();
    out.log = r.rig.log();
    return out;
}

// Reads the page on a clean line, writes it on a noisy one.
template <typename Page> Outcome writeNoisy(double rate, quint32 seed)
{
    RecordRig<Page> r;
    Outcome out;
    if (!r.connect() || !r.read())
        return out;
    out.up = true;
    r.rig.panel.setNoise(rate, seed);
    // A lost answer costs a setting's timeout: a generous bound.
    r.page.resetMarks();
    out.ok = r.run(4, 120000) && r.rig.dev.lastOperationOk;
    r.rig.panel.setNoise(0, 0);
    out.records = r.records();
    out.log = r.rig.log();
    return out;
}

} // namespace

class TestRecordWrites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hitRecordGoesAgain_data();
    void hitRecordGoesAgain();
    void refusedOrSilentFails_data();
    void refusedOrSilentFails();
    void noisyLine_data();
    void noisyLine();
};

void TestRecordWrites::hitRecordGoesAgain_data()
{
    QTest::addColumn<bool>("fobs");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    const struct
    {
        const char *name;
        const char *reply;
    } hits[] = {
        // What the panel heard was no command of its own: it refused it.
        {"echo hit, refused", "#%1\r\nERR\r\n"},
        // A flipped digit on the way in made another record the panel took.
        {"another record taken", "%2\r\nOK\r\n"},
        {"OK hit", "%1\r\nOJ\r\n"},
        {"OK lost", "%1\r\n"},
        {"echo and OK lost", ""},
    };
    const struct
    {
        bool fobs;
        const char *command;
        const char *other;
    } records[] = {
        {false, "+z04=0412031", "+z04=0412011"},
        {true, "+b03=0305", "+b03=0315"},
    };
    for (const auto &rec : records)
        for (const auto &h : hits)
            QTest::addRow("%s: %s", rec.command, h.name)
                << rec.fobs << QString::fromLatin1(rec.command)
                << QString::fromLatin1(h.reply)
                       .arg(QString::fromLatin1(rec.command).mid(1), QString::fromLatin1(rec.other))
                       .toLatin1();
}

void TestRecordWrites::hitRecordGoesAgain()
{
    QFETCH(bool, fobs);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    const Outcome o = fobs ? writeHit<KeyFobsPage>(command, {reply})
                           : writeHit<RadioSensorsPage>(command, {reply});
    QVERIFY(o.up);
    QVERIFY2(o.ok, qPrintable(o.log.right(800)));
    QCOMPARE(o.sent.count(command), 2);
    QCOMPARE(o.sent.last(), "+l=0"); // the records after it were written too
    QCOMPARE(o.records, kRecords);
}

void TestRecordWrites::refusedOrSilentFails_data()
{
    QTest::addColumn<bool>("fobs");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("sensor refused")
        << false << "+z02=0211000" << QByteArray("+z02=0211000\r\nERR\r\n");
    QTest::newRow("sensor unanswered") << false << "+z02=0211000" << QByteArray();
    QTest::newRow("fob refused") << true << "+b01=0103" << QByteArray("+b01=0103\r\nERR\r\n");
    QTest::newRow("fob unanswered") << true << "+b01=0103" << QByteArray();
}

void TestRecordWrites::refusedOrSilentFails()
{
    QFETCH(bool, fobs);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    const QList<QByteArray> replies{reply, reply, reply};
    const Outcome o = fobs ? writeHit<KeyFobsPage>(command, replies)
                           : writeHit<RadioSensorsPage>(command, replies);
    QVERIFY(o.up);
    QVERIFY(!o.ok);
    // Three attempts as for a setting; the records after it are not sent.
    QCOMPARE(o.sent.count(command), 3);
    QCOMPARE(o.sent.filter(fobs ? "+b03=" : "+z04=").size(), 0);
    QVERIFY(o.log.contains(fobs ? "Ошибка при записи настроек брелков!"
                                : "Ошибка при записи настроек радиодатчиков!"));
}

void TestRecordWrites::noisyLine_data()
{
    QTest::addColumn<bool>("fobs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<quint32>("seed");
    // Seeds on which a page that sent each record once failed, or (25) left
    // a sensor with a record the line made.
    for (quint32 seed : {3u, 7u, 9u, 25u}) {
        QTest::addRow("sensors, 2 %%, seed %u", seed) << false << 0.02 << seed;
        QTest::addRow("fobs, 2 %%, seed %u", seed) << true << 0.02 << seed;
    }
}

void TestRecordWrites::noisyLine()
{
    QFETCH(bool, fobs);
    QFETCH(double, rate);
    QFETCH(quint32, seed);
    const Outcome o =
        fobs ? writeNoisy<KeyFobsPage>(rate, seed) : writeNoisy<RadioSensorsPage>(rate, seed);
    QVERIFY(o.up);
    // Whatever the line did, the panel holds what the page showed.
    QCOMPARE(o.records, kRecords);
    QVERIFY2(o.ok, qPrintable(o.log.right(600)));
}

QTEST_MAIN(TestRecordWrites)
#include "test_record_writes.moc"

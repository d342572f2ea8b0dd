// The simulated panel's event history ("+FP", "+fer", "+FH"), its state file
// part, and the radio receptions it sends unasked.
#include "common/Files.h"
#include "pty_fixture.h"
#include "sim/PanelSim.h"
#include "sim/Receptions.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using sim::Answer;
using sim::PanelModel;
using sim::PanelSim;

namespace {
// These fixed records are reused across the slots. Each has a time, a date, a four-digit hex field
// and a sixteen-digit hex field.
const QString A = QStringLiteral("12:30:45 13/12/26 7F00 5678181130010018");
const QString B = QStringLiteral("12:31:00 13/12/26 FFFF 5678183130010016");
const QString C = QStringLiteral("12:32:10 13/12/26 FEFA 56781811300A001E");
} // namespace

// Slots test the command logic on a bare PanelModel, or use a PanelSim to cover its state file,
// its serial line and its timed receptions.
class TestHistoryCommands : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves every slot, both for state files written through
    // TestFiles::writeState and for the saved.json copies.
    QTemporaryDir m_dir;

    QString writeFile(const QByteArray &content) { return TestFiles::writeState(m_dir, content); }
    // A state file holding only the history object with these members.
    static QByteArray state(const char *members, const QStringList &records)
    {
        // Each arg call fills the lowest remaining %n, so the records fill the placeholders in the
        // order given. With no records, the members text is used as is.
        QString text = QString::fromLatin1(members);
        for (const QString &r : records)
            text = text.arg(r);
        return "{\"history\": {" + text.toLatin1() + "}}";
    }
    static QString payload(PanelSim &sim, const QString &command)
    {
        QString text;
        // The command is answered on the simulator's model without the serial line. Err becomes
        // the text ERR, so data rows can expect a refusal as an ordinary string.
        sim.withModel([&](PanelModel &m) {
            const Answer a = m.answer(command);
            text = a.kind == Answer::Kind::Err ? QStringLiteral("ERR") : a.text;
        });
        return text;
    }

private Q_SLOTS:
    void pointer_data()
    {
        QTest::addColumn<int>("pointer");
        QTest::addColumn<QString>("payload");
        // N gives the record count in five decimal digits and C gives the pointer in four hex
        // digits. For example, 1000 records with pointer 1000 give N01000 C03E8.
        QTest::newRow("empty") << 0 << "N00000 C0000";
        QTest::newRow("three") << 3 << "N00003 C0003";
        // The client takes the four characters after the first "C".
        QTest::newRow("pointer full of C") << 0xCCCC << "N00003 CCCCC";
        // 0xFFFF is the largest pointer a quint16 can hold.
        QTest::newRow("last index") << 0xFFFF << "N00003 CFFFF";
    }
    void pointer()
    {
        QFETCH(int, pointer);
        QFETCH(QString, payload);
        PanelModel m;
        m.history.pointer = quint16(pointer);
        // Three records go into the slots just below the pointer, or none when the pointer is 0.
        // For 0xCCCC they fill 0xCCC9 to 0xCCCB.
        for (int k = pointer ? 3 : 0; k > 0; --k)
            m.history.records.insert(quint16(pointer - k), A);
        const Answer a = m.answer(QStringLiteral("+FP"));
        QCOMPARE(a.kind, Answer::Kind::Payload);
        QCOMPARE(a.text, payload);
        QVERIFY(a.text.size() >= 10);
    }

    void records_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        // append fills slots from 0 upward, so A sits at 0000 and C at 0002. A slot never written
        // returns the fixed filler record shown below.
        QTest::newRow("oldest") << "+fer0000" << A;
        QTest::newRow("newest") << "+fer0002" << C;
        QTest::newRow("never written") << "+fer0003"
                                       << "31:63:63 31/15/63 FFFF 0000000000000000";
        // FFFF returns B only because records() inserts B there directly.
        QTest::newRow("wrapped slot") << "+ferFFFF" << B;
        // +fer needs exactly four upper-case hex digits. Three digits, five digits or any
        // lower-case letter is refused.
        QTest::newRow("three digits") << "+fer002"
                                      << "ERR";
        QTest::newRow("lower-case hex") << "+ferfffF"
                                        << "ERR";
        QTest::newRow("five digits") << "+fer00002"
                                     << "ERR";
    }
    void records()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        PanelSim sim;
        sim.withModel([](PanelModel &m) {
            m.history.append(A);
            m.history.append(B);
            m.history.append(C);
            m.history.records.insert(0xFFFF, B);
        });
        QCOMPARE(payload(sim, command), answer);
    }

    void erase()
    {
        PanelModel m;
        m.history.generate(40);
        m.history.pointer = 40;
        // +FH empties the history: the count and pointer read as zero, and every slot then answers
        // with the erased text.
        QCOMPARE(m.answer(QStringLiteral("+FH")).kind, Answer::Kind::Ok);
        QCOMPARE(m.answer(QStringLiteral("+FP")).text, QStringLiteral("N00000 C0000"));
        QCOMPARE(m.answer(QStringLiteral("+fer0001")).text, m.history.erased);
    }

    void samples()
    {
        // Sample records fill the ring up to just before the pointer, wrapping.
        sim::HistoryRing ring;
        // With pointer 5 and ten samples, the records take slots 5−10 = 0xFFFB through 4, wrapping
        // below zero, and slot 5 stays empty.
        ring.pointer = 5;
        ring.generate(10);
        QCOMPARE(ring.records.size(), 10);
        QVERIFY(ring.records.contains(0xFFFB));
        QVERIFY(ring.records.contains(4));
        QVERIFY(!ring.records.contains(5));
        static const QRegularExpression shape(
            QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/26 [0-9A-F]{4} [0-9A-F]{16}$"));
        for (const QString &r : ring.records)
            QVERIFY2(shape.match(r).hasMatch(), qPrintable(r));
    }

    void stateFile_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fp");
        QTest::addColumn<QString>("fer");
        QTest::addColumn<QString>("record");
        // A list with no first member fills slots from 0 upward, so with pointer 3 the record B
        // sits at 0001.
        QTest::newRow("list before the pointer")
            << state("\"pointer\": 3, \"records\": [\"%1\", \"%2\", \"%3\"]", {A, B, C})
            << "N00003 C0003"
            << "+fer0001" << B;
        // first set to 65535 places A at FFFF, and B wraps round to 0000, which gives two records
        // below pointer 1.
        QTest::newRow("list from first, wrapping")
            << state("\"pointer\": 1, \"first\": 65535, \"records\": [\"%1\", \"%2\"]", {A, B})
            << "N00002 C0001"
            << "+ferFFFF" << A;
        // Object keys are four-digit hex slot indexes, and pointer 16 prints as C0010.
        QTest::newRow("object of indexes")
            << state("\"pointer\": 16, \"records\": {\"000F\": \"%1\"}", {C}) << "N00001 C0010"
            << "+fer000F" << C;
        // generate fills 1000 sample slots, then the records object overwrites slot 0000 with A.
        // 1000 is 0x3E8.
        QTest::newRow("generated, then one replaced")
            << state("\"pointer\": 1000, \"generate\": 1000, \"records\": {\"0000\": \"%1\"}", {A})
            << "N01000 C03E8"
            << "+fer0000" << A;
        // erased sets the text that every unfilled slot returns, so slot 5 answers X. The short
        // 12:00 record still loads and counts as one record.
        QTest::newRow("erased slots and a malformed record")
            << state("\"pointer\": 1, \"erased\": \"X\", \"records\": [\"12:00\"]", {})
            << "N00001 C0001"
            << "+fer0005"
            << "X";
    }
    void stateFile()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fp);
        QFETCH(QString, fer);
        QFETCH(QString, record);
        PanelSim sim;
        QVERIFY2(sim.loadState(writeFile(json)), qPrintable(sim.errorString()));
        QCOMPARE(payload(sim, QStringLiteral("+FP")), fp);
        QCOMPARE(payload(sim, fer), record);

        // What is saved loads back the same.
        const QString saved = m_dir.filePath(QStringLiteral("saved.json"));
        // Saving and then loading into a fresh PanelSim must reproduce the pointer, the checked
        // record and an unlisted slot, which compares the erased text.
        QVERIFY2(sim.saveState(saved), qPrintable(sim.errorString()));
        PanelSim again;
        QVERIFY2(again.loadState(saved), qPrintable(again.errorString()));
        QCOMPARE(payload(again, QStringLiteral("+FP")), fp);
        QCOMPARE(payload(again, fer), record);
        QCOMPARE(payload(again, QStringLiteral("+fer1234")),
                 payload(sim, QStringLiteral("+fer1234")));
    }

    void badStateFile_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row breaks one rule of the history object: its type, the pointer range up to 65535,
        // records as a list or object of strings, a 65-character record, four-hex-digit keys, or a
        // generate count above the 65536 indexes.
        QTest::newRow("not an object") << QByteArray("{\"history\": 3}");
        QTest::newRow("pointer too big") << QByteArray("{\"history\": {\"pointer\": 65536}}");
        QTest::newRow("negative pointer") << QByteArray("{\"history\": {\"pointer\": -1}}");
        QTest::newRow("records a string") << QByteArray("{\"history\": {\"records\": \"x\"}}");
        QTest::newRow("record a number")
            << QByteArray("{\"history\": {\"pointer\": 1, \"records\": [1]}}");
        QTest::newRow("record too long")
            << state("\"pointer\": 1, \"records\": [\"%1\"]", {QString(65, u'A')});
        QTest::newRow("index of three digits")
            << QByteArray("{\"history\": {\"records\": {\"00F\": \"x\"}}}");
        QTest::newRow("index not hex")
            << QByteArray("{\"history\": {\"records\": {\"00G0\": \"x\"}}}");
        QTest::newRow("generate too many") << QByteArray("{\"history\": {\"generate\": 70000}}");
    }
    void badStateFile()
    {
        QFETCH(QByteArray, json);
        PanelSim sim;
        // A is appended before the bad load, so the checks below can show that the earlier
        // contents survive.
        sim.withModel([](PanelModel &m) { m.history.append(A); });
        // A failed load must name the file in its error and leave the model as it was.
        QVERIFY(!sim.loadState(writeFile(json)));
        QVERIFY(sim.errorString().contains(QStringLiteral("state.json")));
        // Nothing changed.
        QCOMPARE(payload(sim, QStringLiteral("+FP")), QStringLiteral("N00001 C0001"));
        QCOMPARE(payload(sim, QStringLiteral("+fer0000")), A);
    }

    void overTheLine()
    {
        PanelSim sim;
        sim.withModel([](PanelModel &m) { m.history.append(A); });
        // start opens the pseudo-terminal whose path the client opens next.
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        PtyClient client;
        QVERIFY(client.open(sim.portPath()));
        client.write("+fer0000\r");
        // The simulator echoes the command with CR LF, sends the record, and ends with OK followed
        // by a bare CR.
        QCOMPARE(client.readUntil("OK\r", 5000), "+fer0000\r\n" + A.toLatin1() + "\r\nOK\r");
        client.write("+FH\r");
        QCOMPARE(client.readUntil("OK\r", 5000), QByteArray("+FH\r\nOK\r"));
        // commands() keeps the commands received over the line, so the erase can be seen from
        // outside the model.
        QVERIFY(sim.commands().contains(QStringLiteral("+FH")));

        // A reception is pushed unasked as a Get: line followed by the level line.
        sim::sendReception(sim, QStringLiteral("01B0501"), QStringLiteral("-75"));
        QCOMPARE(client.readUntil("-75\r\n", 5000), QByteArray("Get:01B0501\r\n-75\r\n"));
    }

    void timetableText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count"); // -1: refused
        // Lines starting with # and blank lines are skipped, CR LF endings are allowed, and fields
        // split on runs of spaces or tabs. The time is in seconds, so 1.5 becomes atMs 1500.
        QTest::newRow("sample lines") << "# comment\n\n0 01B0501 -75\r\n1.5  01Z0703\t-90:5\n" << 2;
        QTest::newRow("empty") << "" << 0;
        // The level must start with a dash, the time must be a non-negative number, and each line
        // needs exactly three fields.
        QTest::newRow("level without a dash") << "1 01B0501 75" << -1;
        QTest::newRow("time not a number") << "x 01B0501 -75" << -1;
        QTest::newRow("negative time") << "-1 01B0501 -75" << -1;
        QTest::newRow("missing level") << "1 01B0501" << -1;
        QTest::newRow("extra field") << "1 01B0501 -75 x" << -1;
    }
    void timetableText()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QString error;
        const auto entries = sim::parseTimetable(text, &error);
        // A refused text gives no entries and fills error, while an accepted one leaves error
        // empty.
        QCOMPARE(entries ? int(entries->size()) : -1, count);
        QCOMPARE(error.isEmpty(), count >= 0);
        if (count == 2) {
            QCOMPARE(entries->at(1).atMs, 1500);
            // Everything in the third field is kept as the level text, including the :5 in -90:5.
            QCOMPARE(entries->at(1).level, QStringLiteral("-90:5"));
        }
    }

    void timetableRuns()
    {
        PanelSim sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        PtyClient client;
        QVERIFY(client.open(sim.portPath()));
        // Twice through two receptions, 50 ms apart.
        sim::ReceptionTimetable timetable(sim,
                                          {{0, QStringLiteral("01B0501"), QStringLiteral("-75")},
                                           {50, QStringLiteral("01K0335"), QStringLiteral("-80")}},
                                          100);
        // Each readUntil stops after the second reception of one round, so two calls collect two
        // full rounds.
        timetable.start();
        QByteArray got = client.readUntil("Get:01K0335\r\n-80\r\n", 5000);
        got += client.readUntil("Get:01K0335\r\n-80\r\n", 5000);
        timetable.stop();
        QCOMPARE(got, QByteArray("Get:01B0501\r\n-75\r\nGet:01K0335\r\n-80\r\n"
                                 "Get:01B0501\r\n-75\r\nGet:01K0335\r\n-80\r\n"));
        // The count may go above four if another round starts before stop.
        QVERIFY(timetable.sent() >= 4);
    }
};

QTEST_GUILESS_MAIN(TestHistoryCommands)
#include "test_history_commands.moc"

/*
 * Tests PanelSim's state file from both sides. A full save is loaded into a fresh panel and
 * checked field by field and through live answers on its port. A partial file replaces only what
 * it names, and malformed files must be rejected whole with a message naming the fault. Missing or
 * unwritable paths must also fail with a message. writeFile always writes the same name in m_dir,
 * so each call replaces the previous content.
 */
#include "pty_fixture.h"
#include "sim/PanelSim.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using sim::PanelSim;

// The panel's state file: a round trip, and bad files that must change nothing.
class TestPanelState : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Returns an empty path if the file cannot be opened, and loadState is then handed that empty
    // path.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("state.json");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void roundTrip()
    {
        PanelSim a;
        // "o" becomes a known setting with default 0050, validated as four hex digits.
        a.registerSetting("o", "0050", sim::Validation::hex(4));
        a.setVersionText("14.010.049");
        a.setBoard(2);
        QVERIFY(a.setChip("67k22"));
        a.setMasterKey("0042");
        a.setMode(3);
        a.setImei("490154203237518");
        a.setDk(1);
        a.setLoopLevel(936);
        a.setSetting("o", "00AF");
        // A Cyrillic key and value check that non-ASCII text survives the save and load.
        a.setSetting(QString::fromUtf8("текст"), QString::fromUtf8("Взлом"));
        const QString path = m_dir.filePath("round.json");
        QVERIFY2(a.saveState(path), qPrintable(a.errorString()));

        PanelSim b;
        QVERIFY2(b.loadState(path), qPrintable(b.errorString()));
        QCOMPARE(b.versionText(), QString("14.010.049"));
        QCOMPARE(b.board(), 2);
        QCOMPARE(b.chip(), QString("67k22"));
        QCOMPARE(b.masterKey(), QString("0042"));
        QCOMPARE(b.mode(), 3);
        QCOMPARE(b.loopLevel(), 936);
        QCOMPARE(b.setting("o"), QString("00AF"));
        QCOMPARE(b.setting(QString::fromUtf8("текст")), QString::fromUtf8("Взлом"));

        // And the loaded panel answers with it on the line.
        QVERIFY(b.start());
        PtyClient client;
        QVERIFY(client.open(b.portPath()));
        client.write("+vp\r+dk\r+IMEI\r+o\r");
        const QByteArray replies = client.readUntil("+o\r\n00AF\r\nOK\r", 2000);
        QCOMPARE(replies, QByteArray("+vp\r\n00001100\r\nOK\r+dk\r\n1\r\nOK\r"
                                     "+IMEI\r\n490154203237518\r\nOK\r+o\r\n00AF\r\nOK\r"));
        // +id with the saved key answers a bare OK with CRLF, which shows the master key came
        // through.
        client.write("+id=0042\r");
        QCOMPARE(client.readUntil("\r\n", 2000), QByteArray("OK\r\n"));
    }

    void partialFileKeepsTheRest()
    {
        PanelSim sim;
        sim.registerSetting("o", "0050", sim::Validation::hex(4));
        sim.setSetting("o", "0001");
        // Build 29 becomes version text 14.010.029, the same scheme that gives 14.010.053 for
        // --build 53. The master key is not in the file, so it keeps its default 7486.
        QVERIFY(sim.loadState(writeFile(R"({"build": 29, "settings": {"x": "1"}})")));
        QCOMPARE(sim.versionText(), QString("14.010.029"));
        QCOMPARE(sim.masterKey(), QString("7486"));
        // The file's settings replace the store; known ones fall back to their defaults.
        QCOMPARE(sim.setting("o"), QString("0050"));
        QCOMPARE(sim.setting("x"), QString("1"));
    }

    void badFiles_data()
    {
        // message is a text the error must contain. In the rows with an empty message any error
        // text passes, because QString::contains accepts an empty needle.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\"board\": 2,") << "";
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "object";
        QTest::newRow("board out of range") << QByteArray(R"({"board": 3})") << "board";
        QTest::newRow("board as text") << QByteArray(R"({"board": "2"})") << "board";
        QTest::newRow("unknown chip") << QByteArray(R"({"chip": "8051"})") << "chip";
        QTest::newRow("fraction") << QByteArray(R"({"mode": 1.5})") << "mode";
        QTest::newRow("settings not an object")
            << QByteArray(R"({"settings": ["o"]})") << "settings";
        // The key here is valid, yet the bad setting must reject the whole file, so the key check
        // below still sees 7486.
        QTest::newRow("setting not text")
            << QByteArray(R"({"key": "1111", "settings": {"o": 5}})") << "\"o\"";
        QTest::newRow("empty file") << QByteArray() << "";
    }
    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        PanelSim sim;
        sim.setSetting("o", "0001");
        QVERIFY(!sim.loadState(writeFile(content)));
        QVERIFY(!sim.errorString().isEmpty());
        QVERIFY2(sim.errorString().contains(message), qPrintable(sim.errorString()));
        // Nothing of the file was taken.
        QCOMPARE(sim.board(), 1);
        QCOMPARE(sim.chip(), QString("6722"));
        QCOMPARE(sim.masterKey(), QString("7486"));
        QCOMPARE(sim.setting("o"), QString("0001"));
    }

    void missingFile()
    {
        PanelSim sim;
        QVERIFY(!sim.loadState(m_dir.filePath("nowhere.json")));
        // The error names the file that could not be read.
        QVERIFY(sim.errorString().contains("nowhere.json"));
    }

    void saveToBadPathLeavesNothing()
    {
        PanelSim sim;
        // The folders in this path do not exist, so saving must fail and leave a message.
        QVERIFY(!sim.saveState(m_dir.filePath("no/such/dir/state.json")));
        QVERIFY(!sim.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPanelState)
#include "test_panel_state.moc"

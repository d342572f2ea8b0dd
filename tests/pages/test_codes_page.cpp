// The codes page offscreen against the simulated panel, with the partitions
// page whose 24-hour and showcase partitions it follows.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "link/WorkerCommand.h"
#include "pages/general/CodesPage.h"
#include "pages/general/PartitionsPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTest>

using sim::Chunk;

namespace {

// A row as the tables write it: "code:partitions[:d]", for example
// "1234:13:d" (partitions 1 and 3, duress); "" is a free row.
struct RowText
{
    QString code;
    QString partitions;
    bool duress = false;
};
// QStringList::value returns an empty string for a missing part. So "" gives a free row with no
// boxes, and "7486:" gives a code with no partitions.
RowText rowText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return {parts.value(0), parts.value(1), parts.value(2) == u"d"};
}

// The partitions page's list is handed to the codes page in the constructor, so 24-hour and
// showcase changes made on razd reach the code rows.
struct CodesRig : PageSession<CodesPage>
{
    // Not registered with the device: reading the codes does not read it.
    PartitionsPage razd;

    // The build defaults to 54; showcaseRule passes 49 and 50 to switch the showcase rule off and
    // on. The 300 ms timeout keeps unanswered requests short.
    explicit CodesRig(int build = 54)
    {
        rig.panel.setBuild(build);
        page.requestTimeoutMs = 300;
        page.setPartitions(razd.partitions());
    }
    // The partitions page adapts to the panel's id only after connect() succeeds; if the session
    // fails to come up, this returns false without touching it.
    bool up()
    {
        if (!connect())
            return false;
        razd.adaptToPanel(rig.dev.id);
        return true;
    }
    // Every one of the Rows rows is touched. An empty code leaves the field's current text, while
    // the boxes and the duress flag are always set, so a row missing from the list ends up with no
    // partitions.
    void setRows(const QStringList &rows)
    {
        for (int r = 0; r < CodesPage::Rows; ++r) {
            const RowText t = rowText(rows.value(r));
            if (!t.code.isEmpty())
                page.etCode[r]->setText(t.code);
            // Partition p is checked when its 1-based digit appears in the text, so "13" checks
            // boxes 0 and 2.
            for (int p = 0; p < CodesPage::Partitions; ++p)
                page.cbRazd[r][p]->setChecked(t.partitions.contains(QString::number(p + 1)));
            page.cbForce[r]->setChecked(t.duress);
        }
    }
    // The row as the page shows it, in the tables' form.
    QString shown(int r) const
    {
        QString partitions;
        for (int p = 0; p < CodesPage::Partitions; ++p)
            if (page.cbRazd[r][p]->isChecked())
                partitions += QString::number(p + 1);
        QString text = page.etCode[r]->text() + QLatin1Char(':') + partitions;
        if (page.cbForce[r]->isChecked())
            text += QStringLiteral(":d");
        return text;
    }
};

} // namespace

class TestCodesPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void read_data();
    void read();
    void write_data();
    void write();
    void clashWaitsForTheBox();
    void clashWithNobodyToAnswer();
    void failedRecordWriteStops();
    void showcaseRule_data();
    void showcaseRule();
    void showcaseRowKeptAsRead_data();
    void showcaseRowKeptAsRead();
    void followsPartitionTypes();
    void defaultsAndFieldRule();
    void settingsKeys();
};

// The page reads in a fixed order: the count "+k", the programming code "+fmr", then one "+k<n>"
// per counted record.
void TestCodesPage::read_data()
{
    QTest::addColumn<QStringList>("settings"); // name=value in the simulated panel
    QTest::addColumn<QStringList>("reads");    // what the page asks after "+fmr"
    QTest::addColumn<QStringList>("rows");     // rows 1.. as shown afterwards
    QTest::addColumn<QString>("programming");  // shown afterwards
    QTest::addColumn<bool>("ok");

    QTest::newRow("mask 05 with duress")
        << QStringList{"k=01", "k0=1234 051", "fm=1111"} << QStringList{"+k0"}
        << QStringList{"1234:13:d", "7486:"} << "1111" << true;
    QTest::newRow("two codes, the rest kept")
        << QStringList{"k=2", "k0=7486 030", "k1=27160031", "fm=4444"} << QStringList{"+k0", "+k1"}
        << QStringList{"7486:12", "2716:12:d", "7486:"} << "4444" << true;
    // Each record is built as "k<i>=10<ii> 010": code 10ii, partition 1, no duress. The count 0C
    // is capped to ten, so exactly +k0 to +k9 are asked.
    QStringList ten{"k=0C", "fm=2222"};
    QStringList tenReads;
    QStringList tenRows;
    for (int i = 0; i < 10; ++i) {
        ten << QString("k%1=10%2 010").arg(i).arg(i, 2, 10, QChar('0'));
        tenReads << QString("+k%1").arg(i);
        tenRows << QString("10%1:1").arg(i, 2, 10, QChar('0'));
    }
    QTest::newRow("0C reads ten records") << ten << tenReads << tenRows << "2222" << true;
    // Nothing is shown unless every record came in; one the page cannot
    // decode may be line noise and is asked three times.
    QTest::newRow("mask not hexadecimal")
        << QStringList{"k=2", "k0=1234 051", "k1=5678 0G0", "fm=1111"}
        << QStringList{"+k0", "+k1", "+k1", "+k1"} << QStringList{"7486:", "7486:"} << "5829"
        << false;
    // A count that cannot be decoded stops the read before "+fmr" and before any record is asked.
    QTest::newRow("count not hexadecimal") << QStringList{"k=Z", "fm=1111"} << QStringList{}
                                           << QStringList{"7486:"} << "5829" << false;
}

void TestCodesPage::read()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, rows);
    QFETCH(QString, programming);
    QFETCH(bool, ok);
    CodesRig r;
    QVERIFY(r.up());
    for (const QString &s : settings)
        r.rig.panel.setSetting(s.section('=', 0, 0), s.section('=', 1));
    // read() reports that the run finished; whether the read succeeded is in lastOperationOk.
    QVERIFY(r.read());
    QCOMPARE(r.rig.dev.lastOperationOk, ok);
    const QStringList sent = r.sent();
    QCOMPARE(sent.value(0), "+k");
    // When the count is refused, nothing after "+k" is compared.
    if (!reads.isEmpty() || ok)
        QCOMPARE(sent.mid(1), QStringList{"+fmr"} + reads);
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(r.shown(i), rows[i]);
    QCOMPARE(r.page.meMCode->text(), programming);
    // The read-error line is logged exactly when the read failed.
    QCOMPARE(r.rig.log().contains("Ошибка при чтении кодов!"), !ok);
    if (ok)
        QCOMPARE(TestColours::text(r.page.Label1), TestColours::Ok);
}

// A write sends the count "+k=<n>", then "+fmw=<programming code>", then the used rows from +k0 in
// arranged order. Rows left over are shown as free "3062:" rows.
void TestCodesPage::write_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("day24"); // 24-hour partitions 1..6 on the partitions page
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("shown"); // rows 1.. after the write

    QTest::newRow("row 3 repeats row 1")
        << QStringList{"1111:1", "2222:2", "1111:3:d"} << QList<int>{}
        << QStringList{"+k=2", "+fmw=5829", "+k0=1111010", "+k1=2222020"}
        << QStringList{"1111:1", "2222:2", "3062:"};
    QTest::newRow("rows 1 and 2 free, row 3 used")
        << QStringList{"", "", "4321:12"} << QList<int>{}
        << QStringList{"+k=1", "+fmw=5829", "+k0=4321030"}
        << QStringList{"4321:12", "3062:", "3062:"};
    QTest::newRow("partitions 1 and 3 with duress")
        << QStringList{"1234:13:d"} << QList<int>{}
        << QStringList{"+k=1", "+fmw=5829", "+k0=1234051"} << QStringList{"1234:13:d"};
    // Partition 2 is 24-hour. Row 1 holds only that partition, so it counts as free and its duress
    // is dropped. Row 2 loses partition 2 and is written with mask 0x04, giving "+k0=5678040".
    QTest::newRow("only 24-hour partition boxes: free")
        << QStringList{"1234:2:d", "5678:23"} << QList<int>{2}
        << QStringList{"+k=1", "+fmw=5829", "+k0=5678040"} << QStringList{"5678:3", "3062:"};
    QTest::newRow("ten used") << QStringList{"1000:1", "1001:1", "1002:1", "1003:1", "1004:1",
                                             "1005:1", "1006:1", "1007:1", "1008:1", "1009:1"}
                              << QList<int>{}
                              << QStringList{"+k=A",        "+fmw=5829",   "+k0=1000010",
                                             "+k1=1001010", "+k2=1002010", "+k3=1003010",
                                             "+k4=1004010", "+k5=1005010", "+k6=1006010",
                                             "+k7=1007010", "+k8=1008010", "+k9=1009010"}
                              << QStringList{"1000:1", "1001:1"};
}

void TestCodesPage::write()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, day24);
    QFETCH(QStringList, written);
    QFETCH(QStringList, shown);
    CodesRig r;
    QVERIFY(r.up());
    // Boxes checked after their partition became 24-hour, as a read checks them.
    for (int p : day24)
        r.razd.cb24h[p - 1]->setChecked(true);
    // The rows are set after the 24-hour boxes, so any of those partitions named in the rows are
    // already taken away on the page.
    r.setRows(rows);
    QVERIFY(r.write());
    QVERIFY(r.rig.dev.lastOperationOk);
    QCOMPARE(r.sent(), written);
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(r.shown(i), shown[i]);
    // The panel keeps what was sent.
    QCOMPARE(r.rig.panel.setting("k"), written.first().mid(3));
    // The exchange log hides the codes.
    const QString log = r.rig.log();
    // The programming code appears in the log only masked as "****".
    QVERIFY(log.contains("-> com: +fmw=****"));
    QVERIFY(!log.contains("+fmw=5829"));
    // For "+k1=2222020", mid(4) is "2222020", so no encoded record may appear in the log.
    QVERIFY(!log.contains(written.last().mid(4)));
}

// The programming code is the free-row code: the box stops the write, and
// the worker waits until it is closed.
void TestCodesPage::clashWaitsForTheBox()
{
    CodesRig r;
    QVERIFY(r.up());
    // With no message sink set, the clash is shown in a modal box on the page;
    // clashWithNobodyToAnswer sets a sink and gets no box.
    r.rig.queue.sinks().message = {};
    r.setRows({"1234:1"});
    // 3062 is the code the free rows 2 and up are written with, so it clashes.
    r.page.meMCode->setText("3062");
    r.page.resetMarks();
    // The write is started through the modem without waiting for it, so the test can poll for the
    // box while CurrentCommand still reads WritePage.
    r.rig.modem->SetCommand(WorkerCommand::WritePage);
    QMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        box = r.page.findChild<QMessageBox *>("msgCodesClash");
        return box && box->isVisible();
    }));
    QCOMPARE(box->windowTitle(), "Внимание! \"Коды\" не записаны.");
    QVERIFY(box->text().startsWith("Код для программирования совпадает с кодом постановки/снятия.\n"
                                   "Измените код постановки/снятия или код для программирования\n"
                                   "и перезапишите \"Коды\"."));
    QVERIFY(box->isModal());
    // While the box is open, the worker stays on the write command.
    QCOMPARE(r.rig.modem->CurrentCommand(), int(WorkerCommand::WritePage));
    box->button(QMessageBox::Ok)->click();
    // Pressing OK lets the worker finish; the command drops to 0 and the operation counts as
    // failed.
    QVERIFY(QTest::qWaitFor([&] { return r.rig.modem->CurrentCommand() == 0; }));
    QVERIFY(!r.rig.dev.lastOperationOk);
    // The rows stay as they were; a marker shows that nothing reached the panel.
    QCOMPARE(r.shown(0), "1234:1");
    // The session still answers after the refused write: the next read begins with "+k" as usual.
    QVERIFY(r.run(WorkerCommand::ReadPage));
    QCOMPARE(r.sent().first(), "+k");
}

void TestCodesPage::clashWithNobodyToAnswer()
{
    CodesRig r;
    QVERIFY(r.up());
    QStringList messages;
    r.rig.queue.sinks().message = [&](const QString &m) { messages << m; };
    // Row 2's code 5829 equals the page's starting programming code.
    r.setRows({"5555:1", "5829:2"});
    QVERIFY(r.write());
    QVERIFY(!r.rig.dev.lastOperationOk);
    // The sink gets the title and the text joined by a newline, once, and no box is created.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith("Внимание! \"Коды\" не записаны.\nКод для программирования"));
    QVERIFY(!r.page.findChild<QMessageBox *>());
    QVERIFY(r.run(WorkerCommand::ReadPage));
    QCOMPARE(r.sent().first(), "+k");
}

// A record the panel refuses ends the write; the count sent stays.
void TestCodesPage::failedRecordWriteStops()
{
    CodesRig r;
    QVERIFY(r.up());
    r.setRows({"1111:1", "2222:2", "3333:3"});
    // The panel is scripted to answer the second record with ERR. The write stops there and "+k2"
    // is never sent, while the count 3 sent first stays on the panel.
    r.rig.panel.expect("+k1=2222020", {Chunk{"+k1=2222020\r\nERR\r\nOK\r\n", 0}});
    QVERIFY(r.write());
    QVERIFY(!r.rig.dev.lastOperationOk);
    QCOMPARE(r.sent(), (QStringList{"+k=3", "+fmw=5829", "+k0=1111010", "+k1=2222020"}));
    QCOMPARE(r.rig.panel.setting("k"), "3");
    // Row 1's number label is marked Ok and row 2's is marked Fail.
    QCOMPARE(TestColours::text(r.page.lbNum[0]), TestColours::Ok);
    QCOMPARE(TestColours::text(r.page.lbNum[1]), TestColours::Fail);
}

// The showcase rule applies from build 50 onward.
void TestCodesPage::showcaseRule_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("rule");
    QTest::newRow("build 50") << 50 << true;
    QTest::newRow("build 49") << 49 << false;
}

void TestCodesPage::showcaseRule()
{
    QFETCH(int, build);
    QFETCH(bool, rule);
    CodesRig r(build);
    QVERIFY(r.up());
    // Partition 4 becomes 24-hour, so its box is disabled on every code row; partition 2 becomes
    // the showcase.
    r.razd.cb24h[3]->setChecked(true);
    r.razd.Showcase[1]->setChecked(true);
    r.setRows({"1234:13:d"});
    // Partition 2 is the showcase: checking it for code 1 leaves it alone.
    r.page.cbRazd[0][1]->click();
    // With the rule, clicking the showcase box clears partitions 1 and 3 and duress, and disables
    // them. Without it, the row keeps everything and gains partition 2.
    QCOMPARE(r.shown(0), rule ? "1234:2" : "1234:123:d");
    QCOMPARE(r.page.cbForce[0]->isEnabled(), !rule);
    QCOMPARE(r.page.cbRazd[0][0]->isEnabled(), !rule);
    QVERIFY(r.page.cbRazd[0][1]->isEnabled());
    QVERIFY(!r.page.cbRazd[0][3]->isEnabled());
    // Row 2 is not touched by row 1's showcase click.
    QVERIFY(r.page.cbRazd[1][0]->isEnabled());
    // Unchecking it frees the row again, except the 24-hour partition.
    r.page.cbRazd[0][1]->click();
    QVERIFY(r.page.cbRazd[0][0]->isEnabled());
    QVERIFY(r.page.cbForce[0]->isEnabled());
    QVERIFY(!r.page.cbRazd[0][3]->isEnabled());
    if (rule) {
        r.page.cbRazd[0][1]->click();
        r.page.resetMarks();
        QVERIFY(r.run(WorkerCommand::WritePage));
        // The third written command carries the row as showcase only: mask 0x02, no duress.
        QCOMPARE(r.written().value(2), "+k0=1234020");
    }
}

// A panel's code that holds the showcase partition with others or as a
// duress code: shown and written as it is, named in the log; the rule runs
// on the installer's click alone.
void TestCodesPage::showcaseRowKeptAsRead_data()
{
    QTest::addColumn<QString>("how");
    // Each record has eight characters: the code, an unchecked fifth character, the mask and the
    // duress digit. "12340031" is code 1234, partitions 1 and 2, duress.
    QTest::addColumn<QString>("record"); // "+k0" as the panel has it
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("named");
    QTest::newRow("read, with partition 1 and duress") << "read"
                                                       << "12340031"
                                                       << "1234:12:d" << true;
    QTest::newRow("read, with duress alone") << "read"
                                             << "12340021"
                                             << "1234:2:d" << true;
    QTest::newRow("read, showcase alone") << "read"
                                          << "12340020"
                                          << "1234:2" << false;
    QTest::newRow("loaded, with partition 1 and duress") << "file"
                                                         << "12340031"
                                                         << "1234:12:d" << true;
}

void TestCodesPage::showcaseRowKeptAsRead()
{
    QFETCH(QString, how);
    QFETCH(QString, record);
    QFETCH(QString, shown);
    QFETCH(bool, named);
    CodesRig r;
    QVERIFY(r.up());
    r.razd.Showcase[1]->setChecked(true);
    r.rig.panel.setSetting("k", "2");
    r.rig.panel.setSetting("k0", record);
    r.rig.panel.setSetting("k1", "56780040");
    QVERIFY(r.read());
    // For "file", the page is saved, cleared and reloaded, and the checks that follow must still
    // hold.
    if (how == "file") {
        IniFile ini;
        r.page.saveSettings(ini);
        r.page.clearPage(0, 0);
        r.page.loadSettings(ini);
    }
    QCOMPARE(r.shown(0), shown);
    // Only a row that breaks the rule has its duress and partition-1 boxes left enabled; read or
    // loaded rows are never cut back.
    QVERIFY(r.page.cbForce[0]->isEnabled() == named);
    QVERIFY(r.page.cbRazd[0][0]->isEnabled() == named);
    QCOMPARE(r.rig.log().contains("Коды 1: раздел-витрина"), named);

    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    // The fifth character is removed on writing: "12340031" is sent as "+k0=1234031".
    const QString written = "+k0=" + record.left(4) + record.mid(5);
    QCOMPARE(r.written().filter("+k0="), QStringList{written});
    // Row 2 "56780040" goes out as "+k1=5678040", alongside row 1.
    QCOMPARE(r.written().filter("+k1="), QStringList{"+k1=5678040"});

    // The installer's click on the showcase box runs the rule.
    r.page.cbRazd[0][1]->click();
    r.page.cbRazd[0][1]->click();
    QCOMPARE(r.shown(0), QString("1234:2"));
    QVERIFY(!r.page.cbForce[0]->isEnabled());
    QVERIFY(!r.page.cbRazd[0][0]->isEnabled());
}

void TestCodesPage::followsPartitionTypes()
{
    // No session is needed: partition-type changes reach the code rows straight away.
    CodesRig r;
    r.setRows({"1234:24", "5678:4"});
    r.razd.cb24h[3]->setChecked(true);
    // A partition that becomes 24-hour is unchecked and disabled on every row, while the row's
    // other partitions are kept.
    QVERIFY(!r.page.cbRazd[0][3]->isEnabled() && !r.page.cbRazd[0][3]->isChecked());
    QVERIFY(!r.page.cbRazd[1][3]->isChecked());
    QVERIFY(r.page.cbRazd[0][1]->isChecked());
    // The showcase partition may be given to codes again.
    r.razd.Showcase[3]->setChecked(true);
    // Once partition 4 is the showcase, its box is enabled again even though it stays 24-hour.
    QVERIFY(r.page.cbRazd[0][3]->isEnabled());
    r.page.cbRazd[2][3]->setChecked(true);
    // The showcase moves on: its old partition stays 24-hour and is taken away.
    r.razd.Showcase[5]->setChecked(true);
    QVERIFY(r.razd.cb24h[3]->isChecked());
    // When the showcase moves to partition 6, partition 4 is cleared and disabled again on row 3,
    // and partition 6 becomes available.
    QVERIFY(!r.page.cbRazd[2][3]->isEnabled() && !r.page.cbRazd[2][3]->isChecked());
    QVERIFY(r.page.cbRazd[2][5]->isEnabled());
}

void TestCodesPage::defaultsAndFieldRule()
{
    CodesPage page;
    // Before anything supplies values.
    QCOMPARE(page.etCode[9]->text(), "7486");
    QCOMPARE(page.meMCode->text(), "5829");
    // defaults() sets row 1 to 7486 with partitions 1 and 2, row 2 to 2716 with partitions 1 and 2
    // plus duress, and row 3 to 3062 with no partitions.
    page.defaults();
    QCOMPARE(page.etCode[0]->text(), "7486");
    QVERIFY(page.cbRazd[0][0]->isChecked() && page.cbRazd[0][1]->isChecked());
    QVERIFY(!page.cbRazd[0][2]->isChecked() && !page.cbForce[0]->isChecked());
    QCOMPARE(page.etCode[1]->text(), "2716");
    QVERIFY(page.cbRazd[1][0]->isChecked() && page.cbRazd[1][1]->isChecked());
    QVERIFY(page.cbForce[1]->isChecked());
    QCOMPARE(page.etCode[2]->text(), "3062");
    QVERIFY(!page.cbRazd[2][0]->isChecked());
    QCOMPARE(page.meMCode->text(), "5829");
    // Whatever is set becomes four digits.
    page.etCode[3]->setText("42");
    QCOMPARE(page.etCode[3]->text(), "0042");
    page.meMCode->setText("");
    QCOMPARE(page.meMCode->text(), "0000");
}

// Keys in the "formKeys" section are 1-based. cbRazd<row><partition> joins both numbers, so
// cbRazd22 is row 2, partition 2, and cbRazd106 is row 10, partition 6.
void TestCodesPage::settingsKeys()
{
    CodesPage page;
    page.defaults();
    page.meMCode->setText("1357");
    IniFile ini;
    page.saveSettings(ini);
    // The codes are kept as shown: the file exists to hold them.
    QCOMPARE(ini.value("formKeys", "etCode2"), "2716");
    QCOMPARE(ini.value("formKeys", "cbRazd22"), "1");
    QCOMPARE(ini.value("formKeys", "cbForce2"), "1");
    QCOMPARE(ini.value("formKeys", "meMCode"), "1357");
    QVERIFY(ini.contains("formKeys", "cbRazd106"));

    // Text that is not a number in the file goes through the field rule on loading and shows as
    // "0000".
    ini.setValue("formKeys", "etCode10", "9x");
    CodesPage loaded;
    loaded.loadSettings(ini);
    QCOMPARE(loaded.etCode[1]->text(), "2716");
    QVERIFY(loaded.cbForce[1]->isChecked());
    QCOMPARE(loaded.meMCode->text(), "1357");
    QCOMPARE(loaded.etCode[9]->text(), "0000");
}

QTEST_MAIN(TestCodesPage)
#include "test_codes_page.moc"

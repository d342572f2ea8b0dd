// The communication channels page offscreen against the simulated panel.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "pages/comms/ChannelsPage.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace ChannelsCodec;

namespace {

// Wraps a ChannelsPage connected to the simulated panel. The short request timeout makes tests
// that expect a missing reply end quickly.
struct PageRig : PageSession<ChannelsPage>
{
    PageRig() { page.requestTimeoutMs = 300; }

    // The panel holds these channels: types "+D" as records, directions.
    void panelHolds(const QStringList &records, const QStringList &directions,
                    const QString &flag = "0")
    {
        // Channel n's number is its digit repeated three times, so channel 8 holds "888". show()
        // uses two-digit numbers, so the tests can tell read values from values that were already
        // shown. Records default to "00" and directions to empty.
        rig.panel.setSetting("GA", flag);
        for (int n = 0; n < Channels; ++n) {
            rig.panel.setSetting(QStringLiteral("D%1").arg(n), records.value(n, "00"));
            rig.panel.setSetting(QStringLiteral("AND%1").arg(n), directions.value(n));
            rig.panel.setSetting(QStringLiteral("h%1").arg(n),
                                 QStringLiteral("%1").arg(n + 1).repeated(3));
        }
    }
    // channelTypeCode counts rows from 1, unlike the widget arrays.
    QList<int> codes() const
    {
        QList<int> out;
        for (int n = 1; n <= Channels; ++n)
            out << page.channelTypeCode(n);
        return out;
    }
    // "И" links, counted from 1.
    QList<int> andLinks() const
    {
        QList<int> out;
        for (int n = 0; n < Links; ++n)
            if (page.rbAnd[n]->isChecked())
                out << n + 1;
        return out;
    }
    // Rows shown: codes of the first rows and their "И" links.
    void show(const QList<int> &codes, const QList<int> &ands)
    {
        // Codes not offered in the current list give index -1. qMax maps these to row 0, which is
        // not in use. Each link is set to And if it is listed and to Or otherwise, so no link is
        // left in an earlier state.
        for (int n = 0; n < Channels; ++n) {
            page.etP[n]->setText(QStringLiteral("%1").arg(n + 1).repeated(2));
            page.cb[n]->setCurrentIndex(
                qMax(0, indexOfCode(codes.value(n, NoType), page.gprsOnline())));
        }
        for (int n = 0; n < Links; ++n)
            (ands.contains(n + 1) ? page.rbAnd[n] : page.rbOr[n])->setChecked(true);
    }
};

// times: how often the directions are asked (out of order, they are asked again).
QStringList readCommands(int directionsAsked, bool mode, int times = 1)
{
    // The expected read order is the flag, the eight numbers, the types, then the directions
    // (repeated times over), and last the mode if it is asked. Reads use lowercase "+h", while
    // writes use "+H".
    QStringList out{"+GA"};
    for (int n = 0; n < Channels; ++n)
        out << QStringLiteral("+h%1").arg(n);
    out << "+D";
    for (int t = 0; t < times; ++t)
        for (int j = 0; j < directionsAsked; ++j)
            out << QStringLiteral("+AND%1").arg(j);
    if (mode)
        out << "+DO";
    return out;
}

} // namespace

// Widget tests that drive the page offscreen, most of them through a simulated panel that records
// every command sent.
class TestChannelsPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typeListsFollowTheFlag();
    void choosingNoTypeMovesRowsUp();
    void directionColours();
    void read_data();
    void read();
    void letterInTypesFailsTheRead();
    void directionsGarbledOnceAreAskedAgain();
    void write_data();
    void write();
    void sevenChannelsWrittenAndReadBack();
    void foreignNumberNotSent();
    void settingsFileKeepsTheFlagFirst();
    void offlineTypesWhileOnlineKept_data();
    void offlineTypesWhileOnlineKept();
};

// Runs with no panel connected. Three rows are set in the offline list, then the flag is toggled
// twice.
void TestChannelsPage::typeListsFollowTheFlag()
{
    ChannelsPage page;
    QSignalSpy flag(&page, &ChannelsPage::gprsOnlineChanged);
    page.cb[0]->setCurrentIndex(indexOfCode(SmsInet, false));
    page.cb[1]->setCurrentIndex(indexOfCode(SmsSim, false));
    page.cb[2]->setCurrentIndex(indexOfCode(GprsIp2, false));
    QCOMPARE(page.cb[0]->count(), 6);
    QCOMPARE(page.cb[0]->itemText(5), "SMS на интернет-сервер");
    QVERIFY(!page.cb[0]->itemIcon(3).isNull());

    // Turning the flag on shrinks every list to four items and emits gprsOnlineChanged once. Rows
    // whose type left the list become NoType, and the SmsSim row moves up.
    page.CheckBox1->click();
    QCOMPARE(flag.size(), 1);
    for (const QComboBox *c : page.cb)
        QCOMPARE(c->count(), 4);
    // Switched on: the server SMS and the GPRS-offline channels go; the SMS
    // channel moves up into row 1.
    QCOMPARE(page.channelTypeCode(1), int(SmsSim));
    QCOMPARE(page.channelTypeCode(2), int(NoType));
    QCOMPARE(page.channelTypeCode(3), int(NoType));

    // Index 3 is SmsInet in the online list but GprsIp1 in the offline list. The checks after the
    // second toggle show that the type code, not the index, carries across the toggle.
    page.cb[1]->setCurrentIndex(3);
    QCOMPARE(page.channelTypeCode(2), int(SmsInet));
    // The name follows the type, not the list position.
    QCOMPARE(page.channelShortName(2), "SMS на inet-сервер");
    page.CheckBox1->click();
    QCOMPARE(page.cb[1]->count(), 6);
    QCOMPARE(page.cb[1]->itemText(3), "GPRS-офлайн IP1");
    QCOMPARE(page.channelTypeCode(2), int(SmsInet));
    QCOMPARE(page.channelShortName(2), "SMS на inet-сервер");
    QCOMPARE(page.channelShortName(8), "не исп.");
    QCOMPARE(flag.size(), 2);
}

// The rows are GSM, SMS, IP1 and server SMS, with an And link at link 3. The flag is off, so the
// offline list still offers IP1.
void TestChannelsPage::choosingNoTypeMovesRowsUp()
{
    PageRig r;
    r.show({GsmDigital, SmsSim, GprsIp1, SmsInet}, {3});
    r.page.cb[1]->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to trigger
    // compaction as a user choice would.
    Q_EMIT r.page.cb[1]->activated(0);
    // Rows 3 and 4 move up, row 2's number "22" ends up in row 4, and the And link moves from link
    // 3 to link 2.
    QCOMPARE(r.codes(),
             QList<int>({GsmDigital, GprsIp1, SmsInet, NoType, NoType, NoType, NoType, NoType}));
    QCOMPARE(r.page.etP[1]->text(), "33");
    QCOMPARE(r.page.etP[2]->text(), "44");
    QCOMPARE(r.page.etP[3]->text(), "22");
    QCOMPARE(r.andLinks(), QList<int>({2}));
}

// An And link at link 2 gives rows 3 to 8 a new colour, unused rows included. Switching that link
// back to Or restores the first colour.
void TestChannelsPage::directionColours()
{
    PageRig r;
    r.show({GsmDigital, SmsSim, SmsSim}, {2});
    const auto base = [&](int n) { return r.page.etP[n]->palette().color(QPalette::Base); };
    QCOMPARE(base(0), QColor(255, 251, 240));
    QCOMPARE(base(1), QColor(255, 251, 240));
    QCOMPARE(base(2), QColor(170, 166, 221));
    QCOMPARE(base(7), QColor(170, 166, 221));
    r.page.rbOr[1]->click();
    QCOMPARE(base(2), QColor(255, 251, 240));
}

// Each row gives the panel's flag, its type records and its direction strings. The expected
// results are the codes, the And links, the command list and whether the mode radio ends up
// checked.
void TestChannelsPage::read_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("directions");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("ands");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("stay");
    const QList<int> none(Channels, NoType);
    // Without directions no channel counts as used, so the records "13" and "20" are ignored and
    // only +AND0 is asked.
    QTest::newRow("no channel in use") << "0" << QStringList{"00", "13", "20"} << QStringList{}
                                       << none << QList<int>{} << readCommands(1, true) << true;
    QTest::newRow("eight channels in one direction")
        << "0" << QStringList{"00", "13", "21", "32", "44", "50", "63", "73"}
        << QStringList{"01234567"}
        << QList<int>{GsmDigital, SmsSim, GprsIp1, GprsIp2, SmsInet, GsmDigital, SmsSim, SmsSim}
        << QList<int>{} << readCommands(1, true) << true;
    QTest::newRow("the example: 1 or 2, and 3")
        << "0" << QStringList{"03", "13", "20"} << QStringList{"01", "2"}
        << QList<int>{SmsSim, SmsSim, GsmDigital, NoType, NoType, NoType, NoType, NoType}
        << QList<int>{2} << readCommands(3, true) << true;
    // "02" accepts only channel 1. The page asks +AND0 and +AND1 three times, marks every later
    // row NoType and skips +DO, so the mode radio stays unchecked.
    QTest::newRow("directions out of order: from the mismatch no type, no mode")
        << "0" << QStringList{"03", "13", "20"} << QStringList{"02"}
        << QList<int>{SmsSim, NoType, NoType, NoType, NoType, NoType, NoType, NoType}
        << QList<int>{} << readCommands(2, false, 3) << false;
    QTest::newRow("GPRS online with a server SMS channel")
        << "1" << QStringList{"00", "14"} << QStringList{"0", "1"}
        << QList<int>{GsmDigital, SmsInet, NoType, NoType, NoType, NoType, NoType, NoType}
        << QList<int>{1} << readCommands(3, true) << true;
    QTest::newRow("type digits 5 to 9 are no type")
        << "0" << QStringList{"05", "19", "23"} << QStringList{"012"}
        << QList<int>{NoType, NoType, SmsSim, NoType, NoType, NoType, NoType, NoType}
        << QList<int>{} << readCommands(2, true) << true;
}

void TestChannelsPage::read()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, records);
    QFETCH(QStringList, directions);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, ands);
    QFETCH(QStringList, commands);
    QFETCH(bool, stay);
    PageRig r;
    QVERIFY(r.connect());
    r.panelHolds(records, directions, flag);
    r.rig.panel.setSetting("DO", "1");
    // The page is first filled with SMS on every row and And on every link, so each expected value
    // must come from the read.
    r.show({SmsSim, SmsSim, SmsSim, SmsSim, SmsSim, SmsSim, SmsSim, SmsSim}, {1, 2, 3, 4, 5, 6, 7});
    QVERIFY(r.read());
    QCOMPARE(r.sent(), commands);
    QCOMPARE(r.page.CheckBox1->isChecked(), flag == "1");
    QCOMPARE(r.codes(), codes);
    QCOMPARE(r.andLinks(), ands);
    // The numbers are read for all eight channels whether or not they are in use.
    QCOMPARE(r.page.etP[7]->text(), "888");
    QCOMPARE(TestColours::text(r.page.lb[7]), TestColours::Ok);
    QCOMPARE(TestColours::text(r.page.Label6), TestColours::Ok);
    QCOMPARE(r.page.rdo1->isChecked(), stay);
    if (stay)
        QCOMPARE(TestColours::text(r.page.ldo1), TestColours::Ok);
}

// The injected "02" reply replaces the panel's real "01" for one +AND0 request. The page logs the
// parse failure and asks again, the second answer is read correctly, and the operation still ends
// successfully.
void TestChannelsPage::directionsGarbledOnceAreAskedAgain()
{
    PageRig r;
    QVERIFY(r.connect());
    r.panelHolds({"03", "13", "20"}, {"01", "2"});
    r.rig.panel.setSetting("DO", "1");
    // One digit hit on the line: the channels look out of order.
    r.rig.panel.expect("+AND0", {sim::Chunk{"+AND0\r\n02\r\nOK\r\n", 0}});
    QVERIFY(r.read());
    QVERIFY2(r.rig.dev.lastOperationOk, qPrintable(r.rig.log()));
    QCOMPARE(r.sent().count("+AND0"), 2);
    QVERIFY(r.rig.log().contains("ответ на +AND не разобран"));
    QCOMPARE(r.andLinks(), QList<int>{2});
    QCOMPARE(r.codes().mid(0, 3), (QList<int>{SmsSim, SmsSim, GsmDigital}));
}

// The letter makes the type decode fail. The expected list adds two more "+D" before the first, so
// +D is asked three times, and no +AND or +DO request follows.
void TestChannelsPage::letterInTypesFailsTheRead()
{
    PageRig r;
    QVERIFY(r.connect());
    r.panelHolds({"00", "1A"}, {"01"});
    r.page.prepareRead();
    QVERIFY(r.run(3));
    // Asked three times: a letter in the types may be line noise.
    QStringList sent = readCommands(0, false);
    sent.insert(sent.indexOf("+D"), 2, "+D");
    QCOMPARE(r.sent(), sent);
    QVERIFY(r.rig.log().contains("Ошибка при чтении каналов связи!"));
    QVERIFY(!r.rig.dev.lastOperationOk);
}

// Each row gives the flag, the codes and And links to show, and the exact +D and +AND payloads
// expected on the panel.
void TestChannelsPage::write_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("ands");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("directions");
    // Link 1 is ignored because no channel is in use: every type is written as "00" and every
    // direction is cleared.
    QTest::newRow("no channel in use")
        << false << QList<int>{} << QList<int>{1}
        << QStringList{"00", "00", "00", "00", "00", "00", "00", "00"}
        << QStringList{"", "", "", "", "", "", "", ""};
    QTest::newRow("eight channels in one direction")
        << false << QList<int>{0, 3, 1, 2, 4, 0, 3, 3} << QList<int>{}
        << QStringList{"00", "13", "21", "32", "44", "50", "63", "73"}
        << QStringList{"01234567", "", "", "", "", "", "", ""};
    // Link 4 lies past the last used channel and adds no direction.
    QTest::newRow("the example: 1 or 2, and 3")
        << false << QList<int>{3, 3, 0} << QList<int>{2, 4}
        << QStringList{"03", "13", "20", "00", "00", "00", "00", "00"}
        << QStringList{"01", "2", "", "", "", "", "", ""};
    QTest::newRow("GPRS online: the server SMS written as 4")
        << true << QList<int>{SmsInet, SmsSim} << QList<int>{1}
        << QStringList{"04", "13", "00", "00", "00", "00", "00", "00"}
        << QStringList{"0", "1", "", "", "", "", "", ""};
}

void TestChannelsPage::write()
{
    QFETCH(bool, flag);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, ands);
    QFETCH(QStringList, types);
    QFETCH(QStringList, directions);
    PageRig r;
    QVERIFY(r.connect());
    // The panel starts with different types and directions, so the checks show values that were
    // actually written.
    r.panelHolds({"11", "11", "11", "11", "11", "11", "11", "11"},
                 {"0", "1", "2", "3", "4", "5", "6", "7"});
    r.page.CheckBox1->setChecked(flag);
    r.show(codes, ands);
    r.page.rdo1->setChecked(true);
    QVERIFY(r.write());
    // The expected write order is the flag, the eight numbers, the types, all eight directions,
    // and then the mode, "+DO=1" because rdo1 is checked.
    QStringList expected{flag ? "+GA=1" : "+GA=0"};
    for (int n = 0; n < Channels; ++n)
        expected << QStringLiteral("+H%1=").arg(n) + QStringLiteral("%1").arg(n + 1).repeated(2);
    for (int n = 0; n < Channels; ++n)
        expected << QStringLiteral("+D%1=").arg(n) + types[n];
    for (int d = 0; d < Channels; ++d)
        expected << QStringLiteral("+AND%1=").arg(d) + directions[d];
    expected << "+DO=1";
    QCOMPARE(r.sent(), expected);
    for (int n = 0; n < Channels; ++n) {
        QCOMPARE(r.rig.panel.setting(QStringLiteral("D%1").arg(n)), types[n]);
        QCOMPARE(r.rig.panel.setting(QStringLiteral("AND%1").arg(n)), directions[n]);
        QCOMPARE(TestColours::text(r.page.lb[n]), TestColours::Ok);
    }
    QCOMPARE(r.rig.panel.setting("DO"), "1");
    QCOMPARE(TestColours::text(r.page.ldo2), TestColours::Ok);
}

// Row 8 is unused, so it is written as "00". The page is then refilled and the panel's command log
// cleared, so the read must restore seven types, NoType in row 8 and link 4.
void TestChannelsPage::sevenChannelsWrittenAndReadBack()
{
    PageRig r;
    QVERIFY(r.connect());
    const QList<int> seven{0, 3, 1, 2, 4, 0, 3};
    r.show(seven, {4});
    QVERIFY(r.write());
    QCOMPARE(r.rig.panel.setting("D7"), "00");
    r.show({SmsSim, SmsSim, SmsSim, SmsSim, SmsSim, SmsSim, SmsSim, SmsSim}, {});
    r.rig.panel.clearCommands();
    QVERIFY(r.read());
    QCOMPARE(r.codes(), seven + QList<int>{NoType});
    QCOMPARE(r.andLinks(), QList<int>({4}));
    QCOMPARE(r.page.channelShortName(8), "не исп.");
}

// The number loaded from the settings file holds a ";" and a second command. It is never sent, the
// other numbers are, and the write is logged as failed.
void TestChannelsPage::foreignNumberNotSent()
{
    PageRig r;
    QVERIFY(r.connect());
    IniFile ini;
    ini.setValue("formWays", "etP2", "112;+GA=1");
    r.page.loadSettings(ini);
    QVERIFY(r.write());
    QVERIFY(!r.sent().join(' ').contains("112"));
    QVERIFY(r.sent().contains("+H0="));
    QVERIFY(r.rig.log().contains("Ошибка при записи каналов связи!"));
    QVERIFY(!r.rig.dev.lastOperationOk);
}

// GPRS-offline types in the panel while GPRS online is on: the lists do not
// offer them. Each shows as an item of its own, is not sent while it stays
// in its row, moves with its row and is then sent at its new place.
void TestChannelsPage::offlineTypesWhileOnlineKept_data()
{
    // Each row gives how the page gets its state (read only, a settings file round trip, or row 1
    // freed), the +D writes expected, and the panel's D0 to D2 afterwards.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("typeWrites");
    QTest::addColumn<QStringList>("after"); // D0..D2 on the panel
    QTest::newRow("read, written")
        << "" << QStringList{"+D2=23", "+D3=00", "+D4=00", "+D5=00", "+D6=00", "+D7=00"}
        << QStringList{"11", "22", "23"};
    QTest::newRow("through a file")
        << "file" << QStringList{"+D2=23", "+D3=00", "+D4=00", "+D5=00", "+D6=00", "+D7=00"}
        << QStringList{"11", "22", "23"};
    QTest::newRow("installer frees channel 1")
        << "free" << QStringList{"+D0=02", "+D1=13", "+D2=00", "+D3=00",
                                 "+D4=00", "+D5=00", "+D6=00", "+D7=00"}
        << QStringList{"02", "13", "00"};
}

void TestChannelsPage::offlineTypesWhileOnlineKept()
{
    QFETCH(QString, how);
    QFETCH(QStringList, typeWrites);
    QFETCH(QStringList, after);
    PageRig r;
    QVERIFY(r.connect());
    // "43" decodes as SmsSim because only the type digit counts, so the write rewrites it as "23".
    r.panelHolds({"11", "22", "43"}, {"012"}, "1");
    QVERIFY(r.read());
    QCOMPARE(r.codes(),
             (QList<int>{GprsIp1, GprsIp2, SmsSim, NoType, NoType, NoType, NoType, NoType}));
    QCOMPARE(r.page.cb[0]->currentText(), caption(GprsIp1) + " (как в панели)");
    QCOMPARE(r.page.cb[1]->currentText(), caption(GprsIp2) + " (как в панели)");
    QVERIFY(r.rig.log().contains("Каналы 1, 2: тип GPRS-offline"));
    // The saved key cb1Panel records that row 2 holds the panel's own item. After the page is
    // cleared and reloaded, that item is restored.
    if (how == "file") {
        IniFile ini;
        r.page.saveSettings(ini);
        QCOMPARE(ini.value("formWays", "cb1Panel"), "1");
        r.page.clearPage(0, 0);
        r.page.loadSettings(ini);
        QCOMPARE(r.page.cb[1]->currentText(), caption(GprsIp2) + " (как в панели)");
    } else if (how == "free") {
        // Freeing row 1 moves the IP2 item up. At its new place it is sent as "+D0=02", and only
        // two channels remain in the one direction.
        r.page.cb[0]->setCurrentIndex(0);
        r.page.compact();
        QCOMPARE(r.page.cb[0]->currentText(), caption(GprsIp2) + " (как в панели)");
    }
    r.rig.panel.clearCommands();
    QVERIFY(r.write());
    QCOMPARE(r.written().filter(QRegularExpression("^\\+D[0-7]=")), typeWrites);
    for (int n = 0; n < after.size(); ++n)
        QCOMPARE(r.rig.panel.setting(QStringLiteral("D%1").arg(n)), after[n]);
    QCOMPARE(r.rig.panel.setting("AND0"), how == "free" ? "01" : "012");
}

// CheckBox1 is the first key in the settings section, so on load the flag is set before the lists
// are filled. Index 3 is then read from the online list and gives SmsInet rather than GprsIp1.
void TestChannelsPage::settingsFileKeepsTheFlagFirst()
{
    ChannelsPage page;
    page.CheckBox1->setChecked(true);
    page.cb[0]->setCurrentIndex(3); // "SMS на inet-сервер" with the flag on
    page.etP[0]->setText("+7916");
    page.rbAnd[0]->setChecked(true);
    IniFile ini;
    page.saveSettings(ini);
    QCOMPARE(ini.keys("formWays").first(), "CheckBox1");

    ChannelsPage loaded;
    loaded.loadSettings(ini);
    QVERIFY(loaded.CheckBox1->isChecked());
    QCOMPARE(loaded.channelTypeCode(1), int(SmsInet));
    QCOMPARE(loaded.etP[0]->text(), "+7916");
    QVERIFY(loaded.rbAnd[0]->isChecked());

    // defaults() turns the flag off, clears the types, numbers and And links, and selects rdo2.
    loaded.defaults();
    QVERIFY(!loaded.CheckBox1->isChecked());
    QCOMPARE(loaded.channelTypeCode(1), int(NoType));
    QVERIFY(loaded.etP[0]->text().isEmpty());
    QVERIFY(loaded.rbOr[0]->isChecked());
    QVERIFY(loaded.rdo2->isChecked());
}

// Needs a full QApplication, since the page builds real widgets.
QTEST_MAIN(TestChannelsPage)
#include "test_channels_page.moc"

// Values that read like the queue's old control commands ("radio", "Click",
// "captionOK" ...) in an APN, a GPRS login, an SMS text, a channel number and
// a code: read from the panel they show as they are, and written back
// unchanged they reach the panel as they were.
#include "common/Colours.h"
#include "common/PageSession.h"
#include "pages/comms/GprsPage.h"
#include "pages/comms/SmsPage.h"
#include "pages/comms/ChannelsPage.h"
#include "pages/general/CodesPage.h"
#include "pages/general/PartitionsPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The last ones hold the panel's refusal and the modem's result codes.
const char *const kWords[] = {"radio",         "internet.radio.ru",
                              "enabletrue",    "enablefalse",
                              "captionOK",     "Click",
                              "Show",          "Repaint12345",
                              "true",          "false",
                              "tag5",          "*33",
                              "TERRA",         "ERR.net",
                              "ERROR.ru",      "BUSY.net",
                              "NO CARRIER 2",  "line BUSY",
                              "DISCONNECT.ru", "ERRATA"};

// Shortens the page's request timeout to 300 ms, then connects and returns whether the session
// came up.
template <typename Page> bool up(PageSession<Page> &s)
{
    s.page.requestTimeoutMs = 300;
    return s.connect();
}

} // namespace

class TestCommandLikeValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gprsTexts_data();
    void gprsTexts();
    void smsText_data();
    void smsText();
    void channelNumber_data();
    void channelNumber();
    void code_data();
    void code();
};

// One row per word; the row is named after the word itself.
void TestCommandLikeValues::gprsTexts_data()
{
    QTest::addColumn<QString>("value");
    for (const char *w : kWords)
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TestCommandLikeValues::gprsTexts()
{
    QFETCH(QString, value);
    PageSession<GprsPage> s;
    QVERIFY(up(s));
    // The login field holds 16 characters.
    const QString login = value.left(16);
    s.rig.panel.setSetting("GN", value);
    s.rig.panel.setSetting("GU", login);
    // After the read, the APN field must show the word unchanged and its label must be marked Ok.
    QVERIFY(s.read());
    QCOMPARE(s.page.etSIM1ADDR->text(), value);
    QCOMPARE(s.page.etSIM1LOGIN->text(), login);
    QCOMPARE(TestColours::text(s.page.findChild<QLabel *>("lbetSIM1ADDR")), TestColours::Ok);

    // The panel is changed before the write, so the final checks prove the write carried the
    // page's values back.
    s.rig.panel.setSetting("GN", "other.apn");
    s.rig.panel.setSetting("GU", "other");
    s.rig.panel.clearCommands();
    QVERIFY(s.write());
    QVERIFY(s.written().contains("+GN=" + value));
    QCOMPARE(s.rig.panel.setting("GN"), value);
    QCOMPARE(s.rig.panel.setting("GU"), login);
}

void TestCommandLikeValues::smsText_data()
{
    // Reuses the same word list for the SMS text.
    gprsTexts_data();
}

void TestCommandLikeValues::smsText()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    Rig rig;
    // The SMS page is built by hand around a temporary directory and the sample template, then
    // attached to the device as the current page before the session starts.
    SmsPage page{nullptr, dir.path()};
    page.requestTimeoutMs = 300;
    page.attachDevice(&rig.dev);
    rig.dev.registerPage(&page);
    rig.dev.setCurrentPage(&page);
    QVERIFY(page.loadTemplate(QFINDTESTDATA("../../sim/samples/sms_sample.txt"), false));
    page.show();
    rig.startSession();
    QVERIFY(rig.sessionUp());
    page.adaptToPanel(rig.dev.id);

    rig.panel.setSetting("SM01", value);
    // Command 3 fills the edit from the panel and command 4 writes it back, as the checks after
    // each of them show.
    QVERIFY(rig.runCommand(3));
    QCOMPARE(page.edit(1)->text(), value);

    rig.panel.setSetting("SM01", "Пожар");
    QVERIFY(rig.runCommand(4));
    // The stored text is compared after trimming, so blanks around it do not count.
    QCOMPARE(rig.panel.setting("SM01").trimmed(), value);
}

void TestCommandLikeValues::channelNumber_data()
{
    QTest::addColumn<QString>("value");
    // A phone number holds digits and dial characters only.
    for (const char *w : {"12345", "1", "0", "+79001234567", "8W495"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TestCommandLikeValues::channelNumber()
{
    QFETCH(QString, value);
    PageSession<ChannelsPage> s;
    QVERIFY(up(s));
    s.rig.panel.setSetting("D0", "01");
    s.rig.panel.setSetting("h0", value);
    QVERIFY(s.read());
    QCOMPARE(s.page.etP[0]->text(), value);

    // A different number is stored before the write, so the check shows the read value was sent
    // back.
    s.rig.panel.setSetting("h0", "555");
    QVERIFY(s.write());
    QCOMPARE(s.rig.panel.setting("h0"), value);
}

void TestCommandLikeValues::code_data()
{
    QTest::addColumn<QString>("value");
    for (const char *w : {"1234", "0000", "1111"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

// Same round trip for the programming code "fm" shown in meMCode, with the partitions page wired
// in as CodesRig does it.
void TestCommandLikeValues::code()
{
    QFETCH(QString, value);
    PageSession<CodesPage> s;
    PartitionsPage razd;
    s.page.setPartitions(razd.partitions());
    QVERIFY(up(s));
    razd.adaptToPanel(s.rig.dev.id);
    s.rig.panel.setSetting("fm", value);
    QVERIFY(s.read());
    QCOMPARE(s.page.meMCode->text(), value);

    s.rig.panel.setSetting("fm", "9999");
    QVERIFY(s.write());
    QCOMPARE(s.rig.panel.setting("fm"), value);
}

QTEST_MAIN(TestCommandLikeValues)
#include "test_command_like_values.moc"

// Which commands the installer may use in each state of a session.
#include "ui/CommandState.h"

#include <QTest>

using CommandState::Inputs;

// Registers Inputs so it can be the type of a QTest data column.
Q_DECLARE_METATYPE(CommandState::Inputs)

namespace {
// The commands in the order of the columns below.
constexpr MainWindow::Command kColumns[] = {
    MainWindow::CmdConnect,  MainWindow::CmdDisconnect,      MainWindow::CmdRead,    MainWindow::CmdWrite,
    MainWindow::CmdDefaults, MainWindow::CmdAllDefaults,     MainWindow::CmdReadAll, MainWindow::CmdCompare,
    MainWindow::CmdStop,     MainWindow::CmdFirmwareFromFile};

// Baseline of a live session: worker running, connected and bulk firmware allowed. Most rows below
// start from it and change one field.
Inputs connected()
{
    Inputs in;
    in.worker = true;
    in.connected = true;
    in.bulkFirmware = true;
    return in;
}
} // namespace

class TestCommandState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void states_data()
    {
        // Each expected string has one digit per command in kColumns order, a space, then the tree
        // and menus flags; for example "0111111111 11" enables everything but Connect.
        QTest::addColumn<Inputs>("in");
        // Connect, Disconnect, Read, Write, Defaults, AllDefaults, ReadAll, Compare, Stop,
        // FirmwareFromFile; then tree, menus.
        QTest::addColumn<QString>("expected");

        // Without a session only Connect and FirmwareFromFile are on, and the tree and menus stay
        // usable.
        QTest::newRow("no session") << Inputs{} << "1000000001 11";
        Inputs connecting;
        connecting.worker = true;
        connecting.leaving = true;
        // While connecting, FirmwareFromFile is the only command left on.
        QTest::newRow("connecting") << connecting << "0000000001 11";
        QTest::newRow("connected") << connected() << "0111111111 11";
        Inputs locked = connected();
        locked.locked = true;
        // Stop stays: it is what ends the exchange.
        QTest::newRow("exchange or update running") << locked << "0000000010 00";
        Inputs notice = connected();
        notice.noticeShown = true;
        // A notice in place of the page turns off Read, Write and Defaults but leaves AllDefaults
        // and the rest.
        QTest::newRow("notice in place of the page") << notice << "0100011111 11";
        Inputs history = connected();
        history.pageReadWrite = false;
        QTest::newRow("page without read/write") << history << "0100111111 11";
        Inputs otherLine = connected();
        otherLine.bulkFirmware = false;
        // Without bulk firmware, ReadAll and Compare go off and the tree is disabled while the
        // menus stay on.
        QTest::newRow("firmware line without bulk") << otherLine << "0111110011 01";
        Inputs ending = connected();
        ending.leaving = true;
        QTest::newRow("disconnecting") << ending << "0011111111 11";
        Inputs lost = connected();
        lost.connected = false;
        // A worker that is still there but no longer connected gives the same row as connecting.
        QTest::newRow("worker left after the end") << lost << "0000000001 11";
    }
    void states()
    {
        QFETCH(Inputs, in);
        QFETCH(QString, expected);
        const CommandState::States s = CommandState::decide(in);
        QString got;
        for (MainWindow::Command c : kColumns) {
            // decide must give a value for each of these ten commands; an unset entry fails here
            // instead of counting as off.
            QVERIFY(s.command[c].has_value());
            got += *s.command[c] ? u'1' : u'0';
        }
        got += u' ';
        got += s.tree ? u'1' : u'0';
        got += s.menus ? u'1' : u'0';
        QCOMPARE(got, expected);
    }

    // Even while an exchange is locked, these commands are left unset by decide: it does not
    // govern them at all.
    void filesAndHelpAreNotTheSessions()
    {
        Inputs locked = connected();
        locked.locked = true;
        const CommandState::States s = CommandState::decide(locked);
        for (MainWindow::Command c : {MainWindow::CmdSaveSettings, MainWindow::CmdLoadSettings, MainWindow::CmdExit,
                                  MainWindow::CmdAbout, MainWindow::CmdFirmware, MainWindow::CmdVerifyWrite})
            QVERIFY(!s.command[c].has_value());
    }
};

QTEST_GUILESS_MAIN(TestCommandState)
#include "test_commandstate.moc"

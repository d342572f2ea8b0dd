// The connection dialog: port names and the reselect rule, modes, the phone
// list, the master key field and the automatic search against simulators.
#include "link/ProgramName.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QElapsedTimer>
#include <QToolButton>

#include <algorithm>

class TestConnectDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // portNameOf trims blanks and drops a trailing label in parentheses, such as the one the
    // search adds after a port.
    void portNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("usb adapter") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
        QTest::newRow("pty") << "/dev/pts/3"
                             << "/dev/pts/3";
        QTest::newRow("bare name") << "ttyUSB0"
                                   << "ttyUSB0";
        QTest::newRow("search label") << "/dev/ttyUSB1 (SIM900)"
                                      << "/dev/ttyUSB1";
        QTest::newRow("label with blanks") << "/dev/pts/7 (+v)"
                                           << "/dev/pts/7";
        QTest::newRow("blanks around") << "  /dev/ttyS0  "
                                       << "/dev/ttyS0";
    }
    void portNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(ConnectDialog::portNameOf(text), name);
    }

    // After a refresh in which the system lists its ports in another order, the choice is found
    // again by whole name, so /dev/ttyUSB1 is never mistaken for /dev/ttyUSB11.
    void reselectKeepsTheChosenPort_data()
    {
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("selected");
        const QStringList usb = {QStringLiteral("/dev/ttyUSB11"), QStringLiteral("/dev/ttyUSB1")};
        QTest::newRow("1 and 11: 1 stays 1") << usb << "/dev/ttyUSB1"
                                             << "/dev/ttyUSB1";
        QTest::newRow("1 and 11: 11 stays 11") << usb << "/dev/ttyUSB11"
                                               << "/dev/ttyUSB11";
        QTest::newRow("search label dropped") << usb << "/dev/ttyUSB1 (SIM900)"
                                              << "/dev/ttyUSB1";
        QTest::newRow("unlisted pty kept") << usb << "/dev/pts/4"
                                           << "/dev/pts/4";
        // With nothing chosen, the first port in natural order is taken: ttyUSB1 before ttyUSB11.
        QTest::newRow("nothing chosen: first") << usb << ""
                                               << "/dev/ttyUSB1";
        // With no ports at all, the dialog falls back to /dev/ttyS0.
        QTest::newRow("no ports at all") << QStringList() << ""
                                         << "/dev/ttyS0";
    }
    void reselectKeepsTheChosenPort()
    {
        QFETCH(QStringList, ports);
        QFETCH(QString, chosen);
        QFETCH(QString, selected);
        ConnectDialog dlg;
        QStringList order = ports;
        dlg.setPortSource([&order] { return order; });
        dlg.refreshPorts();
        dlg.setPortText(chosen);
        // The system lists its ports in another order the next time.
        std::reverse(order.begin(), order.end());
        // The click re-reads the source, which now returns the reversed list.
        dlg.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
        QCOMPARE(dlg.portText(), selected);
        // Showing the dialog must not change the port chosen before it.
        dlg.show();
        QCOMPARE(dlg.portText(), selected);
        dlg.reject();
    }

    // Numbers inside names are compared by value, so ttyUSB2 comes before ttyUSB10, which a plain
    // text sort would put first.
    void portsAreSortedNaturally()
    {
        ConnectDialog dlg;
        dlg.setPortSource([] {
            return QStringList{QStringLiteral("/dev/ttyUSB10"), QStringLiteral("/dev/ttyS0"),
                               QStringLiteral("/dev/ttyUSB2")};
        });
        dlg.refreshPorts();
        QStringList items;
        for (int i = 0; i < dlg.portsBox()->count(); ++i)
            items << dlg.portsBox()->itemText(i);
        QCOMPARE(items, (QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB2"),
                                     QStringLiteral("/dev/ttyUSB10")}));
    }

    void modes_data()
    {
        // Index 0 is the cable; indexes 1 and 2 are modem modes that set the bearer to 0 and 1.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cable");
        QTest::addColumn<int>("bearer");
        QTest::newRow("cable") << 0 << true << 0;
        QTest::newRow("GSM-модем v.32") << 1 << false << 0;
        QTest::newRow("GSM-модем v.110") << 2 << false << 1;
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, cable);
        QFETCH(int, bearer);
        ConnectDialog dlg;
        QSignalSpy bearerSpy(&dlg, &ConnectDialog::modemBearerChanged);
        // The bearer is set to 5 first so the cable row can show that the mode change leaves it
        // untouched.
        dlg.setModemBearer(5);
        // As the settings reader does it: select, then run the mode change.
        dlg.modeBox()->setCurrentIndex(mode);
        // invokeMethod returns false if no invokable method has this name, so a renamed slot fails
        // here.
        QVERIFY(QMetaObject::invokeMethod(&dlg, "applyConnectMode"));
        // The cable enables the master key and SpeedButton1; a modem mode enables the phone list
        // instead.
        QCOMPARE(dlg.phonesBox()->isEnabled(), !cable);
        QCOMPARE(dlg.masterKeyEdit()->isEnabled(), cable);
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("SpeedButton1"))->isEnabled(), cable);
        if (!cable) {
            QCOMPARE(dlg.modemBearer(), bearer);
            QVERIFY(!bearerSpy.isEmpty());
            QCOMPARE(bearerSpy.last().at(0).toInt(), bearer);
        } else {
            QCOMPARE(dlg.modemBearer(), 5); // the cable leaves the bearer alone
        }
    }

    // Most recent first, five at most; a number already listed is not added again, so 1, 2, 1
    // leaves 2, 1, and an empty text is skipped.
    void phoneListKeepsFiveMostRecent_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("one") << QStringList{"+79001"} << QStringList{"+79001"};
        QTest::newRow("repeat not added") << QStringList{"1", "2", "1"} << QStringList{"2", "1"};
        QTest::newRow("sixth pushes out the oldest")
            << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"6", "5", "4", "3", "2"};
        QTest::newRow("empty not added") << QStringList{"1", ""} << QStringList{"1"};
    }
    void phoneListKeepsFiveMostRecent()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, list);
        ConnectDialog dlg;
        dlg.setConnectMode(ConnectDialog::ModemV32);
        for (const QString &phone : typed) {
            // Each OK click accepts and hides the dialog, so it is shown again for every number.
            dlg.show();
            dlg.setPhoneText(phone);
            dlg.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(dlg.phones(), list);
    }

    void masterKeyField_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // Only hexadecimal digits are taken, up to four; other keys are dropped, so "1x-2 G3"
        // leaves "123".
        QTest::newRow("digits") << "1234"
                                << "1234";
        QTest::newRow("hex letters") << "12aB"
                                     << "12aB";
        QTest::newRow("other keys ignored") << "1x-2 G3"
                                            << "123";
        QTest::newRow("at most four") << "123456"
                                      << "1234";
    }
    void masterKeyField()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        ConnectDialog dlg;
        dlg.show();
        QLineEdit *key = dlg.masterKeyEdit();
        key->setFocus();
        key->clear();
        QTest::keyClicks(key, keys);
        QCOMPARE(key->text(), text);
        // Backspace removes the last character, which proves the field is editable and not just
        // filtered.
        QTest::keyClick(key, Qt::Key_Backspace);
        QCOMPARE(key->text(), text.chopped(1));
        dlg.reject();
    }

    void emptyMasterKeyBecomesDefault()
    {
        ConnectDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit *key = dlg.masterKeyEdit();
        key->setFocus();
        key->clear();
        // The focus-out is sent directly, so the test does not depend on the window system moving
        // focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(key, &out);
        // An emptied field is filled with the default key when it loses focus.
        QCOMPARE(key->text(), QStringLiteral("7486"));
        // A changed default (a setting) is what an empty field falls back to.
        dlg.setDefaultMasterKey(QStringLiteral("1111"));
        key->clear();
        dlg.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        // Accepting with the field empty gives the default set just before, not the earlier 7486.
        QCOMPARE(dlg.masterKey(), QStringLiteral("1111"));
    }

    void probeLabels_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("label");
        // A SIM line wins and only its first word is kept ("SIM900 R11" gives "SIM900"); otherwise
        // the line before OK is the label. OK is matched in any case ("ok"), and without a final
        // OK, with only the echo, or with ERROR, there is no label.
        QTest::newRow("SIM number wins") << "+v\r\nSIM900 R11\r\nOK\r"
                                         << "SIM900";
        QTest::newRow("else the panel's answer") << "+v\r\n14.010.053\r\nOK\r"
                                                 << "14.010.053";
        QTest::newRow("without echo") << "\r\n14.010.053\r\nok\r"
                                      << "14.010.053";
        QTest::newRow("echo only: no panel") << "+v\r"
                                             << "";
        QTest::newRow("echo and OK: no panel") << "+v\r\nOK\r"
                                               << "";
        QTest::newRow("answer not finished") << "+v\r\n14.010.053\r"
                                             << "";
        QTest::newRow("a modem's refusal") << "+v\r\r\nERROR\r\n"
                                           << "";
    }
    void probeLabels()
    {
        QFETCH(QString, answer);
        QFETCH(QString, label);
        QCOMPARE(ConnectDialog::probeLabel(answer), label);
    }

    // Ports are probed in list order: the missing one is passed over, the second answers, the
    // dialog accepts and hides, and the third never receives a command. portText carries the
    // answer in parentheses, while portName is the bare path.
    void searchStopsAtTheFirstPanel()
    {
        sim::PanelSim second;
        sim::PanelSim third;
        QVERIFY(second.start());
        QVERIFY(third.start());
        const QStringList ports = {QStringLiteral("/dev/velmar-no-such-port"), second.portPath(),
                                   third.portPath()};
        ConnectDialog dlg;
        dlg.setPortSource([ports] { return ports; });
        dlg.show();
        QVERIFY(dlg.searchDevice());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.portText(), second.portPath() + QStringLiteral(" (") + second.versionText() +
                                     QStringLiteral(")"));
        QCOMPARE(dlg.portName(), second.portPath());
        QVERIFY(second.commands().contains(QStringLiteral("+v")));
        QVERIFY(third.commands().isEmpty());
    }

    void echoOnlyPortIsNoPanel()
    {
        // A loop-back plug or a modem with echo on says back what it got.
        sim::PanelSim echo;
        sim::PanelSim panel;
        QVERIFY(echo.start());
        QVERIFY(panel.start());
        // The echo port is set to answer +v with its own echo only, which must not count as a
        // panel, so the search moves on to the real one.
        echo.expect(QStringLiteral("+v"), {sim::Chunk{"+v\r\n", 0}});
        const QStringList ports = {echo.portPath(), panel.portPath()};
        ConnectDialog dlg;
        dlg.setPortSource([ports] { return ports; });
        dlg.show();
        QVERIFY(dlg.searchDevice());
        QCOMPARE(dlg.portName(), panel.portPath());
        QCOMPARE(echo.commands(), QStringList{QStringLiteral("+v")});
    }

    // The system lists no pty: the simulator's port is known only because it
    // was given (command line), loaded (the last session) or used. It stays
    // listed after another port is chosen and the search probes it; a pty
    // that has gone is neither listed nor probed.
    void knownPtyListedAndSearched_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("given on the command line") << "given";
        QTest::newRow("loaded from the last session") << "loaded";
        QTest::newRow("chosen and connected") << "accepted";
    }
    void knownPtyListedAndSearched()
    {
        QFETCH(QString, how);
        sim::PanelSim panel;
        QVERIFY(panel.start());
        const QString missing = QStringLiteral("/dev/velmar-no-such-port");
        ConnectDialog dlg;
        // The system lists only a missing port, so the simulator's pty is known only by one of the
        // three ways below.
        dlg.setPortSource([missing] { return QStringList{missing}; });
        dlg.refreshPorts();
        // The label form is what a settings file may hold; it must still be reduced to the bare
        // path.
        const QString label = panel.portPath() + QStringLiteral(" (SIM900)");
        if (how == QLatin1String("given")) {
            dlg.setPortText(panel.portPath());
        } else if (how == QLatin1String("loaded")) {
            // The settings file puts its text straight into the box.
            dlg.portsBox()->setEditText(label);
        } else {
            dlg.portsBox()->setEditText(panel.portPath());
            dlg.show();
            dlg.accept();
        }
        dlg.refreshPorts(); // as each showing of the dialog does
        // A remembered pty that no longer exists must be neither listed nor probed.
        dlg.rememberPort(QStringLiteral("/dev/pts/velmar-gone"));
        dlg.setPortText(missing);
        dlg.show();
        QStringList items;
        for (int i = 0; i < dlg.portsBox()->count(); ++i)
            items << dlg.portsBox()->itemText(i);
        // The pty stays listed even though the missing port is now chosen; the gone pty is absent.
        QCOMPARE(items, (QStringList{panel.portPath(), missing}));
        QCOMPARE(dlg.portName(), missing);

        // The search probes the known pty, although it is not the chosen port and the system does
        // not list it.
        QVERIFY(dlg.searchDevice());
        QCOMPARE(dlg.portName(), panel.portPath());
        QCOMPARE(panel.commands(), QStringList{QStringLiteral("+v")});
    }

    void searchWithoutPanelSaysSo()
    {
        sim::PanelSim silent;
        QVERIFY(silent.start());
        sim::LineBehaviour quiet = silent.behaviour();
        quiet.silent = true;
        silent.setBehaviour(quiet);
        const QStringList ports = {QStringLiteral("/dev/velmar-no-such-port"), silent.portPath()};
        ConnectDialog dlg;
        dlg.setPortSource([ports] { return ports; });
        dlg.show();
        QString seen;
        // The warning box comes up only after every port has been probed, so a 20 ms poll waits
        // for the modal box, records its title, text and icon, accepts it and then deletes itself.
        QTimer::singleShot(0, [&seen] {
            auto *poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    seen = box->windowTitle() + QLatin1Char('|') + box->text() +
                           (box->icon() == QMessageBox::Warning ? "|warning" : "|other");
                    box->accept();
                    poll->deleteLater();
                }
            });
            poll->start(20);
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dlg.searchDevice());
        QCOMPARE(seen, programName() + QStringLiteral("|Устройство не найдено|warning"));
        // After a failed search, the ports box is expected to be empty and the dialog to stay
        // open.
        QCOMPARE(dlg.portsBox()->count(), 0);
        QVERIFY(dlg.isVisible());
        // Each port is given its 300 ms, no more.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        dlg.reject();
    }
};

QTEST_MAIN(TestConnectDialog)
#include "test_connect_dialog.moc"

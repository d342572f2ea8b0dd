// Registration in the main window as the program wires it: the search dialog
// over the window, the window locked while the panel listens, the working
// mode read from the status bar after a deletion.
#include "app/Pages.h"
#include "common/WindowSession.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "pages/radio/RadioEnrolment.h"
#include "pages/radio/SearchMessageDialog.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test gets a new simulated panel and window from init() and loses both in cleanup(), so
// panel settings such as z07, the command log and the enrolment settings start fresh in every test
// function.
class TestWindowEnrolment : public QObject, public WindowSession
{
    Q_OBJECT

    bool connected() { return connectWindow(); }
    TDevVelmar &dev() { return *m_window->device(); }
    bool idle(int timeoutMs = 15000) { return WindowSession::idle(timeoutMs); }
    // Returns the panel's command log with every bare "+l" removed; removeAll matches whole
    // entries only, so "+l=1" and "+l=0" stay in, and the comparisons see the search's own
    // commands between them.
    QStringList sent() const
    {
        QStringList out = m_panel->commands();
        out.removeAll(QStringLiteral("+l"));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startPanel(53));
        m_panel->setSetting(QStringLiteral("enrol.waitMs"), QStringLiteral("500"));
        makeWindow(false);
        // attach() is given the device object that dev() also reaches, so settings() and dialog()
        // below look up what this attach set up.
        RadioEnrolment::attach(m_window->device());
        // A second attach of the same device object changes nothing.
        RadioEnrolment::attach(m_window->device());
        // The pause is set after attach, on the settings object attach made for this device;
        // setting it before attach would leave nothing to change.
        RadioEnrolment::settings(dev())->foundPauseMs = 50;
        m_window->resize(1100, 700);
        m_window->show();
    }
    void cleanup() { closeSession(); }

    void searchLocksTheWindow()
    {
        QVERIFY(connected());
        m_panel->clearCommands();
        QWidget *page = m_window->page(PageCode::RadioSensors);
        RadioEnrolment::Request r;
        r.kind = RadioDevice::Sensor;
        r.number = 10;
        r.partitionIndex = 1;
        r.delayIndex = 2;
        RadioEnrolment::add(dev(), page, r);
        // The dialog is fetched through the device rather than searched among the window's
        // children, so it must be the one add() opened for this device.
        SearchMessageDialog *d = RadioEnrolment::dialog(dev());
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->parentWidget(), static_cast<QWidget *>(m_window.get()));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        // Parented to the main window, kept on top and not modal: it stays over the window without
        // blocking it, and the window's own lock comes from the program, as the next wait shows.
        QVERIFY(!d->isModal());
        // While the panel listens the window's commands wait; the dialog does not.
        QVERIFY(QTest::qWaitFor([this] { return !m_window->action(MainWindow::CmdRead)->isEnabled(); },
                                5000));
        // The dialog's button stays usable while the window's commands are locked, so the search
        // can still be cancelled.
        QVERIFY(d->btnOKCancel->isEnabled());
        QVERIFY(idle());
        // The exact order matters: the search sits between "+l=1" and "+l=0", and no other command
        // goes out.
        QCOMPARE(sent(), (QStringList{"+l=1", "+L0A=0AF20A0", "+l=0"}));
        QCOMPARE(d->lbMessage->text(), QStringLiteral("Радиодатчик №10 успешно найден"));
        // Once the worker is idle the window's commands are enabled again.
        QVERIFY(m_window->action(MainWindow::CmdRead)->isEnabled());
        QCOMPARE(m_panel->setting(QStringLiteral("z0A")), QStringLiteral("0A12020"));
    }

    void deletionReadsTheShownMode()
    {
        // Seeded before the connect, so the connect reads a panel that already holds sensor 7.
        m_panel->setSetting(QStringLiteral("z07"), QStringLiteral("0741031"));
        QVERIFY(connected());
        QCOMPARE(m_window->statusPanel(MainWindow::PanelMode)->text(), QStringLiteral("Рабочий"));
        m_panel->clearCommands();
        QWidget *page = m_window->page(PageCode::RadioSensors);
        RadioEnrolment::Request r;
        r.kind = RadioDevice::Sensor;
        r.number = 7;
        RadioEnrolment::remove(dev(), page, r);
        auto *box = page->findChild<QMessageBox *>(QStringLiteral("enrolDeleteQuestion"));
        QVERIFY(box);
        // The question is looked up by its object name under the page and may become visible only
        // after remove() returns, hence the wait of up to 2 s.
        QVERIFY(QTest::qWaitFor([box] { return box->isVisible(); }, 2000));
        QCOMPARE(box->windowTitle(), m_window->windowTitle());
        box->button(QMessageBox::Yes)->click();
        // Waiting for the first command before idle() keeps idle() from returning before the
        // deletion has even started.
        QVERIFY(QTest::qWaitFor([this] { return !m_panel->commands().isEmpty(); }, 5000));
        QVERIFY(idle());
        QCOMPARE(sent(), (QStringList{"+z07=07FFFFF", "+l=0"}));
        QCOMPARE(m_panel->setting(QStringLiteral("z07")), QStringLiteral("07FFFFF"));
    }
};

QTEST_MAIN(TestWindowEnrolment)
#include "test_window_enrolment.moc"

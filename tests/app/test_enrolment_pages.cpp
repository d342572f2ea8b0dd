// Registration and deletion from the real device pages in the real window,
// against the simulated panel: the installer's clicks, what the panel is
// sent, what the search dialog says and how the slot looks afterwards.
#include "app/Pages.h"
#include "common/WindowSession.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "pages/radio/RadioEnrolment.h"
#include "pages/radio/KeypadsPage.h"
#include "pages/radio/SearchMessageDialog.h"
#include "pages/radio/RelaysOverviewPage.h"
#include "pages/radio/KeyFobsPage.h"
#include "pages/radio/RadioSensorsPage.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The four device families that can be enrolled; pageOf maps each one to the device page that
// holds its slots.
enum Kind { Sensor, Fob, Keypad, Relay };

const QString kAdd = QStringLiteral("Добавить");
const QString kRemove = QStringLiteral("Удалить");
// The 36-character payload that both relay rows expect the panel to receive after "+L1=" when a
// relay is added.
const QString kRelayData = QStringLiteral("80").repeated(18);

// Sensor breaks out of the switch and shares the fallback return with any value outside the enum,
// so both give the radio sensors page.
int pageOf(Kind kind)
{
    switch (kind) {
    case Fob:
        return PageCode::KeyFobs;
    case Keypad:
        return PageCode::Keypads;
    case Relay:
        return PageCode::RelayAll;
    case Sensor:
        break;
    }
    return PageCode::RadioSensors;
}

// The presence marks are read as the widget palette's Window colour, so mark() compares palette
// colours rather than anything actually painted.
QColor background(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

class TestEnrolmentPages : public QObject, public WindowSession
{
    Q_OBJECT

    TDevVelmar &dev() { return *m_window->device(); }
    // The cast gives null when the page registered under that code is not of type P.
    template <typename P> P *page(Kind kind)
    {
        return dynamic_cast<P *>(m_window->page(pageOf(kind)));
    }
    RadioSensorsPage *sensors() { return page<RadioSensorsPage>(Sensor); }
    KeyFobsPage *fobs() { return page<KeyFobsPage>(Fob); }
    KeypadsPage *keypads() { return page<KeypadsPage>(Keypad); }
    RelaysOverviewPage *relays() { return page<RelaysOverviewPage>(Relay); }

    bool connected() { return connectWindow(); }
    bool idle(int timeoutMs = 15000) { return WindowSession::idle(timeoutMs); }
    // The window counts as free for new work only when both read actions are enabled; the search
    // tests wait on this to see the window lock and unlock.
    bool unlocked() const
    {
        return m_window->action(MainWindow::CmdRead)->isEnabled() &&
               m_window->action(MainWindow::CmdReadAll)->isEnabled();
    }
    // The panel's commands less the mode queries of the status bar.
    QStringList sent() const
    {
        // Only entries that are exactly "+l" are dropped; "+l=1", "+l=0" and the like stay, which
        // is why every expected list below includes them.
        QStringList out = m_panel->commands();
        out.removeAll(QStringLiteral("+l"));
        return out;
    }
    bool received(const QString &command)
    {
        // Polls for up to 10 s. Any matching entry since the last clearCommands counts, not only
        // one that arrives after this call.
        return QTest::qWaitFor([&] { return m_panel->commands().contains(command); }, 10000);
    }

    // The slot's add/delete button as the installer finds it.
    QPushButton *button(Kind kind, int number)
    {
        // The number is 1-based, like the slot numbers the installer sees; each page exposes its
        // buttons in its own way, as per-slot structs or as plain arrays.
        switch (kind) {
        case Sensor:
            return sensors()->slot[number - 1].btnAdd;
        case Fob:
            return fobs()->row[number - 1].btnAdd;
        case Keypad:
            return keypads()->badd[number - 1];
        case Relay:
            return relays()->AddDelBut[number - 1];
        }
        return nullptr;
    }
    // The slot's presence mark: the number label or the indicator.
    QColor mark(Kind kind, int number)
    {
        switch (kind) {
        case Sensor:
            return background(sensors()->slot[number - 1].lbN);
        case Fob:
            return background(fobs()->row[number - 1].lbN);
        case Keypad:
            return background(keypads()->Shape[number - 1]);
        case Relay:
            return background(relays()->Shape[number - 1]);
        }
        return {};
    }
    // Sensors and fobs show present in bright green, keypads and relays in a darker green.
    QColor presentMark(Kind kind)
    {
        return kind == Sensor || kind == Fob ? QColor(0, 255, 0) : QColor(0, 128, 0);
    }
    // Keypads and relays show absent in red. Sensor and fob labels fall back to the page palette's
    // Button colour.
    QColor absentMark(Kind kind)
    {
        if (kind == Keypad || kind == Relay)
            return QColor(255, 0, 0);
        return m_window->page(pageOf(kind))->palette().color(QPalette::Button);
    }

    // The slot's button is pressed as the installer presses it; a deletion's
    // question is answered with Yes.
    void press(Kind kind, int number, bool confirm)
    {
        // The message boxes that already exist are recorded first, so that only a box that appears
        // after the click is answered.
        QWidget *p = m_window->page(pageOf(kind));
        const QList<QMessageBox *> before = p->findChildren<QMessageBox *>();
        QPushButton *b = button(kind, number);
        QVERIFY(b->isEnabled());
        b->click();
        if (!confirm)
            return;
        QMessageBox *box = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // If several new boxes are visible, the one found last is taken.
                for (QMessageBox *m : p->findChildren<QMessageBox *>())
                    if (!before.contains(m) && m->isVisible())
                        box = m;
                return box != nullptr;
            },
            5000));
        box->button(QMessageBox::Yes)->click();
    }

private Q_SLOTS:
    // Shortens the panel's simulated search wait and the pause after a find, so that each row
    // finishes in seconds; the enrolment support is attached before the window connects.
    void init()
    {
        QVERIFY(startPanel(53));
        m_panel->setSetting(QStringLiteral("enrol.waitMs"), QStringLiteral("300"));
        makeWindow(false);
        RadioEnrolment::attach(m_window->device());
        RadioEnrolment::settings(dev())->foundPauseMs = 50;
        // A fixed window size gives the dialog-centring check a known geometry.
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(connected());
    }
    void cleanup() { closeSession(); }

    // Each row describes one add and, when something ends up marked, the deletion that follows.
    // marked 0 means the test ends after the add.
    void addAndDelete_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("presentAt"); // the panel's slot or index holding the device
        QTest::addColumn<QStringList>("addSent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("marked"); // the slot shown present afterwards; 0: none
        QTest::addColumn<QStringList>("deleteSent");

        // Sensor slot numbers travel in two-digit hex, so slot 10 becomes "0A". All three sensor
        // rows send the same add, because the outcome is decided only by the panel's reply.
        const QStringList sensorAdd{"+l=1", "+L0A=0AF20A0", "+l=0"};
        QTest::newRow("sensor found") << int(Sensor) << 10 << "found"
                                      << "" << sensorAdd << "Радиодатчик №10 успешно найден" << 10
                                      << QStringList{"+z0A=0AFFFFF", "+l=0"};
        QTest::newRow("sensor present elsewhere")
            << int(Sensor) << 10 << "present"
            << "05" << sensorAdd << "Этот датчик уже есть в памяти панели под номером 5" << 5
            << QStringList{"+z05=05FFFFF", "+l=0"};
        QTest::newRow("sensor not found")
            << int(Sensor) << 10 << "notfound"
            << "" << sensorAdd << "Радиодатчик №10 не найден" << 0 << QStringList{};
        QTest::newRow("fob found")
            << int(Fob) << 3 << "found"
            << "" << QStringList{"+l=3", "+L03=0305", "+l=0"} << "Брелок №3 успешно найден" << 3
            << QStringList{"+b03=03FF", "+l=0"};
        // Keypad commands use a zero-based index: keypad 1 is "+L0", keypad 4 is "+L3". Deletion
        // writes 6 to the same index.
        QTest::newRow("keypad 1") << int(Keypad) << 1 << "found"
                                  << "" << QStringList{"+l=6", "+L0=0", "+l=0"}
                                  << "Клавиатура №1 успешно найдена" << 1 << QStringList{"+L0=6"};
        QTest::newRow("keypad 4") << int(Keypad) << 4 << "found"
                                  << "" << QStringList{"+l=6", "+L3=3", "+l=0"}
                                  << "Клавиатура №4 успешно найдена" << 4 << QStringList{"+L3=6"};
        // Relay commands start with "+dl1" for relay 2, and deletion sends that same command.
        QTest::newRow("relay 2") << int(Relay) << 2 << "found"
                                 << "" << QStringList{"+dl1", "+l=5", "+L1=" + kRelayData, "+l=0"}
                                 << "Радиореле успешно добавлено" << 2 << QStringList{"+dl1"};
        QTest::newRow("fob present elsewhere")
            << int(Fob) << 3 << "present"
            << "05" << QStringList{"+l=3", "+L03=0305", "+l=0"}
            << "Этот брелок уже есть в памяти панели под номером 5" << 5
            << QStringList{"+b05=05FF", "+l=0"};
        QTest::newRow("fob not found") << int(Fob) << 3 << "notfound"
                                       << "" << QStringList{"+l=3", "+L03=0305", "+l=0"}
                                       << "Брелок №3 не найден" << 0 << QStringList{};
        // presentAt "2" is the panel's zero-based keypad index, so the dialog names keypad 3, slot
        // 3 is marked, and the deletion goes to "+L2".
        QTest::newRow("keypad present elsewhere")
            << int(Keypad) << 1 << "present"
            << "2" << QStringList{"+l=6", "+L0=0", "+l=0"}
            << "Эта клавиатура уже есть в памяти панели под номером 3" << 3 << QStringList{"+L2=6"};
        QTest::newRow("keypad not found") << int(Keypad) << 4 << "notfound"
                                          << "" << QStringList{"+l=6", "+L3=3", "+l=0"}
                                          << "Клавиатура №4 не найдена" << 0 << QStringList{};
        QTest::newRow("relay present")
            << int(Relay) << 2 << "present"
            << "" << QStringList{"+dl1", "+l=5", "+L1=" + kRelayData, "+l=0"}
            << "Радиореле уже присутствует в системе" << 0 << QStringList{};
    }
    void addAndDelete()
    {
        QFETCH(int, kind);
        QFETCH(int, number);
        QFETCH(QString, outcome);
        QFETCH(QString, presentAt);
        QFETCH(QStringList, addSent);
        QFETCH(QString, message);
        QFETCH(int, marked);
        QFETCH(QStringList, deleteSent);
        const Kind k = Kind(kind);
        // These two settings tell the simulated panel how the search ends and, for "present",
        // where the device already sits.
        m_panel->setSetting(QStringLiteral("enrol.outcome"), outcome);
        m_panel->setSetting(QStringLiteral("enrol.presentAt"), presentAt);
        m_window->showPage(pageOf(k));
        // The sensor's fields are set to an entry zone with an 8-second delay. Later checks look
        // at the zone field again after the panel has answered.
        if (k == Sensor) {
            // An entry zone, so the delay can be chosen; the partition as a
            // loaded file leaves it.
            RadioSensorsPage::Slot &s = sensors()->slot[number - 1];
            s.cbZn->setCurrentIndex(1);
            s.cbZ->setCurrentIndex(2);
            s.cbR->setCurrentIndex(1);
            QCOMPARE(s.cbZ->currentText(), QStringLiteral("8 сек"));
        } else if (k == Fob) {
            fobs()->row[number - 1].cb[0]->setChecked(true);
            fobs()->row[number - 1].cb[2]->setChecked(true);
        }
        // Where the installer left the window last is no matter.
        m_window->move(m_window->pos() + QPoint(60, 40));
        // Clears the panel's log so that sent() holds only this add's exchange.
        m_panel->clearCommands();

        press(k, number, false);
        SearchMessageDialog *d = RadioEnrolment::dialog(dev());
        // No dialog is checked at the start for relays; the code checks one only after the
        // exchange ends.
        if (k != Relay) {
            // The dialog is there at once, before the panel was asked anything.
            QVERIFY(d && d->isVisible());
            QCOMPARE(d->lbMessage->text(), k == Sensor
                                               ? QStringLiteral("Идет поиск радиодатчика...")
                                           : k == Fob ? QStringLiteral("Идет поиск брелка...")
                                                      : QStringLiteral("Идет поиск клавиатуры..."));
            QCOMPARE(d->btnOKCancel->text(), SearchMessageDialog::CancelCaption);
        }
        // On "notfound" the dialog already shows the final message with "Ok", but the search is
        // still running until the window's stop action ends it.
        if (outcome == QLatin1String("notfound")) {
            // The panel goes on listening: the window's stop button ends it.
            QVERIFY(QTest::qWaitFor([&] { return d->lbMessage->text() == message; }, 10000));
            QCOMPARE(d->btnOKCancel->text(), QStringLiteral("Ok"));
            m_window->action(MainWindow::CmdStop)->trigger();
        }
        QVERIFY(idle());
        // The dialog is fetched again, because for relays it was not checked before the exchange.
        d = RadioEnrolment::dialog(dev());
        QVERIFY(d);
        QCOMPARE(sent(), addSent);
        if (outcome == QLatin1String("notfound")) {
            // "Стоп" ended the search, and its dialog with it.
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
        } else {
            QVERIFY(d->isVisible());
            QCOMPARE(d->lbMessage->text(), message);
            QCOMPARE(d->windowTitle(), QStringLiteral("Сообщение"));
            // The dialog's centre must be within 40 px (Manhattan distance) of the window's
            // centre, even after the window was moved.
            QVERIFY2((d->geometry().center() - m_window->geometry().center()).manhattanLength() <
                         40,
                     "the dialog stands over the middle of the window");
        }
        QVERIFY(unlocked());
        if (!marked) {
            // A relay search that failed leaves "Отмена": closing it stops nothing more.
            if (k == Relay)
                QCOMPARE(d->btnOKCancel->text(), SearchMessageDialog::CancelCaption);
            QCOMPARE(button(k, number)->text(), kAdd);
            QCOMPARE(mark(k, number), absentMark(k));
            return;
        }
        // When the panel reports the device in another slot, that slot is the one marked, and the
        // pressed slot keeps "Добавить".
        QCOMPARE(button(k, marked)->text(), kRemove);
        QCOMPARE(mark(k, marked), presentMark(k));
        if (marked != number)
            QCOMPARE(button(k, number)->text(), kAdd);
        if (k == Sensor) {
            const RadioSensorsPage::Slot &s = sensors()->slot[marked - 1];
            if (outcome == QLatin1String("found"))
                QCOMPARE(s.etT->text(), QStringLiteral("СМК \"Геркон\""));
            QCOMPARE(s.cbZn->currentText(), QStringLiteral("мгновенная"));
            QVERIFY(s.cbR->isEnabled());
        } else if (k == Keypad) {
            QCOMPARE(keypads()->AddDelBut[marked - 1]->text(), kRemove);
            QCOMPARE(keypads()->etState[marked - 1]->text(), QStringLiteral("Добавлена"));
            QVERIFY(keypads()->etState[marked - 1]->isEnabled());
        }

        // The installer closes the result and deletes the device again.
        d->btnOKCancel->click();
        QVERIFY(!d->isVisible());
        m_panel->clearCommands();
        press(k, marked, true);
        // Waiting for the first deletion command keeps idle() from passing before the deletion's
        // exchange has even begun.
        QVERIFY(QTest::qWaitFor([&] { return !sent().isEmpty(); }, 5000));
        QVERIFY(idle());
        QCOMPARE(sent(), deleteSent);
        QVERIFY(unlocked());
        QCOMPARE(button(k, marked)->text(), kAdd);
        QCOMPARE(mark(k, marked), absentMark(k));
        if (k == Sensor) {
            QCOMPARE(sensors()->slot[marked - 1].etT->text(), QString());
            // Example: marked 10 gives "0A", so the panel's setting "z0A" must read "0AFFFFF";
            // marked 5 gives "z05" = "05FFFFF".
            const QString ss = QStringLiteral("%1").arg(marked, 2, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(m_panel->setting(QStringLiteral("z") + ss), ss + QStringLiteral("FFFFF"));
        } else if (k == Fob) {
            for (QCheckBox *cb : fobs()->row[marked - 1].cb)
                QVERIFY(!cb->isChecked());
        } else if (k == Keypad) {
            QCOMPARE(keypads()->AddDelBut[marked - 1]->text(), kAdd);
            QCOMPARE(keypads()->etState[marked - 1]->text(), QStringLiteral("Отсутствует"));
            QVERIFY(!keypads()->etState[marked - 1]->isEnabled());
        }
    }

    // With "silent" the panel never reports a result, so the search lasts until the installer
    // cancels it. Here the sensor's fields are left as they are, and its command differs from
    // sensorAdd's.
    void cancelDuringSensorSearch()
    {
        m_panel->setSetting(QStringLiteral("enrol.outcome"), QStringLiteral("silent"));
        m_window->showPage(PageCode::RadioSensors);
        m_panel->clearCommands();
        press(Sensor, 10, false);
        QVERIFY(received(QStringLiteral("+L0A=0AF1000")));
        SearchMessageDialog *d = RadioEnrolment::dialog(dev());
        QVERIFY(d && d->isVisible());
        // The window must lock while the search runs before cancelling, so the cancel really
        // interrupts a running exchange. Cancelling must then send "+l=0".
        QVERIFY(QTest::qWaitFor([this] { return !unlocked(); }, 5000));
        QCOMPARE(d->btnOKCancel->text(), SearchMessageDialog::CancelCaption);
        d->btnOKCancel->click();
        QVERIFY(!d->isVisible());
        QVERIFY(received(QStringLiteral("+l=0")));
        QVERIFY(idle());
        QCOMPARE(sent(), (QStringList{"+l=1", "+L0A=0AF1000", "+l=0"}));
        QVERIFY(unlocked());
        QCOMPARE(button(Sensor, 10)->text(), kAdd);
    }
};

// A full application object, not the GUI-less one, because a real window and dialogs are shown.
QTEST_MAIN(TestEnrolmentPages)
#include "test_enrolment_pages.moc"

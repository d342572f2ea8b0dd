// Compare with the panel, the read-back after writing and the snapshot before
// a write-all, in the real window with the real pages against the simulated
// panel: what the panel is sent, what the installer is shown, what the
// simulator holds afterwards.
#include "app/Pages.h"
#include "common/WindowSession.h"

#include "audit/CompareDlg.h"
#include "audit/ControlValues.h"
#include "audit/SettingsAudit.h"
#include "audit/SnapshotDlg.h"
#include "audit/SnapshotStore.h"
#include "link/ControlValue.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "link/Timeouts.h"
#include "settings/ConfigPaths.h"
#include "settings/IniFile.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"
#include <QComboBox>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kImei = QStringLiteral("356938035643809");
}

class TestAudit : public QObject, public WindowSession
{
    Q_OBJECT

    TSettingsAudit *m_audit = nullptr;

    bool openWindow()
    {
        makeWindow();
        m_audit = new TSettingsAudit(m_window.get(), createPage);
        return showAndConnect();
    }
    // A fully set-up panel at build 53, and a window over it.
    bool openOnFullPanel()
    {
        if (!m_panel->loadState(QFINDTESTDATA("full_panel.json")))
            return false;
        m_panel->setBuild(53);
        return openWindow();
    }
    bool idle(int timeoutMs = 30000) { return WindowSession::idle(timeoutMs); }
    bool readAll() { return readAllDone(30000); }
    bool writeAll()
    {
        m_window->writeAllCommand();
        return idle();
    }
    bool compare()
    {
        QSignalSpy done(m_audit, &TSettingsAudit::compared);
        return m_audit->compare() && done.wait(30000) && idle();
    }
    template <typename W = QLineEdit> W *control(int page, const char *name)
    {
        return m_window->page(page)->findChild<W *>(QString::fromLatin1(name));
    }
    // The panel's settings that are not as given: "name: was -> now".
    QStringList changed(const QMap<QString, QString> &was)
    {
        const QMap<QString, QString> now = panelSettings();
        QStringList out;
        for (const QString &k : (was.keys() + now.keys()))
            if (was.value(k, QStringLiteral("<none>")) != now.value(k, QStringLiteral("<none>")))
                out << k + QStringLiteral(": ") + was.value(k, QStringLiteral("<none>")) +
                           QStringLiteral(" -> ") + now.value(k, QStringLiteral("<none>"));
        out.removeDuplicates();
        return out;
    }
    // Everything the pages on screen hold: their controls and their files.
    QByteArray screen()
    {
        QByteArray out;
        for (TPageBase *p : m_window->pages())
            for (const SettingValue &v : ControlValues::dump(p))
                out +=
                    QStringLiteral("%1/%2=%3;").arg(p->pageCode()).arg(v.control, v.value).toUtf8();
        IniFile ini;
        for (ISettingsPage *p : m_window->settingsPages())
            p->saveSettings(ini);
        return out + ini.toBytes();
    }
    // Drops the keys of radio sensors after the first `kept` from the file's
    // sensor section (other sections have keys of the same names).
    static bool keepSensorSlots(const QString &path, int kept)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        static const QRegularExpression key(
            QStringLiteral("^(etT|btnAdd|lbN|cbR|cbZ|cbZn|zType)0*(\\d+)="));
        QByteArray out;
        bool sensors = false;
        int dropped = 0;
        for (const QByteArray &line : lines) {
            if (line.startsWith('['))
                sensors = line.trimmed() == "[formRadio]";
            const auto m = key.match(QString::fromLatin1(line));
            if (sensors && m.hasMatch() && m.captured(2).toInt() > kept) {
                ++dropped;
                continue;
            }
            out += line + '\n';
        }
        out.chop(1);
        return dropped > 0 && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               f.write(out) == out.size();
    }
    QString snapshots() const { return QDir(configDir()).filePath(QStringLiteral("snapshots")); }
    QString log() const { return m_window->logMemo()->toPlainText(); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startPanel(53));
        m_panel->setImei(kImei);
        QVERIFY(openWindow());
    }
    void cleanup() { closeSession(); }

    void compareListsTheDifferencesAndTouchesNothing()
    {
        // A file of the panel as it is; then the panel changes on three pages.
        QVERIFY(readAll());
        const QString file = m_dir->filePath(QStringLiteral("site.ini"));
        QVERIFY(m_window->saveSettingsTo(file));
        QVERIFY(openWindow());
        QVERIFY(m_window->loadSettingsFrom(file));
        m_panel->setSetting(QStringLiteral("o"), QStringLiteral("0123"));
        m_panel->setSetting(QStringLiteral("fm"), QStringLiteral("2222"));
        m_panel->setSetting(QStringLiteral("dg"), QStringLiteral("3C"));
        const QMap<QString, QString> held = panelSettings();
        const QByteArray before = screen();
        m_panel->clearCommands();

        QVERIFY(compare());
        QVERIFY(m_audit->lastCompareOk());
        QStringList lines;
        for (const SettingDiff &d : m_audit->lastDifferences())
            lines << differenceLine(d);
        QCOMPARE(lines,
                 QStringList({"Общие настройки\tetO\tОбъект: Номер объекта\t0050\t0123",
                              "Коды\tmeMCode\tКод для программирования\t****\t****",
                              "Настройка GPRS\tEdit1\tИнтернет: Время ожидания подключения к "
                              "серверу\t15\t30"}));
        // Pages the file does not fill were not compared, and the result says so.
        const QString leftOut = m_audit->lastLeftOut();
        QVERIFY2(leftOut.startsWith(QStringLiteral("Не сравнивались: ")), qPrintable(leftOut));
        QVERIFY2(leftOut.contains(QStringLiteral("«Радиореле 1»–«Радиореле 5»")),
                 qPrintable(leftOut));
        QVERIFY2(leftOut.contains(QStringLiteral("«Настройка радиобрелоков»")),
                 qPrintable(leftOut));
        QVERIFY2(leftOut.contains(QStringLiteral(" — не прочитаны")), qPrintable(leftOut));
        QVERIFY(!leftOut.contains(QStringLiteral("«Общие настройки»")));
        QVERIFY(log().contains(leftOut));
        QVERIFY(!m_panel->commands().contains(QStringLiteral("+b01")));
        // Nothing on screen changed, nothing was written.
        QCOMPARE(screen(), before);
        QCOMPARE(panelSettings(), held);
        const QStringList writes =
            m_panel->commands().filter(QRegularExpression(QStringLiteral("=(?!\\?)")));
        QCOMPARE(writes, QStringList());
        QVERIFY(m_panel->commands().contains(QStringLiteral("+o")));

        // The installer's table.
        auto *dlg = m_window->findChild<TCompareDlg *>(QStringLiteral("dlgCompare"));
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->table->rowCount(), 3);
        QCOMPARE(dlg->table->item(1, 0)->text(), QStringLiteral("Коды"));
        // Codes differ, their digits are not shown.
        QCOMPARE(dlg->table->item(1, 2)->text(), QStringLiteral("****"));
        QCOMPARE(dlg->table->item(1, 3)->text(), QStringLiteral("****"));
        QVERIFY(dlg->summary->text().contains(leftOut));
        // A row leads to its page.
        QWidget *cells = dlg->table->viewport();
        const QPoint at = dlg->table->visualItemRect(dlg->table->item(1, 1)).center();
        QTest::mouseClick(cells, Qt::LeftButton, {}, at);
        QTest::mouseDClick(cells, Qt::LeftButton, {}, at);
        QCOMPARE(m_window->currentPage()->pageCode(), int(PageCode::Codes));
        QCOMPARE(m_window->tree()->currentCode(), int(PageCode::Codes));

        // Read, the program holds what the panel holds; every page was read,
        // the relay pages through the overview above them.
        QVERIFY(readAll());
        QVERIFY(compare());
        QCOMPARE(m_audit->lastDifferences().size(), 0);
        QCOMPARE(m_audit->lastLeftOut(), QString());
        QCOMPARE(dlg->table->isVisible(), false);
    }

    // A control the comparison and the read-back leave out must be one the
    // write does not send: otherwise the line or the panel could change it
    // and verify would still say all was taken. Every left-out control is
    // given another value; a write-all must send exactly what it sent before.
    void whatTheAuditLeavesOutIsNotSent_data()
    {
        QTest::addColumn<bool>("setUp");
        QTest::newRow("factory panel") << false;
        QTest::newRow("fully set-up panel") << true;
    }
    void whatTheAuditLeavesOutIsNotSent()
    {
        QFETCH(bool, setUp);
        if (setUp) {
            QVERIFY(openOnFullPanel());
        }
        QVERIFY(readAll());
        const auto writes = [&] {
            QStringList w =
                m_panel->commands().filter(QRegularExpression(QStringLiteral("^\\+.*=(?!\\?)")));
            w.sort();
            return w;
        };
        m_panel->clearCommands();
        QVERIFY(writeAll());
        const QStringList before = writes();
        QStringList changed;
        for (TPageBase *p : m_window->pages()) {
            for (const SettingValue &v : ControlValues::dump(p, true)) {
                // The GPRS page's hidden box mirrors the channels page's flag,
                // which is judged there.
                if (v.active || v.control == QLatin1String("cb11"))
                    continue;
                QWidget *w = p->findChild<QWidget *>(v.control);
                QVERIFY(w);
                const QString now = ControlValue::read(w);
                QString other;
                switch (ControlValue::kindOf(w)) {
                case ControlValue::Kind::CheckBox:
                    other = ControlValue::isTrue(now) ? QStringLiteral("false")
                                                      : QStringLiteral("true");
                    break;
                case ControlValue::Kind::List:
                case ControlValue::Kind::ExtList: {
                    const int count = static_cast<QComboBox *>(w)->count();
                    if (count > 1)
                        other = QString::number((now.toInt() + 1) % count);
                    break;
                }
                case ControlValue::Kind::Edit:
                case ControlValue::Kind::MaskEdit:
                case ControlValue::Kind::SpinEdit:
                    if (!now.isEmpty() && now.back().isDigit())
                        other =
                            now.chopped(1) + QString::number((now.back().digitValue() + 1) % 10);
                    break;
                default:
                    break;
                }
                if (!other.isEmpty() && ControlValue::write(w, other))
                    changed << v.control;
            }
        }
        QVERIFY2(changed.size() > 10, qPrintable(changed.join(u' ')));
        m_panel->clearCommands();
        QVERIFY(writeAll());
        QStringList sent = writes();
        sent.removeIf([&](const QString &c) { return before.contains(c); });
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(u' ')));
        QCOMPARE(writes(), before);
    }

    void compareLeavesTheSmsTemplateAlone()
    {
        // The installer's working template: the comparison's own copy of the
        // SMS page must not write the panel's texts into it.
        const QString working = QDir(configDir()).filePath(QStringLiteral("sms_new.txt"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../sim/samples/sms_sample.txt"), working));
        QVERIFY(QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(openWindow());
        QFile file(working);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(readAll());
        m_panel->setSetting(QStringLiteral("o"), QStringLiteral("0123"));
        QVERIFY(compare());
        QCOMPARE(m_audit->lastDifferences().size(), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void compareJudgesOnlyTheSlotsAFileHolds()
    {
        // A fully set-up panel read and saved; the file then keeps radio
        // sensors 1–4 only, as a hand-trimmed or partial file would.
        QVERIFY(openOnFullPanel());
        QVERIFY(readAll());
        const QString file = m_dir->filePath(QStringLiteral("site.ini"));
        QVERIFY(m_window->saveSettingsTo(file));
        QVERIFY(keepSensorSlots(file, 4));

        // Sensor 3 moves to another partition on the panel; sensor 20 too,
        // but the file knows nothing of sensor 20.
        m_panel->setSetting(QStringLiteral("z03"), QStringLiteral("0332041"));
        m_panel->setSetting(QStringLiteral("z14"), QStringLiteral("1463000"));
        QVERIFY(openWindow());
        QVERIFY(m_window->loadSettingsFrom(file));
        QVERIFY(compare());
        QVERIFY(m_audit->lastCompareOk());
        QStringList sensors;
        for (const SettingDiff &d : m_audit->lastDifferences())
            if (d.page == PageCode::RadioSensors)
                sensors << d.control;
        QCOMPARE(sensors, QStringList{QStringLiteral("cbR03")});
        const QString leftOut = m_audit->lastLeftOut();
        QVERIFY2(leftOut.contains(QStringLiteral(
                     "«Настройка радиодатчиков»: № 5–32 — не прочитаны и не загружены из файла")),
                 qPrintable(leftOut));
        auto *dlg = m_window->findChild<TCompareDlg *>(QStringLiteral("dlgCompare"));
        QVERIFY(dlg && dlg->summary->text().contains(QStringLiteral("№ 5–32")));

        // Read from the panel, every slot is the program's again.
        QVERIFY(readAll());
        QVERIFY(compare());
        QCOMPARE(m_audit->lastDifferences().size(), 0);
        QCOMPARE(m_audit->lastLeftOut(), QString());
    }

    void stopEndsTheComparison()
    {
        // Compare judges only what the program holds: something read first.
        QVERIFY(readAll());
        m_panel->clearCommands();
        m_panel->setPace(true);
        QSignalSpy done(m_audit, &TSettingsAudit::compared);
        QVERIFY(m_audit->compare());
        // The main thread builds the shadow pages: wait with it running.
        QVERIFY(QTest::qWaitFor(
            [this] { return m_panel->commands().contains(QStringLiteral("+o")); }, 20000));
        m_window->stopCommand();
        QVERIFY(done.wait(20000));
        QVERIFY(idle());
        QVERIFY(!m_audit->lastCompareOk());
        QVERIFY(!m_window->findChild<TCompareDlg *>(QStringLiteral("dlgCompare")));
        QVERIFY(log().contains(QStringLiteral("Сравнение прервано")));
        // The window works again and a read-all after it reads everything.
        QVERIFY(m_window->action(MainWindow::CmdReadAll)->isEnabled());
        m_panel->setPace(false);
        QVERIFY(readAll());
        QVERIFY(compare());
        QVERIFY(m_audit->lastCompareOk());
        QCOMPARE(m_audit->lastDifferences().size(), 0);
    }

    void verifyNamesWhatThePanelDidNotTake_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("write-all") << true;
        QTest::newRow("page writes") << false;
    }
    void verifyNamesWhatThePanelDidNotTake()
    {
        QFETCH(bool, all);
        QVERIFY(readAll());
        m_panel->setSetting(QStringLiteral("write.ignore"), QStringLiteral("+o="));
        m_panel->setSetting(QStringLiteral("write.alter"), QStringLiteral("+fmw="));
        m_panel->setSetting(QStringLiteral("write.alterTo"), QStringLiteral("1111"));
        control(PageCode::General, "etO")->setText(QStringLiteral("0051"));
        control(PageCode::Codes, "meMCode")->setText(QStringLiteral("4321"));
        QString shown;
        if (all) {
            QVERIFY(writeAll());
            QVERIFY(!m_window->device()->lastOperationOk);
            QCOMPARE(m_messages.size(), 1);
            shown = m_messages.first();
        } else {
            for (int code : {PageCode::General, PageCode::Codes}) {
                m_window->showPage(code);
                m_window->writePageCommand();
                QVERIFY(idle());
                QVERIFY(!m_window->device()->lastOperationOk);
            }
            shown = m_messages.join(QLatin1Char('\n'));
        }
        QVERIFY2(shown.startsWith(QStringLiteral("Ошибка проверки записи!")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral(
                     "«Общие настройки», Объект: Номер объекта: записано «0051», в панели «0050»")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral(
                     "«Коды», Код для программирования: записано «****», в панели «****»")),
                 qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("записано")), 2);
        QVERIFY(log().contains(QStringLiteral("Проверка записи: панель не приняла")));
        QVERIFY(!log().contains(QStringLiteral("4321")));

        // What the panel took is no failure.
        m_panel->setSetting(QStringLiteral("write.ignore"), QString());
        m_panel->setSetting(QStringLiteral("write.alter"), QString());
        m_messages.clear();
        m_window->showPage(PageCode::General);
        m_window->writePageCommand();
        QVERIFY(idle());
        QVERIFY(m_window->device()->lastOperationOk);
        QCOMPARE(m_messages, QStringList());
        QVERIFY(log().contains(QStringLiteral("Проверка записи: панель приняла все настройки")));
    }

    // Settings the page sends from a hidden column or a group never shown are
    // read back like any other.
    void verifyJudgesWhatTheScreenDoesNotShow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("named");
        QTest::newRow("reported partition number")
            << int(PageCode::Partitions) << "+p2="
            << "0000000003"
            << "Раздел 3: № раздела: записано «3», в панели «4»";
        QTest::newRow("arming delay after a restart") << int(PageCode::General) << "+dw="
                                                      << "1"
                                                      << "записано «нет», в панели «да»";
    }
    void verifyJudgesWhatTheScreenDoesNotShow()
    {
        QFETCH(int, page);
        QFETCH(QString, command);
        QFETCH(QString, taken);
        QFETCH(QString, named);
        QVERIFY(readAll());
        m_panel->setSetting(QStringLiteral("write.alter"), command);
        m_panel->setSetting(QStringLiteral("write.alterTo"), taken);
        m_window->showPage(page);
        m_window->writePageCommand();
        QVERIFY(idle());
        QVERIFY(!m_window->device()->lastOperationOk);
        const QString shown = m_messages.join(QLatin1Char('\n'));
        QVERIFY2(shown.contains(named), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("записано")), 1);
    }

    // The line garbles the read-back of a setting the panel took, in a way no
    // decoder can see: the page is read again, and the write stands.
    void verifyReadsAGarbledReadBackAgain_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("garbled"); // read-backs in a row the line hits
        QTest::newRow("number") << int(PageCode::General) << "etO"
                                << "+o"
                                << "0051" << 1;
        QTest::newRow("text") << int(PageCode::Gprs) << "etSIM1ADDR"
                              << "+GN"
                              << "apn.example.ru" << 1;
        // Two hits that disagree are no refusal: the third read settles it.
        QTest::newRow("text, hit twice") << int(PageCode::Gprs) << "etSIM1ADDR"
                                         << "+GN"
                                         << "apn.example.ru" << 2;
        // Reads that never agree say nothing of the panel: unconfirmed.
        QTest::newRow("text, every read hit") << int(PageCode::Gprs) << "etSIM1ADDR"
                                              << "+GN"
                                              << "apn.example.ru" << 4;
    }
    void verifyReadsAGarbledReadBackAgain()
    {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(QString, command);
        QFETCH(QString, value);
        QFETCH(int, garbled);
        QVERIFY(readAll());
        auto *edit = m_window->page(page)->findChild<QLineEdit *>(control);
        QVERIFY(edit);
        edit->setText(value);
        for (int n = 0; n < garbled; ++n)
            m_panel->garbleNextAnswer(command);
        m_panel->clearCommands();
        m_window->showPage(page);
        m_window->writePageCommand();
        QVERIFY(idle());
        const QStringList sent = m_panel->commands();
        const qsizetype written = sent.indexOf(command + u'=' + value);
        QVERIFY2(written >= 0, qPrintable(sent.join(u' ')));
        QVERIFY2(log().contains(QStringLiteral("читаем ещё раз")), qPrintable(log()));
        if (garbled > 3) {
            QCOMPARE(sent.mid(written).count(command), 4);
            QVERIFY(!m_window->device()->lastOperationOk);
            QCOMPARE(m_messages, QStringList{QStringLiteral(
                                     "Ошибка проверки записи! Не удалось прочитать записанное: "
                                     "«Настройка GPRS».")});
            return;
        }
        QVERIFY2(m_window->device()->lastOperationOk, qPrintable(log()));
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(sent.mid(written).count(command), garbled + 1);
        QVERIFY2(log().contains(QStringLiteral("Проверка записи: панель приняла все настройки")),
                 qPrintable(log()));
        QCOMPARE(edit->text(), value);
    }

    // The line loses the read-back of a page the panel took (the echo comes,
    // the answer never does, through every attempt): the page is read up to
    // twice more before the write is called unconfirmed.
    void verifyReadsALostReadBackAgain_data()
    {
        QTest::addColumn<int>("lost"); // answers to "+o" the line loses
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("readsAgain"); // log lines of a lost read-back read again
        // The read of the setting gives up after three attempts.
        QTest::newRow("first read-back lost") << 3 << true << 1;
        QTest::newRow("two read-backs lost") << 6 << true << 2;
        QTest::newRow("all three read-backs lost") << 9 << false << 2;
    }
    void verifyReadsALostReadBackAgain()
    {
        QFETCH(int, lost);
        QFETCH(bool, confirmed);
        QFETCH(int, readsAgain);
        QVERIFY(readAll());
        // Each lost answer costs a whole attempt's wait.
        Timeouts::setScale(0.1);
        struct Restore
        {
            ~Restore() { Timeouts::setScale(1); }
        } restore;
        control(PageCode::General, "etO")->setText(QStringLiteral("0051"));
        for (int k = 0; k < lost; ++k)
            m_panel->expect(QStringLiteral("+o"), {{"+o\r\n"}});
        m_panel->clearCommands();
        m_window->showPage(PageCode::General);
        m_window->writePageCommand();
        QVERIFY(idle(60000));
        QCOMPARE(m_panel->pendingExpectations(), 0);
        QVERIFY(m_window->hasSession());
        const QStringList sent = m_panel->commands();
        const qsizetype written = sent.indexOf(QStringLiteral("+o=0051"));
        QVERIFY2(written >= 0, qPrintable(sent.join(u' ')));
        QCOMPARE(sent.mid(written).count(QStringLiteral("+o")), confirmed ? lost + 1 : lost);
        QCOMPARE(
            log().count(QStringLiteral("не удалось прочитать «Общие настройки», читаем ещё раз")),
            readsAgain);
        QCOMPARE(m_window->device()->lastOperationOk, confirmed);
        if (confirmed) {
            QCOMPARE(m_messages, QStringList());
            QVERIFY2(
                log().contains(QStringLiteral("Проверка записи: панель приняла все настройки")),
                qPrintable(log()));
        } else {
            QCOMPARE(m_messages.size(), 1);
            QVERIFY2(
                m_messages.first().startsWith(QStringLiteral(
                    "Ошибка проверки записи! Не удалось прочитать записанное: «Общие настройки»")),
                qPrintable(m_messages.first()));
        }
        QCOMPARE(m_panel->setting(QStringLiteral("o")), QStringLiteral("0051"));
    }

    // Write-all: the line loses the answer to one setting's write through
    // every attempt; the page goes once more as a whole, and the write-all
    // ends well when it goes through. A second failure is reported.
    void writeAllWritesAFailedPageAgain_data()
    {
        QTest::addColumn<int>("lost"); // answers to "+o=0051" the line loses
        QTest::addColumn<bool>("ok");
        QTest::newRow("one page write lost") << 3 << true;
        QTest::newRow("both page writes lost") << 6 << false;
    }
    void writeAllWritesAFailedPageAgain()
    {
        QFETCH(int, lost);
        QFETCH(bool, ok);
        QVERIFY(readAll());
        Timeouts::setScale(0.1);
        struct Restore
        {
            ~Restore() { Timeouts::setScale(1); }
        } restore;
        control(PageCode::General, "etO")->setText(QStringLiteral("0051"));
        for (int k = 0; k < lost; ++k)
            m_panel->expect(QStringLiteral("+o=0051"), {{"+o=0051\r\n"}});
        m_panel->clearCommands();
        m_window->writeAllCommand();
        QVERIFY(idle(120000));
        QCOMPARE(m_panel->pendingExpectations(), 0);
        const QStringList sent = m_panel->commands();
        QCOMPARE(sent.count(QStringLiteral("+o=0051")), ok ? lost + 1 : lost);
        QCOMPARE(log().count(QStringLiteral(
                     " # Страница «Общие настройки» не записана, записываем её ещё раз")),
                 1);
        QCOMPARE(m_window->device()->lastOperationOk, ok);
        if (ok) {
            QCOMPARE(m_messages,
                     QStringList({QStringLiteral("Запись всех параметров завершена!")}));
            QCOMPARE(m_panel->setting(QStringLiteral("o")), QStringLiteral("0051"));
        } else {
            QCOMPARE(m_messages.size(), 1);
            QVERIFY2(m_messages.first().startsWith(QStringLiteral(
                         "Ошибка при записи всех параметров! Не записано: «Общие настройки»")),
                     qPrintable(m_messages.first()));
        }
    }

    // The read-back is hit, and the line then loses the read that should
    // settle it: the next read does, and the write stands.
    void verifyReadsAgainPastALostReRead()
    {
        QVERIFY(readAll());
        Timeouts::setScale(0.1);
        struct Restore
        {
            ~Restore() { Timeouts::setScale(1); }
        } restore;
        control(PageCode::General, "etO")->setText(QStringLiteral("0051"));
        m_panel->expect(QStringLiteral("+o"), {{"+o\r\n0041\r\nOK\r"}});
        for (int k = 0; k < 3; ++k)
            m_panel->expect(QStringLiteral("+o"), {{"+o\r\n"}});
        m_panel->clearCommands();
        m_window->showPage(PageCode::General);
        m_window->writePageCommand();
        QVERIFY(idle(60000));
        QCOMPARE(m_panel->pendingExpectations(), 0);
        const QStringList sent = m_panel->commands();
        const qsizetype written = sent.indexOf(QStringLiteral("+o=0051"));
        QVERIFY2(written >= 0, qPrintable(sent.join(u' ')));
        QCOMPARE(sent.mid(written).count(QStringLiteral("+o")), 5);
        QVERIFY2(m_window->device()->lastOperationOk, qPrintable(m_messages.join(u'\n')));
        QCOMPARE(m_messages, QStringList());
        QVERIFY2(log().contains(QStringLiteral("Проверка записи: панель приняла все настройки")),
                 qPrintable(log()));
    }

    void verifyOffReadsNothingBack()
    {
        QVERIFY(readAll());
        m_window->action(MainWindow::CmdVerifyWrite)->setChecked(false);
        m_panel->clearCommands();
        m_window->showPage(PageCode::General);
        m_window->writePageCommand();
        QVERIFY(idle());
        QVERIFY(m_panel->commands().contains(QStringLiteral("+o=0050")));
        QVERIFY(!m_panel->commands().contains(QStringLiteral("+o")));
        // The choice outlives the run.
        QCOMPARE(m_window->config().ini().value(QStringLiteral("formMain"),
                                                QStringLiteral("VerifyWrite")),
                 QStringLiteral("0"));
    }

    void snapshotRestoresThePanel_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("read in this session") << true;
        QTest::newRow("read for the snapshot") << false;
    }
    void snapshotRestoresThePanel()
    {
        QFETCH(bool, readFirst);
        m_panel->setSetting(QStringLiteral("o"), QStringLiteral("0777"));
        m_panel->setSetting(QStringLiteral("fm"), QStringLiteral("1357"));
        // Any panel the program wrote before holds quick arming on: a write
        // always sends it so.
        for (int k = 0; k < 6; ++k)
            m_panel->setSetting(QStringLiteral("p%1").arg(k), QStringLiteral("011000000%1").arg(k));
        const QMap<QString, QString> earlier = panelSettings();

        // The installer's new settings: another site's file.
        QVERIFY(readAll());
        control(PageCode::General, "etO")->setText(QStringLiteral("0999"));
        control(PageCode::Codes, "meMCode")->setText(QStringLiteral("2468"));
        control(PageCode::Gprs, "Edit1")->setText(QStringLiteral("60"));
        const QString file = m_dir->filePath(QStringLiteral("other.ini"));
        QVERIFY(m_window->saveSettingsTo(file));
        if (!readFirst)
            QVERIFY(openWindow());
        QVERIFY(m_window->loadSettingsFrom(file));
        m_panel->clearCommands();
        QVERIFY(writeAll());
        QVERIFY(m_window->device()->lastOperationOk);
        QCOMPARE(changed(earlier),
                 QStringList({"dg: 1E -> 78", "fm: 1357 -> 2468", "o: 0777 -> 0999"}));
        // With the session's read the snapshot costs no exchange.
        const QStringList sent = m_panel->commands();
        const qsizetype firstWrite =
            sent.indexOf(QRegularExpression(QStringLiteral(".*=(?!\\?).*")));
        QVERIFY(firstWrite >= 0);
        QCOMPARE(sent.mid(0, firstWrite).contains(QStringLiteral("+o")), !readFirst);
        QCOMPARE(log().contains(QStringLiteral("Снимок настроек панели перед записью: читаем все")),
                 !readFirst);

        const auto list = SnapshotStore::list(snapshots());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().panel, kImei);
        QCOMPARE(m_audit->lastSnapshot(), list.first().path);

        // Restored from the list, then written: the panel is as it was.
        m_audit->showSnapshots();
        auto *dlg = m_window->findChild<TSnapshotDlg *>(QStringLiteral("dlgSnapshots"));
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->table->rowCount(), 1);
        QCOMPARE(dlg->table->item(0, 0)->text(), kImei);
        QTest::mouseClick(dlg->load, Qt::LeftButton);
        QCOMPARE(control(PageCode::General, "etO")->text(), QStringLiteral("0777"));
        QCOMPARE(control(PageCode::Codes, "meMCode")->text(), QStringLiteral("1357"));
        QCOMPARE(panelSettings().value(QStringLiteral("o")), QStringLiteral("0999"));
        QVERIFY(writeAll());
        QVERIFY(m_window->device()->lastOperationOk);
        const QStringList diff = changed(earlier);
        QVERIFY2(diff.isEmpty(), qPrintable(diff.join(QLatin1Char('\n'))));
    }

    void fiftyFirstSnapshotRemovesTheOldest()
    {
        QVERIFY(QDir().mkpath(snapshots()));
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
        for (int i = 0; i < SnapshotStore::Keep; ++i) {
            QFile f(QDir(snapshots()).filePath(SnapshotStore::fileName(kImei, start.addDays(i))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString oldest = SnapshotStore::list(snapshots()).last().path;
        QVERIFY(readAll());
        QVERIFY(writeAll());
        const auto list = SnapshotStore::list(snapshots());
        QCOMPARE(list.size(), SnapshotStore::Keep);
        QVERIFY(!QFile::exists(oldest));
        QCOMPARE(list.first().path, m_audit->lastSnapshot());
    }

    // A panel value no page can show spoils every snapshot: the installer may
    // still write the file that puts it right.
    void snapshotThatCannotReadEveryPageAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Нет: nothing written") << false;
        QTest::newRow("Да: written without the snapshot") << true;
    }
    void snapshotThatCannotReadEveryPageAsks()
    {
        QFETCH(bool, yes);
        QVERIFY(readAll());
        const QString file = m_dir->filePath(QStringLiteral("site.ini"));
        QVERIFY(m_window->saveSettingsTo(file));
        // A GPRS pause of 15 minutes: no list item, nor a pause between two.
        const QString pause = panelSettings().value(QStringLiteral("GT"));
        m_panel->setSetting(QStringLiteral("GT"), QStringLiteral("1500"));
        QVERIFY(openWindow());
        QVERIFY(m_window->loadSettingsFrom(file));
        m_panel->clearCommands();
        m_window->writeAllCommand();
        // The question, or the end of the write-all without one.
        QMessageBox *box = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                box = m_window->findChild<QMessageBox *>(QStringLiteral("msgWithoutSnapshot"));
                return box || (m_window->worker()->CurrentCommand() == 0 &&
                               !m_window->device()->BulkRunning);
            },
            60000));
        QVERIFY2(box, qPrintable(m_messages.join(QLatin1Char('\n'))));
        QVERIFY(box->text().contains(QStringLiteral("Записать без снимка?")));
        QVERIFY(box->text().contains(PageRegistry::captionList({PageCode::Gprs})));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("Нет"));
        QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        QVERIFY(idle());
        QCOMPARE(m_window->device()->lastOperationOk, yes);
        QVERIFY(SnapshotStore::list(snapshots()).isEmpty());
        const QStringList writes =
            m_panel->commands().filter(QRegularExpression(QStringLiteral("=(?!\\?)")));
        QCOMPARE(writes.isEmpty(), !yes);
        QCOMPARE(panelSettings().value(QStringLiteral("GT")), yes ? pause : QStringLiteral("1500"));
        QVERIFY(log().contains(yes ? QStringLiteral("пишем без снимка")
                                   : QStringLiteral("Запись всех параметров не выполнена")));
    }

    void snapshotThatCannotBeSavedStopsTheWrite()
    {
        m_audit->setSnapshotDir(m_dir->filePath(QStringLiteral("site.ini/snapshots")));
        QFile blocker(m_dir->filePath(QStringLiteral("site.ini")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(readAll());
        m_panel->clearCommands();
        QVERIFY(writeAll());
        QVERIFY(!m_window->device()->lastOperationOk);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.first().contains(QStringLiteral("Запись всех параметров не выполнена")),
                 qPrintable(m_messages.first()));
        QCOMPARE(m_panel->commands().filter(QRegularExpression(QStringLiteral("=(?!\\?)"))),
                 QStringList());
    }
};

QTEST_MAIN(TestAudit)
#include "test_audit.moc"

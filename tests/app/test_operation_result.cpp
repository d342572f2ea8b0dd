// How operations end as the installer sees them, in the real window with the
// real pages against the simulated panel: the status line and the read-back
// of a page write, the progress and the stop of a read-all, a link lost in
// the middle, the marks of unwritten edits and the question before leaving,
// a relay node with nothing to show, and the file confirmations.
//
// Marks of what is not in the panel: a value the panel refused, values
// brought in from a file, a snapshot or the defaults, the question before a
// read overwrites them, a write a lost line cut short; and the state texts
// after a good run and a new session.
#include "app/Pages.h"
#include "common/Colours.h"
#include "common/WindowSession.h"

#include "audit/EditMarks.h"
#include "audit/SettingsAudit.h"
#include "audit/SettingsDiff.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/OperationResult.h"
#include "ui/PageBase.h"
#include "ui/PageMarks.h"
#include "ui/PageTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Test fixture that runs each private slot as a QtTest case against a real main window and a
// simulated panel. The window, the panel, the temporary folder and the collected messages come
// from WindowSession. Every case gets a fresh panel and connected window from init, and cleanup
// closes them.
class TestOperationResult : public QObject, public WindowSession
{
    Q_OBJECT

    TEditMarks *m_marks = nullptr;

    // The audit and the edit marks are attached to the window before showAndConnect, so they
    // already watch the pages when the first session starts. The audit object is not kept here;
    // tests reach it later through TSettingsAudit::of. Returns the connect result so init can
    // QVERIFY it.
    bool openWindow()
    {
        makeWindow();
        new TSettingsAudit(m_window.get(), createPage);
        m_marks = new TEditMarks(m_window.get());
        return showAndConnect();
    }
    // Waits until the window has no operation running, allowing 40 s by default. Runs that are
    // slowed or cut short call settled directly with the same limit.
    bool idle(int timeoutMs = 40000) { return settled(timeoutMs); }
    // Returns false instead of firing a disabled action, so QVERIFY(trigger(...)) fails when a
    // command is unavailable rather than silently doing nothing.
    bool trigger(MainWindow::Command c)
    {
        QAction *a = m_window->action(c);
        if (!a->isEnabled())
            return false;
        a->trigger();
        return true;
    }
    // Text of the single status line that the operation-result helper attaches to the window.
    QString status() const { return TOperationResult::of(m_window.get())->statusLine()->text(); }
    TPageMarks *marks() const { return TPageMarks::of(m_window.get()); }
    // Finds a page's child by objectName, as a QLineEdit unless another widget type is given. It
    // yields null when no child of that name and type exists, so callers that dereference it rely
    // on the page having that control.
    template <typename W = QLineEdit> W *control(int page, const char *name)
    {
        return m_window->page(page)->findChild<W *>(QString::fromLatin1(name));
    }
    bool select(int code) { return m_window->tree()->selectPage(code); }
    // Edit dots are QLabel children whose objectName begins with "editMark_"; the anchored pattern
    // ignores labels that merely contain that text.
    QList<QLabel *> dots(int page) const
    {
        return m_window->page(page)->findChildren<QLabel *>(QRegularExpression("^editMark_"));
    }
    // Marked as not in the panel, field and tree, as the installer sees it
    // (nothing looks at the pages again first).
    bool markedUnwritten(int page, const QString &control)
    {
        // Polls for up to 10 s, because the marks may appear only after queued events run. All
        // four views must agree at once: the control is listed as edited, the page is marked, its
        // tree item has an icon, and at least one dot exists on the page.
        return QTest::qWaitFor(
            [&] {
                return m_marks->editedControls(page).contains(control) && marks()->isEdited(page) &&
                       !m_window->tree()->item(page)->icon(0).isNull() && !dots(page).isEmpty();
            },
            10000);
    }
    // The question before closing the window, answered "Отмена".
    QString closingQuestion()
    {
        // The override stands in for the dialog and records its text. It is cleared again before
        // returning, so later steps see the normal question.
        QString asked;
        m_marks->answerOverride = [&](const QString &q) {
            asked = q;
            return TEditMarks::Answer::Cancel;
        };
        // close() returning true means the window closed without a Cancel answer being given. That
        // case is reported as a fixed text, so the caller's contains checks fail with a readable
        // message.
        const bool closed = m_window->close();
        m_marks->answerOverride = {};
        return closed ? QStringLiteral("<closed without asking>") : asked;
    }
    // A settings file as the pages are now, the object number replaced.
    QString siteFile(const QByteArray &objectNumber)
    {
        // Saves the pages as they are now to site.ini in the test folder, then rewrites only the
        // etO value in place. The result is a file that differs from the pages in that one field.
        const QString path = m_dir->filePath(QStringLiteral("site.ini"));
        if (!m_window->saveSettingsTo(path))
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = f.readAll();
        f.close();
        // The search includes the leading newline so that it matches etO only at the start of a
        // line, never as the tail of a longer key. A key on the very first line would not match,
        // and the function would return empty.
        const qsizetype at = text.indexOf("\netO=");
        if (at < 0)
            return {};
        // Scans from the key to the end of its line, stopping at either '\r' or '\n', so both
        // line-ending styles work.
        qsizetype end = at + 1;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        // For "\netO=0050\r\n", at is the newline and at + 5 is the first digit (one newline plus
        // the four characters "etO="). The scan stops at '\r', so the length is end - at - 5 = 4
        // and "0050" becomes the given number.
        text.replace(at + 5, end - at - 5, objectNumber);
        // The file is truncated before writing. A short write counts as failure and yields an
        // empty path, which callers check.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
            return {};
        return path;
    }
    // For a person to look at: VELMAR_SHOTS names a folder for pictures.
    void shot(const QString &name, QWidget *w = nullptr)
    {
        // Does nothing unless VELMAR_SHOTS is set, so normal runs save no pictures.
        const QString dir = qEnvironmentVariable("VELMAR_SHOTS");
        if (dir.isEmpty())
            return;
        // Pending paint events are processed first, so the grab shows the state just asserted.
        QCoreApplication::processEvents();
        (w ? w : m_window.get())
            ->grab()
            .save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void init()
    {
        // Each case starts its own simulated panel and then a window connected to it.
        QVERIFY(startPanel(53));
        QVERIFY(openWindow());
    }
    // Closes the window and the panel after every case, including failed ones, so no session leaks
    // into the next case.
    void cleanup() { closeSession(); }

    // Runs the page write once after a full read and once with the pages never read.
    void pageWriteIsReadBackAndSaysSo_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("after a read-all") << true;
        QTest::newRow("straight after connecting") << false;
    }
    void pageWriteIsReadBackAndSaysSo()
    {
        QFETCH(bool, readFirst);
        // After a read-all, the read's own status and message are checked, then messages are
        // cleared. This way, the empty-messages check at the end concerns the write alone.
        if (readFirst) {
            QVERIFY(trigger(MainWindow::CmdReadAll));
            QVERIFY(idle());
            QCOMPARE(status(), QStringLiteral("Прочитаны все настройки"));
            QCOMPARE(m_messages, QStringList{"Чтение всех параметров завершено!"});
            m_messages.clear();
        }
        QVERIFY(select(PageCode::General));
        control(PageCode::General, "etO")->setText(QStringLiteral("0123"));
        // Clears the panel's command log so the indexes below count only what the write sent.
        m_panel->clearCommands();
        QVERIFY(trigger(MainWindow::CmdWrite));
        QVERIFY(idle());
        const QStringList sent = m_panel->commands();
        // Writing "0123" into etO goes to the panel as "+o=0123".
        const qsizetype written = sent.indexOf(QStringLiteral("+o=0123"));
        // indexOf from the write's own index can only find a later entry, because that entry is
        // "+o=0123" and not "+o". A result of -1 therefore fails the check.
        QVERIFY2(written >= 0, qPrintable(sent.join(QLatin1Char(' '))));
        // Read back after the write, through the window's own command.
        QVERIFY2(sent.indexOf(QStringLiteral("+o"), written) > written,
                 qPrintable(sent.join(QLatin1Char(' '))));
        // A good write is reported only on the status line; no message is shown, as the next check
        // demands.
        QCOMPARE(status(), QStringLiteral("Записано: «Общие настройки» (проверено чтением)"));
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
        shot(QStringLiteral("page-write-result"));
    }

    // The verify column switches write read-back on or off. With read-back, the message names the
    // written and the panel's values. Without it, the message only names the page.
    void failedPageWriteNamesThePage_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("message");
        QTest::newRow("read back") << true
                                   << "Ошибка проверки записи! Панель не приняла настройки "
                                      "(1):\n«Общие настройки», Объект: Номер объекта: записано "
                                      "«0124», в панели «0050»";
        QTest::newRow("no read-back") << false << "Ошибка при записи: «Общие настройки».";
    }
    void failedPageWriteNamesThePage()
    {
        QFETCH(bool, verify);
        QFETCH(QString, message);
        // The read-back option is set on its checkable action before any run starts.
        m_window->action(MainWindow::CmdVerifyWrite)->setChecked(verify);
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        m_messages.clear();
        // Refused on every try.
        for (int i = 0; i < 3; ++i)
            m_panel->expect(QStringLiteral("+o=0124"), {{"+o=0124\r\nERR\r\nOK\r\n", 0}});
        QVERIFY(select(PageCode::General));
        control(PageCode::General, "etO")->setText(QStringLiteral("0124"));
        QVERIFY(trigger(MainWindow::CmdWrite));
        QVERIFY(idle());
        // The status names the failed page, and exactly one message appears, beginning with the
        // row's text.
        QVERIFY2(status().startsWith(QStringLiteral("Запись с ошибками: «Общие настройки»")),
                 qPrintable(status()));
        QVERIFY2(m_messages.size() == 1, qPrintable(m_messages.join(QLatin1Char('\n'))));
        QVERIFY2(m_messages.first().startsWith(message), qPrintable(m_messages.first()));
    }

    void readAllShowsProgressAndAStopSaysWhatWasRead()
    {
        // Pacing slows the panel's replies, so intermediate status texts last long enough to be
        // sampled.
        m_panel->setPace(true);
        QStringList seen;
        auto *line = TOperationResult::of(m_window.get())->statusLine();
        QVERIFY(trigger(MainWindow::CmdReadAll));
        // Each distinct status text is collected while waiting for the third page. By then the
        // first two pages are read, which the stop message below relies on.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!seen.contains(line->text()))
                    seen << line->text();
                return line->text().startsWith(QStringLiteral("Чтение 3 из"));
            },
            60000));
        shot(QStringLiteral("read-all-progress"));
        QVERIFY2(seen.contains(QStringLiteral("Чтение 1 из 15: «Общие настройки»")),
                 qPrintable(seen.join(QLatin1Char('|'))));
        // The progress bar's maximum matches the "из 15" count in the status text.
        QCOMPARE(m_window->statusProgress()->maximum(), 15);
        // Stop stays in reach while the run goes on.
        QVERIFY(m_window->action(MainWindow::CmdStop)->isEnabled());
        QVERIFY(trigger(MainWindow::CmdStop));
        QVERIFY(idle());
        // Pacing is turned off only after the stopped run has settled, so the later page read runs
        // at normal speed.
        m_panel->setPace(false);
        QCOMPARE(m_messages.size(), 1);
        const QString shown = m_messages.first();
        // Status showed the third page in progress when Stop came, yet that page is listed as not
        // read. Only pages completed before the stop count as read.
        QVERIFY2(shown.startsWith(QStringLiteral(
                     "Чтение остановлено: прочитаны «Общие настройки», «Системные события»; "
                     "не прочитаны «Характеристики радиосистемы», ")),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("«История».")), qPrintable(shown));
        QCOMPARE(status(), QStringLiteral("Чтение остановлено"));
        // The pages not read are marked until read again.
        QVERIFY(!marks()->isStale(PageCode::General));
        QVERIFY(marks()->isStale(PageCode::RadioSystem));
        QVERIFY(!m_window->tree()->item(PageCode::RadioSystem)->icon(0).isNull());
        QVERIFY(select(PageCode::RadioSystem));
        QVERIFY(marks()->banner()->isVisibleTo(m_window.get()));
        QVERIFY(
            marks()->banner()->text().contains(QStringLiteral("«Характеристики радиосистемы»")));
        shot(QStringLiteral("stopped-read-all-stale-page"));
        // Reading just that page clears its stale mark, icon and banner, and the status names the
        // page.
        QVERIFY(trigger(MainWindow::CmdRead));
        QVERIFY(idle());
        QVERIFY(!marks()->isStale(PageCode::RadioSystem));
        QVERIFY(m_window->tree()->item(PageCode::RadioSystem)->icon(0).isNull());
        QVERIFY(!marks()->banner()->isVisibleTo(m_window.get()));
        QCOMPARE(status(), QStringLiteral("Прочитано: «Характеристики радиосистемы»"));
    }

    void lostLinkNamesThePagesNotRead()
    {
        // Same slowed read-all as above, but the link is cut in the reply after the third page
        // starts.
        m_panel->setPace(true);
        auto *line = TOperationResult::of(m_window.get())->statusLine();
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(QTest::qWaitFor(
            [&] { return line->text().startsWith(QStringLiteral("Чтение 3 из")); }, 60000));
        m_panel->linkLossInNextReply();
        // The session ends on its own; the idle wait after it lets the result message be posted.
        QVERIFY(QTest::qWaitFor([this] { return !m_window->hasSession(); }, 40000));
        QVERIFY(idle());
        const QString shown =
            m_messages.filter(QStringLiteral("Связь с панелью потеряна")).value(0);
        QVERIFY2(shown.startsWith(
                     QStringLiteral("Связь с панелью потеряна во время чтения. Не прочитаны: ")),
                 qPrintable(m_messages.join(QLatin1Char('\n'))));
        QVERIFY(shown.contains(QStringLiteral("«История»")));
        // Both a page in the middle of the list and the last one stay stale after the lost link.
        QVERIFY(marks()->isStale(PageCode::History));
        QVERIFY(marks()->isStale(PageCode::EngNumbers));
    }

    void unwrittenEditsAreMarkedAndAskedAbout()
    {
        // After a full read, nothing is marked, so any mark that follows comes from the edit.
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        QVERIFY(m_marks->editedPages().isEmpty());
        QVERIFY(select(PageCode::General));
        QLineEdit *object = control(PageCode::General, "etO");
        object->setText(QStringLiteral("0321"));
        // The mark can appear after the text change returns, hence the wait of up to 5 s.
        QVERIFY(QTest::qWaitFor([this] { return !m_marks->editedPages().isEmpty(); }, 5000));
        QCOMPARE(m_marks->editedPages(), QList<int>{PageCode::General});
        QCOMPARE(m_marks->editedControls(PageCode::General), QStringList{"etO"});
        QVERIFY(marks()->isEdited(PageCode::General));
        QVERIFY(!m_window->tree()->item(PageCode::General)->icon(0).isNull());
        // A dot beside the field's label.
        const QList<QLabel *> dots = m_window->page(PageCode::General)
                                         ->findChildren<QLabel *>(QRegularExpression("^editMark_"));
        QCOMPARE(dots.size(), 1);
        QVERIFY(dots.first()->isVisible());
        shot(QStringLiteral("unwritten-edit-marks"));

        // Disconnect asks; "Отмена" keeps the session.
        QStringList asked;
        // Every question is recorded and answered Cancel.
        m_marks->answerOverride = [&](const QString &q) {
            asked << q;
            return TEditMarks::Answer::Cancel;
        };
        // Disconnect asks exactly once, and Cancel keeps the session.
        QVERIFY(trigger(MainWindow::CmdDisconnect));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(
                     QStringLiteral("Изменения на страницах «Общие настройки» не записаны")),
                 qPrintable(asked.first()));
        QVERIFY(m_window->hasSession());
        // A file load asks too.
        m_window->action(MainWindow::CmdLoadSettings)->trigger();
        // The Cancel answer is still in place, so the load asks and the count becomes two.
        QCOMPARE(asked.size(), 2);
        // "Записать" writes the page, then the session ends.
        m_marks->answerOverride = [&](const QString &q) {
            asked << q;
            return TEditMarks::Answer::Write;
        };
        // Command log cleared so the write made by the "Записать" answer can be found.
        m_panel->clearCommands();
        QVERIFY(trigger(MainWindow::CmdDisconnect));
        QVERIFY(!m_window->hasSession());
        QVERIFY(m_panel->commands().contains(QStringLiteral("+o=0321")));
        QVERIFY(m_marks->editedPages().isEmpty());
        // After writing, both the page list and the tree icon lose their marks.
        QVERIFY(m_window->tree()->item(PageCode::General)->icon(0).isNull());
    }

    void closingWithEditsAsks()
    {
        QVERIFY(select(PageCode::General));
        control(PageCode::General, "etO")->setText(QStringLiteral("0555"));
        QVERIFY(QTest::qWaitFor([this] { return !m_marks->editedPages().isEmpty(); }, 5000));
        int asked = 0;
        // Only the exit question is answered Cancel; any other question gets DontWrite.
        m_marks->answerOverride = [&](const QString &q) {
            ++asked;
            return q.contains(QStringLiteral("перед выходом")) ? TEditMarks::Answer::Cancel
                                                               : TEditMarks::Answer::DontWrite;
        };
        // close() refusing and exactly one question asked show that the exit question was the one
        // put.
        QVERIFY(!m_window->close());
        QCOMPARE(asked, 1);
        QVERIFY(m_window->hasSession());
        m_marks->answerOverride = [&](const QString &) {
            ++asked;
            return TEditMarks::Answer::DontWrite;
        };
        m_panel->clearCommands();
        // With DontWrite, the window closes after one more question, and the edited value is never
        // sent.
        QVERIFY(m_window->close());
        QCOMPARE(asked, 2);
        QVERIFY(!m_panel->commands().contains(QStringLiteral("+o=0555")));
    }

    void relayNodeWithoutARelaySaysWhy()
    {
        // Starts on a real page, so the switch to the relay node and back can be observed.
        QVERIFY(select(PageCode::General));
        // The node two codes past Relay1; its notice below names «Радиореле 3».
        QTreeWidgetItem *relay = m_window->tree()->item(PageCode::Relay1 + 2);
        QVERIFY(relay);
        m_window->tree()->setCurrentItem(relay);
        auto *stack = m_window->findChild<QStackedWidget *>(QStringLiteral("pnlPages"));
        auto *notice = m_window->findChild<QLabel *>(QStringLiteral("lbNoPage"));
        // For an unregistered relay, the page stack shows the notice label instead of a page, and
        // Read and Write are disabled.
        QCOMPARE(stack->currentWidget(), notice);
        QVERIFY2(notice->text().startsWith(
                     QStringLiteral("«Радиореле 3»: реле не зарегистрировано в панели")),
                 qPrintable(notice->text()));
        QVERIFY(!m_window->action(MainWindow::CmdRead)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::CmdWrite)->isEnabled());
        shot(QStringLiteral("unregistered-relay"));
        QVERIFY(select(PageCode::General));
        // Selecting a real page brings its widget back and re-enables Write.
        QCOMPARE(stack->currentWidget(), m_window->page(PageCode::General));
        QVERIFY(m_window->action(MainWindow::CmdWrite)->isEnabled());
    }

    void emptySensorSlotsAreDisabled()
    {
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        TPageBase *sensors = m_window->page(PageCode::RadioSensors);
        int empty = 0;
        // Checks all 32 slots. Type fields are named etT1 to etT32, and zone combos use two
        // zero-padded digits, so slot 7 pairs etT7 with cbZn07.
        for (int n = 1; n <= 32; ++n) {
            auto *type = sensors->findChild<QLineEdit *>(QStringLiteral("etT%1").arg(n));
            auto *zone = sensors->findChild<QComboBox *>(
                QStringLiteral("cbZn%1").arg(n, 2, 10, QLatin1Char('0')));
            QVERIFY(type && zone);
            if (type->text().isEmpty()) {
                ++empty;
                // A slot with an empty type field must have its zone combo disabled.
                QVERIFY2(!zone->isEnabled(), qPrintable(zone->objectName()));
            }
        }
        // Guards against a pass in which no slot was empty and nothing was checked.
        QVERIFY(empty > 0);
    }

    // The panel keeps its own object number whatever is written: the field
    // says so and stays not written, also to the question and to compare.
    void refusedValueStaysUnwritten_data()
    {
        // Runs the refused write once as a page write and once as a write-all.
        QTest::addColumn<bool>("all");
        QTest::newRow("page write") << false;
        QTest::newRow("write-all") << true;
    }
    void refusedValueStaysUnwritten()
    {
        QFETCH(bool, all);
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        m_messages.clear();
        // From here, the panel ignores "+o=" writes and keeps its object number, 0050.
        m_panel->setSetting(QStringLiteral("write.ignore"), QStringLiteral("+o="));
        QVERIFY(select(PageCode::General));
        control(PageCode::General, "etO")->setText(QStringLiteral("0033"));
        QVERIFY(trigger(all ? MainWindow::CmdWriteAll : MainWindow::CmdWrite));
        QVERIFY(idle());
        QVERIFY2(m_messages.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("записано «0033», в панели «0050»")),
                 qPrintable(m_messages.join(QLatin1Char('\n'))));
        auto *label = control<QLabel>(PageCode::General, "lbO");
        // The field's label turns to the failure colour.
        QCOMPARE(TestColours::text(label), TestColours::Fail);
        QVERIFY(markedUnwritten(PageCode::General, QStringLiteral("etO")));
        // etO is both refused and still edited. It is the only edited control, so the rest of the
        // page counts as written.
        QCOMPARE(m_marks->refusedControls(PageCode::General), QStringList{"etO"});
        // What the panel took is written: only the refused field is marked.
        QCOMPARE(m_marks->editedControls(PageCode::General), QStringList{"etO"});
        // The exit question names the page and also lists the refused field.
        const QString question = closingQuestion();
        QVERIFY2(question.contains(QStringLiteral("«Общие настройки»")) &&
                     question.contains(QStringLiteral("Панель не приняла: «Общие настройки», "
                                                      "Объект: Номер объекта")),
                 qPrintable(question));
        auto *audit = TSettingsAudit::of(m_window.get());
        // The spy exists before compare() starts, so the compared signal cannot be missed.
        QSignalSpy compared(audit, &TSettingsAudit::compared);
        QVERIFY(audit->compare());
        QVERIFY(compared.wait(40000));
        QVERIFY(idle());
        QStringList differences;
        // Each difference is flattened as control=program/panel, so the refused value appears as
        // "etO=0033/0050".
        for (const SettingDiff &d : audit->lastDifferences())
            differences << d.control + QLatin1Char('=') + d.program + QLatin1Char('/') + d.panel;
        QVERIFY2(differences.contains(QStringLiteral("etO=0033/0050")),
                 qPrintable(differences.join(QLatin1Char(' '))));
        // A read shows the panel's value again: nothing left unwritten.
        m_marks->answerOverride = [](const QString &) { return TEditMarks::Answer::DontWrite; };
        QVERIFY(trigger(MainWindow::CmdRead));
        QVERIFY(idle());
        QCOMPARE(control(PageCode::General, "etO")->text(), QStringLiteral("0050"));
        QVERIFY(m_marks->editedControls(PageCode::General).isEmpty());
        // After the read, the field holds 0050, nothing is edited, and the label is back to the ok
        // colour.
        QCOMPARE(TestColours::text(label), TestColours::Ok);
    }

    // What a file, a snapshot or the defaults put on a page is not in the
    // panel until written, as if typed.
    void broughtInValuesAreMarked_data()
    {
        // Four sources of brought-in values: a settings file, a snapshot, one page's defaults and
        // all defaults.
        QTest::addColumn<QString>("how");
        QTest::newRow("settings file") << "file";
        QTest::newRow("snapshot") << "snapshot";
        QTest::newRow("page defaults") << "defaults";
        QTest::newRow("all defaults") << "all defaults";
    }
    void broughtInValuesAreMarked()
    {
        QFETCH(QString, how);
        // The panel's 1234 differs from both 0777 and the default 0050, so every source changes
        // the field visibly.
        m_panel->setSetting(QStringLiteral("o"), QStringLiteral("1234"));
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        QVERIFY(select(PageCode::General));
        QCOMPARE(control(PageCode::General, "etO")->text(), QStringLiteral("1234"));
        QVERIFY(m_marks->editedPages().isEmpty());
        QString expected = QStringLiteral("0777");
        if (how == QLatin1String("file")) {
            // The file and the snapshot rows load the same generated file, with the object number
            // set to 0777.
            const QString path = siteFile("0777");
            QVERIFY(!path.isEmpty());
            QVERIFY(m_window->loadSettingsFrom(path));
        } else if (how == QLatin1String("snapshot")) {
            const QString path = siteFile("0777");
            QVERIFY(!path.isEmpty());
            QVERIFY(TSettingsAudit::of(m_window.get())->restoreSnapshot(path));
        } else {
            // The defaults rows expect the default object number instead.
            expected = QStringLiteral("0050");
            QVERIFY(trigger(how == QLatin1String("defaults") ? MainWindow::CmdDefaults
                                                             : MainWindow::CmdAllDefaults));
        }
        QCOMPARE(control(PageCode::General, "etO")->text(), expected);
        QVERIFY(markedUnwritten(PageCode::General, QStringLiteral("etO")));
        const QString question = closingQuestion();
        QVERIFY2(question.startsWith(QStringLiteral("Изменения на страницах «Общие настройки»")),
                 qPrintable(question));
        // Written, they are the panel's.
        m_panel->clearCommands();
        QVERIFY(trigger(MainWindow::CmdWrite));
        QVERIFY(idle());
        // Writing sends the brought-in value, for example "+o=0777", and clears etO's mark.
        QVERIFY(m_panel->commands().contains(QStringLiteral("+o=") + expected));
        QVERIFY(!m_marks->editedControls(PageCode::General).contains(QStringLiteral("etO")));
    }

    // "Прочитать" and "Прочитать всё" over values not yet written ask first.
    void readOverUnwrittenValuesAsks_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("answer");
        // Six rows: page read and read-all, each with the answers Write, DontWrite and Cancel. The
        // answer is stored as an int and cast back.
        for (bool all : {false, true}) {
            const char *what = all ? "read-all" : "page read";
            QTest::addRow("%s, write first", what) << all << int(TEditMarks::Answer::Write);
            QTest::addRow("%s, discard", what) << all << int(TEditMarks::Answer::DontWrite);
            QTest::addRow("%s, cancel", what) << all << int(TEditMarks::Answer::Cancel);
        }
    }
    void readOverUnwrittenValuesAsks()
    {
        QFETCH(bool, all);
        QFETCH(int, answer);
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        QVERIFY(select(PageCode::General));
        QLineEdit *object = control(PageCode::General, "etO");
        object->setText(QStringLiteral("0444"));
        QStringList asked;
        m_marks->answerOverride = [&](const QString &q) {
            asked << q;
            return TEditMarks::Answer(answer);
        };
        m_panel->clearCommands();
        // The question comes before the read starts. It is counted before any wait, and there is
        // exactly one.
        QVERIFY(trigger(all ? MainWindow::CmdReadAll : MainWindow::CmdRead));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(QStringLiteral(
                     "Изменения на страницах «Общие настройки» не записаны в панель, чтение "
                     "заменит их.")),
                 qPrintable(asked.first()));
        if (TEditMarks::Answer(answer) == TEditMarks::Answer::Cancel) {
            // Nothing read: a read of another page is all the panel hears.
            QVERIFY(select(PageCode::EngNumbers));
            QVERIFY(trigger(MainWindow::CmdRead));
            QVERIFY(idle());
            QVERIFY2(!m_panel->commands().contains(QStringLiteral("+o")),
                     qPrintable(m_panel->commands().join(QLatin1Char(' '))));
            QCOMPARE(object->text(), QStringLiteral("0444"));
            QVERIFY(markedUnwritten(PageCode::General, QStringLiteral("etO")));
            QCOMPARE(asked.size(), 1);
            return;
        }
        QVERIFY(idle());
        const QStringList sent = m_panel->commands();
        const qsizetype write = sent.indexOf(QStringLiteral("+o=0444"));
        if (TEditMarks::Answer(answer) == TEditMarks::Answer::Write) {
            // Write sends "+o=0444" and then reads "+o" back, so the field keeps 0444.
            QVERIFY2(write >= 0 && sent.indexOf(QStringLiteral("+o"), write) > write,
                     qPrintable(sent.join(QLatin1Char(' '))));
            QCOMPARE(object->text(), QStringLiteral("0444"));
        } else {
            // DontWrite sends no write, and the read replaces the field with the panel's 0050.
            QVERIFY2(write < 0 && sent.contains(QStringLiteral("+o")),
                     qPrintable(sent.join(QLatin1Char(' '))));
            QCOMPARE(object->text(), QStringLiteral("0050"));
        }
        // Even after a read-all, the General page stays current and no marks remain.
        QCOMPARE(m_window->currentPage()->pageCode(), int(PageCode::General));
        QVERIFY(m_marks->editedPages().isEmpty());
        QCOMPARE(asked.size(), 1);
    }

    // A write-all the line cuts short leaves marked what it did not write.
    void lostLineKeepsTheMarksOfWhatWasNotWritten()
    {
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        control(PageCode::General, "etO")->setText(QStringLiteral("0321"));
        control(PageCode::Codes, "meMCode")->setText(QStringLiteral("4321"));
        // Refresh recomputes the marks at once, so the two edited pages can be checked without
        // waiting.
        m_marks->refresh();
        QCOMPARE(m_marks->editedPages(), (QList<int>{PageCode::General, PageCode::Codes}));
        m_panel->setPace(true);
        auto *line = TOperationResult::of(m_window.get())->statusLine();
        QVERIFY(trigger(MainWindow::CmdWriteAll));
        // Waits until the third page is being written; General was written by then, Codes not yet.
        QVERIFY(QTest::qWaitFor(
            [&] { return line->text().startsWith(QStringLiteral("Запись 3 из")); }, 60000));
        m_panel->linkLossInNextReply();
        QVERIFY(QTest::qWaitFor([this] { return !m_window->hasSession(); }, 40000));
        QVERIFY(idle());
        m_panel->setPace(false);
        QVERIFY(m_panel->commands().contains(QStringLiteral("+o=0321")));
        // General's write reached the panel and its mark is gone, while Codes stays marked.
        QVERIFY(!m_marks->editedControls(PageCode::General).contains(QStringLiteral("etO")));
        QVERIFY(markedUnwritten(PageCode::Codes, QStringLiteral("meMCode")));
        QCOMPARE(status(), QStringLiteral("Запись прервана: связь с панелью потеряна"));
        // A new session is news of its own; the unwritten marks stay.
        QVERIFY(connectWindow());
        QVERIFY(idle());
        // Reconnecting clears the status line but not the unwritten marks.
        QCOMPARE(status(), QString());
        QVERIFY(markedUnwritten(PageCode::Codes, QStringLiteral("meMCode")));
    }

    // A good write-all leaves its pages current: no ⚠, no banner.
    void goodWriteAllClearsTheStaleMark_data()
    {
        QTest::addColumn<bool>("verify");
        QTest::newRow("read back") << true;
        QTest::newRow("no read-back") << false;
    }
    void goodWriteAllClearsTheStaleMark()
    {
        QFETCH(bool, verify);
        m_window->action(MainWindow::CmdVerifyWrite)->setChecked(verify);
        QVERIFY(trigger(MainWindow::CmdReadAll));
        QVERIFY(idle());
        // A page write the line cuts short leaves its page not current.
        QVERIFY(select(PageCode::General));
        m_panel->setPace(true);
        m_panel->linkLossInNextReply();
        QVERIFY(trigger(MainWindow::CmdWrite));
        QVERIFY(QTest::qWaitFor([this] { return !m_window->hasSession(); }, 40000));
        QVERIFY(settled(40000));
        m_panel->setPace(false);
        QVERIFY(marks()->isStale(PageCode::General));
        QCOMPARE(status(), QStringLiteral("Запись прервана: связь с панелью потеряна"));
        QVERIFY(connectWindow());
        QVERIFY(idle());
        QCOMPARE(status(), QString());
        QVERIFY(select(PageCode::General));
        // After reconnecting, the banner still shows on the stale page.
        QVERIFY(marks()->banner()->isVisibleTo(m_window.get()));
        m_messages.clear();
        QVERIFY(trigger(MainWindow::CmdWriteAll));
        QVERIFY(idle());
        // The write-all reports success and clears the stale mark, icon and banner.
        QCOMPARE(m_messages, QStringList{"Запись всех параметров завершена!"});
        QVERIFY(!marks()->isStale(PageCode::General));
        QVERIFY(m_window->tree()->item(PageCode::General)->icon(0).isNull());
        QVERIFY(select(PageCode::General));
        QVERIFY(!marks()->banner()->isVisibleTo(m_window.get()));
    }

    // The status line agrees with its noun ("запись" is feminine).
    void statusTextsAgree_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("bulk");
        // How each run ended: 0 link lost, 1 stopped, 2 pages failed, 3 nothing planned.
        QTest::addColumn<int>("how"); // 0 link lost, 1 stopped, 2 pages failed, 3 nothing planned
        QTest::addColumn<QString>("text");
        QTest::newRow("write, link lost")
            << true << false << 0 << "Запись прервана: связь с панелью потеряна";
        QTest::newRow("read, link lost")
            << false << false << 0 << "Чтение прервано: связь с панелью потеряна";
        QTest::newRow("write, stopped") << true << true << 1 << "Запись остановлена";
        QTest::newRow("read, stopped") << false << true << 1 << "Чтение остановлено";
        QTest::newRow("write-all, failed")
            << true << true << 2 << "Запись всех настроек завершена с ошибками";
        QTest::newRow("read-all, failed")
            << false << true << 2 << "Чтение всех настроек завершено с ошибками";
        QTest::newRow("write-all, nothing")
            << true << true << 3 << "Запись всех настроек не выполнена";
        QTest::newRow("read-all, nothing")
            << false << true << 3 << "Чтение всех настроек не выполнено";
    }
    void statusTextsAgree()
    {
        QFETCH(bool, write);
        QFETCH(bool, bulk);
        QFETCH(int, how);
        QFETCH(QString, text);
        // statusText is static and works from the report alone; no window or panel is involved.
        OperationReport r;
        r.write = write;
        r.bulk = bulk;
        // Two pages are planned and one is done, so each row but the last is a partial run. Row 3
        // clears the plan entirely.
        r.planned = {PageCode::General, PageCode::Codes};
        r.done = {PageCode::General};
        r.linkLost = how == 0;
        r.cancelled = how == 1;
        if (how == 2)
            r.failed = {PageCode::Codes};
        if (how == 3)
            r.planned.clear();
        QCOMPARE(TOperationResult::statusText(r), text);
    }

    void settingsFilesEndWithTheirName()
    {
        // Saves and loads the same file, then shows a result that includes the full path.
        const QString path = m_dir->filePath(QStringLiteral("site.ini"));
        QVERIFY(m_window->saveSettingsTo(path));
        QVERIFY(m_window->loadSettingsFrom(path));
        m_window->showResult(QStringLiteral("Настройки загружены из файла %1").arg(path));
        // The status line must keep the end of the text, where the file name is.
        QVERIFY(status().endsWith(QStringLiteral("site.ini")));
    }
};

// QTEST_MAIN supplies main, creating the application object and running every test slot.
QTEST_MAIN(TestOperationResult)
#include "test_operation_result.moc"

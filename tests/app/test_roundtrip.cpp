// What the installer did not change, the program does not change: round trips
// over a fully set-up panel (every kind of device, every setting away from
// its factory value) in the real window with the real pages. Each row reads,
// saves, loads, compares or writes and then asks the simulator whether any
// setting moved, or the comparison whether it found anything.
#include "app/Pages.h"
#include "common/WindowSession.h"

#include "audit/SettingsAudit.h"
#include "audit/SnapshotDlg.h"
#include "audit/SnapshotStore.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "link/SettingNames.h"
#include "link/Timeouts.h"
#include "pages/comms/SmsPage.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class Trip {
    FileWriteAll,    // read-all, save; a fresh program loads the file and writes all
    ReadCompare,     // read-all, compare
    FileCompare,     // read-all, save; a fresh program loads the file and compares
    FileVerify,      // a fresh program loads the file, writes all, verifies
    SnapshotRestore, // the snapshot taken before a write-all, restored and written
    PageReadWrite,   // read one page, write it
    ChannelsGprs,    // read the channels, then the GPRS page, write the channels
};

// Settings the panel changes by itself, and the partition records' state
// character (a write arms what it does not show as disarmed).
bool liveSetting(const QString &name)
{
    static const QRegularExpression live(QStringLiteral("^(z[as][0-9A-F]{2}|szTick|AC)$"));
    return live.match(name).hasMatch();
}

QString comparable(const QString &name, const QString &value)
{
    static const QRegularExpression partition(QStringLiteral("^p[0-5]$"));
    return partition.match(name).hasMatch() ? value.mid(1) : value;
}

} // namespace

class TestRoundTrip : public QObject, public WindowSession
{
    Q_OBJECT

    TSettingsAudit *m_audit = nullptr;
    int m_build = 0;

    bool openWindow()
    {
        makeWindow();
        m_audit = new TSettingsAudit(m_window.get(), createPage);
        return showAndConnect();
    }
    bool idle(int timeoutMs = 60000) { return WindowSession::idle(timeoutMs); }
    bool readAll() { return readAllDone(60000); }
    bool writeAll() { return writeAllDone(60000); }
    bool pageCommand(int code, bool write)
    {
        m_window->showPage(code);
        if (m_window->currentPage()->pageCode() != code)
            return false;
        write ? m_window->writePageCommand() : m_window->readPageCommand();
        return idle() && m_window->device()->lastOperationOk;
    }
    bool compare()
    {
        QSignalSpy done(m_audit, &TSettingsAudit::compared);
        return m_audit->compare() && done.wait(60000) && idle() && m_audit->lastCompareOk();
    }
    // What went wrong, for a failed step: the messages and the log's end.
    QString why() const
    {
        const QStringList log = m_window->logMemo()->toPlainText().split(QLatin1Char('\n'));
        return (m_messages + log.mid(qMax(0, int(log.size()) - 12))).join(QLatin1Char('\n'));
    }
    QString differences() const
    {
        QStringList lines;
        for (const SettingDiff &d : m_audit->lastDifferences())
            lines << differenceLine(d);
        return lines.join(QLatin1Char('\n'));
    }
    // The panel's settings that moved: "name: was -> now".
    QStringList changed(const QMap<QString, QString> &was)
    {
        const QMap<QString, QString> now = panelSettings();
        QStringList names = was.keys() + now.keys();
        names.removeDuplicates();
        QStringList out;
        for (const QString &k : names) {
            if (liveSetting(k))
                continue;
            const QString a = was.value(k, QStringLiteral("<none>"));
            const QString b = now.value(k, QStringLiteral("<none>"));
            if (comparable(k, a) != comparable(k, b))
                out << k + QStringLiteral(": ") + a + QStringLiteral(" -> ") + b;
        }
        return out;
    }
    // Values the pages cannot show over the full panel: GPRS-offline
    // channels while GPRS online is on, timed relay states, "+PO" characters
    // beside the mains flag, a code holding the showcase partition with
    // another partition and the duress mark.
    bool m_odd = false;
    bool setUpPanel()
    {
        QString state = QFINDTESTDATA("full_panel.json");
        if (m_odd) {
            // The odd values over the full panel's settings, in one state file.
            const auto json = [](const QString &path) {
                QFile f(path);
                return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                                   : QJsonObject();
            };
            QJsonObject full = json(state);
            QJsonObject settings = full.value(u"settings").toObject();
            const QJsonObject odd =
                json(QFINDTESTDATA("odd_values_panel.json")).value(u"settings").toObject();
            for (auto it = odd.begin(); it != odd.end(); ++it)
                settings.insert(it.key(), it.value());
            full.insert(QStringLiteral("settings"), settings);
            state = file("odd_panel.json");
            QFile out(state);
            if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(full).toJson()) < 0)
                return false;
        }
        if (!m_panel->loadState(state))
            return false;
        m_panel->setBuild(m_build);
        return true;
    }
    // What a command list writes: "=" and not a query, partitions' state
    // characters aside, the clock (set from the PC's) and the mode switches left out.
    static QStringList writesOf(const QStringList &commands)
    {
        static const QRegularExpression write(QStringLiteral("^\\+\\w+=(?!\\?)"));
        static const QRegularExpression partition(QStringLiteral("^(\\+p[0-5]=).(.*)$"));
        QStringList out;
        for (const QString &c : commands) {
            if (!write.match(c).hasMatch() || c.startsWith(u"+AS=") || c.startsWith(u"+l="))
                continue;
            const auto m = partition.match(c);
            out << (m.hasMatch() ? m.captured(1) + QLatin1Char('*') + m.captured(2) : c);
        }
        return out;
    }
    // A new configuration folder, panel and program.
    bool fresh()
    {
        closeSession();
        if (!startPanel())
            return false;
        // The SMS texts live in the working template of the configuration
        // folder, kept from one run of the program to the next.
        if (!QFile::copy(QFINDTESTDATA("../../sim/samples/sms_sample.txt"),
                         m_dir->filePath(QString::fromLatin1(SmsPage::WorkingFile))))
            return false;
        return true;
    }
    QString file(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }

    // Pages a page command reaches at this build (a relay page needs the
    // overview read first to be selectable).
    static QList<int> pageCodes(int build)
    {
        QList<int> codes{16, 20, 2, 13, 12, 1, 8, 14, 10, 17, 21, 22};
        if (build > 32)
            codes << 45;
        if (build > 37)
            codes << 500 << 501 << 502 << 503 << 504 << 505;
        return codes;
    }

private Q_SLOTS:
    void initTestCase() { Timeouts::setScale(0.5); }
    void cleanupTestCase() { closeSession(); }

    void roundTripChangesNothing_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<int>("trip");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("odd");
        for (int build : {53, 35}) {
            const auto row = [build](const char *name, Trip trip, int page = 0) {
                QTest::addRow("%d: %s", build, name) << build << int(trip) << page << false;
            };
            row("read-all, save, load, write-all", Trip::FileWriteAll);
            row("read-all, compare", Trip::ReadCompare);
            row("read-all, save, load, compare", Trip::FileCompare);
            row("load, write-all, verify", Trip::FileVerify);
            row("snapshot, restore, write-all", Trip::SnapshotRestore);
            row("channels, GPRS, channels written", Trip::ChannelsGprs);
            for (int code : pageCodes(build))
                QTest::addRow("%d: page %d read, written", build, code)
                    << build << int(Trip::PageReadWrite) << code << false;
        }
        QTest::addRow("53 odd values: read-all, save, load, write-all")
            << 53 << int(Trip::FileWriteAll) << 0 << true;
        for (int code : {10, 20, 14, 502})
            QTest::addRow("53 odd values: page %d read, written", code)
                << 53 << int(Trip::PageReadWrite) << code << true;
    }
    void roundTripChangesNothing()
    {
        QFETCH(int, build);
        QFETCH(int, trip);
        QFETCH(int, page);
        QFETCH(bool, odd);
        // Page rows of one build share a program: a page read and written
        // after others were is as good a proof.
        const bool reuse = Trip(trip) == Trip::PageReadWrite && m_window && m_build == build &&
                           m_odd == odd && m_window->hasSession();
        if (!reuse)
            QVERIFY(fresh());
        m_build = build;
        m_odd = odd;
        QVERIFY(setUpPanel());
        const QMap<QString, QString> before = panelSettings();
        if (!reuse)
            QVERIFY(openWindow());
        m_messages.clear();
        const QString saved = file("site.ini");

        switch (Trip(trip)) {
        case Trip::FileWriteAll:
        case Trip::FileVerify:
            QVERIFY(readAll());
            QVERIFY(m_window->saveSettingsTo(saved));
            QVERIFY(openWindow());
            QVERIFY(m_window->loadSettingsFrom(saved));
            m_window->action(MainWindow::CmdVerifyWrite)
                ->setChecked(Trip(trip) == Trip::FileVerify);
            QVERIFY2(writeAll(), qPrintable(why()));
            QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
            if (Trip(trip) == Trip::FileVerify)
                QVERIFY(m_window->logMemo()->toPlainText().contains(
                    QStringLiteral("Проверка записи: панель приняла все настройки")));
            break;
        case Trip::ReadCompare:
            QVERIFY(readAll());
            QVERIFY(compare());
            QVERIFY2(m_audit->lastDifferences().isEmpty(), qPrintable(differences()));
            break;
        case Trip::FileCompare:
            QVERIFY(readAll());
            QVERIFY(m_window->saveSettingsTo(saved));
            QVERIFY(openWindow());
            QVERIFY(m_window->loadSettingsFrom(saved));
            QVERIFY(compare());
            QVERIFY2(m_audit->lastDifferences().isEmpty(), qPrintable(differences()));
            break;
        case Trip::SnapshotRestore: {
            // Another site's settings are written over this panel: the
            // snapshot taken first is the way back.
            QVERIFY(readAll());
            m_window->page(PageCode::General)
                ->findChild<QLineEdit *>(QStringLiteral("etO"))
                ->setText(QStringLiteral("0999"));
            QVERIFY2(writeAll(), qPrintable(why()));
            QVERIFY(panelSettings().value(QStringLiteral("o")) == QStringLiteral("0999"));
            QVERIFY(openWindow());
            const auto list =
                SnapshotStore::list(QDir(configDir()).filePath(QStringLiteral("snapshots")));
            QCOMPARE(list.size(), 1);
            QVERIFY(m_audit->restoreSnapshot(list.first().path));
            QVERIFY2(writeAll(), qPrintable(why()));
            break;
        }
        case Trip::PageReadWrite:
            if (page > 500)
                QVERIFY(pageCommand(500, false));
            QVERIFY(pageCommand(page, false));
            // The keypads page writes nothing; it is read all the same.
            QVERIFY2(pageCommand(page, true), qPrintable(m_messages.join(QLatin1Char('\n'))));
            break;
        case Trip::ChannelsGprs:
            QVERIFY(pageCommand(PageCode::Channels, false));
            QVERIFY(pageCommand(PageCode::Gprs, false));
            QVERIFY(pageCommand(PageCode::Channels, true));
            break;
        }
        const QStringList moved = changed(before);
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
        // Every setting the program writes is one the line-noise check knows
        // by name: a write the line turns into it is caught.
        QStringList unnamed;
        for (const QString &c : writesOf(m_panel->commands())) {
            const QString name = c.mid(1, c.indexOf(u'=') - 1);
            if (name != u"id" && !SettingNames::known(name))
                unnamed << c;
        }
        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
    }

    // The inventory behind the settings file: for every page, what its write
    // sends after a read equals what it sends in a fresh program that loaded
    // the file saved after that read. The key fob page is never loaded from
    // a file: after a load it sends no fob record, so the panel keeps them.
    void fileCarriesWhatEveryPageWrites()
    {
        const QList<int> pages{16, 20, 2, 13, 12, 1, 8, 14, 10, 17, 22};
        QVERIFY(fresh());
        m_build = 53;
        m_odd = false;
        QVERIFY(setUpPanel());
        QVERIFY(openWindow());
        m_window->action(MainWindow::CmdVerifyWrite)->setChecked(false);
        QVERIFY(readAll());
        QHash<int, QStringList> afterRead;
        for (int page : pages) {
            m_panel->clearCommands();
            QVERIFY2(pageCommand(page, true), qPrintable(why()));
            afterRead[page] = writesOf(m_panel->commands());
            QVERIFY(!afterRead[page].isEmpty());
        }
        const QString saved = file("site.ini");
        QVERIFY(m_window->saveSettingsTo(saved));

        QVERIFY(openWindow());
        m_window->action(MainWindow::CmdVerifyWrite)->setChecked(false);
        QVERIFY(m_window->loadSettingsFrom(saved));
        static const QRegularExpression fob(QStringLiteral("^\\+b[0-9A-F]{2}="));
        for (int page : pages) {
            m_panel->clearCommands();
            QVERIFY2(pageCommand(page, true), qPrintable(why()));
            const QStringList afterLoad = writesOf(m_panel->commands());
            QCOMPARE(afterLoad.filter(fob), QStringList());
            QStringList expected = afterRead[page];
            expected.removeIf([](const QString &c) { return fob.match(c).hasMatch(); });
            QVERIFY2(afterLoad == expected,
                     qPrintable(QStringLiteral("page %1:\n%2\n--- after the load:\n%3")
                                    .arg(page)
                                    .arg(expected.join(QLatin1Char(' ')),
                                         afterLoad.join(QLatin1Char(' ')))));
        }
    }
};

QTEST_MAIN(TestRoundTrip)
#include "test_roundtrip.moc"

/*
 * Compares the program's settings with what the panel holds, checks a write by reading it back,
 * and saves a snapshot of the panel before a write-all. Every comparison goes through
 * shadowRead(), which builds shadow pages and dumps the program's side on the main thread, reads
 * the panel into the shadows, then normalizes both sides through the same file rules and diffs
 * them. Device hooks tie it into the worker: compareJob for the compare command, captureReadAll
 * after a read-all, snapshotJob before a write-all and verifyJob after a write. A mutex-guarded
 * capture of the last read-all lets a write-all's snapshot skip a fresh read while no other
 * command has run since.
 */
#include "SettingsAudit.h"

#include "audit/CompareDlg.h"
#include "audit/ControlValues.h"
#include "audit/EditMarks.h"
#include "audit/PageSource.h"
#include "audit/SnapshotDlg.h"
#include "audit/SnapshotStore.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "link/WorkerCommand.h"
#include "settings/SettingsFile.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/PageTree.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {
// Section and key of the window's ini holding whether writes are verified.
const QString kOptions = QStringLiteral("formMain");
const QString kVerifyKey = QStringLiteral("VerifyWrite");

// Commands after which the panel still holds what the last read-all read.
bool keepsPanelAsRead(quint8 code)
{
    namespace W = WorkerCommand;
    switch (code) {
    case W::ReadPage:
    case W::ReadAll:
    case W::WriteAll: // its snapshot takes the read first
    case W::CompareWithPanel:
    case W::HistoryBack:
    case W::HistoryForward:
    case W::HistoryFrom:
    case W::HistoryFromStart:
    case W::OwnNumber:
    case W::RefreshStatusMap:
        return true;
    default:
        return false;
    }
}
// What the program did not hold, the write did not send (an empty device
// slot, a page's setting it never writes): no refusal.
QList<SettingDiff> refusals(QList<SettingDiff> diffs)
{
    // A difference whose program side is the dash placeholder is not a refusal; all other
    // differences stay.
    diffs.removeIf([](const SettingDiff &d) { return d.program == QStringLiteral("—"); });
    return diffs;
}
} // namespace

TSettingsAudit::TSettingsAudit(MainWindow *form, PageFactory factory)
    : QObject(form)
    , m_form(form)
    , m_factory(std::move(factory))
    , m_device(form->device())
{
    setObjectName(QStringLiteral("settingsAudit"));
    TDevVelmar *dev = form->device();
    // The compare command runs compareJob() on whatever thread runs registered commands.
    dev->registerCommand(WorkerCommand::CompareWithPanel, [this] { compareJob(); });
    // Any command outside keepsPanelAsRead drops the capture, since the panel may no longer hold
    // what was read; the lock is the one snapshotJob takes.
    dev->commandStarting = [this](quint8 code) {
        if (!keepsPanelAsRead(code)) {
            QMutexLocker lock(&m_captureMutex);
            m_capture.reset();
        }
    };
    // beforeWriteAll gets snapshotJob's verdict on whether the write goes on, and afterWrite gets
    // verifyJob's text, empty when there is nothing to report.
    dev->afterReadAll = [this] { captureReadAll(); };
    dev->beforeWriteAll = [this] { return snapshotJob(); };
    dev->afterWrite = [this](const QList<int> &written) { return verifyJob(written); };

    // Shadows and a read-all's settings belong to the session that made them.
    connect(form, &MainWindow::sessionChanged, this, [this](bool connected) {
        if (connected)
            return;
        m_shadow.reset();
        QMutexLocker lock(&m_captureMutex);
        m_capture.reset();
    });
    form->onCompare = [this] { compare(); };
    form->onRestoreSnapshot = [this] { showSnapshots(); };
    // A Stop reaches the shadow pages too.
    m_previousStop = form->onStop;
    // The previous Stop handler runs first; the shadow pages are cancelled only while a shadow
    // read exists.
    form->onStop = [this] {
        if (m_previousStop)
            m_previousStop();
        if (m_shadow)
            m_shadow->cancel();
    };
    // What the installer edits on a page is the program's value of it.
    qApp->installEventFilter(this);
    QAction *verify = form->action(MainWindow::CmdVerifyWrite);
    const QString kept = form->config().ini().value(kOptions, kVerifyKey).trimmed();
    // Verification is on unless the ini holds exactly 0; an empty or missing value counts as on.
    verify->setChecked(kept.isEmpty() || kept != QLatin1String("0"));
    m_verify = verify->isChecked();
    connect(verify, &QAction::toggled, this, [this](bool on) {
        m_verify = on;
        if (m_form)
            m_form->config().ini().setValue(kOptions, kVerifyKey,
                                            on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

TSettingsAudit::~TSettingsAudit()
{
    // A window that outlives its audit keeps working without it. When the
    // window itself is going, its device object (made before the audit) is
    // gone already and the window may no longer be touched.
    if (!m_device || !m_form)
        return;
    TDevVelmar *dev = m_device;
    // Clears all four device hooks and both window callbacks, and puts back the Stop handler saved
    // earlier.
    dev->commandStarting = {};
    dev->afterReadAll = {};
    dev->beforeWriteAll = {};
    dev->afterWrite = {};
    m_form->onCompare = {};
    m_form->onRestoreSnapshot = {};
    m_form->onStop = m_previousStop;
}

TSettingsAudit *TSettingsAudit::of(MainWindow *form)
{
    return form ? form->findChild<TSettingsAudit *>(QStringLiteral("settingsAudit"),
                                                    Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool TSettingsAudit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // A key press or mouse release inside a page marks that page sourced, so its values count as
    // held; the walk goes up the parents to the nearest page.
    if ((t == QEvent::KeyPress || t == QEvent::MouseButtonRelease) && m_form &&
        watched->isWidgetType())
        for (QWidget *w = static_cast<QWidget *>(watched); w; w = w->parentWidget())
            if (auto *page = qobject_cast<TPageBase *>(w)) {
                // Only the window's own page for that code is marked; another page object with the
                // same code is not.
                if (m_form->page(page->pageCode()) == page)
                    page->sourced = true;
                break;
            }
    // Events are never consumed.
    return QObject::eventFilter(watched, event);
}

bool TSettingsAudit::verifies() const
{
    return m_verify;
}

void TSettingsAudit::setSnapshotDir(const QString &dir)
{
    m_snapshotDir = dir;
}

QString TSettingsAudit::snapshotDir() const
{
    // An empty directory means SnapshotStore's default one.
    return m_snapshotDir.isEmpty() ? SnapshotStore::defaultDir() : m_snapshotDir;
}

QString TSettingsAudit::lastSnapshot() const
{
    // Read under the capture mutex that snapshotJob holds when it sets the path.
    QMutexLocker lock(&m_captureMutex);
    return m_lastSnapshot;
}

bool TSettingsAudit::compare()
{
    // Refuses without a session or while the worker runs a command; the outcome arrives later
    // through showResult() and compared().
    if (!m_form || !m_form->hasSession() || m_form->worker()->CurrentCommand() != 0)
        return false;
    // The last result is cleared before the command is queued, so a stale one is never shown.
    m_compareOk = false;
    m_compareError.clear();
    m_diffs.clear();
    m_leftOut.clear();
    m_leftOutPages.clear();
    m_form->worker()->SetCommand(WorkerCommand::CompareWithPanel);
    return true;
}

TSettingsAudit::ShadowRead TSettingsAudit::shadowRead(const QList<int> &wanted, bool wantFile)
{
    ShadowRead r;
    QElapsedTimer clock;
    clock.start();
    TDevVelmar &dev = *m_form->device();
    // Conditional pages the tree does not show are not read.
    const auto shown = [&dev](int code) {
        const PageEntry *e = PageRegistry::find(code);
        return !e || !e->conditional() || !dev.ui().treeHasPage || dev.ui().treeHasPage(code);
    };
    // Building the shadows and dumping the program side run on the main thread; if that call
    // fails, built stays false and nothing is read.
    r.built = dev.runOnMain([&] {
        for (int code : wanted)
            if (shown(code))
                r.codes.append(code);
        m_shadow = std::make_unique<ShadowPages>(dev, m_factory, &m_form->config().ini(), r.codes);
        m_shadow->prepare(m_form->pages(), r.codes);
        // The program side is a whole dump of the window's pages with their children, taken before
        // the read.
        r.program = dumpPages(m_form->pages(), withChildren(r.codes), true);
        // The program's settings also go into a file, so both sides can be normalized by the same
        // rules.
        writeSettings(r.programFile, nullptr, m_form->settingsPages());
    });
    if (!r.built)
        return r;
    // The panel is read into the shadow pages outside the main-thread call; pages that fail are
    // listed in r.failed.
    r.ok = m_shadow->read(r.codes, &r.failed);
    r.stopped = m_shadow->stopped();
    dev.runOnMain([&] {
        if (!r.stopped) {
            // Both sides pass the same file rules, so a value a page writes
            // one way and reads back another (a code's blank and "0000") is
            // no difference.
            QList<int> read = r.codes;
            // Pages that failed to read are left out of the diff, so their shadow defaults are not
            // reported as differences.
            read.removeIf([&](int code) { return r.failed.contains(code); });
            const QList<int> codes = withChildren(read);
            const SettingsDump panelRaw = m_shadow->dump(codes, true);
            IniFile panelFile;
            writeSettings(panelFile, nullptr, m_shadow->settingsPages());
            const SettingsDump program = m_shadow->normalized(r.program, r.programFile, codes);
            const SettingsDump panel = m_shadow->normalized(panelRaw, panelFile, codes);
            r.diffs = diffSettings(program, panel);
            for (TPageBase *p : m_form->pages())
                ControlValues::addCaptions(p, r.diffs);
            // The panel's file is kept only when asked for and only after a wholly successful
            // read.
            if (wantFile && r.ok)
                r.file = std::move(panelFile);
        }
        // The shadow pages are released on the main thread, even after a stop.
        m_shadow.reset();
    });
    m_lastShadowMs = clock.elapsed();
    return r;
}

PageSource::Split TSettingsAudit::splitBySource(const QList<int> &codes)
{
    PageSource::Split split;
    // PageSource reads widgets, so the split is made on the main thread.
    m_form->device()->runOnMain([&] { split = PageSource::split(m_form, codes); });
    return split;
}

void TSettingsAudit::compareJob()
{
    TDevVelmar &dev = *m_form->device();
    dev.CancelRequested = false;
    // The UI stays locked for the whole compare.
    const TDevVelmar::UiLock lock(dev);
    dev.log(QStringLiteral("Сравнение настроек программы с панелью"));
    // Only pages and device slots whose values came from somewhere this run
    // are judged: the rest would only drown the real differences in empty fields.
    const PageSource::Split split = splitBySource(auditedPages());
    const QString leftOut =
        split.why.isEmpty() ? QString() : QStringLiteral("Не сравнивались: ") + split.why;
    if (!leftOut.isEmpty())
        dev.log(leftOut);
    ShadowRead r = shadowRead(split.held, false);
    // shadowRead() works on whole pages, so differences in left-out pages and idle slots are
    // dropped afterwards.
    r.diffs.removeIf([&](const SettingDiff &d) { return split.leftOut(d.page, d.control); });
    // ok needs both a built shadow set and a wholly successful read; when pages failed, the error
    // text names them.
    bool ok = r.built && r.ok;
    QString error;
    if (!r.failed.isEmpty())
        error = QStringLiteral("Сравнение не выполнено: ошибка при чтении страниц %1.")
                    .arg(PageRegistry::captionList(r.failed));
    dev.log(ok ? (r.diffs.isEmpty() ? QStringLiteral("Сравнение: настройки совпадают")
                                    : QStringLiteral("Сравнение: различий %1").arg(r.diffs.size()))
               : (error.isEmpty() ? QStringLiteral("Сравнение прервано") : error));
    dev.lastOperationOk = ok;
    dev.runOnMain([&] {
        m_compareOk = ok;
        m_compareError = error;
        // Differences are kept only for a successful compare.
        m_diffs = ok ? r.diffs : QList<SettingDiff>();
        m_leftOut = leftOut;
        // Unloaded pages are listed before unread ones.
        m_leftOutPages = split.unloaded + split.unread;
        // Shown once the worker is free again, not inside its call.
        QMetaObject::invokeMethod(this, &TSettingsAudit::showResult, Qt::QueuedConnection);
    });
}

void TSettingsAudit::showResult()
{
    if (!m_form)
        return;
    // Unattended runs show nothing but still emit compared().
    if (!m_form->isUnattended()) {
        if (!m_compareOk && !m_compareError.isEmpty())
            m_form->reportError(m_compareError);
        else if (m_compareOk) {
            // showFor may reuse the open dialog, so the page link is connected once per new
            // dialog.
            TCompareDlg *dlg = TCompareDlg::showFor(m_form, m_diffs, m_compareDlg, m_leftOut);
            // Through the tree, so its selection follows the page shown.
            if (dlg != m_compareDlg)
                connect(dlg, &TCompareDlg::pageRequested, m_form,
                        [form = m_form](int code) { form->tree()->selectPage(code); });
            m_compareDlg = dlg;
        }
    }
    Q_EMIT compared(m_compareOk);
}

QString TSettingsAudit::verifyJob(const QList<int> &written)
{
    if (!verifies())
        return {};
    // Read back in read-all order: coupled pages lean on those read before.
    const QList<int> order = auditedPages();
    QList<int> codes;
    // Worked: read-all order 1, 2, 3, 4 with written 4, 2, 9 gives 2, 4, 9; written pages outside
    // the audited list go last, in written order.
    for (int code : order)
        if (written.contains(code))
            codes.append(code);
    for (int code : written)
        if (!codes.contains(code))
            codes.append(code);
    TDevVelmar &dev = *m_form->device();
    // A page or slot that held nothing of this run (a key fob page after a
    // load: its section is never loaded) wrote nothing of it either.
    const PageSource::Split split = splitBySource(codes);
    if (!split.why.isEmpty())
        dev.log(QStringLiteral("Проверка записи: не проверялись (нет прочитанных или "
                               "загруженных значений) %1")
                    .arg(split.why));
    dev.log(QStringLiteral("Проверка записи: читаем записанное"));
    ShadowRead r = shadowRead(split.held, false);
    // Lost read-backs are retried first, so the refusal check sees as many pages as possible.
    if (r.built && !r.stopped && !r.failed.isEmpty())
        r = readFailedAgain(r);
    r.diffs.removeIf([&](const SettingDiff &d) { return split.leftOut(d.page, d.control); });
    // Only apparent refusals lead to more reads; differences on the dash placeholder do not.
    if (r.built && r.ok && !refusals(r.diffs).isEmpty())
        r = readAgain(r);
    // A read that was not built, or that is not ok yet has no failed pages (a stop), gives no
    // verdict, so nothing is reported.
    if (!r.built || (!r.ok && r.failed.isEmpty())) {
        dev.log(QStringLiteral("Проверка записи прервана"));
        return {};
    }
    if (!r.failed.isEmpty()) {
        dev.log(QStringLiteral("Проверка записи: ошибка при чтении"));
        return QStringLiteral("Ошибка проверки записи! Не удалось прочитать записанное: %1.")
            .arg(PageRegistry::captionList(r.failed));
    }
    const QList<SettingDiff> refused = refusals(r.diffs);
    if (refused.isEmpty()) {
        dev.log(QStringLiteral("Проверка записи: панель приняла все настройки"));
        // writeVerified is set only when every read-back matched.
        dev.writeVerified = true;
        return {};
    }
    dev.log(QStringLiteral("Проверка записи: панель не приняла настроек: %1").arg(refused.size()));
    // They stay unwritten on the pages once the write's end reaches them.
    dev.runOnMain([&] {
        // Refusals reach the edit marks on the main thread before the write's end does, so
        // operationEnded() pins them.
        if (TEditMarks *marks = TEditMarks::of(m_form))
            marks->panelRefused(refused);
    });
    for (const SettingDiff &d : refused)
        dev.log(QStringLiteral("  ") + refusedLine(d), true, false);
    return refusedText(refused);
}

TSettingsAudit::ShadowRead TSettingsAudit::readAgain(const ShadowRead &first)
{
    // A read-back hit on the line looks like a setting the panel did not
    // take. A refusal stands when two reads in a row find the same value in
    // the panel; a text hit twice in different places shows two values.
    constexpr int kMoreReads = 3;
    TDevVelmar &dev = *m_form->device();
    // settled holds every difference as the latest read sees it; open holds the refusals that no
    // two matching reads have confirmed yet.
    QList<SettingDiff> settled = first.diffs; // as the last read has them
    QList<SettingDiff> open = refusals(first.diffs);
    const int refused = int(open.size());
    const auto same = [](const SettingDiff &a, const SettingDiff &b) {
        return a.page == b.page && a.control == b.control;
    };
    // The pages read (with their children) that hold one of diffs.
    const auto pagesHolding = [&first](const QList<SettingDiff> &diffs) {
        QList<int> out;
        for (int code : first.codes) {
            const QList<int> family = withChildren({code});
            if (std::any_of(diffs.begin(), diffs.end(),
                            [&](const SettingDiff &d) { return family.contains(d.page); }))
                out.append(code);
        }
        return out;
    };
    ShadowRead r = first;
    // Up to three more reads, stopping as soon as no refusal is open.
    for (int n = 0; n < kMoreReads && !open.isEmpty(); ++n) {
        // Only read pages whose family holds an open refusal are read again.
        const QList<int> again = pagesHolding(open);
        dev.log(
            QStringLiteral("Проверка записи: в панели не то, что записано (%1), читаем ещё раз %2")
                .arg(open.size())
                .arg(PageSource::pageRuns(again)));
        r = shadowRead(again, false);
        // A stopped or broken read is returned as it is, which ends the check.
        if (!r.built || r.stopped || (!r.ok && r.failed.isEmpty()))
            return r;
        // A page the line lost this time keeps its refusals open.
        QList<int> read = r.codes;
        read.removeIf([&](int code) { return r.failed.contains(code); });
        const QList<int> reread = withChildren(read);
        const auto inRead = [&](const SettingDiff &d) {
            const auto it = std::find_if(r.diffs.begin(), r.diffs.end(),
                                         [&](const SettingDiff &s) { return same(s, d); });
            return it == r.diffs.end() ? std::optional<SettingDiff>() : std::optional(*it);
        };
        QList<SettingDiff> stillOpen;
        for (const SettingDiff &d : std::as_const(open)) {
            // A page lost this time keeps its refusal open unchanged.
            if (!reread.contains(d.page)) {
                stillOpen.append(d);
                continue;
            }
            const std::optional<SettingDiff> now = inRead(d);
            // The same panel value twice confirms a refusal; a different value keeps it open with
            // the new one, and a refusal the new read no longer finds is cleared. Example: 5 then
            // 5 confirms it, 5 then 7 keeps it open at 7, 5 then nothing clears it.
            if (now && now->panelValue != d.panelValue)
                stillOpen.append(*now);
        }
        QList<SettingDiff> next;
        // For reread pages settled takes the latest read, dropping differences now gone; other
        // pages keep theirs.
        for (const SettingDiff &d : std::as_const(settled)) {
            if (!reread.contains(d.page)) {
                next.append(d);
            } else if (const std::optional<SettingDiff> now = inRead(d)) {
                next.append(*now);
            }
        }
        settled = next;
        open = stillOpen;
    }
    // Reads that never agreed tell nothing of what the panel holds.
    const QList<int> unsure = pagesHolding(open);
    // Refusals never confirmed are dropped from the diffs and their pages count as failed, so the
    // write is reported unconfirmed rather than refused.
    settled.removeIf([&](const SettingDiff &s) {
        return std::any_of(open.begin(), open.end(),
                           [&](const SettingDiff &d) { return same(s, d); });
    });
    // Worked: 4 refusals at first, 1 confirmed and 1 still open give 4−1−1 = 2 put down to the
    // line.
    const qsizetype cleared = refused - refusals(settled).size() - open.size();
    if (cleared > 0)
        dev.log(QStringLiteral(" # Искажение на линии: при проверке записи прочитано не то, что "
                               "в панели (%1)")
                    .arg(cleared));
    r.diffs = settled;
    r.failed = unsure;
    r.ok = unsure.isEmpty();
    return r;
}

TSettingsAudit::ShadowRead TSettingsAudit::readFailedAgain(const ShadowRead &first)
{
    // A read-back the line lost says nothing about what the panel took: two
    // more reads before the write is called unconfirmed.
    constexpr int kMoreReads = 2;
    TDevVelmar &dev = *m_form->device();
    ShadowRead r = first;
    // At most two retries, each reading only the pages still failing; the differences each retry
    // finds are added to those found before.
    for (int n = 0; n < kMoreReads && r.built && !r.stopped && !r.failed.isEmpty(); ++n) {
        dev.log(QStringLiteral("Проверка записи: не удалось прочитать %1, читаем ещё раз")
                    .arg(PageRegistry::captionList(r.failed)));
        const ShadowRead again = shadowRead(r.failed, false);
        r.built = again.built;
        r.ok = again.built && again.ok;
        r.stopped = again.stopped;
        r.failed = again.failed;
        r.diffs += again.diffs;
    }
    return r;
}

void TSettingsAudit::captureReadAll()
{
    TDevVelmar &dev = *m_form->device();
    IniFile ini;
    // The read-all's settings are written to a file on the main thread; if that call fails, the
    // capture is left as it was.
    if (!dev.runOnMain([&] { writeSettings(ini, nullptr, m_form->settingsPages()); }))
        return;
    QMutexLocker lock(&m_captureMutex);
    m_capture = std::move(ini);
}

bool TSettingsAudit::snapshotJob()
{
    // With snapshots off, the write goes on.
    if (!m_snapshots)
        return true;
    TDevVelmar &dev = *m_form->device();
    std::optional<IniFile> file;
    {
        QMutexLocker lock(&m_captureMutex);
        // The swap takes the capture and leaves none, so each capture serves one write-all.
        file.swap(m_capture);
    }
    if (file) {
        dev.log(QStringLiteral("Снимок настроек панели: прочитанное в этом сеансе"));
    } else {
        dev.log(QStringLiteral("Снимок настроек панели перед записью: читаем все настройки"));
        // Without a capture the whole panel is read, keeping the read as a file.
        ShadowRead r = shadowRead(auditedPages(), true);
        if (!r.built || !r.ok) {
            const QString why = r.failed.isEmpty() ? QStringLiteral("чтение прервано")
                                                   : QStringLiteral("ошибка при чтении страниц %1")
                                                         .arg(PageRegistry::captionList(r.failed));
            // A panel holding a value no page can show is never readable
            // whole: only the installer can let the write put it right.
            const std::optional<bool> without = r.built && !r.stopped && !r.failed.isEmpty()
                                                    ? askWithoutSnapshot(r.failed)
                                                    : std::nullopt;
            // The installer is asked only when the read ran to its end and some pages failed; a
            // stop or a failed build fails the write without asking.
            if (without) {
                dev.log(*without
                            ? QStringLiteral("Снимок не сделан (%1): пишем без снимка").arg(why)
                            : QStringLiteral("Снимок не сделан (%1). Запись всех параметров "
                                             "не выполнена.")
                                  .arg(why));
                // An answer decides: yes writes without a snapshot, no stops the write.
                return *without;
            }
            // With failed pages and no answer (for instance when unattended), the error also goes
            // to the window as a message.
            if (!r.failed.isEmpty())
                dev.queue()->PostMessage(
                    QStringLiteral("Ошибка: снимок настроек панели перед записью не сделан (%1). "
                                   "Запись всех параметров не выполнена.")
                        .arg(why));
            dev.log(QStringLiteral("Снимок не сделан: %1").arg(why));
            return false;
        }
        file = std::move(r.file);
    }
    QString imei, path, error;
    dev.runOnMain([&] {
        if (QLabel *l = m_form->statusPanel(MainWindow::PanelImei))
            imei = l->text();
    });
    // The panel id comes from the PanelImei status text and the etO value in the file's formCommon
    // section.
    const QString panel = SnapshotStore::panelId(
        imei, file->value(QStringLiteral("formCommon"), QStringLiteral("etO")));
    if (!SnapshotStore::save(snapshotDir(), panel, *file, QDateTime::currentDateTime(), &path,
                             &error)) {
        dev.queue()->PostMessage(QStringLiteral("Ошибка: снимок настроек панели не сохранён. %1 "
                                                "Запись всех параметров не выполнена.")
                                     .arg(error));
        return false;
    }
    {
        QMutexLocker lock(&m_captureMutex);
        // Set under the capture mutex that lastSnapshot() also takes.
        m_lastSnapshot = path;
    }
    dev.log(
        QStringLiteral("Снимок настроек панели сохранён: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

std::optional<bool> TSettingsAudit::askWithoutSnapshot(const QList<int> &failed)
{
    TDevVelmar &dev = *m_form->device();
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<bool> yes;
    };
    // Shared ownership keeps the answer alive for the box's handler even after this call returns.
    const auto answer = std::make_shared<Answer>();
    QPointer<QMessageBox> box;
    bool asked = false;
    // open(), not exec(): the window goes on serving the queue and the
    // worker's calls while the question waits.
    dev.runOnMain([&] {
        if (!m_form || m_form->isUnattended())
            return;
        box = new QMessageBox(
            QMessageBox::Question, m_form->windowTitle(),
            QStringLiteral("Снимок настроек панели перед записью не сделан: не удалось прочитать "
                           "страницы %1.\nЗаписать без снимка?")
                .arg(PageRegistry::captionList(failed)),
            QMessageBox::Yes | QMessageBox::No, m_form);
        box->setObjectName(QStringLiteral("msgWithoutSnapshot"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box->button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        box->setDefaultButton(QMessageBox::No);
        QMessageBox *b = box;
        // The handler records yes only for the Yes button; any other way of closing records no.
        connect(b, &QMessageBox::finished, b, [answer, b] {
            std::lock_guard lock(answer->mutex);
            answer->yes = b->clickedButton() == b->button(QMessageBox::Yes);
            answer->given.notify_all();
        });
        b->open();
        asked = true;
    });
    if (!asked)
        return std::nullopt;
    std::unique_lock lock(answer->mutex);
    // The wait wakes every 50 ms, so a stop or cancel is seen even without an answer.
    while (!answer->yes && !dev.stopping() && !dev.CancelRequested)
        answer->given.wait_for(lock, std::chrono::milliseconds(50));
    if (answer->yes)
        return answer->yes;
    // Stopped or cancelled meanwhile: the question goes, the write does not.
    dev.queue()->PostCall([box] {
        if (box)
            box->reject();
    });
    return false;
}

void TSettingsAudit::showSnapshots()
{
    if (!m_form)
        return;
    TSnapshotDlg::showFor(m_form, this);
}

bool TSettingsAudit::restoreSnapshot(const QString &path, QString *error)
{
    // The connection fields are not the panel's: they stay as they are.
    if (!loadSettingsFile(path, nullptr, m_form->settingsPages(), error))
        return false;
    // settingsLoaded makes the edit marks refresh, so restored values that differ from the base
    // show as unwritten.
    Q_EMIT m_form->settingsLoaded(path);
    m_form->showResult(QStringLiteral("Восстановлен снимок %1: запишите его в панель командой "
                                      "«Записать все настройки»")
                           .arg(QFileInfo(path).fileName()));
    m_form->logLine(QStringLiteral("Загружен снимок настроек %1. Записать его в панель: "
                                   "«Записать все настройки».")
                        .arg(QDir::toNativeSeparators(path)));
    return true;
}

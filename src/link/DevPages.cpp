// Page operations on the worker: which page routines run, in which order.
// The orders and the coupled pages come from the page registry.
#include "DevVelmar.h"

#include "Modem.h"
#include "OutArray.h"
#include "PageRegistry.h"
#include "PanelPage.h"

#include <exception>
#include <optional>

namespace {
// Line of 81 '=' characters logged before and after a bulk run.
const QString kSeparator = QString(81, QLatin1Char('='));

} // namespace

// A code with no page object counts as done, since there is nothing to run. On a failed read or
// write the code goes into m_failedPages, at most once, and the whole operation is marked not OK.
void TDevVelmar::runPage(int code, bool write)
{
    TPanelPage *p = page(code);
    // The code joins the written list before the write runs, so a write that fails part way is
    // still passed to afterWrite by checkWritten.
    if (p && write && !m_writtenPages.contains(code))
        m_writtenPages.append(code);
    if (!p || (write ? p->writeToPanel(*this) : p->readFromPanel(*this))) {
        if (p && !write) {
            // Only a successful read marks the page, and its registry children, as sourced; a
            // write never does.
            p->sourced = true;
            // The relay overview's read fills the relay pages under it.
            for (int child : PageRegistry::children(code))
                if (TPanelPage *c = page(child))
                    c->sourced = true;
        }
        // A page cut short by a cancel or a lost link is not done, whatever it says.
        if (!stopping() && !CancelRequested && !m_donePages.contains(code))
            m_donePages.append(code);
        return;
    }
    m_operationOk = false;
    if (!m_failedPages.contains(code))
        m_failedPages.append(code);
}

// Coupled readBefore and readAfter pages run only for a single-page read; in a bulk run the bulk
// order decides what runs. afterOwnRead runs last, after the coupled pages. If it fails, the page
// is listed as failed even when its own read succeeded, so it can then sit in both the done and
// the failed lists.
void TDevVelmar::readPageRoutine(int code)
{
    const PageEntry *entry = PageRegistry::find(code);
    const bool single = !BulkRunning;
    if (entry && single)
        for (int c : entry->readBefore)
            runPage(c, false);
    runPage(code, false);
    if (entry && single)
        for (int c : entry->readAfter)
            runPage(c, false);
    if (TPanelPage *p = page(code); p && !p->afterOwnRead(*this)) {
        m_operationOk = false;
        if (!m_failedPages.contains(code))
            m_failedPages.append(code);
    }
}

// Mirrors readPageRoutine with writeBefore and writeAfter, but has no after-own hook.
void TDevVelmar::writePageRoutine(int code)
{
    const PageEntry *entry = PageRegistry::find(code);
    const bool single = !BulkRunning;
    if (entry && single)
        for (int c : entry->writeBefore)
            runPage(c, true);
    runPage(code, true);
    if (entry && single)
        for (int c : entry->writeAfter)
            runPage(c, true);
}

void TDevVelmar::pageOperation(bool write)
{
    TPanelPage *p = currentPage();
    if (!p)
        return;
    const PageEntry *entry = PageRegistry::find(p->pageCode());
    // A read of a page the registry marks unreadable returns at once, with no start notice, lock
    // or end report.
    if (!write && entry && !entry->readable)
        return;
    // Cleared for each page even inside a bulk run, so only a cancel raised while this page runs
    // can stop it.
    CancelRequested = false;
    const bool single = !BulkRunning;
    // A bulk run holds the lock for all its pages.
    std::optional<UiLock> lock;
    if (single) {
        m_operationOk = true;
        m_failedPages.clear();
        m_writtenPages.clear();
        m_donePages.clear();
        m_plannedPages.clear();
        m_reasons.clear();
        m_verified = false;
        m_refused = false;
        if (entry)
            m_plannedPages = write ? entry->writeBefore : entry->readBefore;
        m_plannedPages.append(p->pageCode());
        if (entry)
            m_plannedPages += write ? entry->writeAfter : entry->readAfter;
        if (operationStarting)
            operationStarting(write, false);
        // The lock is taken only after operationStarting has been told.
        lock.emplace(*this);
    }
    try {
        if (write)
            writePageRoutine(p->pageCode());
        else
            readPageRoutine(p->pageCode());
    } catch (...) {
        m_operationOk = false;
        throw;
    }
    if (single) {
        // Read back after a page write that went wrong too: the installer
        // then learns what the panel holds instead of a red label alone.
        if (write)
            if (const QString stray = strayWrites(); !stray.isEmpty()) {
                m_operationOk = false;
                m_queue->PostMessage(stray);
            }
        // Verification is skipped after a cancel or a lost link, because the panel's contents are
        // then uncertain anyway.
        if (write && !stopping() && !CancelRequested) {
            const QString refused = checkWritten();
            if (!refused.isEmpty()) {
                m_operationOk = false;
                m_refused = true;
                m_queue->PostMessage(refused);
            }
        }
        lastOperationOk = m_operationOk && !stopping();
        // The lock is released before the end report goes out.
        lock.reset();
        reportEnd(write, false, p->pageCode());
    }
}

void TDevVelmar::reportEnd(bool write, bool bulk, int page)
{
    if (!operationEnded)
        return;
    OperationReport r;
    r.write = write;
    r.bulk = bulk;
    r.page = page;
    r.planned = m_plannedPages;
    r.done = m_donePages;
    r.failed = m_failedPages;
    // Counts as link loss when either this object or the worker has been asked to stop.
    r.linkLost = stopping() || (m_worker && m_worker->stopRequested());
    r.cancelled = CancelRequested;
    r.verified = m_verified;
    r.refused = m_refused;
    r.reasons = m_reasons;
    operationEnded(r);
}

void TDevVelmar::ReadPage()
{
    pageOperation(false);
}

void TDevVelmar::WritePage()
{
    pageOperation(true);
}

// Makes the page current, which is the page pageOperation acts on next. Without this, bulk would
// keep reading or writing the same page. The page is shown only when it is a QObject.
void TDevVelmar::showPage(int code)
{
    TPanelPage *p = page(code);
    if (!p)
        return;
    setCurrentPage(p);
    if (auto *o = dynamic_cast<QObject *>(p))
        m_queue->PostShow(o);
    if (m_ui.tree)
        m_queue->PostCommand(m_ui.tree, UiCommand::SelectPage, {}, code);
}

void TDevVelmar::bulk(bool write)
{
    BulkRunning = true;
    m_operationOk = true;
    m_failedPages.clear();
    m_writtenPages.clear();
    m_donePages.clear();
    m_plannedPages.clear();
    m_reasons.clear();
    m_verified = false;
    m_refused = false;
    // Set false from the start, so any early return (the write hook refusing, cancel, link loss)
    // leaves the run marked unsuccessful.
    lastOperationOk = false;
    if (operationStarting)
        operationStarting(write, true);
    // Finish's destructor runs on every return and during exception unwinding: it clears
    // BulkRunning and sends the end report with page 0.
    struct Finish
    {
        TDevVelmar *d;
        bool write;
        ~Finish()
        {
            d->BulkRunning = false;
            d->reportEnd(write, true, 0);
        }
    } finish{this, write};
    // Made after finish, so gone before it: the window is unlocked first.
    const UiLock lock(*this);
    CancelRequested = false;

    log(QString(), false, false);
    log(kSeparator, false, false);
    log(write ? QStringLiteral("Пишем всё") : QStringLiteral("Читаем всё"), false, true);
    // The hook says why itself when it refuses.
    if (write && beforeWriteAll && !beforeWriteAll())
        return;
    // A page the tree holds only for some panels runs only when it is there.
    const QList<int> order = write ? PageRegistry::writeAllOrder() : PageRegistry::readAllOrder();
    // A code is planned only if a page object exists. A conditional entry additionally needs
    // treeHasPage to answer true, and when that hook is unset every conditional page that has an
    // object is planned.
    const auto plan = [&] {
        for (int code : order) {
            const PageEntry *entry = PageRegistry::find(code);
            if (page(code) &&
                (!entry || !entry->conditional() || !m_ui.treeHasPage || m_ui.treeHasPage(code)))
                m_plannedPages.append(code);
        }
    };
    // The tree is queried on the main thread through runOnMain; if that call fails, the run ends
    // with nothing planned.
    if (!m_ui.treeHasPage)
        plan();
    else if (!runOnMain(plan))
        return;
    const QList<int> planned = m_plannedPages;
    for (int i = 0; i < planned.size(); ++i) {
        const int code = planned[i];
        // bulkStep gets the step index, the total and the code, for example (0, 12, code) for the
        // first of 12 pages.
        if (bulkStep)
            bulkStep(i, int(planned.size()), code, write);
        showPage(code);
        if (write)
            writePageTwice(code);
        else
            ReadPage();
        // A stop or cancel returns right away: no end message is posted and lastOperationOk stays
        // false, but Finish still reports.
        if (stopping() || CancelRequested)
            return;
    }
    showPage(PageCode::General);
    const QString stray = write ? strayWrites() : QString();
    if (!stray.isEmpty())
        m_operationOk = false;
    QString refused;
    // checkWritten and afterReadAll run only when no page failed and the run was not stopped or
    // cancelled.
    if (m_failedPages.isEmpty() && !stopping() && !CancelRequested) {
        if (write) {
            refused = checkWritten();
            m_refused = !refused.isEmpty();
        } else if (afterReadAll)
            afterReadAll();
    }
    lastOperationOk = m_operationOk && !stopping() && refused.isEmpty();
    log(write ? QStringLiteral("Окончили писать всё") : QStringLiteral("Окончили читать всё"),
        false, true);
    log(kSeparator, false, false);
    // Success is announced only when every page went through.
    if (!refused.isEmpty())
        m_queue->PostMessage(refused);
    else if (!stray.isEmpty())
        m_queue->PostMessage(stray);
    else if (m_failedPages.isEmpty())
        m_queue->PostMessage(write ? QStringLiteral("Запись всех параметров завершена!")
                                   : QStringLiteral("Чтение всех параметров завершено!"),
                             MessageIcon::Information);
    else
        m_queue->PostMessage(
            (write ? QStringLiteral("Ошибка при записи всех параметров! Не записано: %1.")
                   : QStringLiteral("Ошибка при чтении всех параметров! Не прочитано: %1."))
                .arg(PageRegistry::captionList(m_failedPages)));
}

void TDevVelmar::writePageTwice(int code)
{
    // The flag is saved so that a failed first attempt does not mark the whole run failed when the
    // second attempt succeeds.
    const bool okBefore = m_operationOk;
    WritePage();
    if (!m_failedPages.contains(code) || stopping() || CancelRequested)
        return;
    // A line that hit the page through every attempt of one setting may let
    // the same commands through now; the page sends what it sent before.
    log(QStringLiteral(" # Страница %1 не записана, записываем её ещё раз")
            .arg(PageRegistry::captionList({code})));
    // The code is already in m_writtenPages from the first attempt, so only its failed entry has
    // to go. A second failure adds it again and the run fails.
    m_failedPages.removeAll(code);
    m_operationOk = okBefore;
    WritePage();
}

QString TDevVelmar::checkWritten()
{
    // Reset before the hook, so m_verified can only become true if afterWrite sets writeVerified
    // during this call. With no hook, or with nothing written, it stays false.
    writeVerified = false;
    const QString refused =
        afterWrite && !m_writtenPages.isEmpty() ? afterWrite(m_writtenPages) : QString();
    m_verified = writeVerified && refused.isEmpty();
    return refused;
}

void TDevVelmar::ReadAll()
{
    bulk(false);
}

void TDevVelmar::WriteAll()
{
    bulk(true);
}

void TDevVelmar::LockUi()
{
    // Without a postLock hook, locking and unlocking do nothing.
    if (m_ui.postLock)
        m_ui.postLock(true);
}

void TDevVelmar::UnlockUi()
{
    if (m_ui.postLock)
        m_ui.postLock(false);
}

QString TDevVelmar::strayWrites()
{
    const QStringList keys = m_worker ? m_worker->takeStrayKeys() : QStringList();
    if (keys.isEmpty())
        return {};
    log(QStringLiteral(" # Искажение на линии: не восстановлены ") +
        keys.join(QStringLiteral("…, ")) + QStringLiteral("…"));
    return QStringLiteral("Линия исказила команду, и панель могла принять её для другой "
                          "настройки (%1…). Запишите настройки ещё раз.")
        .arg(keys.join(QStringLiteral("…, ")));
}

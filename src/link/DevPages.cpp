// Page operations on the worker: which page routines run, in which order.
// The orders and the coupled pages come from the page registry.
#include "DevVelmar.h"

#include "Modem.h"
#include "OutArray.h"
#include "PanelPage.h"

#include <exception>

namespace {
const QString kSeparator = QString(81, QLatin1Char('='));

} // namespace

void TDevVelmar::runPage(int code, bool write)
{
    TPanelPage *p = page(code);
    if (p && write)
        m_writtenPages.append(code);
    if (!p)
        return;
    if (write ? p->writeToPanel(*this) : p->readFromPanel(*this)) {
        if (!write)
            p->sourced = true;
        return;
    }
    m_operationOk = false;
    if (!m_failedPages.contains(code))
        m_failedPages.append(code);
}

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
    if (!write && entry && !entry->readable)
        return;
    CancelRequested = false;
    const bool single = !BulkRunning;
    if (single) {
        m_operationOk = true;
        m_failedPages.clear();
        m_writtenPages.clear();
        LockUi();
    }
    try {
        if (write)
            writePageRoutine(p->pageCode());
        else
            readPageRoutine(p->pageCode());
    } catch (...) {
        m_operationOk = false;
        if (single)
            UnlockUi();
        throw;
    }
    if (single) {
        if (write && m_operationOk && !stopping() && !CancelRequested) {
            const QString refused = checkWritten();
            if (!refused.isEmpty()) {
                m_operationOk = false;
                m_queue->PostMessage(refused);
            }
        }
        lastOperationOk = m_operationOk && !stopping();
        UnlockUi();
    }
}

void TDevVelmar::ReadPage()
{
    pageOperation(false);
}

void TDevVelmar::WritePage()
{
    pageOperation(true);
}

void TDevVelmar::showPage(int code)
{
    TPanelPage *p = page(code);
    if (!p)
        return;
    setCurrentPage(p);
    if (auto *o = dynamic_cast<QObject *>(p))
        m_queue->PostControl(o, QStringLiteral("Show"));
    if (m_ui.tree)
        m_queue->PostControl(m_ui.tree, QStringLiteral("*") + QString::number(code));
}

void TDevVelmar::bulk(bool write)
{
    BulkRunning = true;
    m_operationOk = true;
    m_failedPages.clear();
    m_writtenPages.clear();
    lastOperationOk = false;
    LockUi();
    CancelRequested = false;
    struct Finish
    {
        TDevVelmar *d;
        ~Finish()
        {
            d->UnlockUi();
            d->BulkRunning = false;
        }
    } finish{this};

    log(QString(), false, false);
    log(kSeparator, false, false);
    log(write ? QStringLiteral("Пишем всё") : QStringLiteral("Читаем всё"), false, true);
    // The hook says why itself when it refuses.
    if (write && beforeWriteAll && !beforeWriteAll())
        return;
    const auto run = [&](int code) {
        if (!page(code))
            return true;
        // A page the tree holds only for some panels runs only when it is there.
        const PageEntry *entry = PageRegistry::find(code);
        if (entry && entry->conditional() && m_ui.treeHasPage) {
            bool present = false;
            if (!runOnMain([&] { present = m_ui.treeHasPage(code); }) || !present)
                return true;
        }
        showPage(code);
        if (write)
            WritePage();
        else
            ReadPage();
        return !(stopping() || CancelRequested);
    };
    for (int code : write ? PageRegistry::writeAllOrder() : PageRegistry::readAllOrder())
        if (!run(code))
            return;
    showPage(PageCode::General);
    QString refused;
    if (m_failedPages.isEmpty() && !stopping() && !CancelRequested) {
        if (write)
            refused = checkWritten();
        else if (afterReadAll)
            afterReadAll();
    }
    lastOperationOk = m_operationOk && !stopping() && refused.isEmpty();
    log(write ? QStringLiteral("Окончили писать всё") : QStringLiteral("Окончили читать всё"),
        false, true);
    log(kSeparator, false, false);
    // Success is announced only when every page went through.
    if (!refused.isEmpty())
        m_queue->PostMessage(refused);
    else if (m_failedPages.isEmpty())
        m_queue->PostMessage(write ? QStringLiteral("Запись всех параметров завершена!")
                                   : QStringLiteral("Чтение всех параметров завершено!"));
    else
        m_queue->PostMessage(
            (write ? QStringLiteral("Ошибка при записи всех параметров! Не записано: %1.")
                   : QStringLiteral("Ошибка при чтении всех параметров! Не прочитано: %1."))
                .arg(PageRegistry::captionList(m_failedPages)));
}

QString TDevVelmar::checkWritten()
{
    return afterWrite && !m_writtenPages.isEmpty() ? afterWrite(m_writtenPages) : QString();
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
    if (m_ui.postLock)
        m_ui.postLock(true);
}

void TDevVelmar::UnlockUi()
{
    if (m_ui.postLock)
        m_ui.postLock(false);
}

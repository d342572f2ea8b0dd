// Page operations on the worker: which page routines run, in which order.
#include "DevVelmar.h"

#include "Modem.h"
#include "OutArray.h"
#include "PanelPage.h"

#include <exception>

namespace {
const int kReadAllOrder[] = {PageCode::General,    PageCode::SystemEvents, PageCode::RadioSystem,
                             PageCode::Partitions, PageCode::RadioSensors, PageCode::Loops,
                             PageCode::KeyFobs,    PageCode::Keypads,      PageCode::RelayAll,
                             PageCode::Codes,      PageCode::Channels,     PageCode::Gprs,
                             PageCode::Sms,        PageCode::EngNumbers,   PageCode::History};
const int kWriteAllOrder[] = {PageCode::General,     PageCode::SystemEvents, PageCode::Gprs,
                              PageCode::RadioSystem, PageCode::RadioSensors, PageCode::KeyFobs,
                              PageCode::Loops,       PageCode::Partitions,   PageCode::Channels,
                              PageCode::EngNumbers,  PageCode::Codes,        PageCode::Sms};
const QString kSeparator = QString(81, QLatin1Char('='));
} // namespace

void TDevVelmar::readOne(int code)
{
    if (TPanelPage *p = page(code); p && !p->readFromPanel(*this))
        m_operationOk = false;
}

void TDevVelmar::writeOne(int code)
{
    if (TPanelPage *p = page(code); p && !p->writeToPanel(*this))
        m_operationOk = false;
}

void TDevVelmar::readPageRoutine(int code)
{
    const bool single = !BulkRunning;
    switch (code) {
    case PageCode::Partitions:
        readOne(PageCode::Partitions);
        if (single) {
            readOne(PageCode::RadioSensors);
            readOne(PageCode::Loops);
            readOne(PageCode::Codes);
        }
        break;
    case PageCode::Loops:
        if (single) {
            readOne(PageCode::Partitions);
            readOne(PageCode::RadioSensors);
        }
        readOne(PageCode::Loops);
        if (single)
            readOne(PageCode::Codes);
        break;
    case PageCode::Codes:
        if (single)
            readOne(PageCode::Partitions);
        readOne(PageCode::Codes);
        break;
    default:
        readOne(code);
        break;
    }
}

void TDevVelmar::writePageRoutine(int code)
{
    const bool single = !BulkRunning;
    switch (code) {
    case PageCode::Partitions:
        if (single)
            writeOne(PageCode::RadioSensors);
        writeOne(PageCode::Partitions);
        if (single) {
            writeOne(PageCode::Loops);
            writeOne(PageCode::Codes);
        }
        break;
    case PageCode::Loops:
        writeOne(PageCode::Loops);
        if (single)
            writeOne(PageCode::Codes);
        break;
    default:
        writeOne(code);
        break;
    }
}

void TDevVelmar::pageOperation(bool write)
{
    TPanelPage *p = currentPage();
    if (!p || (!write && p->pageCode() == PageCode::StatusMap))
        return;
    CancelRequested = false;
    const bool single = !BulkRunning;
    if (single) {
        m_operationOk = true;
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
    const auto run = [&](int code) {
        if ((code == PageCode::Keypads || code == PageCode::RelayAll) && m_ui.treeHasPage) {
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
    if (write) {
        for (int code : kWriteAllOrder)
            if (!run(code))
                return;
    } else {
        for (int code : kReadAllOrder)
            if (!run(code))
                return;
    }
    showPage(PageCode::General);
    lastOperationOk = m_operationOk && !stopping();
    log(write ? QStringLiteral("Окончили писать всё") : QStringLiteral("Окончили читать всё"),
        false, true);
    log(kSeparator, false, false);
    m_queue->PostMessage(write ? QStringLiteral("Запись всех параметров завершена!")
                               : QStringLiteral("Чтение всех параметров завершено!"));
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

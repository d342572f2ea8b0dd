// The history page on the worker: the read of the newest page, paging, the
// history file and the erase.
#include "HistoryPage.h"

#include "link/SystemErrors.h"

#include "ChannelNames.h"
#include "EventFilterBar.h"

#include "events/HistoryRecord.h"
#include "events/HistoryRequests.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "ui/WaitingNotice.h"

#include <QMutexLocker>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>

// Both paging buttons are switched through the device queue, not directly, because this runs on
// the worker; backward stays off while the shown page already reaches the oldest written record.
void HistoryPage::postPaging(TDevVelmar &dev, bool enabled)
{
    dev.queue()->PostEnabled(btnBackward, enabled && !m_atOldest);
    dev.queue()->PostEnabled(Button2, enabled);
}

// The short names of channels 1 to 8 go into slots 0 to 7. They are read inside runOnMain because
// the ChannelNames object is reached from the main thread.
ChannelTypeNames HistoryPage::channelTypes(TDevVelmar &dev)
{
    ChannelTypeNames names;
    dev.runOnMain([&] {
        const ChannelNames *channels = dev.shared<ChannelNames>();
        for (int n = 1; n <= 8; ++n)
            names[n - 1] = channels->shortName(n);
    });
    return names;
}

// Runs one pager plan row by row and returns false if the main thread refused any row update or
// the job was cancelled.
bool HistoryPage::showPlan(TDevVelmar &dev, const THistoryPager::Plan &plan)
{
    // Either a user cancel or a worker shutdown stops the pager between records.
    const auto cancelled = [&dev] { return dev.CancelRequested || dev.stopping(); };
    bool shown = true;
    m_pager.run(
        plan, HistoryRequests::recordRequest(dev),
        [&](const THistoryPager::Row &row) {
            QStringList fields;
            try {
                // A record that fails to decode still takes its grid row, showing its index and
                // "Ошибка", so the page keeps its 32 rows.
                fields = HistoryRecord::decode(row.index, row.record, row.read, m_types);
            } catch (...) {
                fields =
                    QStringList{QString::number(row.index), QString(), QStringLiteral("Ошибка")};
            }
            // The padding lets the main-thread loop call fields.at(c) for every column without a
            // range check.
            while (fields.size() < Columns)
                fields << QString();
            // The cache is published per record so the search and the session export see each
            // record as soon as it arrives.
            publishCache();
            // Where nothing was ever written, older pages hold nothing either.
            if (row.row == HistoryPaging::PageSize)
                m_atOldest = row.read && HistoryRecord::isEmptyEntry(row.record);
            // The grid shows each record as it comes; the worker waits for it.
            const int qtRow = row.row - 1;
            // runOnMain is called before && shown, so every row still reaches the grid after one
            // refusal; shown just stays false.
            shown = dev.runOnMain([this, qtRow, &fields] {
                // The bounds check protects m_pageRows if the plan yields a row outside 1..32.
                if (qtRow >= 0 && qtRow < m_pageRows.size())
                    m_pageRows[qtRow] = fields;
                // While a search is shown, many incoming rows restart nothing; the running
                // refilter timer absorbs them into one refilter.
                if (filtering()) {
                    // The search lists the session's records: it follows them a moment later.
                    if (!m_refilterTimer->isActive())
                        m_refilterTimer->start();
                    return;
                }
                for (int c = 0; c < Columns; ++c)
                    if (QTableWidgetItem *item = StringGrid1->item(qtRow, c))
                        item->setText(fields.at(c));
                // With no filter, found and total are both the session count.
                const int total = sessionCount();
                filterBar->setCount(total, total);
                updateRange();
            }) && shown;
        },
        cancelled);
    publishCache();
    return shown && !cancelled();
}

// A read starts the session cache over. It clears m_atOldest and the cache, and publishes the
// empty cache before the pointer is read.
bool HistoryPage::readFromPanel(TDevVelmar &dev)
{
    postPaging(dev, false);
    m_atOldest = false;
    m_pager.clearCache();
    m_types = channelTypes(dev);
    publishCache();
    const auto pointer = HistoryRequests::readPointer(dev);
    // When the pointer cannot be read, paging is switched back on before returning, so the buttons
    // do not stay disabled after the failure.
    if (!pointer) {
        dev.logFailure(QStringLiteral("Ошибка при чтении указателя истории"));
        postPaging(dev, true);
        return false;
    }
    // Paging is re-enabled whether or not the plan finished.
    const bool ok = showPlan(dev, m_pager.newest(*pointer));
    postPaging(dev, true);
    return ok;
}

// Any code other than back or forward is treated as a jump.
void HistoryPage::pagingJob(TDevVelmar &dev, quint8 code)
{
    dev.CancelRequested = false;
    const TDevVelmar::UiLock uiLock(dev);
    postPaging(dev, false);
    m_types = channelTypes(dev);
    std::optional<THistoryPager::Plan> plan;
    if (code == WorkerCommand::HistoryBack)
        plan = m_pager.backward();
    else if (code == WorkerCommand::HistoryForward)
        plan = m_pager.forward();
    else if (const int v = m_jumpTarget.exchange(-1); v >= 0)
        plan = m_pager.jump(quint16(v));
    // With no plan, the grid and m_atOldest stay as they were.
    if (plan) {
        m_atOldest = false;
        showPlan(dev, *plan);
    }
    // Before the first read or jump there is nothing to page through.
    postPaging(dev, m_pager.pointer().has_value());
}

// Reads the whole ring into the history file, merges what it read into the session cache and
// stores the outcome for lastFileResult.
void HistoryPage::historyFileJob(TDevVelmar &dev)
{
    dev.CancelRequested = false;
    TDevVelmar::UiLock uiLock(dev);
    const QString path = historyFile();
    FileResult result;
    // Written whole or not at all: the old file stays until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Не удалось создать файл %1: %2")
                           .arg(path, SystemErrors::fileError(file.error(), file.errorString()));
    } else if (const auto pointer = HistoryRequests::readPointer(dev); !pointer) {
        file.cancelWriting();
        result.error = QStringLiteral("Ошибка при чтении указателя истории");
    } else {
        m_types = channelTypes(dev);
        bool writeFailed = false;
        // A failed write also counts as a cancel, so reading from the panel stops at the first
        // short write.
        const auto cancelled = [&] { return writeFailed || dev.CancelRequested || dev.stopping(); };
        QList<QPair<quint16, QString>> read;
        result.records = HistoryPaging::historyToFile(
            *pointer, HistoryRequests::recordRequest(dev), m_types, cancelled,
            [&](const QByteArray &bytes) {
                // writeFailed is sticky: once set, it stays set for later chunks.
                writeFailed = writeFailed || file.write(bytes) != bytes.size();
            },
            [&](quint16 index, const HistoryPaging::Fetched &f) {
                // Records that were never fetched are not merged, so the cache holds only what the
                // panel actually returned.
                if (f.read)
                    read.append({index, f.record});
            });
        // What the file job read was read this session: the search and the
        // session export see it too.
        m_pager.merge(read, *pointer);
        publishCache();
        QMetaObject::invokeMethod(this, &HistoryPage::refilter, Qt::QueuedConnection);
        if (writeFailed) {
            file.cancelWriting();
            result.error = QStringLiteral("Ошибка записи в файл %1").arg(path);
        } else if (!file.commit()) {
            result.error =
                QStringLiteral("Не удалось записать файл %1: %2")
                    .arg(path, SystemErrors::fileError(file.error(), file.errorString()));
        } else if (result.records < int(*pointer)) {
            // What was read is kept, whole lines only, and the stop is said.
            result.error = QStringLiteral("Запись истории в файл прервана: записано %1 из %2")
                               .arg(result.records)
                               .arg(*pointer);
        } else {
            result.ok = true;
        }
    }
    if (result.ok)
        dev.log(QStringLiteral("История записана в файл %1 (%2 записей)")
                    .arg(path)
                    .arg(result.records));
    else
        dev.log(result.error);
    {
        // m_fileResult is shared with the main thread, so it is written under m_mutex.
        QMutexLocker lock(&m_mutex);
        m_fileResult = result;
    }
    // The UI lock is released before historyFileDone is queued to the main thread.
    uiLock.unlock();
    QMetaObject::invokeMethod(
        this, [this, ok = result.ok] { Q_EMIT historyFileDone(ok); }, Qt::QueuedConnection);
}

void HistoryPage::eraseJob(TDevVelmar &dev)
{
    TDevVelmar::UiLock uiLock(dev);
    dev.runOnMain([this] {
        // The notice is looked up in the window or created once, then reused through m_waiting.
        if (!m_waiting) {
            m_waiting = window()->findChild<WaitingNotice *>();
            if (!m_waiting)
                m_waiting = new WaitingNotice(window());
        }
        m_waiting->showCentred();
    });
    if (!HistoryRequests::erase(dev))
        dev.queue()->PostMessage(QStringLiteral("Панель не подтвердила удаление истории"));
    // The panel is rebooted even if it did not confirm the erase; the failure is only reported as
    // a message.
    dev.RebootPanel();
    dev.runOnMain([this] {
        if (m_waiting)
            m_waiting->hide();
    });
    uiLock.unlock();
    // The session ends as if the user disconnected: the worker's end clicks
    // the toolbar's disconnect button.
    dev.worker()->Stop();
}

/*
 * A test double for pages. Each read and write records its page code in a mutex-guarded list
 * shared through PageTraffic, then sends "+l" to the device. The page whose code equals holdCode
 * blocks in its read until cancel or stop, and flags holding meanwhile. The accessors return
 * copies under the lock, so tests can read the lists while the worker appends.
 */
#include "session_fixture.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"

#include <QDeadlineTimer>
#include <QThread>

QList<int> PageTraffic::reads() const
{
    QMutexLocker lock(&mutex);
    return readCodes;
}

QList<int> PageTraffic::writes() const
{
    QMutexLocker lock(&mutex);
    return writeCodes;
}

void PageTraffic::clear()
{
    QMutexLocker lock(&mutex);
    readCodes.clear();
    writeCodes.clear();
}

TrafficPage::TrafficPage(int code, PageTraffic *traffic)
    : TPlaceholderPage(code)
    , m_traffic(traffic)
{}

bool TrafficPage::readFromPanel(TDevVelmar &dev)
{
    {
        QMutexLocker lock(&m_traffic->mutex);
        m_traffic->readCodes.append(pageCode());
    }
    QString payload;
    const bool ok = dev.Request(QStringLiteral("+l"), payload,
                                {.endMarker = "OK\r", .timeoutMs = 2000, .attempts = 1});
    if (m_traffic->holdCode == pageCode()) {
        m_traffic->holding = true;
        const QDeadlineTimer bound(5000);
        // Polls every 5 ms. The 5-second bound ends the hold even if no cancel or stop ever comes.
        while (!dev.CancelRequested && !dev.stopping() && !bound.hasExpired())
            QThread::msleep(5);
        m_traffic->holding = false;
    }
    // The request's result is returned whether or not the read was held.
    return ok;
}

bool TrafficPage::writeToPanel(TDevVelmar &dev)
{
    {
        QMutexLocker lock(&m_traffic->mutex);
        m_traffic->writeCodes.append(pageCode());
    }
    QString payload;
    return dev.Request(QStringLiteral("+l"), payload,
                       {.endMarker = "OK\r", .timeoutMs = 2000, .attempts = 1});
}

void TrafficPage::rebootAndReconnect()
{
    TModem *worker = m_dev ? m_dev->worker() : nullptr;
    // Without an attached device or worker, nothing is done.
    if (!worker)
        return;
    worker->SetCommand(25);
    // The worker's thread is joined before the queue is drained and the window is asked to
    // reconnect.
    m_dev->queue()->joinThread(worker);
    m_dev->queue()->DrainQueue();
    Q_EMIT reconnectRequested();
}

QList<TPageBase *> trafficPages(PageTraffic *traffic)
{
    QList<TPageBase *> pages;
    // One page for each registry code, in creation order. The pages are not parented here.
    for (int code : PageRegistry::creationOrder())
        pages.append(new TrafficPage(code, traffic));
    return pages;
}

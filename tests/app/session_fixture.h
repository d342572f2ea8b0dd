#pragma once

#include "link/DevVelmar.h"
#include "ui/PlaceholderPage.h"

#include <QList>
#include <QMutex>

#include <atomic>

// Pages that talk to the panel: each read and write asks "+l" and notes its
// page code, so a test sees which pages ran and in which order. One page can
// be told to hold its read until the operation is cancelled.
struct PageTraffic
{
    QList<int> reads() const;
    QList<int> writes() const;
    void clear();

    mutable QMutex mutex;
    QList<int> readCodes;
    QList<int> writeCodes;
    std::atomic<int> holdCode{0};    // this page's read waits for the cancel
    std::atomic_bool holding{false}; // it is waiting now
};

class TrafficPage : public TPlaceholderPage
{
    Q_OBJECT
public:
    TrafficPage(int code, PageTraffic *traffic);

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    bool childPagePresent(int) const override { return true; }
    void attachDevice(TDevVelmar *dev) override { m_dev = dev; }
    // As a page's reboot button does it: reboot, wait for the worker to end,
    // then ask the window for a new connection.
    void rebootAndReconnect();
    void adaptToPanel(const PanelIdentity &id) override { adaptedBuild = id.FirmwareBuild; }
    void pageReadRequested() override { ++readRequests; }

    int adaptedBuild = 0;
    int readRequests = 0;

private:
    PageTraffic *m_traffic;
    TDevVelmar *m_dev = nullptr;
};

QList<TPageBase *> trafficPages(PageTraffic *traffic);

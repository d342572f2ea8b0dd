#pragma once

class TDevVelmar;
struct PanelIdentity;

// What the device object needs of a settings page. Pages are widgets; this
// interface keeps the link layer free of them. read/write run on the worker
// and touch controls only through the queue and TOutArray::RunOnMain.
class TPanelPage
{
public:
    virtual ~TPanelPage() = default;
    virtual int pageCode() const = 0;
    // Each returns false when the page reported a failure.
    virtual bool readFromPanel(TDevVelmar &) { return true; }
    virtual bool writeToPanel(TDevVelmar &) { return true; }
};

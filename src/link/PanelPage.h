#pragma once

#include <atomic>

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
    // Runs once the page was read as the page asked for, after the pages read
    // with it; never when it is read as another page's coupled page.
    virtual bool afterOwnRead(TDevVelmar &) { return true; }

    // The page's values came from somewhere this run: read from the panel,
    // loaded from a file that holds its section, or edited by the installer.
    // Compare leaves out a page that holds nothing of the kind.
    std::atomic_bool sourced{false};
};

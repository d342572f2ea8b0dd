// The relay page on the worker: the read of the relay table and presence and
// the write of the relay's states and the table.
#include "RelayPage.h"

#include "RelayMemory.h"
#include "RelaySteps.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"

using namespace RelaySteps;
using PageKit::Run;

bool RelayPage::readFromPanel(TDevVelmar &dev)
{
    const Pages pages = family();
    RelayMemory &table = memory(dev);
    QList<Step> steps;
    // The table is kept for the write, not shown here.
    if (table.reread())
        steps += tableRead(table);
    steps += presenceRead(pages);
    return Run(dev, this, QString()).run(steps);
}

bool RelayPage::writeToPanel(TDevVelmar &dev)
{
    const Pages pages = family();
    auto snapshot = std::make_shared<Snapshot>();
    const QList<Step> steps = QList<Step>{stateWrite(m_relay, snapshot, requestTimeoutMs)} +
                              tableWrite(memory(dev), snapshot);
    return Run(dev, this, QString()).run(steps, takeSnapshot(pages, snapshot));
}

// The relays overview on the worker: the read and write of the relay table
// and presence, and the clearing of every relay setting.
#include "RelaysOverviewPage.h"

#include "RelayMemory.h"
#include "RelaySteps.h"

#include "link/DevVelmar.h"

using namespace RelaySteps;
using PageKit::Run;

bool RelaysOverviewPage::readFromPanel(TDevVelmar &dev)
{
    const Pages pages = family();
    RelayMemory &table = memory(dev);
    // The steps run in this order: presence, marking the table for rereading, the table itself,
    // presence again, then showing the table on the family's pages.
    const QList<Step> steps = presenceRead(pages) + QList<Step>{markReread(table)} +
                              tableRead(table) + presenceRead(pages) +
                              QList<Step>{showTable(pages, table)};
    return Run(dev, this, QString()).run(steps);
}

bool RelaysOverviewPage::writeToPanel(TDevVelmar &dev)
{
    const Pages pages = family();
    // The same snapshot object is handed to the table write steps and to takeSnapshot.
    auto snapshot = std::make_shared<Snapshot>();
    return Run(dev, this, QString())
        .run(tableWrite(memory(dev), snapshot), takeSnapshot(pages, snapshot));
}

void RelaysOverviewPage::clearRelays(TDevVelmar &dev)
{
    // The UI lock is held for the whole clear, and any earlier cancel request is dropped first. On
    // a failed send only the error is logged and the memory is left as it was.
    const TDevVelmar::UiLock lock(dev);
    dev.CancelRequested = false;
    if (!dev.SendChecked(QStringLiteral("+de"))) {
        dev.log(QStringLiteral("Ошибка очистки настроек"));
        return;
    }
    // After a successful clear, the table is marked for rereading and the partitions are read
    // again.
    memory(dev).markReread();
    Run(dev, this, QString()).run({partitionRead(family())});
    dev.log(QStringLiteral("Настройки успешно очищены"));
}

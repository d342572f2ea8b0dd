#include "RelayMemory.h"

#include "link/DevVelmar.h"

namespace {
const QString kName = QStringLiteral("relayMemory");
}

RelayMemory::RelayMemory(QObject *parent)
    : QObject(parent)
{
    setObjectName(kName);
}

RelayMemory &RelayMemory::of(TDevVelmar &dev)
{
    // Pages attach on the main thread before any worker runs, so the first
    // call creates it there; later calls only find it.
    static std::mutex creating;
    std::lock_guard lock(creating);
    if (auto *m = dev.findChild<RelayMemory *>(kName, Qt::FindDirectChildrenOnly))
        return *m;
    return *new RelayMemory(&dev);
}

RelayCodec::ReactionTable RelayMemory::table() const
{
    std::lock_guard lock(m_mutex);
    return m_table;
}

void RelayMemory::setTable(const RelayCodec::ReactionTable &table)
{
    std::lock_guard lock(m_mutex);
    m_table = table;
}

bool RelayMemory::reread() const
{
    std::lock_guard lock(m_mutex);
    return m_table.reread;
}

void RelayMemory::markReread()
{
    std::lock_guard lock(m_mutex);
    m_table.reread = true;
}

/*
 * Holds the type and exit delay text that the partitions page last pushed for each of six
 * partitions, so other pages can query them. Indices outside 0..5 read as a default plain
 * partition, and writes to them are dropped.
 */
#include "PartitionsModel.h"

#include "PartitionsCodec.h"

PartitionsModel::PartitionsModel(QObject *parent)
    : QObject(parent)
{}

PartitionsModel::Partition PartitionsModel::at(int partition) const
{
    return partition >= 0 && partition < Count ? m_partitions[size_t(partition)] : Partition{};
}

bool PartitionsModel::assignable(int partition) const
{
    const Partition p = at(partition);
    return PartitionsCodec::assignable(p.day24, p.showcase);
}

// Emits nothing. The page announces changes separately, after every box has been pushed.
void PartitionsModel::setType(int partition, bool fire, bool day24, bool showcase)
{
    if (partition < 0 || partition >= Count)
        return;
    Partition &p = m_partitions[size_t(partition)];
    p.fire = fire;
    p.day24 = day24;
    p.showcase = showcase;
}

void PartitionsModel::setExitDelay(int partition, const QString &text)
{
    // The comparison is on text, so writing "030" over "030" sends no signal.
    if (partition < 0 || partition >= Count || m_partitions[size_t(partition)].exitDelay == text)
        return;
    m_partitions[size_t(partition)].exitDelay = text;
    Q_EMIT exitDelayChanged(partition);
}

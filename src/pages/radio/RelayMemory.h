#pragma once

#include "RelayCodec.h"

#include <QObject>

#include <mutex>

class TDevVelmar;

// The relay reaction table the overview and the five relay pages share, with
// its re-read flag. One per device object (a child of it), so every page
// attached to the same device finds the same memory. Any thread.
class RelayMemory : public QObject
{
    Q_OBJECT
public:
    static RelayMemory &of(TDevVelmar &dev);

    RelayCodec::ReactionTable table() const;
    void setTable(const RelayCodec::ReactionTable &table);
    bool reread() const;
    // Registration, deletion, the clear-all command and every overview read
    // make the next use read the table from the panel again.
    void markReread();

private:
    explicit RelayMemory(QObject *parent);

    mutable std::mutex m_mutex;
    RelayCodec::ReactionTable m_table;
};

#pragma once

#include <QObject>
#include <QString>

#include <array>

// The partitions as the partitions page shows them, for the pages that give
// loops, codes, radio sensors and key fobs to partitions. The partitions page
// writes it as its boxes and edits change (read, load, edit, clear,
// defaults); the others read it and listen. One per device
// (TDevVelmar::shared), main thread only; partitions are indices 0..5.
class PartitionsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 6;

    struct Partition
    {
        bool fire = false;
        bool day24 = false;
        bool showcase = false;
        QString exitDelay = QStringLiteral("000");
        bool operator==(const Partition &) const = default;
    };

    explicit PartitionsModel(QObject *parent = nullptr);

    // A plain partition outside 0..5.
    Partition at(int partition) const;
    bool isFire(int partition) const { return at(partition).fire; }
    bool is24h(int partition) const { return at(partition).day24; }
    bool isShowcase(int partition) const { return at(partition).showcase; }
    QString exitDelayText(int partition) const { return at(partition).exitDelay; }
    // May codes and key fobs be given this partition?
    bool assignable(int partition) const;

    // "Пожарный" can be chosen: the loops are resistive. The loops page keeps
    // it; true while no loops page says otherwise.
    bool fireAllowed() const { return m_fireAllowed; }
    void setFireAllowed(bool allowed) { m_fireAllowed = allowed; }

    // The partitions page. The state comes first, then what it tells the
    // others, so a listener always reads the new state.
    void setType(int partition, bool fire, bool day24, bool showcase);
    void setExitDelay(int partition, const QString &text);
    void announceType(int partition) { Q_EMIT typeApplied(partition); }
    void announceDay24(int partition) { Q_EMIT day24Applied(partition); }
    void announceAssignable(int partition) { Q_EMIT changed(partition); }
    void announceDefaults() { Q_EMIT defaultsApplied(); }

    // What the other pages ask of the partitions page.
    void requestCheck() { Q_EMIT checkRequested(); }
    void requestPlainTypes() { Q_EMIT plainTypesRequested(); }
    void offerFire() { Q_EMIT fireOffered(); }

Q_SIGNALS:
    // A partition became, or stopped being, 24-hour or showcase: the codes,
    // key fobs and radio sensors re-check what they may be given.
    void changed(int partition);
    // The type rules of a partition ran (fire, 24-hour): loops in it follow.
    void typeApplied(int partition);
    // "24 часа" of a partition was set or cleared: its loops become instant.
    void day24Applied(int partition);
    // The exit delay shown for a partition changed (sent only on a change).
    void exitDelayChanged(int partition);
    // The partitions page took its defaults: the loops take theirs.
    void defaultsApplied();

    // The exit boxes of 24-hour and fire partitions are to be cleared and
    // disabled (the codes and key fob pages ask when shown, read, written
    // and loaded).
    void checkRequested();
    // The loops' defaults: every partition back to a plain one first.
    void plainTypesRequested();
    // The loops were made resistive: the fire boxes are offered again.
    void fireOffered();

private:
    std::array<Partition, Count> m_partitions{};
    bool m_fireAllowed = true;
};

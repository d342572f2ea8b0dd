#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

// The live reading of the wired input against the thresholds of one view:
// the zones as a coloured scale, a needle at the current level, the name of
// the zone it falls in and the resistance. Borderless; the loops page holds
// two of them (five-level and fire views).
class LoopGauge : public QWidget
{
    Q_OBJECT
public:
    explicit LoopGauge(QWidget *parent = nullptr);

    // Upper bounds of the zones (levels), one fewer than the zone names.
    void setZones(const QStringList &names, const QList<QColor> &colors);
    void setThresholds(const QList<int> &levels);
    QList<int> thresholds() const { return m_levels; }
    void setLevel(std::optional<int> level);
    std::optional<int> level() const { return m_level; }

    // The zone a level falls in: the first whose upper bound it does not pass.
    static int zoneOf(int level, const QList<int> &bounds);
    // The name shown now; empty without a reading.
    QString zoneText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QStringList m_names;
    QList<QColor> m_colors;
    QList<int> m_levels;
    std::optional<int> m_level;
};

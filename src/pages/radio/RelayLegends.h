#pragma once

#include <QPixmap>
#include <QSize>
#include <QToolButton>

// The images of the relay reactions, drawn by the program: one per legend
// index (0..12), the same on the page buttons, the legend and the picker.
namespace RelayLegends {
inline constexpr QSize ImageSize{38, 18};
QPixmap image(int legend);
} // namespace RelayLegends

// A reaction or state button of a relay page: its "tag" is the legend index
// and its image follows the tag, whoever sets it (the picker, the queue, a
// template).
class TRelayButton : public QToolButton
{
    Q_OBJECT
public:
    TRelayButton(QWidget *parent, const QString &name, int legend);
    int legend() const;
    void setLegend(int legend);
    // A state button offers only the first five legends.
    bool isState() const { return m_state; }
    void setState(bool state) { m_state = state; }

protected:
    bool event(QEvent *e) override;

private:
    void showLegend();
    bool m_state = false;
};

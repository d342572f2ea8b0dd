#pragma once

#include "StatusMapCodec.h"

#include "ui/PageBase.h"

#include <array>
#include <atomic>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// "Карта состояния датчиков" (page 33): the live state flags, charge and
// radio attenuation of the 32 radio sensors, refreshed every two seconds
// while the page is shown and auto refresh is on. It is never read or
// written as a settings page and keeps nothing in settings files.
class StatusMapPage : public TPageBase
{
    Q_OBJECT
public:
    explicit StatusMapPage(QWidget *parent = nullptr);

    void attachDevice(TDevVelmar *dev) override;
    void sessionChanged(bool connected) override;
    void activated() override;
    void deactivated() override;
    // A read command starts the cycle over: the next refresh covers all 32.
    void pageReadRequested() override { m_counter = 0; }

    // Worker command 40: one refresh of a half (or of both).
    void refresh(TDevVelmar &dev);

    // Cell colours as the grid paints them (row 0 is the header); 0 is the
    // grid's normal drawing. The worker writes them, the main thread paints.
    QRgb cellColour(int column, int row) const;
    int counter() const { return m_counter; }
    bool autoRefresh() const { return m_autoRefresh; }

    QTableWidget *RzStringGrid1;
    QLabel *lbNote;
    QCheckBox *CheckBox1;
    QPushButton *Button1;
    QTimer *Timer1;

private:
    void button1Clicked();
    void timerTick();
    // The timer runs while the page is shown, a session exists and auto
    // refresh is on and not paused by the check box.
    void followTimer();
    void setCellColour(int column, int row, QRgb colour);
    void postText(TDevVelmar &dev, int column, int row, const QString &text);
    void updateCharge(TDevVelmar &dev);

    std::array<std::atomic<QRgb>, StatusMapCodec::Columns * StatusMapCodec::Rows> m_colours{};
    std::atomic<int> m_counter{0};
    TDevVelmar *m_dev = nullptr;
    bool m_connected = false;
    bool m_shown = false;
    bool m_autoRefresh = false;
};

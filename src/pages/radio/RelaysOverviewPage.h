#pragma once

#include "RadioDevicePage.h"
#include "RelayCodec.h"
#include "RelaySteps.h"

#include "ui/PageBase.h"

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class RelayFamily;
class RelayMemory;

// "Радиореле" (page 500): which of the five radio relays the panel holds,
// their registration and deletion, and the clear-all command (worker command
// 42). Reading it reads the reaction table for the five relay pages.
class RelaysOverviewPage : public TPageBase, public IRadioDevicePage
{
    Q_OBJECT
public:
    explicit RelaysOverviewPage(QWidget *parent = nullptr);

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    void attachDevice(TDevVelmar *dev) override;
    QList<QObject *> lockedControls() const override;
    bool childPagePresent(int code) const override;
    void saveSettings(IniFile &) override {}
    void loadSettings(const IniFile &) override {}

    // IRadioDevicePage (worker): number is 0..4 for a deletion, 1..5 for a registration.
    void radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number) override;
    void radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar typeCode) override;

    // Worker: shows relay 1..5 present or absent (indicator, button tag and caption).
    void postPresence(TDevVelmar &dev, int relay, bool present);
    // Worker: command 42.
    void clearRelays(TDevVelmar &dev);
    // Main thread: what the overview last showed.
    bool relayPresent(int relay) const;

    static QColor presentColor() { return QColor(0, 128, 0); }
    static QColor absentColor() { return QColor(255, 0, 0); }

    QGroupBox *GroupBox1;
    std::array<QLabel *, RelayCodec::Relays> RzLabel{};
    std::array<QFrame *, RelayCodec::Relays> Shape{};
    std::array<QPushButton *, RelayCodec::Relays> AddDelBut{};
    QPushButton *Button1;
    QLabel *lbNote;
    QTextBrowser *r24hinfo;

private:
    void addDelClicked(int relay);
    RelayMemory &memory(TDevVelmar &dev);
    // The overview and the relay pages of the attached device.
    RelaySteps::Pages family() const;

    TDevVelmar *m_dev = nullptr;
    RelayMemory *m_memory = nullptr;
    RelayFamily *m_family = nullptr;
};

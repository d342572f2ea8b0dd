#pragma once

#include "RadioDevicePage.h"

#include "ui/GenericSettingsPage.h"

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Настройки радиоклавиатур" (page 45): which of the six radio keypads are
// registered, shown twice (a table and a row of indicators), with the
// buttons that register or delete one. Read only: a write sends nothing.
class KeypadsPage : public GenericSettingsPage, public IRadioDevicePage
{
    Q_OBJECT
public:
    explicit KeypadsPage(QWidget *parent = nullptr);

    void attachDevice(TDevVelmar *dev) override;
    bool readFromPanel(TDevVelmar &dev) override;

    // Worker thread: number is the panel's (0..5; 6 has no slot here).
    void radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number) override;
    // Worker thread: number is the slot 1..6.
    void radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar typeCode) override;

    // The buttons' captions are kept in settings files and tell after a load
    // which keypads are registered.
    bool loadsButtonCaptions() const override { return true; }
    void loadSettings(const IniFile &ini) override;

    // Slot 1..6 registered: its table button says "Удалить".
    bool present(int slot) const;
    // Main thread: shows slot 1..6 registered or absent.
    void showSlot(int slot, bool present);

    QGroupBox *GroupTable;
    QGroupBox *GroupIndicators;
    std::array<QLabel *, 6> lbNum{};
    std::array<QLineEdit *, 6> etState{};
    std::array<QPushButton *, 6> badd{};
    std::array<QFrame *, 6> Shape{};
    std::array<QLabel *, 6> lbKeypad{};
    std::array<QPushButton *, 6> AddDelBut{};

private:
    void slotClicked(int slot);
    // Worker thread, through the queue.
    void postSlot(TDevVelmar &dev, int slot, bool present);

    TDevVelmar *m_dev = nullptr;
};

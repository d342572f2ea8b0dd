#pragma once

#include "RadioDevicePage.h"
#include "SensorCodec.h"

#include "pages/general/PartitionsModel.h"
#include "ui/GenericSettingsPage.h"

#include <QPointer>

#include <array>
#include <atomic>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

// "Настройка радиодатчиков" (page 12): the 32 radio sensor slots with their
// type, partition, entry delay and zone type, and the buttons that register
// or delete a sensor.
class RadioSensorsPage : public GenericSettingsPage, public IRadioDevicePage
{
    Q_OBJECT
public:
    static constexpr int Slots = SensorCodec::Slots;

    explicit RadioSensorsPage(QWidget *parent = nullptr);

    // Worker side (RadioSensorsSteps.cpp).
    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    void radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number) override;
    void radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar typeCode) override;
    // Only marked present: its type, partition and zone stay as the page holds them.
    void radioDevicePresent(TDevVelmar &dev, RadioDevice kind, int number) override;

    void clearPage(int, int) override;
    void defaults() override;
    void attachDevice(TDevVelmar *dev) override;
    QList<QObject *> lockedControls() const override;
    void activated() override;
    bool loadsButtonCaptions() const override { return true; }
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;
    QStringList sentWhileInactive() const override;

    // The zone rules of slot n (0-based), then the fixed-zone rule of every slot.
    void applyZoneRules(int n);
    // The lists a slot can use, from its type and zone.
    void refreshSlot(int n);
    bool present(int n) const;
    // The partitions (the device's model once attached): a partition that
    // becomes, or stops being, a 24-hour one takes the delay and zone type of
    // its sensors back to the first entries.
    void setPartitions(PartitionsModel *model);

    // Main thread: the operating mode the window shows (the session's mode
    // by default); reads and writes
    // return the panel to its working mode when it reads "Рабочий".
    std::function<QString()> shownMode;

    // The type code the panel last gave each slot (F: none known). A code
    // that has no text is written back from here, since the text cannot
    // tell it. Worker writes, main thread reads.
    std::array<std::atomic<int>, Slots> panelType;

    struct Slot
    {
        QLabel *lbN;
        QLineEdit *etT;
        QComboBox *cbR, *cbZ, *cbZn;
        QPushButton *btnAdd;
    };
    std::array<Slot, Slots> slot{};
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QMenu *PopupMenu1;
    QAction *nCopy, *nInsert, *N2, *N3;

    // The slot under the last mouse press on a number or type (0-based).
    int menuSlot = 0;
    // The slot whose button was pressed last (0-based).
    int currentSlot = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    QWidget *buildTab(int first, const QString &title, const char *groupName);
    void markPresent(int n, bool present);
    void addClicked(int n);
    void copySlot();
    void insertSlot();
    void applyToAll(bool sameType);
    SensorCodec::Lists lists(int n) const;
    void setLists(int n, const SensorCodec::Lists &l);
    void fixedZoneRule();
    void emptySlots();

    void partition24hChanged(int k);

    TDevVelmar *m_dev = nullptr;
    QPointer<PartitionsModel> m_partitions;
    std::array<bool, SensorCodec::Partitions> m_day24{};
    std::optional<SensorCodec::Lists> m_copied;
};

#pragma once

#include "FobCodec.h"
#include "RadioDevicePage.h"

#include "pages/general/PartitionsModel.h"
#include "ui/GenericSettingsPage.h"

#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

// "Настройка радиобрелоков" (page 8): the 16 key fobs, the partitions each
// may arm and disarm, and the buttons that register or delete a fob.
class KeyFobsPage : public GenericSettingsPage, public IRadioDevicePage
{
    Q_OBJECT
public:
    static constexpr int Fobs = FobCodec::Fobs;
    static constexpr int Partitions = FobCodec::Partitions;

    explicit KeyFobsPage(QWidget *parent = nullptr);

    // Worker side (KeyFobsSteps.cpp).
    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    void radioDeviceDeleted(TDevVelmar &dev, RadioDevice kind, int number) override;
    void radioDeviceAdded(TDevVelmar &dev, RadioDevice kind, int number, QChar typeCode) override;

    void clearPage(int, int) override;
    void defaults() override;
    void attachDevice(TDevVelmar *dev) override;
    QList<QObject *> lockedControls() const override;
    void activated() override;
    // Saved with the other pages, but a file never changes the fobs.
    void loadSettings(const IniFile &) override {}
    bool loadsSettings() const override { return false; }

    bool present(int n) const;
    // A slot without a fob is never written: its boxes are not the page's to judge.
    void auditValues(QHash<QString, QString> &values) const override;
    // The partitions, for their showcase, 24-hour and assignable partitions:
    // the device's model once attached.
    void setPartitions(PartitionsModel *model);
    PartitionsModel *partitions() const { return m_partitions; }

    // Main thread: the operating mode the window shows (the session's mode by default).
    std::function<QString()> shownMode;

    struct Row
    {
        QLabel *lbN;
        QFrame *rlb;
        std::array<QCheckBox *, Partitions> cb;
        QPushButton *btnAdd;
    };
    std::array<Row, Fobs> row{};
    int currentFob = 0; // 0-based, the fob whose button was pressed last

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void boxClicked(int n, int k);
    void assignabilityChanged(int k);
    void markPresent(int n, bool present);
    void addClicked(int n);

    TDevVelmar *m_dev = nullptr;
    QPointer<PartitionsModel> m_partitions;
};

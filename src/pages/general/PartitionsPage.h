#pragma once

#include "PartitionsCodec.h"

#include "ui/GenericSettingsPage.h"

#include <array>
#include <atomic>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class PartitionsModel;

// "Настройка разделов" (page 13): the six partitions with their type
// (ordinary, 24-hour, fire, showcase), siren, exit delay and options, and the
// settings shared by all partitions. Writes the partitions model the loops,
// codes, radio sensors and key fobs read; runs the partition check they ask for.
class PartitionsPage : public GenericSettingsPage
{
    Q_OBJECT
public:
    static constexpr int Count = PartitionsCodec::Count;

    explicit PartitionsPage(QWidget *parent = nullptr);

    // Worker side (PartitionsSteps.cpp).
    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;

    void clearPage(int, int) override;
    void defaults() override;
    void adaptToPanel(const PanelIdentity &id) override;
    // The device's partitions model replaces the page's own.
    void attachDevice(TDevVelmar *dev) override;
    void activated() override;
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;
    void auditValues(QHash<QString, QString> &values) const override;
    QStringList sentWhileInactive() const override;

    // The model this page writes: the device's once attached, its own before.
    PartitionsModel *partitions() const { return m_model; }

    // The page's own view (main thread); partitions are indices 0..5.
    bool isFire(int partition) const;
    bool is24h(int partition) const;
    bool isShowcase(int partition) const;
    QString exitDelayText(int partition) const;
    // The partition check: the "EXIT" box of a 24-hour or fire partition is
    // disabled and cleared, the others enabled. The codes and key fob pages
    // ask for it (the model's checkRequested) when shown, read, written and loaded.
    void partitionCheck();
    // May codes and key fobs be given this partition?
    bool assignable(int partition) const;
    // The exit delay of an ordinary partition only.
    void exitDelayRule();
    // "Пожарный" can be chosen (resistive loops).
    void setFireAllowed(bool allowed);
    // The partitions part of the defaults (states, flags, delays, numbers).
    void resetPartitionFlags();
    // The columns the settings file shows.
    void showColumns(bool quickEmpty, bool fire, bool reported);
    // The build of the connected panel decides the columns and groups.
    void applyBuild(int build);

    // The state digit each partition had when last read (worker writes, main reads).
    std::array<std::atomic<int>, Count> lastState{};
    // The page holds the panel's quick-arming and empty-log flags of a
    // partition (read, or loaded from a file that has them), and the fire
    // possibility mask: a write sends them even where their columns are hidden.
    std::array<std::atomic_bool, Count> quickHeld{};
    std::atomic_bool firePossibleHeld{false};

    // Controls by their names, for the tests.
    std::array<QLineEdit *, Count> etState{}, meIN{};
    std::array<QCheckBox *, Count> cbQuick1{}, cbQuick2{}, cbEmpty{}, cbSiren{}, ko{}, cb24h{},
        Showcase{}, pp{}, cbFire{}, exitBox{};
    std::array<QComboBox *, Count> cbR{};
    QWidget *QuickGroup, *RzGroupBox10, *ShowcaseGroupBox, *RzGroupBox16, *RzGroupBox12, *RazdGroup;
    QLineEdit *eca, *etSyr, *MaskEdit1;
    QCheckBox *cbWithoutLimit, *CheckBox7, *cbSyr1;
    QLabel *lca, *lbWithoutLimit, *Label11, *lbSyr, *lbSyr1, *lbs, *Label8, *Label9, *Label6,
        *lbExit;
    QGroupBox *rrr3, *SirenModes;
    std::array<QWidget *, 3> sirenColumn{};
    // Siren mode buttons [column][row]: burglary (rb31..), fire possibility
    // (rb21..), fire (rb11..).
    std::array<std::array<QRadioButton *, 4>, 3> rb{};

private:
    void buildForm();
    void fireChanged(int n);
    void day24Changed(int n);
    void showcaseChanged(int n);
    void afterTypeChange(int n);
    void applyTypeRules();
    bool any24h() const;
    void useModel(PartitionsModel *model);
    // The model follows the boxes of partition n as they change.
    void syncType(int n);

    TDevVelmar *m_dev = nullptr;
    PartitionsModel *m_model = nullptr;
    int m_build = 999;
    bool m_showFire = false;
    bool m_fromFire = false;
    bool m_fixing = false;
};

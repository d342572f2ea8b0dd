#pragma once

#include "LoopsCodec.h"
#include "PartitionsModel.h"

#include "ui/GenericSettingsPage.h"

#include <QPointer>

#include <array>
#include <atomic>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TTrislider;
class LoopGauge;

// "Параметры шлейфов" (page 1): the two wired loops on the one analogue
// input, their thresholds (five levels, or four for a fire loop) on two
// multi-thumb sliders, the nominal resistors, the panel-wide loop switches
// and the live level of the input. Follows the partitions model: a loop's
// partition decides whether it is a fire loop and shows its exit delay.
class LoopsPage : public GenericSettingsPage
{
    Q_OBJECT
public:
    explicit LoopsPage(QWidget *parent = nullptr);

    // Worker side (LoopsSteps.cpp).
    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    bool afterOwnRead(TDevVelmar &dev) override;

    void clearPage(int, int) override;
    void defaults() override;
    void adaptToPanel(const PanelIdentity &id) override;
    void attachDevice(TDevVelmar *dev) override;
    void activated() override;
    void loadSettings(const IniFile &ini) override;
    QStringList sentWhileInactive() const override;

    // The partitions this page follows: the device's model once attached.
    void setPartitions(PartitionsModel *model);
    PartitionsModel *partitions() const { return m_partitions; }

    // Rules the partitions model sets off (main thread); partitions are indices 0..5.
    void fireLoopRule(int partition);
    // A 24-hour change: the loops of the partition become instant, no delay.
    void partition24hChanged(int partition);
    void refreshExitMirrors();
    bool resistive() const;
    // The loops part of the defaults: partition 6, open normal state, no delays.
    void resetLoops();
    // The live level of the input (main thread).
    void showLevel(int level);
    // Threshold levels as the edits of the five-level view hold them.
    LoopsCodec::Levels levels() const;
    bool fireView() const { return m_fireView; }
    bool isFireLoop(int loop) const { return m_fire[loop]; }

    // Controls by their names, for the tests.
    std::array<QLineEdit *, 2> etState{}, meTO{}, meIN{};
    std::array<QComboBox *, 2> cbNorm{}, cbZn{}, cbRazdNum{};
    std::array<QLabel *, 2> imFire{};
    std::array<QLineEdit *, 5> five{};
    std::array<QLineEdit *, 4> four{};
    std::array<QLineEdit *, 3> etNomZone{};
    TTrislider *tsn1, *ts2n1;
    QLineEdit *etKOMtsn1, *etKOMts2n1;
    LoopGauge *sensor1, *sensor2;
    QWidget *pSensor1, *pSensor2, *p1n1, *p2n1, *KTSPanel, *imResistive, *imDry;
    QGroupBox *RzGroupBox1, *RzGroupBox2, *GroupBox2, *RzGroupBox2n1;
    QRadioButton *RadioButton1, *RadioButton2, *rzt0, *rzt1;
    QCheckBox *KTSCheckBox;
    QLabel *Label3, *Label4;
    QPushButton *btn1;

private:
    // The last read gave every value (worker writes and reads it).
    std::atomic_bool m_readGaveAll{false};

    void buildForm();
    QWidget *buildLoops();
    QWidget *buildThresholds();
    QWidget *buildCircuit();
    // The sliders and the other view follow the five-level edits.
    void followFiveEdits();
    void followFourEdits();
    void fiveSliderMoved();
    void fourSliderMoved();
    void setFireView(bool fire);
    void delayChanged(int loop);
    void zoneRule(int loop);
    void partitionChosen(int loop);
    void loopTypeClicked();
    void eventsClicked();
    void thresholdsButtonClicked();
    void applyLoopType();
    void updateSensors();
    void setFireLoop(int loop, bool fire);
    bool ktsAvailable() const;

    TDevVelmar *m_dev = nullptr;
    QPointer<PartitionsModel> m_partitions;
    int m_build = 999;
    int m_board = 1;
    bool m_fireView = false;
    std::array<bool, 2> m_fire{};
    bool m_thresholdsOpen = false;
    bool m_fixing = false;
    bool m_connected = false;
};

#pragma once

#include "ui/PageBase.h"

#include <array>
#include <atomic>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// "Системные события" (page 20): daily auto-tests, the additional auto-test,
// the restart and mains events with the mains delay, and the tamper event.
// Built on the plain form class: its own clear, defaults and reset.
class SystemEventsPage : public TPageBase
{
    Q_OBJECT
public:
    explicit SystemEventsPage(QWidget *parent = nullptr);

    void clearPage(int, int) override;
    void resetMarks() override;
    // ApplyDefaults (lists by index), then restarts are reported.
    void defaults() override;
    // Before a read: the mains delay back to its default mark.
    void prepareRead() override;
    void adaptToPanel(const PanelIdentity &id) override;
    // "formATests"/"minDelay": the upper limit of the mains delay.
    void applyProgramOptions(IniFile *config) override;

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    // An unused time travels in the file as the panel holds it.
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;

    // The panel's hour and minute of each auto-test beyond the count (-1: not
    // held). A write sends them back until the installer changes the count or
    // that time; the lists show the unused times as 0. Worker writes, main reads.
    std::array<std::atomic_int, 3> heldHour{}, heldMinute{};
    void dropHeld(int test);
    // The "+PO" characters beside the mains flag as the panel has them (see
    // SystemEventsCodec::mainsHeld); empty: none read or loaded. Main thread.
    QString heldMains;

    int minDelay() const { return m_minDelay; }
    void setMinDelay(int limit);
    // Shows the groups of the firmware build (below 44: "+AA"; from 44: "+aa"
    // and the tamper event; from 35: the battery note).
    void applyBuild(int build);

    QComboBox *ComboBox1;
    QLabel *Label1;
    QLabel *Label3;
    std::array<QComboBox *, 3> cbH{};
    std::array<QComboBox *, 3> cbM{};
    std::array<QLabel *, 3> lbH{};
    std::array<QLabel *, 3> lbM{};
    QGroupBox *GroupAutoTests;
    QGroupBox *GroupBox2;
    QLabel *laa;
    QLineEdit *caa;
    QGroupBox *DeltaATest;
    QComboBox *DeltaHours;
    QComboBox *DeltaMinuts;
    QLabel *Label5;
    QLabel *Label6;
    QCheckBox *cbRstEvent;
    QLabel *lRstEv;
    QCheckBox *cbVosst;
    QLabel *lbEvents;
    QLabel *ExInfo36;
    QCheckBox *cbAv121;
    QLineEdit *ewi;
    QLabel *lwi;
    QGroupBox *GroupTamper;
    QCheckBox *CheckBox1;
    QLabel *Label4;

private:
    void ewiChanged();
    void caaChanged();

    int m_minDelay = 255;
    bool m_fixing = false;
};

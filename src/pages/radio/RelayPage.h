#pragma once

#include "RelayCodec.h"
#include "RelaySteps.h"
#include "RelayTemplate.h"

#include "ui/PageBase.h"

#include <QPointer>

#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class RelayFamily;
class RelayMemory;
class TRelayButton;

// "Радиореле 1" .. "Радиореле 5" (pages 501..505): one class, one object per
// relay. Six output tabs, each with the reactions of the output to five
// events of six partitions and its three states; the relay's partition; the
// templates. The reaction table behind the buttons is shared with the other
// relay pages and the overview (RelayMemory).
class RelayPage : public TPageBase
{
    Q_OBJECT
public:
    explicit RelayPage(int relay, QWidget *parent = nullptr);

    int relay() const { return m_relay; }

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    void attachDevice(TDevVelmar *dev) override;
    void activated() override;
    QList<QObject *> lockedControls() const override;
    // Not in the settings files: their values live in the panel and the templates.
    void saveSettings(IniFile &) override {}
    void loadSettings(const IniFile &) override {}

    // Buttons by output, partition, event and by output, block (any thread:
    // fixed once the page is built).
    TRelayButton *reactionButton(int output, int partition, int event) const;
    TRelayButton *stateButton(int output, int block) const;

    // Main thread.
    RelayCodec::PageReactions reactions() const;
    RelayCodec::States states() const;
    RelayTemplate::Legends templateLegends() const;
    void applyLegends(const RelayTemplate::Legends &legends);
    void refillTemplates(const QString &select = {});
    // The legend picker for a button (the page's buttons use it on click).
    void pickLegend(TRelayButton *button, const QPoint &at);

    QGroupBox *MainGroup;
    QLabel *RzLabel67;
    QComboBox *SectionNumberCombo;
    QComboBox *TemplatesComboBox;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    QPushButton *BitBtn1, *BitBtn2;
    QTabWidget *MainPageControl;
    QFrame *ButtonGroup;

private:
    QWidget *buildTab(int output);
    void templateChosen(int index);
    void saveTemplate();
    void saveTemplateAs(const QString &name);
    void deleteTemplate();
    void tell(const QString &name, const QString &text);
    void postCommand(quint8 code);

    RelayMemory &memory(TDevVelmar &dev);
    // The overview and the relay pages of the attached device.
    RelaySteps::Pages family() const;

    int m_relay;
    TDevVelmar *m_dev = nullptr;
    RelayMemory *m_memory = nullptr;
    RelayFamily *m_family = nullptr;
    std::array<TRelayButton *, RelayCodec::ReactionButtons> m_reactions{};
    std::array<TRelayButton *, RelayCodec::StateButtons> m_states{};
    std::array<QToolButton *, RelayCodec::Legends> m_pickerItems{};
    QPointer<TRelayButton> m_picking;
};

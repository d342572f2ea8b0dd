#pragma once

#include "ChannelsCodec.h"
#include "GprsOnlineFlag.h"

#include "ui/PageBase.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Каналы связи" (page 10): eight channels (number and transmission type),
// grouped into directions by the "И"/"Или" links, the transition mode between
// directions and the GPRS online flag shared with the GPRS page.
class ChannelsPage : public TPageBase
{
    Q_OBJECT
public:
    explicit ChannelsPage(QWidget *parent = nullptr);

    void clearPage(int, int) override;
    void resetMarks() override;
    void defaults() override;
    // The reset before a read: no types, every link "Или", GPRS online off.
    void prepareRead() override;
    void adaptToPanel(const PanelIdentity &id) override;
    // The device's GPRS flag replaces the page's own; the page answers for
    // the device's channel names.
    void attachDevice(TDevVelmar *dev) override;

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    void auditValues(QHash<QString, QString> &values) const override;

    // For the event history: the panel type code of channel n (1..8),
    // ChannelsCodec::NoType when it is not in use, and its short name ("GPRS IP1",
    // "SMS на inet-сервер", ...). The name follows the type, not the list
    // position, so it is the same with GPRS online on or off.
    int channelTypeCode(int n) const;
    QString channelShortName(int n) const;

    // Moves used rows up over unused ones (also run on show and before a write).
    void compact();
    // Rebuilds the type lists for the flag state, keeping the types chosen.
    void rebuildTypeLists();
    void setGprsOnline(bool on);
    bool gprsOnline() const;
    // A type the list does not offer, as the read found it in row n (0..7):
    // an item of its own, selected (main thread).
    void holdType(int n, int code);
    // Row n shows a held type; -1: not held, else the row it was read in.
    int heldFrom(int n) const;
    // The held type's row goes in the file beside the list's index.
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;
    // The flag the GPRS page shares: the device's once attached.
    GprsOnlineFlag *gprsFlag() const { return m_gprsFlag; }

    std::array<QLabel *, ChannelsCodec::Channels> lb{};
    std::array<QLineEdit *, ChannelsCodec::Channels> etP{};
    std::array<QComboBox *, ChannelsCodec::Channels> cb{};
    // rbAnd[n] is "И" and rbOr[n] "Или" of the link after channel n+1
    // (rb(2n+1) and rb(2n+2)).
    std::array<QRadioButton *, ChannelsCodec::Links> rbAnd{};
    std::array<QRadioButton *, ChannelsCodec::Links> rbOr{};
    QCheckBox *CheckBox1;
    QLabel *Label6;
    QRadioButton *rdo1;
    QRadioButton *rdo2;
    QLabel *ldo1;
    QLabel *ldo2;

Q_SIGNALS:
    // The GPRS online flag changed (by the user, a read or a settings file).
    void gprsOnlineChanged(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // heldRow >= 0: a type the list does not offer gets an item of its own.
    void fillTypeList(QComboBox *list, bool gprsOnline, int code, int heldRow = -1);
    // The flag's value changed, by whatever means: the lists follow it.
    void gprsChanged(bool on);
    // The installer clicked the flag: the types it no longer allows go.
    void gprsClicked(bool on);
    void recolour();
    ChannelsCodec::Rows rows() const;
    void setRows(const ChannelsCodec::Rows &rows);
    void setAllNoType();
    void setAllOr();
    void useFlag(GprsOnlineFlag *flag);

    GprsOnlineFlag *m_gprsFlag = nullptr;
};

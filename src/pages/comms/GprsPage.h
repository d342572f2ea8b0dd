#pragma once

#include "GprsCodec.h"

#include "ui/PageBase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// "Настройка GPRS" (page 17): the SIM's packet-data access, the main and
// backup monitoring servers with their identification passwords, the pause
// between connection attempts, compression and the server wait time. The
// GPRS online flag (hidden here) follows the channels page.
class GprsPage : public TPageBase
{
    Q_OBJECT
public:
    explicit GprsPage(QWidget *parent = nullptr);

    void clearPage(int, int) override;
    void resetMarks() override;
    void defaults() override;
    void adaptToPanel(const PanelIdentity &id) override;
    void attachDevice(TDevVelmar *dev) override;
    // "GPRSDefaults": the operator's values an empty field is given.
    void applyProgramOptions(IniFile *config) override;
    QStringList secretControls() const override;
    // A pause between the list's items travels under a key of its own.
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;
    // The panel's pause no item shows (0: none) as the list's last item.
    void setPanelPause(int value);
    int panelPause() const { return m_panelPause; }
    void auditValues(QHash<QString, QString> &values) const override;

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;

    void setDefaultValues(const GprsCodec::Defaults &defaults);
    GprsCodec::Defaults defaultValues() const { return m_defaults; }

    QLineEdit *etSIM1Phone, *etSIM1ADDR, *etSIM1LOGIN, *etSIM1PSWD, *etSIM1IP, *etSIM1Port,
        *etSIM1SPSWD, *etServerAddr2, *etServerPort2, *etServerPswd2, *Edit1;
    QLabel *lbetSIM1SPSWD, *lbGPRSTimeOut, *lbP, *lbcb11, *Label1, *Label2;
    QCheckBox *cb11, *cbP;
    QComboBox *cbTime;

private:
    GprsCodec::Defaults m_defaults;
    int m_panelPause = 0;
};

#pragma once

#include "GprsCodec.h"

#include "ui/PageBase.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class ModelBinder;
class SettingsModel;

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

    // The value each setting takes from "defaults" and an empty field before
    // a write (setting id -> value).
    void setDefaultValues(const QHash<QString, QString> &defaults);
    QHash<QString, QString> defaultValues() const { return m_defaults; }
    // The page's settings; its controls are bound to it by object name.
    SettingsModel *model() const { return m_model; }

    QLineEdit *etSIM1Phone, *etSIM1ADDR, *etSIM1LOGIN, *etSIM1PSWD, *etSIM1IP, *etSIM1Port,
        *etSIM1SPSWD, *etServerAddr2, *etServerPort2, *etServerPswd2, *Edit1;
    QLabel *lbetSIM1SPSWD, *lbGPRSTimeOut, *lbP, *lbcb11, *Label1, *Label2;
    QCheckBox *cb11, *cbP;
    QComboBox *cbTime;

private:
    SettingsModel *m_model;
    ModelBinder *m_binder = nullptr;
    QHash<QString, QString> m_defaults;
    int m_panelPause = 0;
};

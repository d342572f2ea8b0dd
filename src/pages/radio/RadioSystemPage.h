#pragma once

#include "RadioDevicePage.h"
#include "RadioSystemCodec.h"

#include "ui/GenericSettingsPage.h"

#include <QPointer>

#include <functional>
#include <mutex>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class NewRadioSystemDialog;

// "Частотные настройки" (page 2): the radio system's characteristics, which
// only a reset changes, the few radio-wide settings, and the reset itself
// (worker command 27), which gives the panel a new key and channel and
// empties its device memory.
class RadioSystemPage : public GenericSettingsPage
{
    Q_OBJECT
public:
    explicit RadioSystemPage(QWidget *parent = nullptr);

    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    // Worker: the reset sequence.
    void newRadioSystem(TDevVelmar &dev);

    // The four value labels are emptied too.
    void clearPage(int, int) override;
    void defaults() override;
    void loadSettings(const IniFile &ini) override;
    void adaptToPanel(const PanelIdentity &id) override;
    void attachDevice(TDevVelmar *dev) override;
    void sessionChanged(bool connected) override;
    QList<QObject *> lockedControls() const override;

    // Kept in memory only (never in a settings file); any thread.
    QString systemKey() const;
    void setSystemKey(const QString &key);
    int rpValue() const;

    // The reset dialog, created on first use.
    NewRadioSystemDialog *newSystemDialog();
    // The dialog's choice: a new key, the labels, then the reset if connected.
    void applyNewSystem();

    // Main thread: the operating mode the window shows (the session's mode
    // by default); the reset and the read return the panel to its
    // working mode when it reads "Рабочий".
    std::function<QString()> shownMode;
    void setDraw(RadioSystemCodec::Draw draw) { m_draw = std::move(draw); }
    // A deletion that gets not even an echo back for this long means a dead line.
    int deadLineMs = 18000;

    QGroupBox *RzGroupBox1;
    QLabel *lbI, *rlbI, *lbRT, *rlbRT, *lbRN, *rlbRN, *lbRC, *rlbRC, *Label2;
    QPushButton *btnClearSystem;
    QFrame *RzPanel2, *RzPanel1;
    QLabel *lbF, *RzLabel3, *RzLabel1;
    QComboBox *cbF, *ComboBox2, *HBox, *MBox;
    QGroupBox *SensorTypeGroup;
    QRadioButton *rbTypeB, *rbTypeA;
    QCheckBox *TamperChB;

private:
    void buildForm();
    void clearSystemClicked();
    void confirm(const QString &name, int icon, const QString &text,
                 const std::function<void()> &onYes);
    // Worker: the pages that show radio devices see the deletion.
    void deviceDeleted(TDevVelmar &dev, RadioDevice kind, int number);

    TDevVelmar *m_dev = nullptr;
    bool m_connected = false;
    QPointer<NewRadioSystemDialog> m_newSystem;
    RadioSystemCodec::Draw m_draw = RadioSystemCodec::systemDraw();
    mutable std::mutex m_keyMutex;
    QString m_key;
    int m_rp = RadioSystemCodec::RpValue;
};

#pragma once

#include "ui/GenericSettingsPage.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SmsNumberDialog;

// "Общие настройки" (page 16): object number, master key, panel clock, GSM
// quality, outputs, alarm buttons, sirens, keypad lock, buzzer, IMEI ident,
// and the panel control buttons. Controls carry the names the settings
// files and the queue know them by ("etO", "rbAuto", ...).
class GeneralPage : public GenericSettingsPage
{
    Q_OBJECT
public:
    explicit GeneralPage(QWidget *parent = nullptr);
    ~GeneralPage() override;

    // Worker thread: the page's read and write sequences, the clock and the
    // own-number request (GeneralSteps.cpp).
    bool readFromPanel(TDevVelmar &dev) override;
    bool writeToPanel(TDevVelmar &dev) override;
    void setPanelClock(TDevVelmar &dev);
    void requestOwnNumber(TDevVelmar &dev);

    void clearPage(int, int) override;
    void defaults() override;
    void adaptToPanel(const PanelIdentity &id) override;
    void attachDevice(TDevVelmar *dev) override;
    QList<QObject *> lockedControls() const override;
    void applyProgramOptions(IniFile *config) override;
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;
    QStringList secretControls() const override;
    QStringList sentWhileInactive() const override;

    // The PC's local time for the clock and the own-number request.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The "Номер для СМС" dialog, created on first use.
    SmsNumberDialog *smsNumberDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    // rbAuto/rbAT click: automatic control switches both outputs off.
    void outputModeClicked();
    // Enabled states that follow the selections.
    void updateEnabledStates();
    void postCommand(quint8 code);
    void rebootClicked();
    void showSmsNumberDialog();

    TDevVelmar *m_dev = nullptr;
    int m_build = 0;
    std::function<QDateTime()> m_clock;
    QString m_smsNumber; // main thread; the worker takes it through runOnMain
    QPointer<SmsNumberDialog> m_smsDialog;

    // "Объект", "Мастер-ключ", "Дата и Время", "Сигнал GSM"
    QLabel *lbO, *lbKey, *lbetTime, *lSignal, *lError;
    QLineEdit *etO, *etKey, *etTime, *etSignal, *etError;
    QPushButton *btnSync;
    QProgressBar *PSignal, *PEr;
    // "Параметры выходов"
    QGroupBox *RzGroupBox2, *RzGroupBox4;
    QRadioButton *rbAuto, *rbAT, *rbBothOff, *rbFOn, *rbSOn, *rbBothOn;
    QLabel *lbAuto, *lbAT, *lbBothOff, *lbFOn, *lbSOn, *lbBothOn;
    QPushButton *btLamptest;
    // "Режимы работы тревожных кнопок", "Включение сирены при нажатии"
    QGroupBox *RzGroupBox5;
    QRadioButton *rbAlarmBtnOn, *rbAlarmBtnOff, *rbAlarmBtnOn4;
    QLabel *lbAlarmBtnOn, *lbAlarmBtnOff, *lbAlarmBtnOn4;
    QCheckBox *cbSyr, *cbSyrB;
    QLabel *lbSyr, *lbSyrB;
    // "Блокировка клавиатуры", "Работа зуммера", "Протокол IMEI ident", RzGroupBox8
    QGroupBox *RzGroupBox7, *RzGroupBox9, *IMEIident, *RzGroupBox8;
    QCheckBox *CheckBox1, *CheckBox2, *IMEIidentChB, *adelay;
    QComboBox *RzComboBox1;
    QRadioButton *RadioButton1, *RadioButton2;
    // Panel control
    QPushButton *btnStop, *btnStart, *btnReboot, *Button2;
};

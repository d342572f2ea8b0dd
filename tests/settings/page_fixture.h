#pragma once

#include "settings/SettingsPage.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Stands for a settings page: one named control of every kind the rules
// know, some nested, plus controls the rules must pass over.
class FixturePage : public QWidget, public ISettingsPage
{
public:
    FixturePage(const QString &section, PageFamily family, bool captions = false,
                QStringList *calls = nullptr);

    QString settingsSection() const override { return m_section; }
    PageFamily settingsFamily() const override { return m_family; }
    QWidget *settingsRoot() override { return this; }
    bool loadsButtonCaptions() const override { return m_captions; }
    void saveSettings(IniFile &ini) override;
    void loadSettings(const IniFile &ini) override;

    // Every control away from its default mark, so a rule that leaves a
    // control unchanged can be told from one that resets it.
    void makeDirty();
    // The state of a named control as text: edits and labels their text,
    // buttons their caption, check and radio buttons "1"/"0", lists the index.
    QString state(const QString &name) const;

    QLineEdit *etO;
    QLineEdit *meTO1;
    QSpinBox *seDelay;
    QCheckBox *cbSyr;
    QRadioButton *rbAuto;
    QRadioButton *rbManual;
    QRadioButton *rbShowcase1;
    QComboBox *cbType;
    QComboBox *cbLock;
    QPushButton *btnAdd1;
    QLabel *lbRadioId;
    QLineEdit *etNested;

private:
    QString m_section;
    PageFamily m_family;
    bool m_captions;
    QStringList *m_calls;
};

// Stands for the connection dialog: the four controls the settings files
// fill, and the mode change handler they call.
class FixtureConnectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FixtureConnectDialog(QWidget *parent = nullptr);

    QComboBox *ports;
    QComboBox *mode;
    QComboBox *phones;
    QLineEdit *masterKey;
    int modeApplied = 0;
    int modeSeen = -2;

public Q_SLOTS:
    void applyConnectMode();
};

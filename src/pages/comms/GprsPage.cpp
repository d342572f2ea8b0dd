#include "GprsPage.h"

#include "ChannelsCodec.h"
#include "GprsOnlineFlag.h"
#include "GprsSchema.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/InputController.h"
#include "model/SettingsModel.h"
#include "settings/IniFile.h"
#include "settings/ModelFile.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"
#include "ui/ModelBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace GprsCodec;
using Controls::make;

namespace {

// The backup server's fields have a group of their own; every other text
// setting but the wait time is a row of the SIM's form.
const QStringList kBackupGroup{"etServerAddr2", "etServerPort2", "etServerPswd2"};
const QString kWait = QStringLiteral("Edit1");

bool formRow(const SettingRow &row)
{
    return row.kind == ValueKind::Edit && row.id != kWait && row.noControl.isEmpty();
}

QLineEdit *textRow(QWidget *group, QFormLayout *form, const SettingRow &row)
{
    QLabel *l = make<QLabel>(group, qPrintable(row.status), row.caption);
    auto *e = make<QLineEdit>(group, qPrintable(row.id));
    e->setMaxLength(row.limits.maxLength);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 12);
    switch (row.limits.keys) {
    case SettingKeys::Dial:
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9*#+]*")), e));
        break;
    case SettingKeys::Digits:
        TInputController::attach(e, TInputController::Filter::Digits);
        break;
    case SettingKeys::Latin:
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), e));
        break;
    case SettingKeys::Any:
        break;
    }
    l->setBuddy(e);
    form->addRow(l, e);
    return e;
}

} // namespace

GprsPage::GprsPage(QWidget *parent)
    : TPageBase(PageCode::Gprs, parent)
    , m_model(new SettingsModel(gprsSchema(), this))
{
    const PageSchema &schema = m_model->schema();
    auto *outer = make<QGroupBox>(this, "GroupGPRS");
    outer->setTitle(QStringLiteral("Настройка GPRS"));
    auto *sim = make<QGroupBox>(outer, "GroupSIM");
    sim->setTitle(QStringLiteral("SIM"));
    auto *simForm = new QFormLayout(sim);
    // Made in the schema's order, which is the settings file's.
    QGroupBox *backup = nullptr;
    QFormLayout *backupForm = nullptr;
    for (const SettingRow &row : schema.rows) {
        if (!formRow(row))
            continue;
        if (!kBackupGroup.contains(row.id)) {
            textRow(sim, simForm, row);
            continue;
        }
        if (!backup) {
            backup = make<QGroupBox>(sim, "GroupBackup");
            backup->setTitle(QStringLiteral("Резервные IP адрес и порт сервера"));
            backupForm = new QFormLayout(backup);
            simForm->addRow(backup);
        }
        textRow(backup, backupForm, row);
    }

    const auto edit = [this](const char *name) { return findChild<QLineEdit *>(name); };
    etSIM1Phone = edit("etSIM1Phone");
    etSIM1ADDR = edit("etSIM1ADDR");
    etSIM1LOGIN = edit("etSIM1LOGIN");
    etSIM1PSWD = edit("etSIM1PSWD");
    etSIM1IP = edit("etSIM1IP");
    etSIM1Port = edit("etSIM1Port");
    etSIM1SPSWD = edit("etSIM1SPSWD");
    etServerAddr2 = edit("etServerAddr2");
    etServerPort2 = edit("etServerPort2");
    etServerPswd2 = edit("etServerPswd2");
    lbetSIM1SPSWD = findChild<QLabel *>("lbetSIM1SPSWD");

    cb11 = make<QCheckBox>(sim, "cb11");
    lbcb11 = make<QLabel>(sim, "lbcb11", schema.row("cb11")->caption);
    cb11->hide(); // mirrors the channels page's flag
    lbcb11->hide();

    auto *internet = make<QGroupBox>(outer, "GroupInternet");
    internet->setTitle(QStringLiteral("Интернет"));
    auto *net = new QGridLayout(internet);
    lbGPRSTimeOut = Controls::note(internet, "lbGPRSTimeOut", schema.row("cbTime")->caption);
    cbTime = make<QComboBox>(internet, "cbTime");
    for (int m = 5; m <= 10; ++m)
        cbTime->addItem(QStringLiteral("%1 минут").arg(m));
    // The panel's own pause, when it has one, is a longer item added later.
    cbTime->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lbGPRSTimeOut->setBuddy(cbTime);
    net->addWidget(lbGPRSTimeOut, 0, 0, 1, 2);
    net->addWidget(cbTime, 1, 0, 1, 2, Qt::AlignLeft);
    cbP = make<QCheckBox>(internet, "cbP");
    lbP = buttonCaption(internet, "lbP", schema.row("cbP")->caption, cbP);
    net->addWidget(cbP, 2, 0);
    net->addWidget(lbP, 2, 1);
    Label1 = make<QLabel>(internet, "Label1", schema.row(kWait)->caption + QLatin1Char(':'));
    Label1->setWordWrap(true); // the page fits beside the tree on a 1024-px screen
    Edit1 = Controls::fitEdit(internet, "Edit1", QStringLiteral("0000"));
    Edit1->setMaxLength(schema.row(kWait)->limits.maxLength);
    TInputController::attach(Edit1, TInputController::Filter::Digits);
    Edit1->setText(QStringLiteral("15"));
    Label1->setBuddy(Edit1);
    Label2 = make<QLabel>(internet, "Label2", QStringLiteral("секунд."));
    auto *wait = new QHBoxLayout;
    wait->addWidget(Edit1);
    wait->addWidget(Label2);
    wait->addStretch(1);
    net->addWidget(Label1, 3, 0, 1, 2);
    net->addLayout(wait, 4, 0, 1, 2);
    net->setColumnStretch(1, 1);
    net->setRowStretch(5, 1);

    auto *columns = new QHBoxLayout(outer);
    columns->addWidget(sim, 3);
    columns->addWidget(internet, 2, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(outer);
    layout->addStretch(1);

    m_binder = new ModelBinder(this, m_model);
    setDefaultValues(schema.defaults());
}

void GprsPage::setDefaultValues(const QHash<QString, QString> &defaults)
{
    m_defaults = defaults;
    m_binder->setDefaultMarks(defaults);
}

void GprsPage::applyProgramOptions(IniFile *config)
{
    TPageBase::applyProgramOptions(config);
    if (!config)
        return;
    const QString section = m_model->schema().optionSection;
    QHash<QString, QString> options;
    for (const SettingRow &row : m_model->schema().rows)
        if (!row.optionKey.isEmpty() && config->contains(section, row.optionKey))
            options.insert(row.optionKey, config->value(section, row.optionKey));
    setDefaultValues(m_model->schema().defaultsWith(options));
}

void GprsPage::attachDevice(TDevVelmar *dev)
{
    // One flag on both pages: the channels page's box is the user's, this
    // hidden one what the GPRS read and write carry. Setting either never
    // runs the channels page's handling of a click.
    if (!dev)
        return;
    GprsOnlineFlag *flag = dev->shared<GprsOnlineFlag>();
    flag->bind(cb11);
    // The flag sets the box without a signal of the box's own: the model
    // follows the flag itself.
    const auto follow = [this](bool on, SettingsModel::Origin origin) {
        const QString value = SettingText::flag(on);
        if (m_model->value(cb11->objectName()) != value)
            m_model->set(cb11->objectName(), value, origin);
    };
    follow(flag->value(), m_model->origin(cb11->objectName()));
    connect(flag, &GprsOnlineFlag::changed, m_model,
            [this, follow](bool on) { follow(on, m_model->changesFrom()); });
}

void GprsPage::clearPage(int, int)
{
    const SettingsModel::ChangesFrom cleared(*m_model, SettingsModel::Origin::None);
    setPanelPause(0);
    clearControls(this, true);
}

void GprsPage::setPanelPause(int value)
{
    const int index = cbTime->currentIndex();
    while (cbTime->count() > PauseItems)
        cbTime->removeItem(PauseItems);
    m_panelPause = value;
    if (value > 0)
        cbTime->addItem(pauseValueText(value));
    // The panel's item gone: no selection rather than a neighbour.
    cbTime->setCurrentIndex(index < cbTime->count() ? index : -1);
}

void GprsPage::auditValues(QHash<QString, QString> &values) const
{
    for (const SettingRow &row : m_model->schema().rows)
        if (values.contains(row.id))
            values[row.id] = m_model->value(row.id);
    // The panel's own item is judged by its value, not its place in the list.
    const QString name = cbTime->objectName();
    if (m_panelPause > 0 && values.value(name) == QString::number(PauseItems))
        values[name] = pauseValueCommand(m_panelPause);
}

void GprsPage::saveSettings(IniFile &ini)
{
    saveModel(ini, settingsSection(), *m_model);
    // The list's index names a standard item, so that a program that knows
    // only those still finds a pause to send; the exact value rides beside it.
    const QString section = settingsSection();
    const QString key = QStringLiteral("cbTimePanel");
    if (m_panelPause > 0 && cbTime->currentIndex() == PauseItems) {
        ini.setValue(section, cbTime->objectName(),
                     QString::number(pauseNearestIndex(m_panelPause)));
        ini.setValue(section, key, pauseValueCommand(m_panelPause).mid(4));
    } else if (ini.contains(section, key)) {
        // An exact value an earlier save left would name the new item.
        ini.setValue(section, key, QString());
    }
}

void GprsPage::loadSettings(const IniFile &ini)
{
    const QString section = settingsSection();
    const int value =
        pauseBetweenItems(ini.value(section, QStringLiteral("cbTimePanel"))).value_or(0);
    bool ok = false;
    const int index = ini.value(section, cbTime->objectName()).toInt(&ok);
    // The exact value only while the list still names it: a program that
    // rewrote the list's index chose another pause.
    const bool agrees =
        value > 0 && ok && (index == pauseNearestIndex(value) || index == PauseItems);
    const SettingsModel::ChangesFrom loaded(*m_model, SettingsModel::Origin::File);
    setPanelPause(agrees ? value : 0);
    loadModel(ini, section, *m_model);
    if (agrees)
        m_model->set(cbTime->objectName(), QString::number(PauseItems),
                     SettingsModel::Origin::File);
}

void GprsPage::resetMarks()
{
    clearControls(this, false);
}

void GprsPage::defaults()
{
    const SettingsModel::ChangesFrom defaults(*m_model, SettingsModel::Origin::Default);
    setPanelPause(0);
    m_model->setAll(m_defaults, SettingsModel::Origin::Default);
}

void GprsPage::adaptToPanel(const PanelIdentity &id)
{
    const bool wait = id.FirmwareBuild >= m_model->schema().row(kWait)->gate.minBuild;
    Label1->setVisible(wait);
    Edit1->setVisible(wait);
    Label2->setVisible(wait);
}

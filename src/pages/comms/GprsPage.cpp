#include "GprsPage.h"

#include "ChannelsCodec.h"
#include "GprsOnlineFlag.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/FirmwareBuilds.h"
#include "link/InputController.h"
#include "settings/IniFile.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"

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
using Controls::marked;

GprsPage::GprsPage(QWidget *parent)
    : TPageBase(PageCode::Gprs, parent)
{
    QHash<QString, QLineEdit *> edits;
    QHash<QString, QLabel *> labels;
    const auto field = [&](QWidget *group, QFormLayout *form, const char *edit) {
        const TextField &t = text(edit);
        QLabel *l = make<QLabel>(group, t.label, QString::fromUtf8(t.caption));
        auto *e = make<QLineEdit>(group, t.edit);
        e->setMaxLength(t.maxLength);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 12);
        switch (t.keys) {
        case TextField::Dial:
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9*#+]*")), e));
            break;
        case TextField::Digits:
            TInputController::attach(e, TInputController::Filter::Digits);
            break;
        case TextField::Latin:
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), e));
            break;
        case TextField::Any:
            break;
        }
        l->setBuddy(e);
        form->addRow(l, e);
        edits.insert(QLatin1String(edit), e);
        labels.insert(QLatin1String(t.label), l);
        return e;
    };

    auto *outer = make<QGroupBox>(this, "GroupGPRS");
    outer->setTitle(QStringLiteral("Настройка GPRS"));
    auto *sim = make<QGroupBox>(outer, "GroupSIM");
    sim->setTitle(QStringLiteral("SIM"));
    auto *simForm = new QFormLayout(sim);
    etSIM1Phone = field(sim, simForm, "etSIM1Phone");
    etSIM1ADDR = field(sim, simForm, "etSIM1ADDR");
    etSIM1LOGIN = field(sim, simForm, "etSIM1LOGIN");
    etSIM1PSWD = field(sim, simForm, "etSIM1PSWD");
    etSIM1IP = field(sim, simForm, "etSIM1IP");
    etSIM1Port = field(sim, simForm, "etSIM1Port");
    etSIM1SPSWD = field(sim, simForm, "etSIM1SPSWD");
    lbetSIM1SPSWD = labels.value(QStringLiteral("lbetSIM1SPSWD"));

    auto *backup = make<QGroupBox>(sim, "GroupBackup");
    backup->setTitle(QStringLiteral("Резервные IP адрес и порт сервера"));
    auto *backupForm = new QFormLayout(backup);
    etServerAddr2 = field(backup, backupForm, "etServerAddr2");
    etServerPort2 = field(backup, backupForm, "etServerPort2");
    etServerPswd2 = field(backup, backupForm, "etServerPswd2");
    simForm->addRow(backup);

    cb11 = marked(make<QCheckBox>(sim, "cb11"), QStringLiteral("false"));
    lbcb11 = make<QLabel>(sim, "lbcb11", QStringLiteral("Включить GPRS (TCP/IP) через SIM"));
    cb11->hide(); // mirrors the channels page's flag
    lbcb11->hide();

    auto *internet = make<QGroupBox>(outer, "GroupInternet");
    internet->setTitle(QStringLiteral("Интернет"));
    auto *net = new QGridLayout(internet);
    lbGPRSTimeOut =
        Controls::note(internet, "lbGPRSTimeOut",
                       QStringLiteral("Пауза между попытками установить GPRS соединения"));
    cbTime = marked(make<QComboBox>(internet, "cbTime"), QStringLiteral("0"));
    for (int m = 5; m <= 10; ++m)
        cbTime->addItem(QStringLiteral("%1 минут").arg(m));
    // The panel's own pause, when it has one, is a longer item added later.
    cbTime->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lbGPRSTimeOut->setBuddy(cbTime);
    net->addWidget(lbGPRSTimeOut, 0, 0, 1, 2);
    net->addWidget(cbTime, 1, 0, 1, 2, Qt::AlignLeft);
    cbP = marked(make<QCheckBox>(internet, "cbP"), QStringLiteral("false"));
    lbP = buttonCaption(internet, "lbP", QStringLiteral("Режим сжатия данных по GPRS"), cbP);
    net->addWidget(cbP, 2, 0);
    net->addWidget(lbP, 2, 1);
    Label1 =
        make<QLabel>(internet, "Label1", QStringLiteral("Время ожидания подключения к серверу:"));
    Label1->setWordWrap(true); // the page fits beside the tree on a 1024-px screen
    Edit1 = marked(Controls::fitEdit(internet, "Edit1", QStringLiteral("0000")), QString());
    Edit1->setMaxLength(3);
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

    setDefaultValues(Defaults());
}

void GprsPage::setDefaultValues(const Defaults &defaults)
{
    m_defaults = defaults;
    const QHash<QString, QString> marks = defaults.byControl();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (auto *e = findChild<QLineEdit *>(it.key()))
            ControlKind::setDefaultMark(e, it.value());
}

void GprsPage::applyProgramOptions(IniFile *config)
{
    TPageBase::applyProgramOptions(config);
    if (config)
        setDefaultValues(Defaults::fromIni(*config));
}

void GprsPage::attachDevice(TDevVelmar *dev)
{
    // One flag on both pages: the channels page's box is the user's, this
    // hidden one what the GPRS read and write carry. Setting either never
    // runs the channels page's handling of a click.
    if (dev)
        dev->shared<GprsOnlineFlag>()->bind(cb11);
}

void GprsPage::clearPage(int, int)
{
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
    // The panel's own item is judged by its value, not its place in the list.
    const QString name = cbTime->objectName();
    if (m_panelPause > 0 && values.value(name) == QString::number(PauseItems))
        values[name] = pauseValueCommand(m_panelPause);
}

void GprsPage::saveSettings(IniFile &ini)
{
    TPageBase::saveSettings(ini);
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
    setPanelPause(agrees ? value : 0);
    TPageBase::loadSettings(ini);
    if (agrees)
        cbTime->setCurrentIndex(PauseItems);
}

void GprsPage::resetMarks()
{
    clearControls(this, false);
}

void GprsPage::defaults()
{
    setPanelPause(0);
    ApplyDefaults(this);
}

void GprsPage::adaptToPanel(const PanelIdentity &id)
{
    const bool wait = id.FirmwareBuild >= FirstServerWaitBuild;
    Label1->setVisible(wait);
    Edit1->setVisible(wait);
    Label2->setVisible(wait);
}

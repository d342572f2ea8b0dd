/*
 * Builds the radio system page's form and runs the main-thread half of the radio system reset.
 * Pressing the reset button, only while connected, shows two nonmodal confirmations and then opens
 * a dialog that is created once and kept. Accepting that dialog calls applyNewSystem. It draws a
 * new key, resets the rp value, fills the four value labels and queues the NewRadioSystem worker
 * command. attachDevice registers that command so the worker runs newRadioSystem. The key and rp
 * value sit behind m_keyMutex because that worker reads them while the main thread may replace
 * them.
 */
#include "RadioSystemPage.h"

#include "NewRadioSystemDialog.h"

#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/Modem.h"
#include "link/PageRegistry.h"
#include "link/WorkerCommand.h"
#include "settings/ControlRules.h"
#include "settings/IniFile.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace RadioSystemCodec;
using Controls::make;
using Controls::marked;

namespace {

// Shared by the captions and the sensor-type group, so both keep the same width.
constexpr int kCaptionWidth = 330;

QLabel *captionLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *l = make<QLabel>(parent, name, text);
    // Captions wrap at this width, so the runs of blanks inside some caption texts decide where
    // their lines break.
    l->setWordWrap(true);
    l->setFixedWidth(kCaptionWidth);
    return l;
}

// A value label: its caption is what a settings file keeps of it.
QLabel *valueLabel(QWidget *parent, const char *name)
{
    QLabel *l = make<QLabel>(parent, name);
    ControlKind::setKind(l, "extLabel");
    l->setMinimumWidth(140);
    return l;
}

// The mark is handed to Controls::marked as text; defaults() relies on these marks through
// ControlValue::applyDefaults.
QComboBox *list(QWidget *parent, const char *name, const QStringList &items, int mark)
{
    auto *c = make<QComboBox>(parent, name);
    c->addItems(items);
    return marked(c, QString::number(mark));
}

} // namespace

RadioSystemPage::RadioSystemPage(QWidget *parent)
    : GenericSettingsPage(PageCode::RadioSystem, parent)
{
    setObjectName(QStringLiteral("formFSettings"));
    setWindowTitle(QStringLiteral("Частотные настройки"));
    // m_draw already holds systemDraw() from its member initializer at this point, so the page
    // starts with a random key; a later setDraw does not change this first key.
    m_key = randomKey(m_draw);
    buildForm();
    // Reads m_dev at each call, so it follows a device attached later and yields an empty string
    // while none is attached.
    shownMode = [this] { return m_dev ? m_dev->mode() : QString(); };
}

void RadioSystemPage::buildForm()
{
    RzGroupBox1 = make<QGroupBox>(this, "RzGroupBox1");
    RzGroupBox1->setTitle(QStringLiteral("Характеристики радиосистемы"));
    auto *grid = new QGridLayout(RzGroupBox1);
    // Captures grid by reference, so it is only usable inside buildForm.
    const auto row = [&](int r, QLabel *&label, const char *labelName, const QString &text,
                         QLabel *&value, const char *valueName) {
        label = captionLabel(RzGroupBox1, labelName, text);
        value = valueLabel(RzGroupBox1, valueName);
        grid->addWidget(label, r, 0);
        grid->addWidget(value, r, 1);
    };
    row(0, lbI, "lbI", QStringLiteral("   Индикация датчиков при тревоге"), rlbI, "rlbI");
    row(1, lbRT, "lbRT", QStringLiteral("   Период автотестов датчиков"), rlbRT, "rlbRT");
    row(2, lbRN, "lbRN", QStringLiteral("   Период передачи тревожных сообщений         датчиками"),
        rlbRN, "rlbRN");
    row(3, lbRC, "lbRC", QStringLiteral("   Номер канала радиопередачи"), rlbRC, "rlbRC");
    Label2 = make<QLabel>(RzGroupBox1, "Label2",
                          QStringLiteral("* Для изменения настроек панели нажмите кнопку "
                                         "сбросить настройки "));
    btnClearSystem =
        make<QPushButton>(RzGroupBox1, "btnClearSystem", QStringLiteral("Сбросить настройки"));
    // Starts disabled; it is the only control lockedControls returns to the base class.
    btnClearSystem->setEnabled(false);
    grid->addWidget(Label2, 4, 0, 1, 3);
    grid->addWidget(btnClearSystem, 5, 0, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    connect(btnClearSystem, &QPushButton::clicked, this, &RadioSystemPage::clearSystemClicked);

    RzPanel2 = make<QFrame>(this, "RzPanel2");
    auto *panel2 = new QVBoxLayout(RzPanel2);
    panel2->setContentsMargins(0, 0, 0, 0);
    {
        auto *repeat = new QHBoxLayout;
        lbF = captionLabel(RzPanel2, "lbF",
                           QStringLiteral("   Период формирования повторной тревоги      автотест "
                                          "не прошел"));
        cbF = list(RzPanel2, "cbF",
                   {QStringLiteral("4 часа"), QStringLiteral("8 часов"), QStringLiteral("12 часов"),
                    QStringLiteral("16 часов"), QStringLiteral("20 часов"),
                    QStringLiteral("24 часа")},
                   0);
        lbF->setBuddy(cbF);
        repeat->addWidget(lbF);
        repeat->addWidget(cbF);
        repeat->addStretch(1);
        panel2->addLayout(repeat);
    }

    // RzPanel1 is a child of RzPanel2 and holds the battery-report controls; adaptToPanel hides it
    // by firmware build, and the steps' kBattery gate names it.
    RzPanel1 = make<QFrame>(RzPanel2, "RzPanel1");
    {
        auto *g = new QGridLayout(RzPanel1);
        g->setContentsMargins(0, 0, 0, 0);
        RzLabel3 =
            captionLabel(RzPanel1, "RzLabel3",
                         QStringLiteral("  Период повторного формирования                   "
                                        "сообщения “Разряд батареи радиодатчика”    (дней)"));
        // Index 0 stands for one day: the write sends index + 1, and the read posts days - 1.
        ComboBox2 = Controls::numberList(RzPanel1, "ComboBox2", 1, 14);
        marked(ComboBox2, QStringLiteral("0"));
        RzLabel3->setBuddy(ComboBox2);
        RzLabel1 =
            captionLabel(RzPanel1, "RzLabel1",
                         QStringLiteral("Сообщать о разряде батареи датчика  в указанное время "
                                        "(ЧЧ:ММ) "));
        // The write step sends the list index itself as hour or minute, and its fallback for no
        // selection is hour 12.
        HBox = Controls::numberList(RzPanel1, "HBox", 0, 23);
        marked(HBox, QStringLiteral("0"));
        MBox = Controls::numberList(RzPanel1, "MBox", 0, 59);
        marked(MBox, QStringLiteral("0"));
        RzLabel1->setBuddy(HBox);
        auto *time = new QHBoxLayout;
        time->addWidget(HBox);
        time->addWidget(new QLabel(QStringLiteral(":"), RzPanel1));
        time->addWidget(MBox);
        time->addStretch(1);
        g->addWidget(RzLabel3, 0, 0);
        g->addWidget(ComboBox2, 0, 1, Qt::AlignLeft);
        g->addWidget(RzLabel1, 1, 0);
        g->addLayout(time, 1, 1);
        g->setColumnStretch(2, 1);
    }
    panel2->addWidget(RzPanel1);

    SensorTypeGroup = make<QGroupBox>(RzPanel2, "SensorTypeGroup");
    SensorTypeGroup->setTitle(QStringLiteral("Тип используемых датчиков"));
    ControlKind::setKind(SensorTypeGroup, "radioGroup");
    {
        auto *v = new QVBoxLayout(SensorTypeGroup);
        // rbTypeB is added first, so it is index 0 and rbTypeA is index 1, which matches
        // sensorTypeIndex and sensorTypeCommand.
        rbTypeB = make<QRadioButton>(SensorTypeGroup, "rbTypeB", QStringLiteral("Датчики типа B"));
        rbTypeA = make<QRadioButton>(SensorTypeGroup, "rbTypeA", QStringLiteral("Датчики типа A"));
        rbTypeB->setChecked(true);
        v->addWidget(rbTypeB);
        v->addWidget(rbTypeA);
    }
    SensorTypeGroup->setMaximumWidth(kCaptionWidth);
    panel2->addWidget(SensorTypeGroup);

    TamperChB = make<QCheckBox>(RzPanel2, "TamperChB",
                                QStringLiteral("Принимать события от тампера радиоустройств"));
    panel2->addWidget(TamperChB);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RzGroupBox1);
    layout->addWidget(RzPanel2);
    layout->addStretch(1);
}

void RadioSystemPage::clearPage(int a, int b)
{
    GenericSettingsPage::clearPage(a, b);
    // An empty value label later makes the reset end before it deletes any device.
    for (QLabel *l : {rlbI, rlbRT, rlbRN, rlbRC})
        l->clear();
}

void RadioSystemPage::defaults()
{
    // The marks reset the lists; the sensor type and the tamper box keep
    // their state, the value labels their text.
    ControlValue::applyDefaults(this);
    // Index 0 means 4 hours, 1 day and 00:00.
    for (QComboBox *c : {cbF, ComboBox2, HBox, MBox})
        c->setCurrentIndex(0);
}

void RadioSystemPage::adaptToPanel(const PanelIdentity &id)
{
    const int build = id.FirmwareBuild;
    // Each section appears only from its firmware build on; the read and write steps for it are
    // gated on the same widget.
    RzPanel1->setVisible(build >= FirstBatteryReportBuild);
    SensorTypeGroup->setVisible(build >= FirstSensorTypeBuild);
    TamperChB->setVisible(build >= FirstTamperBuild);
}

void RadioSystemPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    // The lambda keeps this page and the device pointer, so the worker can call newRadioSystem on
    // that device.
    if (dev)
        dev->registerCommand(WorkerCommand::NewRadioSystem, [this, dev] { newRadioSystem(*dev); });
}

void RadioSystemPage::sessionChanged(bool connected)
{
    // clearSystemClicked and applyNewSystem both check this flag.
    m_connected = connected;
    GenericSettingsPage::sessionChanged(connected);
}

QList<QObject *> RadioSystemPage::lockedControls() const
{
    return {btnClearSystem};
}

QString RadioSystemPage::systemKey() const
{
    // The worker reads the key during the reset while applyNewSystem may replace it on the main
    // thread.
    std::lock_guard lock(m_keyMutex);
    return m_key;
}

void RadioSystemPage::setSystemKey(const QString &key)
{
    std::lock_guard lock(m_keyMutex);
    m_key = key;
}

int RadioSystemPage::rpValue() const
{
    std::lock_guard lock(m_keyMutex);
    return m_rp;
}

// ------------------------------------------------------------ the reset dialog

void RadioSystemPage::confirm(const QString &name, int icon, const QString &text,
                             const std::function<void()> &onYes)
{
    // open(), not exec(): the window keeps serving the queue meanwhile.
    auto *box = new QMessageBox(QMessageBox::Icon(icon), window()->windowTitle(), text,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(name);
    // The box deletes itself when it closes. The finished handler runs first, so box is still
    // valid inside it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [box, onYes](int) {
        // Only Yes runs onYes; closing the box any other way acts as No.
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            onYes();
    });
    box->open();
}

void RadioSystemPage::clearSystemClicked()
{
    if (!m_connected)
        return;
    // Two Yes answers in a row are needed: the question, then the warning, and only then does the
    // dialog open.
    confirm(QStringLiteral("resetQuestion"), QMessageBox::Question,
            QStringLiteral("После сброса необходимо заново\nнастраивать радиосистему."), [this] {
                confirm(QStringLiteral("resetWarning"), QMessageBox::Warning,
                        QStringLiteral("Вы уверены, что хотите изменить настройки?\nПри этом "
                                       "будут удалены все датчики из памяти панели."),
                        [this] { newSystemDialog()->open(); });
            });
}

NewRadioSystemDialog *RadioSystemPage::newSystemDialog()
{
    // The QPointer turns null if the dialog is destroyed, so a new one is created and connected
    // again; each instance gets exactly one connection.
    if (!m_newSystem) {
        m_newSystem = new NewRadioSystemDialog(this);
        connect(m_newSystem, &QDialog::accepted, this, &RadioSystemPage::applyNewSystem);
    }
    return m_newSystem;
}

void RadioSystemPage::applyNewSystem()
{
    // Returns the existing dialog whose choices were just accepted.
    NewRadioSystemDialog *d = newSystemDialog();
    {
        std::lock_guard lock(m_keyMutex);
        // Each acceptance draws a fresh key and restores m_rp, under the lock, because the worker
        // snapshots both.
        m_key = randomKey(m_draw);
        m_rp = RpValue;
    }
    // The labels first: the reset sends exactly what they show.
    rlbI->setText(shown(d->indicationText()));
    rlbRT->setText(shown(d->autotestText()));
    rlbRN->setText(shown(d->alarmPeriodText()));
    rlbRC->setText(channelText(d->channel()));
    // Without a connection, device or worker, the choice stays on the labels only.
    if (m_connected && m_dev && m_dev->worker())
        m_dev->worker()->SetCommand(WorkerCommand::NewRadioSystem);
}

void RadioSystemPage::loadSettings(const IniFile &ini)
{
    // The kind of sensors: a file without its keys (every older program's)
    // leaves the choice as it is rather than clearing it.
    const bool a = rbTypeA->isChecked();
    // The radio states are saved before the base class loads the file, because the base load may
    // change them.
    const bool b = rbTypeB->isChecked();
    GenericSettingsPage::loadSettings(ini);
    const QString section = settingsSection();
    // Only when both keys are missing are the saved states put back; if either key is present, the
    // file's values stand.
    if (!ini.contains(section, rbTypeA->objectName()) &&
        !ini.contains(section, rbTypeB->objectName())) {
        ControlValue::setChecked(rbTypeA, a);
        ControlValue::setChecked(rbTypeB, b);
    }
}

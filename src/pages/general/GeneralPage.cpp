/*
 * Lays out the general settings form in two columns. It keeps which controls are enabled and
 * visible in step with the user's choices, the program options, and the identified panel's
 * firmware build and board kind. Most values are saved, loaded and defaulted by the
 * GenericSettingsPage base through the marks and kinds set here. The keypad lock list is the
 * exception and is saved by hand. Panel buttons do no I/O themselves: they post WorkerCommand
 * codes to the attached device's worker, and attachDevice registers the handlers for the clock and
 * own-number codes. The reboot button also waits for the worker thread to finish, then drains the
 * queue and asks for a reconnect.
 */
#include "GeneralPage.h"

#include "GeneralCodec.h"
#include "SmsNumberDialog.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/FirmwareBuilds.h"
#include "link/InputController.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "settings/IniFile.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <type_traits>

using Controls::fitEdit;
using Controls::make;
using Controls::marked;

GeneralPage::GeneralPage(QWidget *parent)
    : GenericSettingsPage(16, parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    buildForm();
    // The starting selections in buildForm are made before the signals are connected, so the
    // enabled states are applied here by hand once.
    updateEnabledStates();
    // The panel buttons wait for a session.
    enableLockedControls(false);
}

GeneralPage::~GeneralPage() = default;

void GeneralPage::buildForm()
{
    auto *page = new QVBoxLayout(this);
    auto *heading = new QLabel(caption(), this);
    QFont headingFont = heading->font();
    // The page heading is bold and 1.3 times the label's normal point size.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    page->addWidget(heading);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    page->addLayout(columns);

    // ---- left column
    auto *objectGroup = new QGroupBox(QStringLiteral("Объект"), this);
    {
        auto *row = new QHBoxLayout(objectGroup);
        lbO = make<QLabel>(objectGroup, "lbO", QStringLiteral("Номер объекта"));
        // fitEdit gets a four-character sample text, and the edit's mark is the default object
        // number. objectNumberToWrite turns a cleared value back into that default.
        etO = marked(fitEdit(objectGroup, "etO", QStringLiteral("DDDD")), QStringLiteral("0050"));
        etO->setMaxLength(4);
        // Accepts up to four hex digits of either case. The textChanged handler below makes them
        // upper case.
        etO->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), etO));
        TInputController::attach(etO, TInputController::Filter::Hex);
        lbO->setBuddy(etO);
        row->addWidget(lbO);
        row->addWidget(etO);
        row->addStretch(1);
    }
    auto *firstRow = new QHBoxLayout;
    firstRow->addWidget(objectGroup);

    auto *keyGroup = new QGroupBox(QStringLiteral("Мастер-ключ"), this);
    {
        auto *row = new QHBoxLayout(keyGroup);
        lbKey = make<QLabel>(keyGroup, "lbKey", QStringLiteral("Мастер-ключ"));
        etKey = marked(fitEdit(keyGroup, "etKey", QStringLiteral("DDDD")),
                       TDevVelmar::DefaultMasterKey);
        etKey->setMaxLength(4);
        etKey->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), etKey));
        TInputController::attach(etKey, TInputController::Filter::Hex);
        // The page filters the key edit's events so that eventFilter can refill it when focus
        // leaves it empty.
        etKey->installEventFilter(this);
        lbKey->setBuddy(etKey);
        row->addWidget(lbKey);
        row->addWidget(etKey);
        row->addStretch(1);
    }
    firstRow->addWidget(keyGroup);
    left->addLayout(firstRow);

    auto *timeGroup = new QGroupBox(QStringLiteral("Дата и Время"), this);
    {
        auto *grid = new QGridLayout(timeGroup);
        lbetTime = make<QLabel>(timeGroup, "lbetTime", QStringLiteral("Время на устройстве"));
        etTime =
            marked(fitEdit(timeGroup, "etTime", QStringLiteral("00:00:00 00/00/00")), QString());
        // Read-only: the clock is shown as the panel reports it, and only btnSync changes it.
        etTime->setReadOnly(true);
        btnSync = make<QPushButton>(timeGroup, "btnSync", QStringLiteral("Синхронизировать"));
        btnSync->setToolTip(QStringLiteral("Установить на панели время компьютера"));
        grid->addWidget(lbetTime, 0, 0);
        grid->addWidget(etTime, 0, 1);
        grid->addWidget(btnSync, 1, 1);
        grid->setColumnStretch(2, 1);
    }
    left->addWidget(timeGroup);

    auto *signalGroup = new QGroupBox(QStringLiteral("Сигнал GSM"), this);
    {
        auto *grid = new QGridLayout(signalGroup);
        lSignal = make<QLabel>(signalGroup, "lSignal", QStringLiteral("Уровень сигнала GSM"));
        PSignal = make<QProgressBar>(signalGroup, "PSignal");
        // These ranges match GsmQuality: signalBar runs 0..31 and errorBar 0..7.
        PSignal->setRange(0, 31);
        PSignal->setValue(0);
        PSignal->setTextVisible(false);
        etSignal = marked(fitEdit(signalGroup, "etSignal", QStringLiteral("000")), QString());
        etSignal->setReadOnly(true);
        lError = make<QLabel>(signalGroup, "lError", QStringLiteral("Уровень ошибок GSM"));
        PEr = make<QProgressBar>(signalGroup, "PEr");
        PEr->setRange(0, 7);
        PEr->setValue(0);
        PEr->setTextVisible(false);
        etError = marked(fitEdit(signalGroup, "etError", QStringLiteral("000")), QString());
        etError->setReadOnly(true);
        grid->addWidget(lSignal, 0, 0);
        grid->addWidget(PSignal, 0, 1);
        grid->addWidget(etSignal, 0, 2);
        grid->addWidget(lError, 1, 0);
        grid->addWidget(PEr, 1, 1);
        grid->addWidget(etError, 1, 2);
        grid->setColumnStretch(1, 1);
    }
    left->addWidget(signalGroup);

    RzGroupBox2 = make<QGroupBox>(this, "RzGroupBox2");
    RzGroupBox2->setTitle(QStringLiteral("Параметры выходов"));
    {
        auto *box = new QVBoxLayout(RzGroupBox2);
        auto *groups = new QHBoxLayout;
        auto *modeGroup = new QGroupBox(QStringLiteral("Тип управления"), RzGroupBox2);
        {
            auto *grid = new QGridLayout(modeGroup);
            rbAuto = marked(make<QRadioButton>(modeGroup, "rbAuto"), QStringLiteral("true"));
            lbAuto = buttonCaption(modeGroup, "lbAuto", QStringLiteral("Автоматический"), rbAuto);
            rbAT = marked(make<QRadioButton>(modeGroup, "rbAT"), QStringLiteral("false"));
            lbAT = buttonCaption(modeGroup, "lbAT", QStringLiteral("AT командами"), rbAT);
            grid->addWidget(rbAuto, 0, 0);
            grid->addWidget(lbAuto, 0, 1);
            grid->addWidget(rbAT, 1, 0);
            grid->addWidget(lbAT, 1, 1);
            grid->setColumnStretch(1, 1);
            grid->setRowStretch(2, 1);
        }
        RzGroupBox4 = make<QGroupBox>(RzGroupBox2, "RzGroupBox4");
        RzGroupBox4->setTitle(QStringLiteral("Значения"));
        // The read selects an output state by its index (-1: none).
        ControlKind::setKind(RzGroupBox4, "radioGroup");
        {
            auto *grid = new QGridLayout(RzGroupBox4);
            // Row order is the output state 0..3 of Outputs (both off, first on, second on, both
            // on), so the radio group's index and the state number match.
            const struct
            {
                QRadioButton **button;
                QLabel **label;
                const char *name;
                const char *labelName;
                const char *text;
                const char *mark;
            } rows[] = {
                {&rbBothOff, &lbBothOff, "rbBothOff", "lbBothOff", "Оба выкл.", "true"},
                {&rbFOn, &lbFOn, "rbFOn", "lbFOn", "1-й вкл.", "false"},
                {&rbSOn, &lbSOn, "rbSOn", "lbSOn", "2-й вкл.", "false"},
                {&rbBothOn, &lbBothOn, "rbBothOn", "lbBothOn", "Оба вкл.", "false"},
            };
            int r = 0;
            // Each row fills the page's button and label pointers through the table's
            // pointer-to-member-pointer fields. The first row's "true" mark makes both off the
            // default.
            for (const auto &row : rows) {
                *row.button = marked(make<QRadioButton>(RzGroupBox4, row.name), row.mark);
                *row.label = buttonCaption(RzGroupBox4, row.labelName, QString::fromUtf8(row.text),
                                           *row.button);
                grid->addWidget(*row.button, r, 0);
                grid->addWidget(*row.label, r, 1);
                ++r;
            }
            grid->setColumnStretch(1, 1);
        }
        groups->addWidget(modeGroup);
        groups->addWidget(RzGroupBox4);
        box->addLayout(groups);
        btLamptest =
            make<QPushButton>(RzGroupBox2, "btLamptest", QStringLiteral("Тест светодиодов панели"));
        auto *lampRow = new QHBoxLayout;
        lampRow->addWidget(btLamptest);
        lampRow->addStretch(1);
        box->addLayout(lampRow);
    }
    // Shown only when "current.ini" asks for it.
    RzGroupBox2->hide();
    left->addWidget(RzGroupBox2);
    // The panel control buttons come last in the tab order but sit here.
    auto *buttons = new QGridLayout;
    left->addLayout(buttons);
    left->addStretch(1);

    // ---- right column
    RzGroupBox5 = make<QGroupBox>(this, "RzGroupBox5");
    RzGroupBox5->setTitle(QStringLiteral("Режимы работы тревожных кнопок"));
    {
        auto *grid = new QGridLayout(RzGroupBox5);
        // The three buttons follow the AlarmButtons order Instant, Off, Hold4s, the order
        // decodeAlarmButtons and alarmButtonsCommand use.
        rbAlarmBtnOn =
            marked(make<QRadioButton>(RzGroupBox5, "rbAlarmBtnOn"), QStringLiteral("true"));
        lbAlarmBtnOn = buttonCaption(RzGroupBox5, "lbAlarmBtnOn",
                                     QStringLiteral("Мгновенно срабатывают"), rbAlarmBtnOn);
        rbAlarmBtnOff =
            marked(make<QRadioButton>(RzGroupBox5, "rbAlarmBtnOff"), QStringLiteral("false"));
        lbAlarmBtnOff =
            buttonCaption(RzGroupBox5, "lbAlarmBtnOff", QStringLiteral("Выключены"), rbAlarmBtnOff);
        // Marked "true" as well: the defaults end on this one.
        rbAlarmBtnOn4 =
            marked(make<QRadioButton>(RzGroupBox5, "rbAlarmBtnOn4"), QStringLiteral("true"));
        lbAlarmBtnOn4 =
            buttonCaption(RzGroupBox5, "lbAlarmBtnOn4",
                          QStringLiteral("Непрерывно держать 4 секунды"), rbAlarmBtnOn4);
        grid->addWidget(rbAlarmBtnOn, 0, 0);
        grid->addWidget(lbAlarmBtnOn, 0, 1);
        grid->addWidget(rbAlarmBtnOff, 1, 0);
        grid->addWidget(lbAlarmBtnOff, 1, 1);
        grid->addWidget(rbAlarmBtnOn4, 2, 0);
        grid->addWidget(lbAlarmBtnOn4, 2, 1);
        grid->setColumnStretch(1, 1);
    }
    right->addWidget(RzGroupBox5);

    auto *sirenGroup = new QGroupBox(QStringLiteral("Включение сирены при нажатии"), this);
    {
        auto *grid = new QGridLayout(sirenGroup);
        cbSyr = marked(make<QCheckBox>(sirenGroup, "cbSyr"), QStringLiteral("false"));
        lbSyr = buttonCaption(sirenGroup, "lbSyr",
                              QStringLiteral("кнопки \"Экстренная помощь\" на клавиатуре"), cbSyr);
        cbSyrB = marked(make<QCheckBox>(sirenGroup, "cbSyrB"), QStringLiteral("false"));
        lbSyrB = buttonCaption(sirenGroup, "lbSyrB",
                               QStringLiteral("кнопки \"Экстренная помощь\" на брелоке"), cbSyrB);
        grid->addWidget(cbSyr, 0, 0);
        grid->addWidget(lbSyr, 0, 1);
        grid->addWidget(cbSyrB, 1, 0);
        grid->addWidget(lbSyrB, 1, 1);
        grid->setColumnStretch(1, 1);
    }
    right->addWidget(sirenGroup);

    RzGroupBox7 = make<QGroupBox>(this, "RzGroupBox7");
    RzGroupBox7->setTitle(QStringLiteral("Блокировка клавиатуры"));
    {
        auto *box = new QVBoxLayout(RzGroupBox7);
        // Its empty mark is overridden in defaults(), which checks it after ApplyDefaults.
        CheckBox1 = marked(make<QCheckBox>(RzGroupBox7, "CheckBox1"), QString());
        // Broken in two lines: the page must fit beside the page tree.
        CheckBox1->setText(
            QStringLiteral("Включать блокировку клавиатуры при неправильном\nвводе кода три раза"));
        RzComboBox1 = make<QComboBox>(RzGroupBox7, "RzComboBox1");
        // Left out of the settings files and of the generic defaults.
        ControlKind::setKind(RzComboBox1, "extCombo");
        // Entries "5 мин" to "15 мин", so the item index is minutes minus LockMinutesMin.
        RzComboBox1->addItems(GeneralCodec::keypadLockEntries());
        // Starts on the first entry, LockMinutesMin minutes.
        RzComboBox1->setCurrentIndex(0);
        auto *row = new QHBoxLayout;
        row->addWidget(RzComboBox1);
        row->addStretch(1);
        box->addWidget(CheckBox1);
        box->addLayout(row);
    }
    right->addWidget(RzGroupBox7);

    RzGroupBox9 = make<QGroupBox>(this, "RzGroupBox9");
    RzGroupBox9->setTitle(QStringLiteral("Работа зуммера"));
    {
        auto *row = new QHBoxLayout(RzGroupBox9);
        RadioButton1 =
            marked(make<QRadioButton>(RzGroupBox9, "RadioButton1", QStringLiteral("Включен")),
                   QStringLiteral("true"));
        RadioButton2 =
            marked(make<QRadioButton>(RzGroupBox9, "RadioButton2", QStringLiteral("Выключен")),
                   QStringLiteral("false"));
        // Kept for the settings files; it was never shown and carries nothing.
        CheckBox2 = marked(make<QCheckBox>(RzGroupBox9, "CheckBox2", QStringLiteral("Вкл/Выкл")),
                           QString());
        // Hidden but still created, so a settings file that names it finds a control.
        CheckBox2->hide();
        row->addWidget(RadioButton1);
        row->addWidget(RadioButton2);
        row->addWidget(CheckBox2);
        row->addStretch(1);
    }
    right->addWidget(RzGroupBox9);

    IMEIident = make<QGroupBox>(this, "IMEIident");
    IMEIident->setTitle(QStringLiteral("Протокол идентификации по IMEI"));
    {
        auto *row = new QHBoxLayout(IMEIident);
        IMEIidentChB = marked(
            make<QCheckBox>(IMEIident, "IMEIidentChB", QStringLiteral("задействовать")), QString());
        row->addWidget(IMEIidentChB);
        row->addStretch(1);
    }
    // adaptToPanel shows it from FirstImeiBuild on.
    IMEIident->hide();
    right->addWidget(IMEIident);

    // Never shown; its value is still written from build 28 on.
    RzGroupBox8 = make<QGroupBox>(this, "RzGroupBox8");
    {
        auto *row = new QHBoxLayout(RzGroupBox8);
        adelay = marked(make<QCheckBox>(RzGroupBox8, "adelay",
                                        QStringLiteral("Задержка постановки на охрану после "
                                                       "перезагрузки панели")),
                        "");
        row->addWidget(adelay);
    }
    // adelay stays hidden; sentWhileInactive names it so that its value still goes out to later
    // builds.
    RzGroupBox8->hide();
    right->addWidget(RzGroupBox8);
    right->addStretch(1);

    // ---- panel control
    btnStop = make<QPushButton>(this, "btnStop", QStringLiteral("Остановить панель"));
    btnStart = make<QPushButton>(this, "btnStart", QStringLiteral("Запустить панель"));
    btnReboot = make<QPushButton>(this, "btnReboot", QStringLiteral("Перезагрузить панель"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Расскажи свой номер"));
    Button2->setToolTip(QStringLiteral("Панель пришлёт свой номер в СМС"));
    int at = 0;
    // All four start hidden. applyProgramOptions and adaptToPanel decide which appear. They are
    // placed two per row: indices 0 and 1 on row 0, 2 and 3 on row 1.
    for (QPushButton *b : {btnStop, btnStart, btnReboot, Button2}) {
        b->hide();
        buttons->addWidget(b, at / 2, at % 2);
        ++at;
    }
    buttons->setColumnStretch(2, 1);
    page->addStretch(1);

    // Selections of a new page; "current.ini" brings the last ones at start.
    rbAuto->setChecked(true);
    rbBothOff->setChecked(true);
    rbAlarmBtnOn->setChecked(true);
    RadioButton1->setChecked(true);

    // Upper-cases typed or pasted text and puts the cursor back where it was. setText fires
    // textChanged again, but the second pass finds nothing to change, which ends the chain.
    connect(etO, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = etO->cursorPosition();
            etO->setText(upper);
            etO->setCursorPosition(cursor);
        }
    });
    // clicked fires only for a user's choice, so only that resets the output state. A change from
    // a read or a file arrives through toggled and only updates the enabled states.
    connect(rbAuto, &QRadioButton::clicked, this, &GeneralPage::outputModeClicked);
    connect(rbAT, &QRadioButton::clicked, this, &GeneralPage::outputModeClicked);
    connect(rbAuto, &QRadioButton::toggled, this, &GeneralPage::updateEnabledStates);
    connect(CheckBox1, &QCheckBox::toggled, this, &GeneralPage::updateEnabledStates);
    using namespace WorkerCommand;
    // Each button just posts its code. postCommand drops it when no device or worker is present.
    connect(btnSync, &QPushButton::clicked, this, [this] { postCommand(SetClock); });
    connect(btnStop, &QPushButton::clicked, this, [this] { postCommand(StopPanel); });
    connect(btnStart, &QPushButton::clicked, this, [this] { postCommand(StartPanel); });
    connect(btLamptest, &QPushButton::clicked, this, [this] { postCommand(LampTest); });
    connect(btnReboot, &QPushButton::clicked, this, &GeneralPage::rebootClicked);
    connect(Button2, &QPushButton::clicked, this, &GeneralPage::showSmsNumberDialog);
}

void GeneralPage::outputModeClicked()
{
    // Choosing automatic mode sets the manual output state back to both off.
    if (rbAuto->isChecked())
        rbBothOff->setChecked(true);
    updateEnabledStates();
}

void GeneralPage::updateEnabledStates()
{
    // The output state is editable only in AT-command mode, and the lock time only while the lock
    // is on.
    RzGroupBox4->setEnabled(!rbAuto->isChecked());
    RzComboBox1->setEnabled(CheckBox1->isChecked());
}

void GeneralPage::clearPage(int a, int b)
{
    // The progress bars are reset here in addition to the base's clearing of the page.
    GenericSettingsPage::clearPage(a, b);
    PSignal->setValue(0);
    PEr->setValue(0);
    updateEnabledStates();
}

void GeneralPage::defaults()
{
    // Set before ApplyDefaults because the extCombo kind keeps the generic defaults away from this
    // list.
    RzComboBox1->setCurrentIndex(0);
    ApplyDefaults(this);
    // Overrides the empty mark, so after defaults the lock is on at 5 minutes.
    CheckBox1->setChecked(true);
    // Applied once more in case no toggled signal fired because the checks did not change.
    updateEnabledStates();
}

// The keypad lock time is an extended list the generic rules pass over, yet
// a write sends it: the file keeps its item index under the list's name.
void GeneralPage::saveSettings(IniFile &ini)
{
    GenericSettingsPage::saveSettings(ini);
    // The current item index is stored under the list's object name; -1 is stored when nothing is
    // selected.
    ini.setValue(settingsSection(), RzComboBox1->objectName(),
                 QString::number(RzComboBox1->currentIndex()));
}

void GeneralPage::loadSettings(const IniFile &ini)
{
    GenericSettingsPage::loadSettings(ini);
    // A file without the key leaves the list as it is.
    bool ok = false;
    const int lock = ini.value(settingsSection(), RzComboBox1->objectName()).toInt(&ok);
    // An index outside the list selects nothing (-1) rather than a wrong time. With the 11
    // entries, 11 or -2 both give -1.
    if (ok)
        RzComboBox1->setCurrentIndex(lock >= 0 && lock < RzComboBox1->count() ? lock : -1);
    // The output state of a panel in automatic mode goes back as the file
    // has it; only the installer's choice of automatic mode clears it.
    updateEnabledStates();
}

void GeneralPage::adaptToPanel(const PanelIdentity &id)
{
    const int build = id.FirmwareBuild;
    m_build = build;
    // After a panel is identified these buttons are enabled; applyProgramOptions decides whether
    // they are visible.
    for (QPushButton *b : {btnStop, btnStart, btnReboot})
        b->setEnabled(true);
    lbKey->show();
    etKey->show();
    // The buzzer group appears only from FirstBuzzerBuild on and hides again for an older panel.
    RzGroupBox9->setVisible(build >= FirstBuzzerBuild);
    RzGroupBox5->show();
    // Board kind 2 hides the keypad lock. Kind 1 shows it and the lamp test. Any other kind leaves
    // both as they were.
    if (id.BoardKind == 2) {
        RzGroupBox7->hide();
    } else if (id.BoardKind == 1) {
        RzGroupBox7->show();
        btLamptest->show();
    }
    IMEIident->setVisible(build >= FirstImeiBuild);
    Button2->setVisible(build >= FirstImeiBuild);
}

void GeneralPage::attachDevice(TDevVelmar *dev)
{
    m_dev = dev;
    // A null device only clears the pointer; postCommand and rebootClicked then do nothing.
    if (!dev)
        return;
    // The handlers capture dev and run the clock and own-number steps when those codes are
    // dispatched.
    dev->registerCommand(WorkerCommand::SetClock, [this, dev] { setPanelClock(*dev); });
    dev->registerCommand(WorkerCommand::OwnNumber, [this, dev] { requestOwnNumber(*dev); });
}

QList<QObject *> GeneralPage::lockedControls() const
{
    // A button pressed during a page operation would queue its command behind
    // it; the reboot would even hold the window until the operation ends.
    return {btnSync, btnStop, btnStart, btnReboot, btLamptest, Button2};
}

void GeneralPage::applyProgramOptions(IniFile *config)
{
    GenericSettingsPage::applyProgramOptions(config);
    if (!config)
        return;
    const QString showOuts =
        config->value(QStringLiteral("formCommon"), QStringLiteral("showOuts")).trimmed();
    // The outputs group turns on for the literal "true" in any case, or for whatever boolValue
    // accepts as true.
    const bool outs =
        showOuts.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        config->boolValue(QStringLiteral("formCommon"), QStringLiteral("showOuts"), false);
    RzGroupBox2->setVisible(outs);
    if (outs) {
        // Showing the outputs group starts it in automatic mode with both outputs off.
        rbAuto->setChecked(true);
        outputModeClicked();
    }
    // The control buttons are shown only when the value is exactly "1" after trimming.
    const bool control =
        config->value(QStringLiteral("Buttons"), QStringLiteral("CButtons")).trimmed() ==
        QLatin1String("1");
    for (QPushButton *b : {btnStop, btnStart, btnReboot})
        b->setVisible(control);
}

void GeneralPage::postCommand(quint8 code)
{
    // With no device or no worker, the command is dropped silently.
    if (TModem *worker = m_dev ? m_dev->worker() : nullptr)
        worker->SetCommand(code);
}

void GeneralPage::rebootClicked()
{
    TModem *worker = m_dev ? m_dev->worker() : nullptr;
    if (!worker)
        return;
    // The worker reboots the panel and ends; the window is not held while it
    // does. Its closing click ends the session in the window first (the drain
    // applies it), then a new connection starts.
    connect(
        worker, &QThread::finished, this,
        [this] {
            m_dev->queue()->DrainQueue();
            Q_EMIT reconnectRequested();
        },
        Qt::SingleShotConnection);
    // The finished handler is connected before the command is sent. Being single-shot, each click
    // adds one handler, which disconnects after it runs once.
    worker->SetCommand(WorkerCommand::RebootPanel);
}

SmsNumberDialog *GeneralPage::smsNumberDialog()
{
    // Created on first use with the window as parent and reused afterwards, so the numberRequested
    // connection is made only once.
    if (!m_smsDialog) {
        m_smsDialog = new SmsNumberDialog(window());
        connect(m_smsDialog, &SmsNumberDialog::numberRequested, this, [this](const QString &number) {
            // The number is kept in m_smsNumber before OwnNumber is posted to the worker.
            m_smsNumber = number;
            postCommand(WorkerCommand::OwnNumber);
        });
    }
    return m_smsDialog;
}

void GeneralPage::showSmsNumberDialog()
{
    // Runs modally; the request goes out through numberRequested, not through exec's result.
    smsNumberDialog()->exec();
}

bool GeneralPage::eventFilter(QObject *watched, QEvent *event)
{
    // An empty key edit losing focus is refilled with the device's fallback key, or with the
    // default key when no device is attached.
    if (watched == etKey && event->type() == QEvent::FocusOut && etKey->text().isEmpty())
        etKey->setText(m_dev ? m_dev->masterKeyFallback()
                             : QString::fromLatin1(TDevVelmar::DefaultMasterKey));
    // Every event still reaches the base filter; this one is only watched, never consumed.
    return GenericSettingsPage::eventFilter(watched, event);
}

QStringList GeneralPage::secretControls() const
{
    return {QStringLiteral("etKey")};
}

QStringList GeneralPage::sentWhileInactive() const
{
    // From FirstArmingDelayBuild on, the hidden adelay box is sent too; earlier builds send
    // nothing extra.
    if (m_build >= FirstArmingDelayBuild)
        return {QStringLiteral("adelay")};
    return {};
}

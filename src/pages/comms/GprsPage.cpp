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
#include "ui/PageSteps.h"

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

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении настроек GPRS!");
const QString kWriteError = QStringLiteral("Ошибка при записи настроек GPRS!");
const QString kFlagError = QStringLiteral("Ошибка при расшифровке активных SIM!");
const QString kPauseReadError =
    QStringLiteral("Ошибка при разборе ответа на запрос таймаута GPRS!");
const QString kPauseWriteError = QStringLiteral("Неверные значения таймаута GPRS!");

// A text field: edit, label, commands (read and write share the name) and limits.
struct TextField
{
    const char *edit;
    const char *label;
    const char *caption;
    const char *command;
    int maxLength;
    enum Keys { Any, Dial, Digits, Latin } keys;
};

// In read order.
const TextField kTexts[] = {
    {"etSIM1Phone", "lbetSIM1Phone", "Номер телефона GPRS", "GC", 8, TextField::Dial},
    {"etSIM1ADDR", "lbetSIM1ADDR", "Точка доступа GPRS", "GN", 32, TextField::Any},
    {"etSIM1LOGIN", "lbetSIM1LOGIN", "Имя пользователя GPRS", "GU", 16, TextField::Any},
    {"etSIM1PSWD", "lbetSIM1PSWD", "Пароль пользователя GPRS", "GP", 16, TextField::Any},
    {"etSIM1IP", "lbetSIM1IP", "IP адрес сервера 1", "GS0", 16, TextField::Any},
    {"etSIM1SPSWD", "lbetSIM1SPSWD", "Пароль для идентификации через GPRS 1", "GI0", 8,
     TextField::Latin},
    {"etSIM1Port", "lbetSIM1Port", "Порт сервера 1", "GG0", 5, TextField::Digits},
    {"etServerAddr2", "lbServerAddr2", "IP адрес сервера 2", "GS1", 15, TextField::Any},
    {"etServerPort2", "lbServerPort2", "Порт сервера 2", "GG1", 8, TextField::Digits},
    {"etServerPswd2", "lbServerPswd2", "Пароль для идентификации через GPRS 2", "GI1", 8,
     TextField::Latin},
};

const TextField &text(const char *edit)
{
    for (const TextField &t : kTexts)
        if (qstrcmp(t.edit, edit) == 0)
            return t;
    Q_UNREACHABLE();
}

} // namespace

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
    if (m_panelPause > 0)
        ini.setValue(settingsSection(), QStringLiteral("cbTimePanel"),
                     pauseValueCommand(m_panelPause).mid(4));
}

void GprsPage::loadSettings(const IniFile &ini)
{
    // The item first: the list's index in the file may name it.
    setPanelPause(
        pauseBetweenItems(ini.value(settingsSection(), QStringLiteral("cbTimePanel"))).value_or(0));
    TPageBase::loadSettings(ini);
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

// ------------------------------------------------------------ worker side

namespace {

using namespace PageKit;

const Gate kWaitShown{.shownBy = QStringLiteral("Edit1")};

Field textField(const TextField &t)
{
    const int max = t.maxLength;
    const QString command = QStringLiteral("+") + QLatin1String(t.command);
    const bool port = t.keys == TextField::Digits;
    return {{QLatin1String(t.edit)},
            {QLatin1String(t.label)},
            {command,
             [max](const QString &p) -> std::optional<Values> {
                 if (p.size() > max)
                     return std::nullopt;
                 return Values{p};
             },
             DecodeEmpty},
            {[command, max, port](const Values &v, const Run &) -> std::optional<QString> {
                if (!(port ? portText(v[0], max) : sendableText(v[0], max)))
                    return std::nullopt;
                return command + QLatin1Char('=') + v[0];
            }}};
}

QList<Field> textFields(const QStringList &order)
{
    QList<Field> out;
    for (const QString &edit : order)
        out << textField(text(qPrintable(edit)));
    return out;
}

const QStringList kReadOrder{"etSIM1Phone",   "etSIM1ADDR",   "etSIM1LOGIN", "etSIM1PSWD",
                             "etSIM1IP",      "etSIM1SPSWD",  "etSIM1Port",  "etServerAddr2",
                             "etServerPort2", "etServerPswd2"};
// Port and password of server 1 are written the other way round.
const QStringList kWriteOrder{"etSIM1Phone",   "etSIM1ADDR",   "etSIM1LOGIN", "etSIM1PSWD",
                              "etSIM1IP",      "etSIM1Port",   "etSIM1SPSWD", "etServerAddr2",
                              "etServerPort2", "etServerPswd2"};

bool readFlag(Run &run)
{
    const QStringList label{QStringLiteral("lbcb11")};
    const auto on = run.askDecoded(QStringLiteral("+GA"), label, emptyKept(ChannelsCodec::gprsOnline));
    if (!on) {
        if (on.garbled())
            run.fail(kFlagError);
        else
            run.failed();
        return true;
    }
    if (*on)
        run.post(QStringLiteral("cb11"), flagText(**on));
    run.mark(label, true);
    return true;
}

bool readPause(Run &run, GprsPage *page)
{
    const QStringList label{QStringLiteral("lbGPRSTimeOut")};
    // An item's index, or a pause between the items (0: none).
    struct Pause
    {
        int index = -1;
        int between = 0;
    };
    const auto pause = run.askDecoded(QStringLiteral("+GT"), label,
                                      emptyKept([](const QString &p) -> std::optional<Pause> {
                                          if (const auto between = pauseBetweenItems(p))
                                              return Pause{-1, *between};
                                          if (const auto index = pauseIndex(p))
                                              return Pause{*index, 0};
                                          return std::nullopt;
                                      }));
    if (!pause) {
        if (!pause.garbled()) {
            run.failed();
            return true;
        }
        // No item shows it: nothing is selected, so a write sends no guess.
        run.post(QStringLiteral("cbTime"), QStringLiteral("-1"));
        run.fail(kPauseReadError);
        return true;
    }
    if (!*pause) { // empty: the list keeps what it shows
        run.mark(label, true);
        return true;
    }
    // A pause no item shows exactly gets an item of its own: rounded to an
    // item, a write would change it.
    const int between = (*pause)->between;
    if (!run.dev().runOnMain([page, between] { page->setPanelPause(between); })) {
        run.failed();
        return false;
    }
    run.post(QStringLiteral("cbTime"),
             QString::number(between > 0 ? PauseItems : (*pause)->index));
    run.mark(label, true);
    return true;
}

const Field kFlagField{
    {"cb11"}, {"lbcb11"}, {}, {flagTo([](bool on) { return ChannelsCodec::gprsOnlineCommand(on); })}};
// panelPause: the value of the list's extra item (0: none), taken with the snapshot.
Field pauseField(const int &panelPause)
{
    return {{"cbTime"},
            {"lbGPRSTimeOut"},
            {},
            {[&panelPause](const Values &v, const Run &) -> std::optional<QString> {
                 const int index = v[0].toInt();
                 if (index == PauseItems && panelPause > 0)
                     return pauseValueCommand(panelPause);
                 return pauseCommand(index);
             },
             0,
             {},
             kPauseWriteError}};
}
const Field kCompression{
    {"cbP"}, {"lbP"}, {"+P", flagFrom(compression)}, {flagTo(compressionCommand)}};
const Field kWait{{"Edit1"}, {"Label1"}, {"+dg", numberFrom(waitSeconds), 0, kWaitShown}, {}};

bool writeWait(Run &run)
{
    const auto [seconds, command] = waitCommand(run.value(QStringLiteral("Edit1")));
    run.post(QStringLiteral("Edit1"), QString::number(seconds));
    if (!run.write(command, {QStringLiteral("Label1")}))
        run.failed();
    return true;
}

} // namespace

bool GprsPage::readFromPanel(TDevVelmar &dev)
{
    const QList<Step> steps = QList<Step>{{readFlag, NoCancel, {}, {"cb11", "lbcb11"}}} +
                              readSteps(textFields(kReadOrder)) +
                              QList<Step>{{[this](Run &run) { return readPause(run, this); },
                                           0,
                                           {},
                                           {"cbTime", "lbGPRSTimeOut"}}} +
                              readSteps({kCompression, kWait});
    return PageKit::Run(dev, this, kReadError).run(steps);
}

bool GprsPage::writeToPanel(TDevVelmar &dev)
{
    Defaults defaults;
    int panelPause = 0;
    const auto check = [](Run &run) {
        // An identification password the panel cannot take: nothing is sent.
        if (!identPasswordOk(run.value(QStringLiteral("etSIM1SPSWD")))) {
            run.mark({QStringLiteral("lbetSIM1SPSWD")}, false);
            run.failed();
            return false;
        }
        if (!identPasswordOk(run.value(QStringLiteral("etServerPswd2")))) {
            run.mark({QStringLiteral("etServerPswd2")}, false);
            run.failed();
            return false;
        }
        return true;
    };
    const auto fill = [&defaults](Run &run) {
        QHash<QString, QString> fields;
        for (const QString &n : kReadOrder)
            fields.insert(n, run.value(n));
        const QHash<QString, QString> filled = fillEmpty(fields, defaults);
        for (const QString &n : kReadOrder)
            if (filled.value(n) != fields.value(n))
                run.post(n, filled.value(n));
        return true;
    };
    const QList<Step> steps =
        QList<Step>{{check, NoCancel, {}, {"etSIM1SPSWD", "lbetSIM1SPSWD", "etServerPswd2"}},
                    {fill, NoCancel, {}, kReadOrder}} +
        writeSteps(QList<Field>{kFlagField} + textFields(kWriteOrder) +
                   QList<Field>{pauseField(panelPause), kCompression}) +
        QList<Step>{{writeWait, 0, kWaitShown, {"Edit1", "Label1"}}};
    return PageKit::Run(dev, this, kWriteError).run(steps, [&] {
        defaults = m_defaults;
        panelPause = m_panelPause;
    });
}

QStringList GprsPage::secretControls() const
{
    return {QStringLiteral("etSIM1PSWD"), QStringLiteral("etSIM1SPSWD"),
            QStringLiteral("etServerPswd2")};
}

#include "ChannelsPage.h"

#include "ChannelIcons.h"
#include "ChannelNames.h"

#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/InputController.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"
#include "ui/PageSteps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ChannelsCodec;
using Controls::make;
using Controls::marked;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении каналов связи!");
const QString kWriteError = QStringLiteral("Ошибка при записи каналов связи!");
const QString kModeError = QStringLiteral("Ошибка при расшифровке типа перехода по направлениям!");

QString name(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

ChannelsPage::ChannelsPage(QWidget *parent)
    : TPageBase(PageCode::Channels, parent)
{
    const QString off = QStringLiteral("false");
    const QString on = QStringLiteral("true");

    // The flag comes first: a settings file sets it before the type lists.
    CheckBox1 = marked(make<QCheckBox>(this, "CheckBox1",
                                       QStringLiteral("Включить GPRS онлайн (TCP/IP) через SIM")),
                       off);
    Label6 = make<QLabel>(this, "Label6", QStringLiteral("GPRS онлайн"));
    Label6->hide(); // carries only the flag's status colour

    auto *intro = new QVBoxLayout;
    for (const char *text :
         {"Канал - это один номер телефона с указанием типа передачи.",
          "Направление - это группа каналов.", "Каналы в направлении связаны через \"ИЛИ\".",
          "Направления между собой связаны через \"И\"."})
        intro->addWidget(new QLabel(QString::fromUtf8(text), this));

    auto *channels = make<QGroupBox>(this, "GroupChannels");
    auto *grid = new QGridLayout(channels);
    grid->setVerticalSpacing(4);
    grid->addWidget(make<QLabel>(channels, "lbNumber", QStringLiteral("Номер телефона")), 0, 1);
    grid->addWidget(make<QLabel>(channels, "lbType", QStringLiteral("Тип")), 0, 2);
    grid->addWidget(make<QLabel>(channels, "lbLink", QStringLiteral("Связь со следующим")), 0, 3);
    for (int n = 0; n < Channels; ++n) {
        lb[n] = make<QLabel>(channels, qPrintable(name("lb", n + 1)),
                             QStringLiteral("Канал %1").arg(n + 1));
        etP[n] = marked(make<QLineEdit>(channels, qPrintable(name("etP", n + 1))), QString());
        etP[n]->setMaxLength(MaxNumberLength);
        etP[n]->setMinimumWidth(200);
        TInputController::attach(etP[n], TInputController::Filter::DialString);
        lb[n]->setBuddy(etP[n]);
        cb[n] =
            marked(make<QComboBox>(channels, qPrintable(name("cb", n + 1))), QStringLiteral("0"));
        cb[n]->setAccessibleName(lb[n]->text());
        fillTypeList(cb[n], false, NoType);
        grid->addWidget(lb[n], n + 1, 0);
        grid->addWidget(etP[n], n + 1, 1);
        grid->addWidget(cb[n], n + 1, 2);
        connect(cb[n], &QComboBox::activated, this, [this] { compact(); });
        if (n < Links) {
            // Each pair in its own panel, so the two are exclusive.
            auto *panel = make<QWidget>(channels, qPrintable(name("pLink", n + 1)));
            auto *row = new QHBoxLayout(panel);
            row->setContentsMargins(0, 0, 0, 0);
            rbAnd[n] = marked(
                make<QRadioButton>(panel, qPrintable(name("rb", 2 * n + 1)), QStringLiteral("И")),
                off);
            rbOr[n] = marked(
                make<QRadioButton>(panel, qPrintable(name("rb", 2 * n + 2)), QStringLiteral("Или")),
                on);
            rbOr[n]->setChecked(true);
            row->addWidget(rbAnd[n]);
            row->addWidget(rbOr[n]);
            row->addStretch(1);
            grid->addWidget(panel, n + 1, 3);
            connect(rbAnd[n], &QRadioButton::toggled, this, [this] { recolour(); });
        }
    }
    grid->setColumnStretch(4, 1);

    auto *mode = make<QGroupBox>(this, "GroupMode");
    mode->setTitle(QStringLiteral("Тип перехода по направлениям"));
    auto *modeGrid = new QGridLayout(mode);
    rdo1 = marked(make<QRadioButton>(mode, "rdo1"), off);
    rdo2 = marked(make<QRadioButton>(mode, "rdo2"), on);
    rdo2->setChecked(true);
    ldo1 = Controls::note(
        mode, "ldo1", QStringLiteral("оставаться в одном направлении до передачи всех событий"));
    ldo2 = Controls::note(
        mode, "ldo2",
        QStringLiteral("переходить на следующее направление при переборе всех каналов в текущем"));
    clickThroughCaption(ldo1, rdo1);
    clickThroughCaption(ldo2, rdo2);
    rdo1->setAccessibleName(ldo1->text());
    rdo2->setAccessibleName(ldo2->text());
    modeGrid->addWidget(rdo1, 0, 0, Qt::AlignTop);
    modeGrid->addWidget(ldo1, 0, 1);
    modeGrid->addWidget(rdo2, 1, 0, Qt::AlignTop);
    modeGrid->addWidget(ldo2, 1, 1);
    modeGrid->setColumnStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    auto *flagColumn = new QVBoxLayout;
    flagColumn->addWidget(CheckBox1);
    flagColumn->addWidget(Label6);
    flagColumn->addStretch(1);
    bottom->addLayout(flagColumn);
    bottom->addWidget(mode, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(intro);
    layout->addWidget(channels);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // The tab chain follows the rows, then the flag and the mode.
    QWidget *prev = nullptr;
    const auto chain = [&](QWidget *w) {
        if (prev)
            setTabOrder(prev, w);
        prev = w;
    };
    for (int n = 0; n < Channels; ++n) {
        chain(etP[n]);
        chain(cb[n]);
        if (n < Links) {
            chain(rbAnd[n]);
            chain(rbOr[n]);
        }
    }
    chain(CheckBox1);
    chain(rdo1);
    chain(rdo2);

    useFlag(new GprsOnlineFlag(this));
    connect(CheckBox1, &QCheckBox::clicked, this, &ChannelsPage::gprsClicked);
    recolour();
}

void ChannelsPage::fillTypeList(QComboBox *list, bool online, int code)
{
    const QSignalBlocker block(list);
    list->clear();
    for (int c : listCodes(online))
        list->addItem(channelTypeIcon(c), ChannelsCodec::caption(c), c);
    const int index = indexOfCode(code, online);
    list->setCurrentIndex(index < 0 ? 0 : index);
}

bool ChannelsPage::gprsOnline() const
{
    return m_gprsFlag->value();
}

void ChannelsPage::setGprsOnline(bool on)
{
    m_gprsFlag->set(on);
}

void ChannelsPage::attachDevice(TDevVelmar *dev)
{
    if (!dev)
        return;
    useFlag(dev->shared<GprsOnlineFlag>());
    dev->shared<ChannelNames>()->setSource(
        [page = QPointer<ChannelsPage>(this)](int n) {
            return page ? page->channelShortName(n) : QString();
        });
}

void ChannelsPage::useFlag(GprsOnlineFlag *flag)
{
    const bool was = m_gprsFlag && m_gprsFlag->value();
    if (m_gprsFlag) {
        m_gprsFlag->unbind(CheckBox1);
        disconnect(m_gprsFlag, nullptr, this, nullptr);
    }
    m_gprsFlag = flag;
    flag->bind(CheckBox1);
    connect(flag, &GprsOnlineFlag::changed, this, &ChannelsPage::gprsChanged);
    if (flag->value() != was)
        gprsChanged(flag->value());
}

void ChannelsPage::gprsChanged(bool on)
{
    rebuildTypeLists();
    Q_EMIT gprsOnlineChanged(on);
}

void ChannelsPage::gprsClicked(bool on)
{
    // Switched on: GPRS-offline types and "SMS на inet-сервер" are dropped.
    if (on)
        for (QComboBox *list : cb) {
            const int code =
                list->currentData().isValid() ? list->currentData().toInt() : int(NoType);
            if (indexOfCode(code, false) > 2)
                fillTypeList(list, on, NoType);
        }
    compact();
}

void ChannelsPage::rebuildTypeLists()
{
    const bool on = gprsOnline();
    for (QComboBox *list : cb)
        fillTypeList(list, on,
                     list->currentData().isValid() ? list->currentData().toInt() : int(NoType));
}

int ChannelsPage::channelTypeCode(int n) const
{
    if (n < 1 || n > Channels)
        return NoType;
    const QVariant data = cb[n - 1]->currentData();
    return data.isValid() ? data.toInt() : int(NoType);
}

QString ChannelsPage::channelShortName(int n) const
{
    if (n < 1 || n > Channels || cb[n - 1]->currentIndex() < 0)
        return QString();
    return shortName(channelTypeCode(n));
}

Rows ChannelsPage::rows() const
{
    Rows r;
    for (int n = 0; n < Channels; ++n) {
        r.numbers[n] = etP[n]->text();
        r.codes[n] = channelTypeCode(n + 1);
    }
    for (int n = 0; n < Links; ++n)
        r.andLinks[n] = rbAnd[n]->isChecked();
    return r;
}

void ChannelsPage::setRows(const Rows &r)
{
    const bool on = gprsOnline();
    for (int n = 0; n < Channels; ++n) {
        etP[n]->setText(r.numbers[n]);
        const QSignalBlocker block(cb[n]);
        cb[n]->setCurrentIndex(qMax(0, indexOfCode(r.codes[n], on)));
    }
    for (int n = 0; n < Links; ++n)
        (r.andLinks[n] ? rbAnd[n] : rbOr[n])->setChecked(true);
    recolour();
}

void ChannelsPage::compact()
{
    const Rows before = rows();
    const Rows after = ChannelsCodec::compact(before);
    if (after != before)
        setRows(after);
    else
        recolour();
}

void ChannelsPage::recolour()
{
    std::array<bool, Links> links{};
    for (int n = 0; n < Links; ++n)
        links[n] = rbAnd[n]->isChecked();
    const auto colours = directionColours(links);
    for (int n = 0; n < Channels; ++n) {
        QPalette p = etP[n]->palette();
        p.setColor(QPalette::Base, colours[n]);
        etP[n]->setPalette(p);
    }
}

void ChannelsPage::showEvent(QShowEvent *event)
{
    TPageBase::showEvent(event);
    compact();
}

void ChannelsPage::setAllNoType()
{
    for (QComboBox *list : cb)
        list->setCurrentIndex(0);
}

void ChannelsPage::setAllOr()
{
    for (QRadioButton *b : rbOr)
        b->setChecked(true);
}

void ChannelsPage::auditValues(QHash<QString, QString> &values) const
{
    // A link after the last channel in use is in no direction: the panel
    // keeps none, a write sends none.
    for (int n = 0; n < Links; ++n)
        if (channelTypeCode(n + 2) == NoType) {
            values.remove(rbAnd[n]->objectName());
            values.remove(rbOr[n]->objectName());
        }
}

void ChannelsPage::clearPage(int, int)
{
    clearControls(this, true);
    prepareRead();
}

void ChannelsPage::resetMarks()
{
    clearControls(this, false);
}

void ChannelsPage::prepareRead()
{
    for (QLineEdit *e : etP)
        e->clear();
    CheckBox1->setChecked(false);
    setAllNoType();
    setAllOr();
}

void ChannelsPage::defaults()
{
    CheckBox1->setChecked(false);
    ApplyDefaults(this);
    for (QLineEdit *e : etP)
        e->clear();
    setAllNoType();
    recolour();
}

void ChannelsPage::adaptToPanel(const PanelIdentity &)
{
    for (QWidget *w : ControlValue::controls(this))
        w->setEnabled(true);
    rebuildTypeLists();
}

// ------------------------------------------------------------ worker side

namespace {

using namespace PageKit;

QStringList names(const char *prefix, int count, int first = 1, int step = 1)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << name(prefix, first + i * step);
    return out;
}

const QStringList kLists = names("cb", Channels);
const QStringList kEdits = names("etP", Channels);
const QStringList kRowLabels = names("lb", Channels);
const QStringList kAnd = names("rb", Links, 1, 2);
const QStringList kOr = names("rb", Links, 2, 2);
const QStringList kMode{QStringLiteral("rdo1"), QStringLiteral("rdo2")};
const QStringList kModeLabels{QStringLiteral("ldo1"), QStringLiteral("ldo2")};
const QString kFlag = QStringLiteral("CheckBox1");
const QString kFlagLabel = QStringLiteral("Label6");

bool readFlag(Run &run)
{
    const auto on = run.askDecoded(QStringLiteral("+GA"), {kFlagLabel}, emptyKept(gprsOnline));
    if (!on) {
        run.failedOn(on);
        return !on.garbled();
    }
    if (*on)
        run.post(kFlag, flagText(**on));
    run.mark({kFlagLabel}, true);
    return true;
}

Field number(int n)
{
    return {{kEdits[n]},
            {kRowLabels[n]},
            {numberReadCommand(n), textUpTo(MaxNumberLength), DecodeEmpty},
            {[n](const Values &v, const Run &) -> std::optional<QString> {
                if (!validNumber(v[0]))
                    return std::nullopt;
                return numberWriteCommand(n, v[0]);
            }}};
}

QList<Field> numbers()
{
    QList<Field> out;
    for (int n = 0; n < Channels; ++n)
        out << number(n);
    return out;
}

void noTypesFrom(Run &run, int first)
{
    for (int n = first; n < Channels; ++n)
        run.post(kLists[n], QStringLiteral("0"));
}

bool readTypes(Run &run)
{
    const auto codes = run.askDecoded(QStringLiteral("+D"), {}, decodeTypes, Retried);
    if (!codes)
        return run.fail();
    const bool on = run.checked(kFlag);
    for (int n = 0; n < Channels; ++n)
        run.post(kLists[n], QString::number(qMax(0, indexOfCode(codes->value(n, NoType), on))));
    return true;
}

bool readDirections(Run &run)
{
    // No panel keeps its directions out of channel order; a line hit can
    // make them look so: the whole list is asked again, twice at most.
    for (int again = 0;; ++again) {
        QStringList directions;
        for (int j = 0; j < Channels; ++j) {
            const auto p =
                run.ask(QStringLiteral("+AND") + QString::number(j, 16).toUpper(), {}, Retried);
            if (!p) {
                noTypesFrom(run, 0);
                return run.fail();
            }
            if (!addDirection(directions, *p))
                break;
        }
        const DirectionsRead d = applyDirections(directions);
        if (!d.inOrder && again < 2) {
            run.askedAgain(QStringLiteral("+AND"));
            continue;
        }
        for (int n = 0; n < Links; ++n) {
            if (d.links[n] == DirectionsRead::And)
                run.post(kAnd[n], flagText(true));
            else if (d.links[n] == DirectionsRead::Or)
                run.post(kOr[n], flagText(true));
        }
        noTypesFrom(run, d.used);
        // Directions out of channel order: what the panel holds cannot be shown.
        return d.inOrder || run.fail();
    }
}

bool readMode(Run &run)
{
    const auto stay = run.askDecoded(QStringLiteral("+DO"), kModeLabels, stayMode);
    if (!stay) {
        if (stay.garbled())
            run.fail(kModeError);
        else
            run.failed();
        return true;
    }
    run.post(*stay ? kMode[0] : kMode[1], flagText(true));
    run.mark(kModeLabels, true);
    return true;
}

bool writeFlag(Run &run)
{
    if (!run.write(gprsOnlineCommand(run.checked(kFlag)), {kFlagLabel}))
        run.failed();
    return true;
}

// One record per channel; the first refused write ends the types.
bool writeTypes(Run &run)
{
    const bool on = run.checked(kFlag);
    for (int n = 0; n < Channels; ++n) {
        if (run.dev().stopping())
            break;
        if (!run.write(typeCommand(n, codeAt(run.index(kLists[n]), on)), {kRowLabels[n]})) {
            run.failed();
            break;
        }
    }
    return true;
}

bool writeDirections(Run &run)
{
    const bool on = run.checked(kFlag);
    std::array<bool, Channels> inUse{};
    std::array<bool, Links> andLinks{};
    for (int n = 0; n < Channels; ++n)
        inUse[n] = codeAt(run.index(kLists[n]), on) != NoType;
    for (int n = 0; n < Links; ++n)
        andLinks[n] = !run.checked(kOr[n]);
    for (const QString &command : directionCommands(inUse, andLinks)) {
        if (run.halted())
            return true;
        if (!run.dev().SendChecked(command)) {
            run.fail();
            return true;
        }
    }
    return true;
}

bool writeMode(Run &run)
{
    if (!run.write(modeCommand(!run.checked(kMode[1])), kModeLabels))
        run.failed();
    return true;
}

} // namespace

bool ChannelsPage::readFromPanel(TDevVelmar &dev)
{
    static const QList<Step> steps = QList<Step>{{readFlag, 0, {}, {kFlag, kFlagLabel}}} +
                                     readSteps(numbers()) +
                                     QList<Step>{{readTypes, 0, {}, kLists + QStringList{kFlag}},
                                                 {readDirections, 0, {}, kLists + kAnd + kOr},
                                                 {readMode, 0, {}, kMode + kModeLabels}};
    return PageKit::Run(dev, this, kReadError).run(steps);
}

bool ChannelsPage::writeToPanel(TDevVelmar &dev)
{
    // Used rows first, as the panel expects the directions.
    if (!dev.runOnMain([this] { compact(); }))
        return false;
    static const QList<Step> steps =
        QList<Step>{{writeFlag, 0, {}, {kFlag, kFlagLabel}}} + writeSteps(numbers()) +
        QList<Step>{{writeTypes, 0, {}, kLists + kRowLabels + QStringList{kFlag}},
                    {writeDirections, 0, {}, kLists + kOr},
                    {writeMode, 0, {}, kMode + kModeLabels}};
    return PageKit::Run(dev, this, kWriteError).run(steps);
}

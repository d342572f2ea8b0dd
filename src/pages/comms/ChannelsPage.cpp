/*
 * Builds the communication channels page: eight rows of number edit and type list, with an
 * "И"/"Или" pair after each of the first seven, plus the GPRS online flag and the transition mode
 * radios. Each type list item holds the panel's type code as data. While GPRS online hides the
 * offline types, a row whose panel type is one of them gets an extra last item carrying its row in
 * HeldRowRole, and settings files save and restore that code under a "Panel" key. A user choice in
 * a type list compacts the rows, and both compaction and link changes recolour, so used rows stay
 * at the top and each direction shares a background. The flag object can be swapped for a
 * device-shared one, which rebuilds the type lists.
 */
#include "ChannelsPage.h"

#include "ChannelIcons.h"
#include "ChannelNames.h"

#include "link/ControlKind.h"
#include "link/ControlValue.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/InputController.h"
#include "settings/IniFile.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"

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
        // Names come from name(), so row 0 gets "lb1", "etP1" and "cb1", the names the page's
        // steps look up.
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
        // Every list starts with GPRS online off and NoType chosen; useFlag rebuilds them if the
        // flag says otherwise.
        fillTypeList(cb[n], false, NoType);
        grid->addWidget(lb[n], n + 1, 0);
        grid->addWidget(etP[n], n + 1, 1);
        grid->addWidget(cb[n], n + 1, 2);
        // activated fires only on a user choice, not on setCurrentIndex, so programmatic fills
        // never start a compaction.
        connect(cb[n], &QComboBox::activated, this, [this] { compact(); });
        if (n < Links) {
            // Each pair in its own panel, so the two are exclusive.
            auto *panel = make<QWidget>(channels, qPrintable(name("pLink", n + 1)));
            auto *row = new QHBoxLayout(panel);
            row->setContentsMargins(0, 0, 0, 0);
            // Radio buttons are numbered in pairs: link n uses rb(2n+1) for "И" and rb(2n+2) for
            // "Или", so link 0 is rb1/rb2.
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
            // The two buttons of a pair are exclusive, so the And button's toggled fires on every
            // switch of the pair and one connection covers recolouring.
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
    // Each widget is chained after the one before it; the first call only records its widget.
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

    // The page-owned flag is in place until attachDevice swaps in the device-wide one; the check
    // box is bound before the clicked connection below.
    useFlag(new GprsOnlineFlag(this));
    connect(CheckBox1, &QCheckBox::clicked, this, &ChannelsPage::gprsClicked);
    recolour();
}

namespace {
// Role holding the row number of a held item; whether it is present tells a held item from an
// ordinary one.
constexpr int HeldRowRole = Qt::UserRole + 1;
} // namespace

void ChannelsPage::fillTypeList(QComboBox *list, bool online, int code, int heldRow)
{
    // Signals are blocked so clearing and refilling the list emits no index changes.
    const QSignalBlocker block(list);
    list->clear();
    for (int c : listCodes(online))
        list->addItem(channelTypeIcon(c), ChannelsCodec::caption(c), c);
    // A held item is added only when a row is given and the current list omits the code. It is the
    // last item, at index listCodes(online).size(): with online on, four offered items and the
    // held one at 4.
    if (heldRow >= 0 && heldType(code, online)) {
        list->addItem(channelTypeIcon(code),
                      ChannelsCodec::caption(code) + QStringLiteral(" (как в панели)"), code);
        list->setItemData(list->count() - 1, heldRow, HeldRowRole);
        list->setCurrentIndex(list->count() - 1);
        return;
    }
    const int index = indexOfCode(code, online);
    // A code the list does not offer, and not held, falls back to position 0, NoType.
    list->setCurrentIndex(index < 0 ? 0 : index);
}

void ChannelsPage::holdType(int n, int code)
{
    if (n >= 0 && n < Channels)
        fillTypeList(cb[n], gprsOnline(), code, n);
}

int ChannelsPage::heldFrom(int n) const
{
    if (n < 0 || n >= Channels)
        return -1;
    // An item without this role gives an invalid QVariant, so ordinary items yield -1.
    const QVariant row = cb[n]->currentData(HeldRowRole);
    return row.isValid() ? row.toInt() : -1;
}

void ChannelsPage::saveSettings(IniFile &ini)
{
    TPageBase::saveSettings(ini);
    for (int n = 0; n < Channels; ++n) {
        // The key is the list's name plus "Panel", e.g. "cb3Panel". A held row stores its code;
        // otherwise a key left by an earlier save is blanked, so a stale code is not restored on
        // load.
        const QString key = cb[n]->objectName() + QStringLiteral("Panel");
        if (heldFrom(n) >= 0)
            ini.setValue(settingsSection(), key, QString::number(channelTypeCode(n + 1)));
        else if (ini.contains(settingsSection(), key))
            ini.setValue(settingsSection(), key, QString());
    }
}

void ChannelsPage::loadSettings(const IniFile &ini)
{
    TPageBase::loadSettings(ini);
    const bool on = gprsOnline();
    for (int n = 0; n < Channels; ++n) {
        bool ok = false;
        // A blank or missing key fails toInt, so ok stays false. The saved list index equals
        // listCodes(on).size() only when the held item, appended after the offered types, was the
        // current one.
        const int code =
            ini.value(settingsSection(), cb[n]->objectName() + QStringLiteral("Panel")).toInt(&ok);
        // Only while the list's index still names the held item.
        if (ok && heldType(code, on) &&
            ini.value(settingsSection(), cb[n]->objectName()).toInt() == listCodes(on).size())
            holdType(n, code);
    }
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
    // The flag is shared per device, so all pages of one device see one GPRS online state.
    useFlag(dev->shared<GprsOnlineFlag>());
    // The QPointer makes the source return empty strings once the page is destroyed rather than
    // calling into it.
    dev->shared<ChannelNames>()->setSource([page = QPointer<ChannelsPage>(this)](int n) {
        return page ? page->channelShortName(n) : QString();
    });
}

void ChannelsPage::useFlag(GprsOnlineFlag *flag)
{
    // The old and new values are compared so lists are rebuilt only when the effective flag
    // differs; with no flag yet, the comparison is against false.
    const bool was = m_gprsFlag && m_gprsFlag->value();
    if (m_gprsFlag) {
        // The old flag is detached from the check box and from every slot of this page, so only
        // the new flag drives it.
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
            // Positions above 2 in the full list are GprsIp1, GprsIp2 and SmsInet; those rows are
            // reset to NoType, SmsInet included although the online list still offers it.
            if (indexOfCode(code, false) > 2)
                fillTypeList(list, on, NoType);
        }
    // Compaction then moves the remaining used rows up over the cleared ones.
    compact();
}

void ChannelsPage::rebuildTypeLists()
{
    const bool on = gprsOnline();
    // Each row keeps its code and held row across the rebuild; a held code the new list offers
    // again becomes an ordinary item.
    for (int n = 0; n < Channels; ++n)
        fillTypeList(cb[n], on, channelTypeCode(n + 1), heldFrom(n));
}

int ChannelsPage::channelTypeCode(int n) const
{
    if (n < 1 || n > Channels)
        return NoType;
    const QVariant data = cb[n - 1]->currentData();
    // With no selection the data is invalid and the channel counts as not in use.
    return data.isValid() ? data.toInt() : int(NoType);
}

QString ChannelsPage::channelShortName(int n) const
{
    // No selection gives an empty name; otherwise the codec's table gives the name of the selected
    // code.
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
    // Compaction keeps the order of the rows in use: the held types go
    // along with their rows.
    QList<int> held;
    // held lists, in row order, the held row of each used row, -1 when not held; used rows keep
    // their order under compaction, so the k-th used row of r takes the k-th entry.
    for (int n = 0; n < Channels; ++n)
        if (channelTypeCode(n + 1) != NoType)
            held << heldFrom(n);
    for (int n = 0, used = 0; n < Channels; ++n) {
        etP[n]->setText(r.numbers[n]);
        // E.g. held = [-1, 3]: the second row with a code in r is refilled with its held item
        // recorded as from row 3.
        const int from = r.codes[n] != NoType ? held.value(used++, -1) : -1;
        if (from >= 0) {
            fillTypeList(cb[n], on, r.codes[n], from);
            continue;
        }
        const QSignalBlocker block(cb[n]);
        // More items than the list offers means a held item remains, so the list is rebuilt
        // without it; otherwise only the index moves, and an unoffered code falls back to NoType.
        if (cb[n]->count() > listCodes(on).size())
            fillTypeList(cb[n], on, r.codes[n]);
        else
            cb[n]->setCurrentIndex(qMax(0, indexOfCode(r.codes[n], on)));
    }
    // Checking one button of a pair unchecks the other, since each pair has its own panel.
    for (int n = 0; n < Links; ++n)
        (r.andLinks[n] ? rbAnd[n] : rbOr[n])->setChecked(true);
    recolour();
}

void ChannelsPage::compact()
{
    const Rows before = rows();
    const Rows after = ChannelsCodec::compact(before);
    // setRows recolours on its own, so only the unchanged case recolours here.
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
    // Compaction also runs on each show, so rows filled while the page was hidden are compacted
    // before they are seen.
    compact();
}

void ChannelsPage::setAllNoType()
{
    for (QComboBox *list : cb)
        fillTypeList(list, gprsOnline(), NoType);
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
            // Link n sits between rows n and n+1 and is dropped when row n+1 has no type; with
            // three rows in use, links 0 and 1 stay and links 2..6 go.
            values.remove(rbAnd[n]->objectName());
            values.remove(rbOr[n]->objectName());
        }
}

void ChannelsPage::clearPage(int, int)
{
    // The controls are cleared first, then prepareRead sets the read-start state: no numbers, no
    // types, every link "Или", flag off.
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
    // setChecked emits no clicked signal, so gprsClicked does not run; the next two calls reset
    // the rows instead.
    CheckBox1->setChecked(false);
    setAllNoType();
    setAllOr();
}

void ChannelsPage::defaults()
{
    CheckBox1->setChecked(false);
    // The rows are reset after ApplyDefaults, so they end with empty numbers and no types whatever
    // the defaults held for them; the links keep what the defaults set, and recolour shows them.
    ApplyDefaults(this);
    for (QLineEdit *e : etP)
        e->clear();
    setAllNoType();
    recolour();
}

void ChannelsPage::adaptToPanel(const PanelIdentity &)
{
    // Each value control is enabled whatever the panel, then the type lists are rebuilt for the
    // current flag.
    for (QWidget *w : ControlValue::controls(this))
        w->setEnabled(true);
    rebuildTypeLists();
}

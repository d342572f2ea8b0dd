/*
 * Builds the partitions page: a six-row table of partition columns, the shared settings, the
 * "EXIT" boxes and the siren mode grid, and keeps them consistent under the type rules. A toggle
 * of a fire, 24-hour or showcase box first pushes the row into the PartitionsModel. Then
 * fireChanged, day24Changed or showcaseChanged enable, clear or lock the dependent boxes, and
 * afterTypeChange announces the change and re-runs the exit delay and "EXIT" rules. The page
 * starts on its own model until attachDevice switches it to the device's shared one. useModel
 * pushes the current rows there and listens for what the other pages ask. applyBuild and
 * showColumns hide columns by firmware build and ini keys, while loadSettings records which hidden
 * flags the file carried, for auditValues.
 */
#include "PartitionsPage.h"

#include "LimitedEdit.h"
#include "PartitionsModel.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "settings/IniFile.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace PartitionsCodec;
using Controls::make;
using Controls::marked;

namespace {

// Every cell has this fixed height, so the rows line up across separately built columns.
constexpr int RowHeight = 28;
// The siren grid uses HeaderHeight - 8 for its caption spacer and its column headers alike, so its
// rows line up with each other.
constexpr int HeaderHeight = 46;

const QString kSection = QStringLiteral("formRazd");
const QString kDisarmed = QStringLiteral("Снято");
// Panels before build 30 know no fire partitions: the hint is only about those.
const QString kSirenHint =
    QStringLiteral("Если на пожарный раздел назначена сирена, то ее логика работы будет "
                   "следующей:\n- сработало датчиков меньше, чем \"Минимальное количество "
                   "сработавших датчиков\": \"Возможность пожара\";\n- сработало не "
                   "меньше: \"Пожар\".");

// For example, name("cbFire", 3) is "cbFire3". loadSettings builds its ini keys the same way, as
// stem plus the 1-based partition number.
QString name(const char *stem, int n)
{
    return QString::fromLatin1(stem) + QString::number(n);
}

// One column of the partition table: a header and six cells of one height,
// so the columns line up in rows whichever of them are shown.
struct Column
{
    QWidget *widget;
    QVBoxLayout *cells;
};

// The header gets an object name only when headerName is given, and is handed out through
// headerLabel when asked. It keeps a fixed height so headers that wrap to several lines still
// leave the cells aligned.
Column column(QWidget *parent, const QString &header, const char *objectName = nullptr,
              QLabel **headerLabel = nullptr, const char *headerName = nullptr)
{
    auto *w = new QWidget(parent);
    if (objectName)
        w->setObjectName(QString::fromLatin1(objectName));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(0);
    auto *h = headerName ? make<QLabel>(w, headerName, header) : new QLabel(header, w);
    h->setWordWrap(true);
    h->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    h->setFixedHeight(HeaderHeight);
    h->setMinimumWidth(64);
    l->addWidget(h);
    if (headerLabel)
        *headerLabel = h;
    return {w, l};
}

// The widget is reparented into a fixed-height cell and centred there.
void addCell(const Column &c, QWidget *w)
{
    auto *cell = new QWidget(c.widget);
    cell->setFixedHeight(RowHeight);
    auto *l = new QHBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(w, 0, Qt::AlignCenter);
    w->setParent(cell);
    c.cells->addWidget(cell);
}

QLineEdit *maskEdit(QWidget *parent, const char *objectName, const QString &mark, int digits)
{
    // The width is fitted to digits + 1 zeros. The mark doubles as the default value and the
    // starting text, and maxLength stops typing beyond the digit count.
    auto *e =
        marked(Controls::fitEdit(parent, objectName, QString(digits + 1, QLatin1Char('0'))), mark);
    ControlKind::setKind(e, "mask");
    e->setMaxLength(digits);
    e->setAlignment(Qt::AlignCenter);
    e->setText(mark);
    return e;
}

} // namespace

PartitionsPage::PartitionsPage(QWidget *parent)
    : GenericSettingsPage(PageCode::Partitions, parent)
{
    // lastState starts at 0, so guardedStateText shows "Под охраной" until a read says otherwise.
    for (auto &s : lastState)
        s = 0;
    m_model = new PartitionsModel(this);
    buildForm();
    useModel(m_model);
    // showColumns runs before applyBuild because applyBuild reads the m_showFire that showColumns
    // stores.
    showColumns(false, false, false);
    applyBuild(TDevVelmar::programBuild);
    // Runs the exit delay and "EXIT" rules once over the initial boxes, so the page opens in a
    // consistent state.
    exitDelayRule();
    partitionCheck();
}

void PartitionsPage::buildForm()
{
    auto *page = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Настройка разделов"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    page->addWidget(heading);

    // ---- the partition table
    auto *table = new QGroupBox(QStringLiteral("Разделы"), this);
    table->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *columns = new QHBoxLayout(table);
    columns->setSpacing(0);
    const Column num = column(table, QStringLiteral("№ раздела"));
    const Column state = column(table, QStringLiteral("Состояние"));
    // The two quick arming columns and the empty-log column share one holder, so showColumns hides
    // them together.
    QuickGroup = new QWidget(table);
    QuickGroup->setObjectName(QStringLiteral("QuickGroup"));
    auto *quickRow = new QHBoxLayout(QuickGroup);
    quickRow->setContentsMargins(0, 0, 0, 0);
    quickRow->setSpacing(0);
    const Column quick1 = column(QuickGroup, QStringLiteral("Быстрая постановка"));
    const Column quick2 = column(QuickGroup, QStringLiteral("Быстрая постановка2"));
    const Column empty = column(QuickGroup, QStringLiteral("Ожидание пустого журнала"));
    for (const Column &c : {quick1, quick2, empty})
        quickRow->addWidget(c.widget);
    const Column siren = column(table, QStringLiteral("Сирена, зуммер"));
    const Column ok2 = column(table, QStringLiteral("OK2"), "RzGroupBox10");
    const Column day24 = column(table, QStringLiteral("24 часа"));
    const Column showcase = column(table, QStringLiteral("Витрина"), "ShowcaseGroupBox");
    const Column firePossible = column(table, QStringLiteral("Возможность пожара"), "RzGroupBox16");
    const Column fire = column(table, QStringLiteral("Пожарный"), "RzGroupBox12");
    const Column exit =
        column(table, QStringLiteral("Задержка на выход (сек.)"), nullptr, &lbExit, "lbExit");
    const Column reported = column(table, QStringLiteral("№ раздела"), "RazdGroup");
    // These columns are kept so applyBuild and showColumns can hide them by build or ini key.
    RzGroupBox10 = ok2.widget;
    ShowcaseGroupBox = showcase.widget;
    RzGroupBox16 = firePossible.widget;
    RzGroupBox12 = fire.widget;
    RazdGroup = reported.widget;

    const QString unchecked = QStringLiteral("false");
    // Each box gets the same object name and accessible name, stem plus n, a default mark of
    // "false", and its own cell.
    const auto box = [&](const Column &c, const char *stem, int n) {
        auto *b = new QCheckBox(c.widget);
        b->setObjectName(name(stem, n));
        ControlKind::setDefaultMark(b, unchecked);
        b->setAccessibleName(name(stem, n));
        addCell(c, b);
        return b;
    };
    for (int k = 0; k < Count; ++k) {
        const int n = k + 1;
        auto *number =
            make<QLabel>(num.widget, name("lbNum", n).toLatin1().constData(), QString::number(n));
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        addCell(num, number);
        // The width is fitted to the longest state text plus padding. The edit is read-only: the
        // state shows only what the type rules and reads set.
        etState[k] =
            marked(Controls::fitEdit(state.widget, name("etState", n).toLatin1().constData(),
                                     QStringLiteral("Была тревога__")),
                   kDisarmed);
        etState[k]->setReadOnly(true);
        etState[k]->setText(kDisarmed);
        addCell(state, etState[k]);
        cbQuick1[k] = box(quick1, "cbQuick1", n);
        cbQuick2[k] = box(quick2, "cbQuick2", n);
        cbEmpty[k] = box(empty, "cbEmpty", n);
        cbSiren[k] = box(siren, "cbSiren", n);
        ko[k] = box(ok2, "ko", n);
        cb24h[k] = box(day24, "cb24h", n);
        Showcase[k] = box(showcase, "Showcase", n);
        pp[k] = box(firePossible, "pp", n);
        cbFire[k] = box(fire, "cbFire", n);
        meIN[k] =
            maskEdit(exit.widget, name("meIN", n).toLatin1().constData(), QStringLiteral("000"), 3);
        addCell(exit, meIN[k]);
        // Both the default mark and the starting selection are index k, the row's own position.
        cbR[k] = Controls::numberList(reported.widget, name("cbR", n).toLatin1().constData(), 1, 6);
        marked(cbR[k], QString::number(k)); // partition n
        cbR[k]->setCurrentIndex(k);
        addCell(reported, cbR[k]);
    }
    // Columns go in display order with a trailing stretch, and every column's cells also end in a
    // stretch, so the rows stay top-aligned at equal heights.
    for (const Column &c : {num, state})
        columns->addWidget(c.widget);
    columns->addWidget(QuickGroup);
    for (const Column &c : {siren, ok2, day24, showcase, firePossible, fire, exit, reported})
        columns->addWidget(c.widget);
    columns->addStretch(1);
    for (const Column &c : {num, state, quick1, quick2, empty, siren, ok2, day24, showcase,
                            firePossible, fire, exit, reported})
        c.cells->addStretch(1);
    page->addWidget(table);

    // ---- shared settings
    auto *shared = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *common = new QGroupBox(QStringLiteral("Общие настройки разделов"), this);
    common->setObjectName(QStringLiteral("RzGroupBox3"));
    {
        auto *grid = new QGridLayout(common);
        lca = make<QLabel>(common, "lca", QStringLiteral("Количество событий по разделу"));
        eca = maskEdit(common, "eca", QStringLiteral("010"), 3);
        lca->setBuddy(eca);
        cbWithoutLimit = marked(make<QCheckBox>(common, "cbWithoutLimit"), unchecked);
        lbWithoutLimit = Controls::note(common, "lbWithoutLimit",
                                        QStringLiteral("Количество событий по разделу без "
                                                       "ограничений"));
        CheckBox7 = marked(make<QCheckBox>(common, "CheckBox7"), unchecked);
        Label11 = Controls::note(common, "Label11",
                                 QStringLiteral("Разрешить постановку на охрану если нет связи "
                                                "по направлению 1"));
        grid->addWidget(lca, 0, 0, 1, 2);
        grid->addWidget(eca, 0, 2);
        grid->addWidget(cbWithoutLimit, 1, 0, Qt::AlignTop);
        grid->addWidget(lbWithoutLimit, 1, 1, 1, 2);
        grid->addWidget(CheckBox7, 2, 0, Qt::AlignTop);
        grid->addWidget(Label11, 2, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        clickThroughCaption(lbWithoutLimit, cbWithoutLimit);
        clickThroughCaption(Label11, CheckBox7);
    }
    auto *exitGroup = new QGroupBox(QStringLiteral("Разделы назначенные на кнопку \"EXIT\""), this);
    exitGroup->setObjectName(QStringLiteral("RzGroupBox4"));
    {
        auto *row = new QHBoxLayout(exitGroup);
        for (int k = 0; k < Count; ++k) {
            // Named CheckBox1..CheckBox6 and captioned with the partition number. partitionCheck
            // enables or clears them.
            exitBox[k] =
                marked(make<QCheckBox>(exitGroup, name("CheckBox", k + 1).toLatin1().constData(),
                                       QString::number(k + 1)),
                       unchecked);
            row->addWidget(exitBox[k]);
        }
        row->addStretch(1);
    }
    left->addWidget(common);
    left->addWidget(exitGroup);

    auto *middle = new QVBoxLayout;
    auto *sirenGroup = new QGroupBox(QStringLiteral("Настройки сирены и зуммера"), this);
    sirenGroup->setObjectName(QStringLiteral("RzGroupBox5"));
    {
        auto *grid = new QGridLayout(sirenGroup);
        lbSyr = make<QLabel>(sirenGroup, "lbSyr",
                             QStringLiteral("Длительность сирены и зуммера (сек.)"));
        etSyr = maskEdit(sirenGroup, "etSyr", QStringLiteral("030"), 3);
        lbSyr->setBuddy(etSyr);
        cbSyr1 = marked(make<QCheckBox>(sirenGroup, "cbSyr1"), QStringLiteral("false"));
        lbSyr1 = Controls::note(sirenGroup, "lbSyr1",
                                QStringLiteral("Выключение сирены и зуммера при нажатии кнопки "
                                               "\"Отмена\""));
        grid->addWidget(lbSyr, 0, 0, 1, 2);
        grid->addWidget(etSyr, 0, 2);
        grid->addWidget(cbSyr1, 1, 0, Qt::AlignTop);
        grid->addWidget(lbSyr1, 1, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        clickThroughCaption(lbSyr1, cbSyr1);
    }
    // Built here but placed in the left column under the "EXIT" group. applyBuild hides it on
    // builds without fire partitions.
    rrr3 = new QGroupBox(QStringLiteral("Возможность пожара"), this);
    rrr3->setObjectName(QStringLiteral("rrr3"));
    {
        auto *row = new QHBoxLayout(rrr3);
        Label6 = Controls::note(rrr3, "Label6",
                                QStringLiteral("Количество сработавших дымовых датчиков, менее"));
        MaskEdit1 = maskEdit(rrr3, "MaskEdit1", QStringLiteral("01"), 2);
        row->addWidget(Label6, 1);
        row->addWidget(MaskEdit1);
    }
    left->addWidget(rrr3);
    left->addStretch(1);
    middle->addWidget(sirenGroup);

    SirenModes = new QGroupBox(QStringLiteral("Режимы работы сирены и зуммера"), this);
    SirenModes->setObjectName(QStringLiteral("RzGroupBox6"));
    {
        auto *row = new QHBoxLayout(SirenModes);
        row->setSpacing(4);
        // Row r of each siren column is caption r, so the rows of rb[c][0..3] follow this order.
        const QStringList modes{
            QStringLiteral("Выключена"), QStringLiteral("Работает с частотой 1Гц"),
            QStringLiteral("Работает с частотой 0,5 Гц"), QStringLiteral("Включена")};
        auto *captions = new QWidget(SirenModes);
        auto *captionsBox = new QVBoxLayout(captions);
        captionsBox->setContentsMargins(0, 0, 0, 0);
        captionsBox->setSpacing(0);
        captionsBox->addSpacing(HeaderHeight - 8);
        for (const QString &m : modes) {
            auto *l = new QLabel(m, captions);
            l->setFixedHeight(RowHeight);
            captionsBox->addWidget(l);
        }
        captionsBox->addStretch(1);
        row->addWidget(captions);
        // Columns: burglary (rb3n), fire possibility (rb2n), fire (rb1n).
        static const char *const labels[] = {"lbs", "Label8", "Label9"};
        static const char *const texts[] = {"Охранная\nтревога", "Возможность\nпожара", "Пожар"};
        static const char *const stems[] = {"rb3", "rb2", "rb1"};
        static const char *const holders[] = {"sirenBurglary", "sirenFirePossible", "sirenFire"};
        QLabel **heads[] = {&lbs, &Label8, &Label9};
        for (int c = 0; c < 3; ++c) {
            auto *col = new QWidget(SirenModes);
            col->setObjectName(QString::fromLatin1(holders[c]));
            auto *box = new QVBoxLayout(col);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            *heads[c] = make<QLabel>(col, labels[c], QString::fromUtf8(texts[c]));
            (*heads[c])->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            (*heads[c])->setFixedHeight(HeaderHeight - 8);
            box->addWidget(*heads[c]);
            for (int r = 0; r < 4; ++r) {
                rb[c][r] = make<QRadioButton>(col, name(stems[c], r + 1).toLatin1().constData());
                rb[c][r]->setAccessibleName(modes[r]);
                rb[c][r]->setFixedHeight(RowHeight);
                box->addWidget(rb[c][r], 0, Qt::AlignHCenter);
            }
            box->addStretch(1);
            row->addWidget(col);
            // Kept so applyBuild can hide the fire possibility and fire columns (c = 1 and 2) on
            // older builds.
            sirenColumn[c] = col;
        }
        ControlKind::setDefaultMark(rb[0][3], QStringLiteral("true"));
        // All three columns start on the last row, "Включена".
        for (int c = 0; c < 3; ++c)
            rb[c][3]->setChecked(true);
        SirenModes->setToolTip(kSirenHint);
    }
    middle->addWidget(SirenModes);
    middle->addStretch(1);
    shared->addLayout(left, 1);
    shared->addLayout(middle, 1);
    page->addLayout(shared);
    page->addStretch(1);

    // ---- rules
    for (int k = 0; k < Count; ++k) {
        // First of all: the rules below and whoever they tell read the model.
        for (QCheckBox *box : {cbFire[k], cb24h[k], Showcase[k]})
            connect(box, &QCheckBox::toggled, this, [this, k] { syncType(k); });
        // Qt calls slots in connection order, so syncType, connected above, has put the new type
        // into the model before fireChanged and the others announce it.
        connect(cbFire[k], &QCheckBox::toggled, this, [this, k] { fireChanged(k); });
        // Only the installer's change of the type clears the empty-log wait:
        // a fire partition read or loaded keeps the panel's flag.
        connect(cbFire[k], &QCheckBox::clicked, this, [this, k] { cbEmpty[k]->setChecked(false); });
        connect(cb24h[k], &QCheckBox::toggled, this, [this, k] { day24Changed(k); });
        connect(Showcase[k], &QCheckBox::toggled, this, [this, k] { showcaseChanged(k); });
        // Each typed change of an exit delay is passed on to the model. The model signals only
        // when the text really differs.
        limitEdit(meIN[k], limitExitDelay, [this, k] { m_model->setExitDelay(k, meIN[k]->text()); });
    }
    // The ceiling depends on any24h at the time the text is limited. day24Changed re-applies this
    // limit when a 24-hour box is set, so a typed 255 then drops to 254.
    limitEdit(etSyr, [this](const QString &t) { return limitSirenDuration(t, any24h()); });
    limitEdit(eca, limitEventCount);
    limitEdit(MaskEdit1, limitDetectorCount);
    // Without a limit, the event count and its caption are disabled but keep their text.
    connect(cbWithoutLimit, &QCheckBox::toggled, this, [this](bool on) {
        lca->setEnabled(!on);
        eca->setEnabled(!on);
    });
}

// ------------------------------------------------------------ queries

void PartitionsPage::attachDevice(TDevVelmar *dev)
{
    // With a device, the page moves onto that device's shared model so every page reads the same
    // one. With null, the current model stays.
    m_dev = dev;
    if (dev)
        useModel(dev->shared<PartitionsModel>());
}

void PartitionsPage::useModel(PartitionsModel *model)
{
    // Only this page's connections to the old model are dropped; other listeners stay.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Every row's type and exit delay are pushed before connecting, so the new model matches the
    // boxes at once.
    for (int k = 0; k < Count; ++k) {
        syncType(k);
        model->setExitDelay(k, meIN[k]->text());
    }
    connect(model, &PartitionsModel::checkRequested, this, &PartitionsPage::partitionCheck);
    connect(model, &PartitionsModel::plainTypesRequested, this,
            &PartitionsPage::resetPartitionFlags);
    connect(model, &PartitionsModel::fireOffered, this, [this] { setFireAllowed(true); });
}

void PartitionsPage::syncType(int k)
{
    // Reads the three boxes as they are at the time of the call, including changes made inside
    // other slots of the same toggle.
    m_model->setType(k, cbFire[k]->isChecked(), cb24h[k]->isChecked(), Showcase[k]->isChecked());
}

bool PartitionsPage::isFire(int p) const
{
    // These queries read the boxes directly. An index outside 0..5 gives false or "000", the same
    // as the model's default partition.
    return p >= 0 && p < Count && cbFire[p]->isChecked();
}

bool PartitionsPage::is24h(int p) const
{
    return p >= 0 && p < Count && cb24h[p]->isChecked();
}

bool PartitionsPage::isShowcase(int p) const
{
    return p >= 0 && p < Count && Showcase[p]->isChecked();
}

QString PartitionsPage::exitDelayText(int p) const
{
    return p >= 0 && p < Count ? meIN[p]->text() : QStringLiteral("000");
}

bool PartitionsPage::assignable(int p) const
{
    return PartitionsCodec::assignable(is24h(p), isShowcase(p));
}

bool PartitionsPage::any24h() const
{
    // True as soon as one 24-hour box is checked. limitSirenDuration uses it to pick a 254 or 255
    // ceiling.
    for (QCheckBox *b : cb24h)
        if (b->isChecked())
            return true;
    return false;
}

// ------------------------------------------------------------ rules

void PartitionsPage::partitionCheck()
{
    // A partition that is 24-hour or fire gets its "EXIT" box disabled and unchecked. For example,
    // setting fire on partition 3 clears and locks exitBox[2]. A box enabled again stays unchecked
    // until the user sets it.
    for (int k = 0; k < Count; ++k) {
        const bool allowed = exitAllowed(cb24h[k]->isChecked(), cbFire[k]->isChecked());
        exitBox[k]->setEnabled(allowed);
        if (!allowed)
            exitBox[k]->setChecked(false);
    }
}

void PartitionsPage::exitDelayRule()
{
    // Only a plain partition's delay can be edited. The "000" text comes from fireChanged and
    // day24Changed, not from here.
    for (int k = 0; k < Count; ++k)
        meIN[k]->setEnabled(!cbFire[k]->isChecked() && !cb24h[k]->isChecked());
}

void PartitionsPage::setFireAllowed(bool allowed)
{
    // Enables or disables every fire box. Checked states are left as they are.
    for (QCheckBox *b : cbFire)
        b->setEnabled(allowed);
}

void PartitionsPage::fireChanged(int k)
{
    // Setting fire shows the guarded state, e.g. "Была тревога" when lastState is 2 and otherwise
    // "Под охраной".
    if (cbFire[k]->isChecked()) {
        etState[k]->setText(guardedStateText(lastState[k]));
        // While m_fromFire is raised, day24Changed skips showing "Снято" and re-enabling cbFire,
        // so clearing 24 hours here keeps the fire state text.
        m_fromFire = true;
        cb24h[k]->setChecked(false);
        m_fromFire = false;
        // The 24-hour box is disabled only after clearing it, because the clear must run its own
        // rule first.
        cb24h[k]->setEnabled(false);
        cbEmpty[k]->setEnabled(false);
        meIN[k]->setText(QStringLiteral("000"));
    } else {
        // Unsetting fire re-opens the 24-hour box, except for a showcase, which keeps 24 hours
        // locked.
        cb24h[k]->setEnabled(!Showcase[k]->isChecked());
        cbEmpty[k]->setEnabled(true);
        etState[k]->setText(kDisarmed);
    }
    afterTypeChange(k);
}

void PartitionsPage::day24Changed(int k)
{
    // Setting 24 hours shows the guarded state, locks fire, clears and locks OK2, and zeroes the
    // exit delay.
    if (cb24h[k]->isChecked()) {
        etState[k]->setText(guardedStateText(lastState[k]));
        cbFire[k]->setEnabled(false);
        ko[k]->setChecked(false);
        ko[k]->setEnabled(false);
        meIN[k]->setText(QStringLiteral("000"));
        // The siren duration ceiling now drops to 254, so the current text is limited again.
        applyLimit(etSyr);
    } else {
        ko[k]->setEnabled(true);
        // When fire is being set, the fire rule owns the state text and the fire box.
        if (!m_fromFire) {
            etState[k]->setText(kDisarmed);
            cbFire[k]->setEnabled(true);
        }
    }
    // The type is announced first, then the 24-hour change, then the assignability change, so
    // listeners see them in that order.
    afterTypeChange(k);
    m_model->announceDay24(k);
    m_model->announceAssignable(k);
}

void PartitionsPage::showcaseChanged(int k)
{
    // Unchecking the other showcases below re-enters this slot. With m_fixing set, those nested
    // calls return at once.
    if (m_fixing)
        return;
    // Only one showcase may exist. The chosen one forces 24 hours on and locks it, the others are
    // unchecked, and their 24-hour boxes re-open unless they are fire.
    if (Showcase[k]->isChecked()) {
        cb24h[k]->setChecked(true);
        cb24h[k]->setEnabled(false);
        m_fixing = true;
        for (int j = 0; j < Count; ++j) {
            if (j == k)
                continue;
            Showcase[j]->setChecked(false);
            cb24h[j]->setEnabled(!cbFire[j]->isChecked());
        }
        m_fixing = false;
    } else {
        // On unchecking, 24 hours stays checked. Its box re-opens, unless fire, only when no
        // showcase remains checked.
        bool remains = false;
        for (QCheckBox *b : Showcase)
            remains = remains || b->isChecked();
        if (!remains)
            cb24h[k]->setEnabled(!cbFire[k]->isChecked());
    }
    m_model->announceAssignable(k);
}

void PartitionsPage::afterTypeChange(int k)
{
    // The announcement comes first, and then the exit delay and "EXIT" rules run over all six
    // rows.
    m_model->announceType(k);
    exitDelayRule();
    partitionCheck();
}

void PartitionsPage::applyTypeRules()
{
    // Replays the rules from the boxes as they now stand, e.g. after a load. Fire takes precedence
    // over 24 hours, and a plain row re-opens 24 hours unless showcase and follows the model's
    // fire permission.
    for (int k = 0; k < Count; ++k) {
        if (cbFire[k]->isChecked()) {
            fireChanged(k);
        } else if (cb24h[k]->isChecked()) {
            day24Changed(k);
        } else {
            cb24h[k]->setEnabled(!Showcase[k]->isChecked());
            cbFire[k]->setEnabled(m_model->fireAllowed());
            afterTypeChange(k);
        }
    }
}

// ------------------------------------------------------------ page services

void PartitionsPage::clearPage(int a, int b)
{
    // The base clear comes first. Afterwards every row's 24-hour, empty-log and siren boxes are
    // enabled and unchecked, fire is unchecked, and the delay goes back to "000".
    GenericSettingsPage::clearPage(a, b);
    // Emptied: until read again the page holds none of the hidden flags.
    for (auto &held : quickHeld)
        held = false;
    firePossibleHeld = false;
    for (int k = 0; k < Count; ++k) {
        for (QCheckBox *box : {cbEmpty[k], cb24h[k], cbSiren[k]}) {
            box->setEnabled(true);
            box->setChecked(false);
        }
        cbFire[k]->setChecked(false);
        meIN[k]->setText(QStringLiteral("000"));
    }
    exitDelayRule();
    // The types are announced directly here, without partitionCheck.
    for (int k = 0; k < Count; ++k)
        m_model->announceType(k);
}

void PartitionsPage::resetPartitionFlags()
{
    // Fire is cleared before 24 hours. The 24-hour clear then re-enables fire, and the explicit
    // setEnabled below overrides that with the model's permission.
    const bool fireAllowed = m_model->fireAllowed();
    for (int k = 0; k < Count; ++k) {
        // lastState goes back to 0, so a later guarded state reads "Под охраной" rather than an
        // alarm.
        lastState[k] = 0;
        cbFire[k]->setChecked(false);
        cb24h[k]->setChecked(false);
        for (QCheckBox *box : {cbEmpty[k], cb24h[k], cbSiren[k]}) {
            box->setChecked(false);
            box->setEnabled(true);
        }
        cbFire[k]->setEnabled(fireAllowed);
        etState[k]->setText(kDisarmed);
        meIN[k]->setText(QStringLiteral("000"));
        // The reported partition returns to the row's own number.
        cbR[k]->setCurrentIndex(k);
    }
    exitDelayRule();
}

void PartitionsPage::defaults()
{
    // The base defaults run first. Then the partition flags, then the loops are told to take
    // theirs, and then the siren modes go back to "Включена".
    GenericSettingsPage::defaults();
    resetPartitionFlags();
    m_model->announceDefaults();
    for (int c = 0; c < 3; ++c)
        rb[c][3]->setChecked(true);
    partitionCheck();
}

void PartitionsPage::showColumns(bool quickEmpty, bool fire, bool reported)
{
    // Stored so applyBuild can re-decide the fire column, which needs both this flag and a build
    // from FirstFireBuild on.
    m_showFire = fire;
    QuickGroup->setVisible(quickEmpty);
    RazdGroup->setVisible(reported);
    RzGroupBox12->setVisible(fire && m_build >= FirstFireBuild);
}

void PartitionsPage::applyBuild(int build)
{
    m_build = build;
    // OK2 is hidden only on exactly LimitedBuild.
    RzGroupBox10->setVisible(build != LimitedBuild);
    ShowcaseGroupBox->setVisible(build >= FirstShowcaseBuild);
    RzGroupBox16->setVisible(build >= FirstFirePossibleColumnBuild);
    CheckBox7->setVisible(build >= FirstNoLinkArmingBuild);
    Label11->setVisible(build >= FirstNoLinkArmingBuild);
    RzGroupBox12->setVisible(m_showFire && build >= FirstFireBuild);
    // Below FirstFireBuild, the fire possibility and fire siren columns, the detector count group
    // and the siren hint all go.
    const bool fireGroups = build >= FirstFireBuild;
    sirenColumn[1]->setVisible(fireGroups);
    sirenColumn[2]->setVisible(fireGroups);
    rrr3->setVisible(fireGroups);
    SirenModes->setToolTip(fireGroups ? kSirenHint : QString());
}

void PartitionsPage::adaptToPanel(const PanelIdentity &id)
{
    // The siren duration is always shown for a panel.
    lbSyr->show();
    etSyr->show();
    // The fire column: "current.ini" says so, and the panel knows fire partitions.
    if (IniFile *config = programConfig())
        m_showFire = config->value(kSection, QStringLiteral("showFire"), QStringLiteral("0")) ==
                     QLatin1String("1");
    applyBuild(id.FirmwareBuild);
}

void PartitionsPage::activated()
{
    // The "EXIT" boxes are checked again each time the page is shown.
    partitionCheck();
}

void PartitionsPage::saveSettings(IniFile &ini)
{
    GenericSettingsPage::saveSettings(ini);
    ini.setValue(kSection, QStringLiteral("showQuick1Empty"),
                 etState[0]->isVisibleTo(this) ? QStringLiteral("1") : QStringLiteral("0"));
}

void PartitionsPage::loadSettings(const IniFile &ini)
{
    GenericSettingsPage::loadSettings(ini);
    const auto on = [&](const char *key) {
        return ini.value(kSection, QString::fromLatin1(key), QStringLiteral("0")) ==
               QLatin1String("1");
    };
    // Each column set is shown only when its key reads "1", and a missing key counts as "0".
    showColumns(on("showQuickEmpty"), on("showFire"), on("showRazd"));
    // A file of an older program lacks them: what the page holds then stays.
    const auto inFile = [&](const char *stem, int n) {
        return ini.contains(kSection, QString::fromLatin1(stem) + QString::number(n));
    };
    // A row is held only when the file has all three of its quick arming and empty-log keys. This
    // only sets the flag; clearPage is what resets it.
    for (int k = 0; k < Count; ++k)
        if (inFile("cbQuick1", k + 1) && inFile("cbQuick2", k + 1) && inFile("cbEmpty", k + 1))
            quickHeld[k] = true;
    // The fire possibility flags count as held only when all six "pp" keys are present.
    bool fire = true;
    for (int k = 0; k < Count; ++k)
        fire = fire && inFile("pp", k + 1);
    if (fire)
        firePossibleHeld = true;
    // Set by hand because loading may leave the box unchanged, so its toggled slot would not run.
    lca->setEnabled(!cbWithoutLimit->isChecked());
    eca->setEnabled(!cbWithoutLimit->isChecked());
    // The type rules are replayed first, then the exit delay and "EXIT" rules run over the loaded
    // boxes.
    applyTypeRules();
    exitDelayRule();
    partitionCheck();
}

void PartitionsPage::auditValues(QHash<QString, QString> &values) const
{
    // Quick arming and the empty-log wait the page does not hold are not
    // its to judge: a write sends the fixed "1", "1" and "0" for them.
    for (int k = 0; k < Count; ++k)
        if (!quickHeld[k])
            for (const char *column : {"cbQuick1", "cbQuick2", "cbEmpty"})
                values.remove(QString::fromLatin1(column) + QString::number(k + 1));
}

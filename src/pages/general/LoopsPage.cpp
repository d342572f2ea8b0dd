/*
 * Builds and drives the loops settings page: a table of two loops, the panel-wide switches,
 * circuit diagrams with nominal resistor edits, a live gauge of the input, and a hidden threshold
 * group holding a five-level view and a four-level fire view. The five-level edits are the source
 * every other threshold display is derived from. followFiveEdits computes the four fire levels
 * with fireLevels, moves both sliders and refreshes the gauges. Slider moves and four-level edits
 * write back into the edits and then end in followFiveEdits. Loop rules for fire pairing, entry
 * delays and exit-delay mirrors ask the PartitionsModel given to setPartitions, and they are rerun
 * after clears, loads, defaults and reads.
 */
#include "LoopsPage.h"

#include "LimitedEdit.h"
#include "LoopCircuit.h"
#include "LoopGauge.h"
#include "PartitionsModel.h"
#include "TTrislider.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/FirmwareBuilds.h"
#include "link/OutArray.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace LoopsCodec;
using Controls::make;
using Controls::marked;

namespace {

// Passed to every TTrislider as its minimum thumb distance; SliderMargin below is passed as its
// margin.
constexpr int SliderDistance = 8;
constexpr int SliderMargin = 17;
// Index of "входная" in each cbZn combo. zoneRule enables the entry delay edit only at this index.
constexpr int EntryZone = 1;

// Default levels of the five thresholds: 0,15 / 2,54 / 4,12 / 7,29 / обрыв.
constexpr Levels kDefaultLevels{74, 227, 329, 532, 1000};

// One caption per zone of the five-level view: five thresholds split the range into six zones.
// kFiveColors gives their colours in the same order, so a caption, a slider zone and a gauge zone
// share a colour.
const QStringList kFiveZones{QStringLiteral("КЗ"),
                             QStringLiteral("Оба замкнуты"),
                             QStringLiteral("2-й замкнут, 1-й разомкнут"),
                             QStringLiteral("1-й замкнут, 2-й разомкнут"),
                             QStringLiteral("Оба разомкнуты"),
                             QStringLiteral("Обрыв")};
// Four thresholds give five zones for the fire view, coloured by kFourColors index for index.
const QStringList kFourZones{QStringLiteral("КЗ"), QStringLiteral("Тревога"),
                             QStringLiteral("Предупреждение"), QStringLiteral("Норма"),
                             QStringLiteral("Обрыв")};
const QList<QColor> kFiveColors{QColor(222, 84, 72),  QColor(120, 190, 110), QColor(170, 205, 95),
                                QColor(232, 206, 90), QColor(238, 160, 80),  QColor(150, 150, 160)};
const QList<QColor> kFourColors{QColor(222, 84, 72), QColor(238, 120, 80), QColor(232, 206, 90),
                                QColor(120, 190, 110), QColor(150, 150, 160)};

// Text of a level with the second argument false. levels() and followFourEdits parse edits back
// with TextToLoopLevel(..., false), so edit texts use the same form in both directions. Slider
// labels use true instead.
QString levelText(int level)
{
    return LoopLevelToText(level, false);
}

// A level edit of the threshold views: kilo-ohms, a comma or "обрыв".
QLineEdit *levelEdit(QWidget *parent, const char *name, int level)
{
    // The width is fitted to the sample "обрыв__", so the longest level text fits. The level's
    // text goes to marked and is also set as the shown text.
    auto *e = marked(Controls::fitEdit(parent, name, QStringLiteral("обрыв__")), levelText(level));
    e->setText(levelText(level));
    e->setAlignment(Qt::AlignCenter);
    return e;
}

QLabel *zoneCaption(QWidget *parent, const QString &text, const QColor &colour)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // The underline colour matches the slider zone of the same index, because buildThresholds
    // passes the same colour list to both.
    l->setStyleSheet(QStringLiteral("QLabel { border-bottom: 3px solid %1; padding-bottom: 1px; }")
                         .arg(colour.name()));
    return l;
}

} // namespace

LoopsPage::LoopsPage(QWidget *parent)
    : GenericSettingsPage(PageCode::Loops, parent)
{
    // buildForm must create every widget before the calls below touch them. followFiveEdits pushes
    // the default levels into both sliders, the four fire edits and the gauges. applyLoopType sets
    // which diagram and panels show. zoneRule then disables both entry delays, because each cbZn
    // starts at index 0 (instant) and no model is attached yet.
    buildForm();
    followFiveEdits();
    applyLoopType();
    for (int n = 0; n < 2; ++n)
        zoneRule(n);
}

void LoopsPage::buildForm()
{
    auto *page = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Параметры шлейфов"), this);
    QFont headingFont = heading->font();
    // The heading is 1.3 times the default point size, so an 8 pt font becomes 10.4 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    page->addWidget(heading);
    page->addWidget(buildLoops());

    // Panel-wide switches.
    auto *switches = new QHBoxLayout;
    RzGroupBox2 = new QGroupBox(QStringLiteral("Событие по шлейфам"), this);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    {
        auto *box = new QVBoxLayout(RzGroupBox2);
        // The strings passed to marked pair each radio with a value: RadioButton1 with "1" and
        // RadioButton2 with "0". RadioButton1 starts checked.
        RadioButton1 =
            marked(make<QRadioButton>(RzGroupBox2, "RadioButton1", QStringLiteral("Формировать")),
                   QStringLiteral("1"));
        RadioButton2 = marked(
            make<QRadioButton>(RzGroupBox2, "RadioButton2", QStringLiteral("&Не формировать")),
            QStringLiteral("0"));
        RadioButton1->setChecked(true);
        box->addWidget(RadioButton1);
        box->addWidget(RadioButton2);
    }
    GroupBox2 = new QGroupBox(QStringLiteral("Тип шлейфов"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    {
        auto *box = new QVBoxLayout(GroupBox2);
        // resistive() reads only rzt1, so rzt0 checked means resistive loops. The loop parameters
        // written to the panel carry rzt1's state.
        rzt0 = marked(make<QRadioButton>(GroupBox2, "rzt0", QStringLiteral("резистивные")),
                      QStringLiteral("true"));
        rzt1 = marked(make<QRadioButton>(GroupBox2, "rzt1", QStringLiteral("сухие контакты")),
                      QStringLiteral("false"));
        rzt0->setChecked(true);
        box->addWidget(rzt0);
        box->addWidget(rzt1);
    }
    KTSPanel = new QGroupBox(this);
    KTSPanel->setObjectName(QStringLiteral("KTSPanel"));
    {
        auto *grid = new QGridLayout(KTSPanel);
        KTSCheckBox = marked(make<QCheckBox>(KTSPanel, "KTSCheckBox"), QStringLiteral("false"));
        Label3 = make<QLabel>(KTSPanel, "Label3", QStringLiteral("Использовать шлейф как КТС"));
        QFont bold = Label3->font();
        bold.setBold(true);
        Label3->setFont(bold);
        Label4 = Controls::note(
            KTSPanel, "Label4",
            QStringLiteral("Если активно, то при сработки шлейфа формируется событие 120 - "
                           "тревожная кнопка, если не активно - 130 - тревога по зоне."));
        grid->addWidget(KTSCheckBox, 0, 0);
        grid->addWidget(Label3, 0, 1);
        grid->addWidget(Label4, 1, 1);
        grid->setColumnStretch(1, 1);
        // Ties the bold caption to KTSCheckBox.
        clickThroughCaption(Label3, KTSCheckBox);
    }
    switches->addWidget(RzGroupBox2);
    switches->addWidget(GroupBox2);
    switches->addWidget(KTSPanel, 1);
    page->addLayout(switches);

    page->addWidget(buildCircuit());
    page->addWidget(buildThresholds());
    page->addStretch(1);

    // clicked comes only from user action or click(), so loopTypeClicked and eventsClicked do not
    // run when a read sets the radios. The toggled handlers below also cover changes made
    // programmatically.
    connect(rzt0, &QRadioButton::clicked, this, &LoopsPage::loopTypeClicked);
    connect(rzt1, &QRadioButton::clicked, this, &LoopsPage::loopTypeClicked);
    connect(RadioButton1, &QRadioButton::clicked, this, &LoopsPage::eventsClicked);
    connect(RadioButton2, &QRadioButton::clicked, this, &LoopsPage::eventsClicked);
    // Checked by the queue after a read: the same enabled states as a click.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] {
        const bool on = RadioButton1->isChecked();
        // With loop events off, the loop table, the type choice and the threshold button are all
        // disabled.
        RzGroupBox1->setEnabled(on);
        GroupBox2->setEnabled(on);
        btn1->setEnabled(on);
    });
    // The two type radios are exclusive, so any change of type toggles rzt1. A user click runs
    // applyLoopType both from here and from loopTypeClicked, which does no harm because it only
    // re-derives state.
    connect(rzt1, &QRadioButton::toggled, this, &LoopsPage::applyLoopType);
}

QWidget *LoopsPage::buildLoops()
{
    RzGroupBox1 = new QGroupBox(QStringLiteral("Шлейфы"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    // Row 0 holds the headers and rows 1 and 2 hold loops 101 and 102. Column 7 holds the fire
    // badge, and the stretch on column 8 keeps the other columns packed to the left.
    auto *grid = new QGridLayout(RzGroupBox1);
    const QStringList headers{QStringLiteral("№ шлейфа"),
                              QStringLiteral("Состояние"),
                              QStringLiteral("Нормальное состояние"),
                              QStringLiteral("Зона"),
                              QStringLiteral("Задержка на (сек.) вход"),
                              QStringLiteral("Номер раздела"),
                              QStringLiteral("Задержка на выход (сек.)")};
    for (int c = 0; c < headers.size(); ++c) {
        auto *h = new QLabel(headers[c], RzGroupBox1);
        h->setWordWrap(true);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, 0, c);
    }
    static const char *const names[2][9] = {
        {"Label1", "etState1", "cbNorm1", "cbZn1", "meTO1", "cbRazdNum1", "meIN1", "imFire1"},
        {"Label2", "etState2", "cbNorm2", "cbZn2", "meTO2", "cbRazdNum2", "meIN2", "imFire2"}};
    for (int n = 0; n < 2; ++n) {
        const int row = n + 1;
        auto *number = make<QLabel>(RzGroupBox1, names[n][0], QString::number(101 + n));
        number->setAlignment(Qt::AlignCenter);
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        // The state is read-only and disabled. Only a read fills it, through stateText.
        etState[n] =
            marked(Controls::fitEdit(RzGroupBox1, names[n][1], QStringLiteral("Нормальное__")),
                   QStringLiteral("Нормальное"));
        etState[n]->setReadOnly(true);
        etState[n]->setEnabled(false);
        etState[n]->setText(QStringLiteral("Нормальное"));
        cbNorm[n] = make<QComboBox>(RzGroupBox1, names[n][2]);
        // Index 0 is open and 1 is closed, and closed is the default. setFireLoop forces index 0
        // and locks the combo.
        cbNorm[n]->addItems({QStringLiteral("Разомкнутое"), QStringLiteral("Замкнутое")});
        marked(cbNorm[n], QStringLiteral("1")); // "Замкнутое"
        cbNorm[n]->setCurrentIndex(1);
        cbZn[n] = make<QComboBox>(RzGroupBox1, names[n][3]);
        cbZn[n]->addItems(
            {QStringLiteral("мгновенная"), QStringLiteral("входная"), QStringLiteral("проходная")});
        marked(cbZn[n], QStringLiteral("0")); // "мгновенная"
        meTO[n] = marked(Controls::fitEdit(RzGroupBox1, names[n][4], QStringLiteral("0000")),
                         QStringLiteral("000"));
        // Partitions 1 to 6 at indices 0 to 5. Everywhere in the page, a partition means this
        // index: loop 1 starts in partition 1 (index 0) and loop 2 in partition 2 (index 1).
        cbRazdNum[n] = Controls::numberList(RzGroupBox1, names[n][5], 1, 6);
        marked(cbRazdNum[n], QString::number(n)); // partition n + 1
        cbRazdNum[n]->setCurrentIndex(n);
        meIN[n] = marked(Controls::fitEdit(RzGroupBox1, names[n][6], QStringLiteral("0000")),
                         QStringLiteral("000"));
        // The exit delay is never edited here. refreshExitMirrors copies it from the loop's
        // partition in the model.
        meIN[n]->setEnabled(false);
        // Both delays are three-character masked edits, starting at "000".
        for (QLineEdit *e : {meTO[n], meIN[n]}) {
            ControlKind::setKind(e, "mask");
            e->setMaxLength(3);
            e->setAlignment(Qt::AlignCenter);
            e->setText(QStringLiteral("000"));
        }
        imFire[n] = make<QLabel>(RzGroupBox1, names[n][7], QStringLiteral("Пожарный"));
        imFire[n]->setToolTip(QStringLiteral("Пожарный шлейф: оба шлейфа в пожарном разделе"));
        imFire[n]->setStyleSheet(QStringLiteral(
            "QLabel { color: white; background: #d0452e; border-radius: 3px; padding: 2px 6px; "
            "font-weight: bold; }"));
        imFire[n]->hide();
        grid->addWidget(number, row, 0);
        grid->addWidget(etState[n], row, 1);
        grid->addWidget(cbNorm[n], row, 2);
        grid->addWidget(cbZn[n], row, 3);
        grid->addWidget(meTO[n], row, 4, Qt::AlignHCenter);
        grid->addWidget(cbRazdNum[n], row, 5, Qt::AlignHCenter);
        grid->addWidget(meIN[n], row, 6, Qt::AlignHCenter);
        grid->addWidget(imFire[n], row, 7);
        // The entry delay is kept within limitDelay, and every change runs delayChanged(n), which
        // copies it to the paired fire loop and refreshes the exit mirrors.
        limitEdit(meTO[n], limitDelay, [this, n] { delayChanged(n); });
        // currentIndexChanged also fires on programmatic changes, for example partition24hChanged
        // setting index 0, so the delay rule always follows the zone.
        connect(cbZn[n], &QComboBox::currentIndexChanged, this, [this, n] { zoneRule(n); });
        // activated fires only on a user choice, so setCurrentIndex calls inside fireLoopRule do
        // not re-enter it. Reads, loads and clears call fireLoopRule themselves.
        connect(cbRazdNum[n], &QComboBox::activated, this, [this, n] { partitionChosen(n); });
    }
    grid->setColumnStretch(8, 1);
    return RzGroupBox1;
}

QWidget *LoopsPage::buildCircuit()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    // Three columns with stretch 3:3:2: the resistive diagram and nominals, the dry-contact
    // diagram, and the live state. applyLoopType shows only one of the two diagrams.
    layout->setContentsMargins(0, 0, 0, 0);

    imResistive = new QGroupBox(QStringLiteral("Схема шлейфа, номиналы резисторов (кОм)"), row);
    imResistive->setObjectName(QStringLiteral("imResistive"));
    {
        auto *box = new QGridLayout(imResistive);
        box->addWidget(new LoopCircuit(true, imResistive), 0, 0, 1, 6);
        static const char *const names[] = {"etNomZone1", "etNomZone2", "etNomZone3"};
        // Initial texts of R1 to R3, set both as the shown text and as each edit's mark.
        static const char *const marks[] = {"8", "5", "10"};
        for (int k = 0; k < 3; ++k) {
            etNomZone[k] = marked(Controls::fitEdit(imResistive, names[k], QStringLiteral("0000")),
                                  QString::fromLatin1(marks[k]));
            etNomZone[k]->setText(QString::fromLatin1(marks[k]));
            etNomZone[k]->setMaxLength(3);
            etNomZone[k]->setAlignment(Qt::AlignCenter);
            // The validator lets through only zero to three digits.
            etNomZone[k]->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,3}")), etNomZone[k]));
            auto *caption = new QLabel(QStringLiteral("R%1").arg(k + 1), imResistive);
            caption->setBuddy(etNomZone[k]);
            box->addWidget(caption, 1, 2 * k, Qt::AlignRight);
            box->addWidget(etNomZone[k], 1, 2 * k + 1, Qt::AlignLeft);
            QLineEdit *e = etNomZone[k];
            // limitNominal may rewrite the text. setText is called only when the result differs,
            // so the textChanged it raises finds the text already fixed, and the recursion stops
            // after one pass.
            connect(e, &QLineEdit::textChanged, this, [e] {
                const QString fixed = limitNominal(e->text());
                if (fixed != e->text())
                    e->setText(fixed);
            });
        }
    }
    imDry = new QGroupBox(QStringLiteral("Схема шлейфа"), row);
    imDry->setObjectName(QStringLiteral("imDry"));
    {
        auto *box = new QVBoxLayout(imDry);
        box->addWidget(new LoopCircuit(false, imDry));
    }

    auto *live = new QGroupBox(QStringLiteral("Текущее состояние входа"), row);
    auto *liveBox = new QVBoxLayout(live);
    // Each gauge sits in its own holder, and updateSensors switches the holders: pSensor1 (six
    // zones) for the ordinary view, pSensor2 (five zones) for the fire view.
    pSensor1 = new QWidget(live);
    pSensor1->setObjectName(QStringLiteral("pSensor1"));
    pSensor2 = new QWidget(live);
    pSensor2->setObjectName(QStringLiteral("pSensor2"));
    sensor1 = new LoopGauge(pSensor1);
    sensor1->setObjectName(QStringLiteral("formSensor1"));
    sensor1->setZones(kFiveZones, kFiveColors);
    sensor2 = new LoopGauge(pSensor2);
    sensor2->setObjectName(QStringLiteral("formSensor2"));
    sensor2->setZones(kFourZones, kFourColors);
    for (auto [holder, sensor] : {std::pair{pSensor1, sensor1}, std::pair{pSensor2, sensor2}}) {
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(sensor);
        liveBox->addWidget(holder);
    }
    btn1 = make<QPushButton>(live, "btn1", QStringLiteral("Настройки шлейфов 1, 2"));
    // btn1 is checkable so its pressed state can mirror m_thresholdsOpen. thresholdsButtonClicked
    // sets it back explicitly, because it is also called from loopTypeClicked without a click.
    btn1->setCheckable(true);
    liveBox->addWidget(btn1, 0, Qt::AlignRight);
    liveBox->addStretch(1);
    connect(btn1, &QPushButton::clicked, this, &LoopsPage::thresholdsButtonClicked);

    layout->addWidget(imResistive, 3);
    layout->addWidget(imDry, 3);
    layout->addWidget(live, 2);
    return row;
}

QWidget *LoopsPage::buildThresholds()
{
    RzGroupBox2n1 = new QGroupBox(QStringLiteral("Настройки шлейфов 1, 2"), this);
    RzGroupBox2n1->setObjectName(QStringLiteral("RzGroupBox2n1"));
    auto *box = new QVBoxLayout(RzGroupBox2n1);

    // Builds one threshold panel. Row 0 holds the title across every column. Row 1 holds the
    // slider across edits.size()+1 columns, with the live value edit in the last column. Row 2
    // holds one caption per zone, and row 3 holds the edits under the first edits.size() captions.
    // With five edits, captions fill columns 0 to 5 (six zones) and the live edit sits in column
    // 6. out receives the created edits in order.
    const auto view = [this, box](const char *name, TTrislider *&slider, const char *sliderName,
                                  const QStringList &zones, const QList<QColor> &colours,
                                  const std::vector<std::pair<const char *, int>> &edits,
                                  QLineEdit *&live, const char *liveName, auto &out) {
        auto *panel = new QWidget(RzGroupBox2n1);
        panel->setObjectName(QString::fromLatin1(name));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Пороговые значения для шлейфов АЦП"), panel), 0,
                        0, 1, int(edits.size()) + 2);
        slider = new TTrislider(panel);
        slider->setObjectName(QString::fromLatin1(sliderName));
        slider->setRange(0, SliderMax);
        slider->setMinDistance(SliderDistance);
        slider->setMargin(SliderMargin);
        slider->setZoneColors(colours);
        // Slider labels use LoopLevelToText with true, the same form fiveSliderMoved writes from
        // slider values.
        slider->setLabelFunction([](int position) { return LoopLevelToText(position, true); });
        grid->addWidget(slider, 1, 0, 1, int(edits.size()) + 1);
        for (int k = 0; k < int(edits.size()); ++k) {
            grid->addWidget(zoneCaption(panel, zones[k], colours[k]), 2, k);
            out[k] = levelEdit(panel, edits[k].first, edits[k].second);
            grid->addWidget(out[k], 3, k, Qt::AlignHCenter);
            grid->setColumnStretch(k, 1);
        }
        grid->addWidget(zoneCaption(panel, zones.last(), colours.last()), 2, int(edits.size()));
        auto *liveCaption = new QLabel(QStringLiteral("Текущее значение, кОм"), panel);
        liveCaption->setAlignment(Qt::AlignCenter);
        grid->addWidget(liveCaption, 0, int(edits.size()) + 1);
        live = marked(Controls::fitEdit(panel, liveName, QStringLiteral("обрыв__")),
                      QStringLiteral("обрыв"));
        live->setText(QStringLiteral("обрыв"));
        live->setReadOnly(true);
        live->setAlignment(Qt::AlignCenter);
        grid->addWidget(live, 1, int(edits.size()) + 1, Qt::AlignCenter);
        box->addWidget(panel);
        return panel;
    };
    const Levels d = kDefaultLevels;
    // The five-level view takes the five default levels in order.
    p1n1 = view("p1n1", tsn1, "tsn1", kFiveZones, kFiveColors,
                {{"etKZn1", d[0]},
                 {"etZAMn1", d[1]},
                 {"etZAM2n1", d[2]},
                 {"etZAM1n1", d[3]},
                 {"etRAZn1", d[4]}},
                etKOMtsn1, "etKOMtsn1", five);
    // The four fire edits get d[0], d[1], d[2] and d[4]. The constructor's followFiveEdits then
    // replaces them with fireLevels of the five.
    p2n1 = view("p2n1", ts2n1, "ts2n1", kFourZones, kFourColors,
                {{"etKZ2n1", d[0]}, {"etAlarmn1", d[1]}, {"etWarnn1", d[2]}, {"etNormn1", d[4]}},
                etKOMts2n1, "etKOMts2n1", four);
    // The fire view and the whole group start hidden. setFireView and thresholdsButtonClicked show
    // them.
    p2n1->hide();
    RzGroupBox2n1->hide();

    connect(tsn1, &TTrislider::valuesEdited, this, &LoopsPage::fiveSliderMoved);
    connect(ts2n1, &TTrislider::valuesEdited, this, &LoopsPage::fourSliderMoved);
    // editingFinished is not emitted by setText, so the follow functions writing these edits do
    // not call each other back in a loop.
    for (QLineEdit *e : five)
        connect(e, &QLineEdit::editingFinished, this, &LoopsPage::followFiveEdits);
    for (QLineEdit *e : four)
        connect(e, &QLineEdit::editingFinished, this, &LoopsPage::followFourEdits);
    return RzGroupBox2n1;
}

// ------------------------------------------------------------ thresholds

Levels LoopsPage::levels() const
{
    // Reads the first LevelCount edits of five[] as levels, using the same text form levelText
    // writes.
    Levels l{};
    for (int k = 0; k < LevelCount; ++k)
        l[k] = TextToLoopLevel(five[k]->text(), false);
    return l;
}

void LoopsPage::followFiveEdits()
{
    const Levels l = levels();
    // The fire levels are always recomputed from the five levels, so the four-level edits and
    // slider follow the five-level view, never the other way round here. Each slider position is
    // the level minus LevelOffset: a level L puts its thumb at L - LevelOffset.
    const FireLevels f = fireLevels(l);
    QList<int> positions;
    for (int level : l)
        positions << level - LevelOffset;
    tsn1->setValues(positions);
    QList<int> firePositions;
    for (int k = 0; k < FireLevelCount; ++k) {
        four[k]->setText(levelText(f[k]));
        firePositions << f[k] - LevelOffset;
    }
    ts2n1->setValues(firePositions);
    // The gauges take the same levels, so gauges, sliders and edits agree after every edit.
    updateSensors();
}

void LoopsPage::followFourEdits()
{
    FireLevels f{};
    for (int k = 0; k < FireLevelCount; ++k)
        f[k] = TextToLoopLevel(four[k]->text(), false);
    // fromFireLevels maps the four back to five. followFiveEdits then recomputes the four from
    // those five, so the fire edits are normalised by the round trip.
    const Levels l = fromFireLevels(f);
    for (int k = 0; k < LevelCount; ++k)
        five[k]->setText(levelText(l[k]));
    followFiveEdits();
}

void LoopsPage::fiveSliderMoved()
{
    const QList<int> v = tsn1->values();
    // Bounded by both counts, so a slider holding fewer values only updates that many edits.
    for (int k = 0; k < LevelCount && k < v.size(); ++k)
        five[k]->setText(LoopLevelToText(v[k], true));
    followFiveEdits();
}

void LoopsPage::fourSliderMoved()
{
    const QList<int> v = ts2n1->values();
    // The fire slider's values go to the four edits first, then through followFourEdits, so the
    // five-level view is derived from them.
    for (int k = 0; k < FireLevelCount && k < v.size(); ++k)
        four[k]->setText(LoopLevelToText(v[k], true));
    followFourEdits();
}

void LoopsPage::showLevel(int level)
{
    // The live level goes to both views and both gauges, so switching views needs no new reading.
    const int position = level - LevelOffset;
    tsn1->setMarker(position);
    ts2n1->setMarker(position);
    etKOMtsn1->setText(levelText(level));
    etKOMts2n1->setText(levelText(level));
    sensor1->setLevel(level);
    sensor2->setLevel(level);
}

void LoopsPage::updateSensors()
{
    const Levels l = levels();
    // The gauges take the current thresholds each time. Only resistive loops show a gauge, and the
    // current view decides which one.
    sensor1->setThresholds({l.begin(), l.end()});
    const FireLevels f = fireLevels(l);
    sensor2->setThresholds({f.begin(), f.end()});
    pSensor1->setVisible(resistive() && !m_fireView);
    pSensor2->setVisible(resistive() && m_fireView);
}

void LoopsPage::setFireView(bool fire)
{
    // Switching the view off leaves the edits as they are.
    if (fire && !m_fireView)
        followFourEdits(); // level 3 joins level 2
    // m_fireView is set before updateSensors, so the gauge switch sees the new view.
    m_fireView = fire;
    p1n1->setVisible(!fire);
    p2n1->setVisible(fire);
    updateSensors();
}

// ------------------------------------------------------------ loop rules

void LoopsPage::setPartitions(PartitionsModel *model)
{
    // Drops every connection from the previous model to this page, so an old model cannot run
    // rules here. m_partitions is a QPointer and reads null once the model is destroyed. With no
    // model, every partition test in the rules is false.
    if (m_partitions)
        disconnect(m_partitions, nullptr, this, nullptr);
    m_partitions = model;
    if (!model)
        return;
    // Fire partitions are allowed only while loops are resistive. applyLoopType keeps this up to
    // date on every type change.
    model->setFireAllowed(resistive());
    connect(model, &PartitionsModel::typeApplied, this, &LoopsPage::fireLoopRule);
    connect(model, &PartitionsModel::day24Applied, this, &LoopsPage::partition24hChanged);
    connect(model, &PartitionsModel::exitDelayChanged, this, &LoopsPage::refreshExitMirrors);
    connect(model, &PartitionsModel::defaultsApplied, this, &LoopsPage::resetLoops);
}

bool LoopsPage::resistive() const
{
    return !rzt1->isChecked();
}

void LoopsPage::setFireLoop(int loop, bool fire)
{
    // A fire loop is forced to the open normal state and locked there. Clearing the flag unlocks
    // the combo but keeps index 0.
    m_fire[loop] = fire;
    imFire[loop]->setVisible(fire);
    if (fire)
        cbNorm[loop]->setCurrentIndex(0);
    cbNorm[loop]->setEnabled(!fire);
}

// Fire loops come in pairs. If a loop in this partition is fire, both loops become fire, the other
// loop moves to the same partition and copies the entry delay. Example: loop 2 in partition index
// 3 turns fire, so loop 1 moves to index 3 and takes loop 2's delay. If the partition is not fire,
// the fire view closes, and the pair is released only if the loop was fire. setCurrentIndex does
// not emit activated, so partitionChosen is not re-entered.
void LoopsPage::fireLoopRule(int partition)
{
    const PartitionsModel *model = m_partitions;
    const bool fire = model && model->isFire(partition);
    for (int n = 0; n < 2; ++n) {
        if (cbRazdNum[n]->currentIndex() != partition)
            continue;
        const int other = 1 - n;
        if (fire) {
            setFireView(true);
            setFireLoop(n, true);
            setFireLoop(other, true);
            cbRazdNum[other]->setCurrentIndex(partition);
            meTO[other]->setText(meTO[n]->text());
        } else {
            setFireView(false);
            if (m_fire[n]) {
                setFireLoop(n, false);
                setFireLoop(other, false);
                cbRazdNum[other]->setCurrentIndex(partition);
            }
        }
    }
    // The exit mirrors, delay rules and gauges are refreshed after every call, including when no
    // loop is in the partition.
    refreshExitMirrors();
    for (int n = 0; n < 2; ++n)
        zoneRule(n);
    updateSensors();
}

void LoopsPage::partition24hChanged(int partition)
{
    for (int n = 0; n < 2; ++n) {
        if (cbRazdNum[n]->currentIndex() != partition)
            continue;
        // Zone 0 (instant) raises currentIndexChanged, which runs zoneRule and locks the delay at
        // "000".
        meTO[n]->setText(QStringLiteral("000"));
        cbZn[n]->setCurrentIndex(0);
    }
}

void LoopsPage::refreshExitMirrors()
{
    const PartitionsModel *model = m_partitions;
    for (int n = 0; n < 2; ++n) {
        const int p = cbRazdNum[n]->currentIndex();
        // p is -1 only for an empty combo. Without a model or partition, the mirror shows "000".
        meIN[n]->setText(model && p >= 0 ? model->exitDelayText(p) : QStringLiteral("000"));
    }
}

// The entry delay can be set only for an entry zone of an ordinary partition.
void LoopsPage::zoneRule(int n)
{
    const PartitionsModel *model = m_partitions;
    const int p = cbRazdNum[n]->currentIndex();
    // A fire or 24-hour partition is special. Example: zone index 1 in an ordinary partition keeps
    // the typed delay and stays editable, while any other zone, or a special partition, forces
    // "000" and disables the edit.
    const bool special = model && p >= 0 && (model->isFire(p) || model->is24h(p));
    const bool entry = cbZn[n]->currentIndex() == EntryZone;
    if (!entry || special)
        meTO[n]->setText(QStringLiteral("000"));
    meTO[n]->setEnabled(entry && !special);
}

void LoopsPage::delayChanged(int n)
{
    // Writing the partner's delay triggers its own delayChanged through limitEdit. The guard stops
    // that nested call from copying back, while the outer call still refreshes the mirrors.
    if (m_fixing)
        return;
    m_fixing = true;
    if (m_fire[n])
        meTO[1 - n]->setText(meTO[n]->text());
    m_fixing = false;
    refreshExitMirrors();
}

void LoopsPage::partitionChosen(int n)
{
    // fireLoopRule reruns zoneRule for both loops. zoneRule(n) then applies the new partition's
    // delay rule again.
    fireLoopRule(cbRazdNum[n]->currentIndex());
    zoneRule(n);
}

bool LoopsPage::ktsAvailable() const
{
    // m_build is 999 until adaptToPanel stores the panel's build.
    return m_build >= FirstKtsBuild;
}

void LoopsPage::applyLoopType()
{
    const bool res = resistive();
    if (m_partitions)
        m_partitions->setFireAllowed(res);
    imResistive->setVisible(res);
    imDry->setVisible(!res);
    btn1->setVisible(res);
    // Dry loops hide btn1, so an open threshold group is closed with it, unchecking the button and
    // clearing the flag.
    if (!res && m_thresholdsOpen) {
        m_thresholdsOpen = false;
        btn1->setChecked(false);
        RzGroupBox2n1->hide();
    }
    // The KTS option is shown only for dry loops on builds that support it, and never while the
    // thresholds are open.
    KTSPanel->setVisible(!res && ktsAvailable() && !m_thresholdsOpen);
    updateSensors();
}

void LoopsPage::loopTypeClicked()
{
    // Either type closes the thresholds until btn1 opens them again.
    if (m_thresholdsOpen)
        thresholdsButtonClicked();
    applyLoopType();
    // Switching the type to resistive lets the model offer fire partitions.
    if (m_partitions && resistive())
        m_partitions->offerFire();
}

void LoopsPage::thresholdsButtonClicked()
{
    // Toggles the open state and makes the group and btn1 follow it. The KTS panel is hidden while
    // the group is open.
    m_thresholdsOpen = !m_thresholdsOpen;
    btn1->setChecked(m_thresholdsOpen);
    RzGroupBox2n1->setVisible(m_thresholdsOpen);
    KTSPanel->setVisible(!resistive() && ktsAvailable() && !m_thresholdsOpen);
    // The group opens below the fold on a small page area: bring it into view.
    if (m_thresholdsOpen)
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                // The zero-delay timer waits until the layout has placed the newly shown group
                // before scrolling. The QPointer skips the scroll if the group is gone by then.
                // Only the nearest enclosing QScrollArea is used.
                QTimer::singleShot(0, area, [area, group = QPointer<QWidget>(RzGroupBox2n1)] {
                    if (group)
                        area->ensureWidgetVisible(group, 0, 0);
                });
                break;
            }
}

void LoopsPage::eventsClicked()
{
    // On board kind 1, any user click on either event radio resets the type to resistive and every
    // normal state to open, then runs the type-click rules.
    if (m_board == 1) {
        rzt0->setChecked(true);
        for (QComboBox *c : cbNorm)
            c->setCurrentIndex(0);
        loopTypeClicked();
    }
}

// ------------------------------------------------------------ page services

void LoopsPage::clearPage(int a, int b)
{
    // The base clear runs first. The loops then return to their build-time state: closed normal,
    // no delays, no fire badges.
    GenericSettingsPage::clearPage(a, b);
    for (int n = 0; n < 2; ++n) {
        setFireLoop(n, false);
        cbNorm[n]->setCurrentIndex(1);
        etState[n]->setText(QStringLiteral("Нормальное"));
        etState[n]->setEnabled(false);
        meTO[n]->setText(QStringLiteral("000"));
        meIN[n]->setText(QStringLiteral("000"));
    }
    etKOMtsn1->setText(QStringLiteral("обрыв"));
    etKOMts2n1->setText(QStringLiteral("обрыв"));
    // The rule runs for all six partition indices, so the fire pairing matches the model again.
    for (int p = 0; p < 6; ++p)
        fireLoopRule(p);
    followFiveEdits();
}

void LoopsPage::resetLoops()
{
    for (int n = 0; n < 2; ++n) {
        setFireLoop(n, false);
        etState[n]->setText(QStringLiteral("Нормальное"));
        etState[n]->setEnabled(false);
        cbNorm[n]->setCurrentIndex(0);
        // Index 5 is partition 6. Both loops move there with the open normal state, and
        // fireLoopRule(5) applies that partition's rule.
        cbRazdNum[n]->setCurrentIndex(5);
        meTO[n]->setText(QStringLiteral("000"));
        meIN[n]->setText(QStringLiteral("000"));
    }
    fireLoopRule(5);
}

void LoopsPage::defaults()
{
    // The base defaults run first, then the model is asked for plain partition types, then the
    // loops reset.
    GenericSettingsPage::defaults();
    if (m_partitions)
        m_partitions->requestPlainTypes();
    resetLoops();
    // The fire view keeps its own edits; the five levels follow them.
    if (m_fireView) {
        followFourEdits();
        for (QLineEdit *e : etNomZone)
            e->setText(QStringLiteral("2"));
    }
    // Only the first four level edits get these texts. The fifth keeps its text, and
    // followFiveEdits then syncs the sliders, fire edits and gauges.
    static const char *const kOhms[] = {"0", "4", "7", "10"};
    for (int k = 0; k < 4; ++k)
        five[k]->setText(QString::fromLatin1(kOhms[k]));
    followFiveEdits();
    // click() emits clicked as a user click would, so loopTypeClicked and eventsClicked run. With
    // m_board 1, the click on RadioButton2 goes through eventsClicked, which rechecks rzt0 and
    // sets every normal state to open.
    rzt1->click();
    RadioButton2->click();
}

void LoopsPage::loadSettings(const IniFile &ini)
{
    GenericSettingsPage::loadSettings(ini);
    // Loaded settings carry no live reading, so both live edits show "обрыв" until the next level
    // arrives.
    etKOMtsn1->setText(QStringLiteral("обрыв"));
    etKOMts2n1->setText(QStringLiteral("обрыв"));
    // Sliders, fire edits and gauges follow the loaded five-level edits, and then the fire rules
    // run for all six partitions.
    followFiveEdits();
    for (int p = 0; p < 6; ++p)
        fireLoopRule(p);
    if (m_fire[0] || m_fire[1])
        for (QLineEdit *e : etNomZone)
            e->setText(QStringLiteral("2"));
}

void LoopsPage::adaptToPanel(const PanelIdentity &id)
{
    // The build and board kind are stored before use, because ktsAvailable and eventsClicked read
    // them.
    m_build = id.FirmwareBuild;
    m_board = id.BoardKind;
    // A new session after a lost line keeps what was read or loaded: a
    // write-all must not send "Формировать" over a panel that was read with
    // "Не формировать". Only a page that holds nothing starts from it.
    if (!sourced || m_board == 2)
        RadioButton1->setChecked(true);
    // Board kind 2 hides both switch groups and forces dry contacts. Other boards always show the
    // type choice and show the event choice only from FirstLoopEventsBuild on.
    if (m_board == 2) {
        RzGroupBox2->hide();
        GroupBox2->hide();
        rzt1->setChecked(true);
    } else {
        RzGroupBox2->setVisible(m_build >= FirstLoopEventsBuild);
        GroupBox2->show();
    }
    applyLoopType();
}

void LoopsPage::activated()
{
    // Visibility and delay enabling are derived again from the current type and model each time
    // the page is shown.
    applyLoopType();
    for (int n = 0; n < 2; ++n)
        zoneRule(n);
}

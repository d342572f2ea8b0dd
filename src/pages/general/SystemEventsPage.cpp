/*
 * Builds the system events page and keeps the values it carries for the panel without showing
 * them. The firmware build decides which additional auto-test group appears, and whether the
 * tamper group and the battery note appear. Auto-test times beyond the selected count, and two
 * digits of the mains answer, are held in heldHour, heldMinute and heldMains. These survive
 * saveSettings and loadSettings, and they are dropped when the user changes the matching combo or
 * the page is cleared or reset to defaults. The two text edits are rewritten by SystemEventsCodec
 * rules on every change.
 */
#include "SystemEventsPage.h"

#include "SystemEventsCodec.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/FirmwareBuilds.h"
#include "link/OutArray.h"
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
#include <QVBoxLayout>

using namespace SystemEventsCodec;
using Controls::make;

namespace {

// Keeps the caret where it was when a field rule rewrites the text.
void rewrite(QLineEdit *edit, const QString &text)
{
    // setText moves the caret to the end; putting it back lets typing continue in the middle of
    // the field.
    const int pos = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(pos);
}

} // namespace

SystemEventsPage::SystemEventsPage(QWidget *parent)
    : TPageBase(PageCode::SystemEvents, parent)
{
    using ControlKind::setDefaultMark;
    // Default marks are stored as text: "0" for combos and edits, "false" for check boxes.
    const QString zero = QStringLiteral("0");
    const QString unchecked = QStringLiteral("false");

    // Auto-tests.
    GroupAutoTests = new QGroupBox(QStringLiteral(" Автотесты "), this);
    GroupAutoTests->setObjectName(QStringLiteral("GroupBox1"));
    auto *tests = new QGridLayout(GroupAutoTests);
    Label1 = make<QLabel>(GroupAutoTests, "Label1", QStringLiteral("Автотесты"));
    ComboBox1 = new QComboBox(GroupAutoTests);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Нет"), QStringLiteral("Один"), QStringLiteral("Два"),
                         QStringLiteral("Три")});
    setDefaultMark(ComboBox1, zero);
    tests->addWidget(Label1, 0, 0, 1, 2);
    tests->addWidget(ComboBox1, 0, 2, 1, 2);
    Label3 = make<QLabel>(GroupAutoTests, "Label3", QStringLiteral("№          Время автотеста"));
    tests->addWidget(Label3, 1, 0, 1, 5);
    static const char *const hourNames[] = {"cbH1", "cbH2", "cbH3"};
    static const char *const minuteNames[] = {"cbM1", "cbM2", "cbM3"};
    static const char *const hourLabels[] = {"lbH1", "lbH2", "lbH3"};
    static const char *const minuteLabels[] = {"lbM1", "lbM2", "lbM3"};
    for (int k = 0; k < 3; ++k) {
        tests->addWidget(new QLabel(QString::number(k + 1), GroupAutoTests), k + 2, 0);
        // saveSettings and loadSettings store these combos' indices as their values, which matches
        // lists that start at 0 in steps of 1.
        cbH[k] = Controls::numberList(GroupAutoTests, hourNames[k], 0, 23, 1);
        lbH[k] = make<QLabel>(GroupAutoTests, hourLabels[k], QStringLiteral("часов"));
        // The page layout carries only "0".."23"; the minutes are filled here.
        cbM[k] = Controls::numberList(GroupAutoTests, minuteNames[k], 0, 59, 1);
        lbM[k] = make<QLabel>(GroupAutoTests, minuteLabels[k], QStringLiteral("минут"));
        setDefaultMark(cbH[k], zero);
        setDefaultMark(cbM[k], zero);
        tests->addWidget(cbH[k], k + 2, 1);
        tests->addWidget(lbH[k], k + 2, 2);
        tests->addWidget(cbM[k], k + 2, 3);
        tests->addWidget(lbM[k], k + 2, 4);
    }
    tests->setColumnStretch(5, 1);

    // Additional auto-test, builds below 44: a period in hours.
    GroupBox2 = new QGroupBox(QStringLiteral("Дополнительный автотест"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *period = new QHBoxLayout(GroupBox2);
    laa = make<QLabel>(GroupBox2, "laa", QStringLiteral("Период автотеста"));
    caa = new QLineEdit(GroupBox2);
    caa->setObjectName(QStringLiteral("caa"));
    caa->setMaximumWidth(60);
    setDefaultMark(caa, zero);
    period->addWidget(laa);
    period->addWidget(caa);
    period->addWidget(make<QLabel>(GroupBox2, "Label2", QStringLiteral("часов")));
    period->addStretch(1);

    // Additional auto-test, builds 44 and later: hours and minutes.
    DeltaATest = new QGroupBox(QStringLiteral("Дополнительный автотест"), this);
    DeltaATest->setObjectName(QStringLiteral("DeltaATest"));
    auto *delta = new QHBoxLayout(DeltaATest);
    DeltaHours = Controls::numberList(DeltaATest, "DeltaHours", 0, MaxDeltaHours, 1);
    // Minutes run 0, 5 .. 55, which is why deltaPeriod gives the minutes divided by
    // DeltaMinuteStep as an index.
    DeltaMinuts = Controls::numberList(DeltaATest, "DeltaMinuts", 0, 55, DeltaMinuteStep);
    Label5 = make<QLabel>(DeltaATest, "Label5", QStringLiteral("часов"));
    Label6 = make<QLabel>(DeltaATest, "Label6", QStringLiteral("минут"));
    delta->addWidget(DeltaHours);
    delta->addWidget(Label5);
    delta->addWidget(DeltaMinuts);
    delta->addWidget(Label6);
    delta->addStretch(1);

    // Event generation.
    auto *events = new QGroupBox(QStringLiteral("Генерация событий"), this);
    events->setObjectName(QStringLiteral("GroupEvents"));
    auto *eventsGrid = new QGridLayout(events);
    cbRstEvent = make<QCheckBox>(events, "cbRstEvent");
    setDefaultMark(cbRstEvent, unchecked);
    lRstEv =
        Controls::note(events, "lRstEv",
                       QStringLiteral("Если данный параметр установлен, то генерировать событие "
                                      "\"Перезагрузка\""));
    cbVosst = make<QCheckBox>(events, "cbVosst");
    setDefaultMark(cbVosst, unchecked);
    lbEvents =
        Controls::note(events, "lbEvents",
                       QStringLiteral("Если данный параметр установлен, то генерировать события "
                                      "\"Восстановление 220 V\" и \"Неисправность 220 V\""));
    ExInfo36 =
        Controls::note(events, "ExInfo36",
                       QStringLiteral("При напряжении на АКБ ниже 11 V (АКБ на 12 V) или 5,75 V "
                                      "(АКБ на 6 V) будет сформировано событие \"Разряд АКБ\"."));
    cbAv121 = make<QCheckBox>(events, "cbAv121");
    setDefaultMark(cbAv121, unchecked);
    cbAv121->hide(); // carries nothing
    eventsGrid->addWidget(cbRstEvent, 0, 0, Qt::AlignTop);
    eventsGrid->addWidget(lRstEv, 0, 1);
    eventsGrid->addWidget(cbVosst, 1, 0, Qt::AlignTop);
    eventsGrid->addWidget(lbEvents, 1, 1);
    eventsGrid->addWidget(ExInfo36, 2, 0, 1, 2);
    eventsGrid->addWidget(cbAv121, 3, 0);
    eventsGrid->setColumnStretch(1, 1);

    // Delays.
    auto *delays = new QGroupBox(QStringLiteral("Задержки"), this);
    delays->setObjectName(QStringLiteral("GroupDelays"));
    auto *delaysGrid = new QGridLayout(delays);
    ewi = new QLineEdit(delays);
    ewi->setObjectName(QStringLiteral("ewi"));
    ControlKind::setKind(ewi, "mask");
    // A two-digit mask with '_' as the blank; ewiChanged reads displayText, so unfilled places
    // count as 0.
    ewi->setInputMask(QStringLiteral("99;_"));
    ewi->setMaximumWidth(40);
    setDefaultMark(ewi, QStringLiteral("15"));
    lwi = Controls::note(
        delays, "lwi",
        QStringLiteral("Если основное питание отсутствует более указанного времени, то "
                       "формировать событие \"Неисправность 220 V\"\n"
                       "Если основное питание восстановилось и сохранялось в течение "
                       "указанного времени, то формировать событие \"Восстановление 220 V\""));
    delaysGrid->addWidget(ewi, 0, 0, Qt::AlignTop);
    delaysGrid->addWidget(make<QLabel>(delays, "Label7", QStringLiteral("мин.")), 0, 1,
                          Qt::AlignTop);
    delaysGrid->addWidget(lwi, 0, 2);
    delaysGrid->setColumnStretch(2, 1);

    // Tamper event, builds 44 and later (bit 0 of the shared flags byte).
    GroupTamper = new QGroupBox(this);
    GroupTamper->setObjectName(QStringLiteral("GroupTamper"));
    auto *tamper = new QHBoxLayout(GroupTamper);
    CheckBox1 = make<QCheckBox>(GroupTamper, "CheckBox1");
    Label4 = Controls::note(GroupTamper, "Label4",
                            QStringLiteral("Отключение события \"Сработал тампер прибора\""));
    tamper->addWidget(CheckBox1);
    tamper->addWidget(Label4, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(GroupAutoTests);
    left->addWidget(GroupBox2);
    left->addWidget(DeltaATest);
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(events);
    right->addWidget(delays);
    right->addWidget(GroupTamper);
    right->addStretch(1);
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);

    clickThroughCaption(lRstEv, cbRstEvent);
    clickThroughCaption(lbEvents, cbVosst);
    clickThroughCaption(Label4, CheckBox1);

    for (int k = 0; k < 3; ++k) {
        // Every held time starts unset (-1).
        dropHeld(k);
        // activated fires only on a user's choice, not on setCurrentIndex. Loading or reading a
        // value therefore keeps the held one, and only an edit by hand drops it.
        connect(cbH[k], &QComboBox::activated, this, [this, k] { dropHeld(k); });
        connect(cbM[k], &QComboBox::activated, this, [this, k] { dropHeld(k); });
    }
    // Changing the count by hand drops all held times, whichever tests it shows or hides.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        for (int k = 0; k < 3; ++k)
            dropHeld(k);
    });
    connect(ewi, &QLineEdit::textChanged, this, &SystemEventsPage::ewiChanged);
    connect(caa, &QLineEdit::textChanged, this, &SystemEventsPage::caaChanged);
    // Set after the connects, so the initial text already passes through the edit rules.
    ewi->setText(ControlKind::defaultMark(ewi));
    caa->setText(ControlKind::defaultMark(caa));
    // Until a panel is identified, the layout follows the build in TDevVelmar::programBuild.
    applyBuild(TDevVelmar::programBuild);
}

void SystemEventsPage::clearPage(int, int)
{
    // Clears the controls and everything held, so nothing held from before survives into the next
    // save.
    clearControls(this, true);
    for (int k = 0; k < 3; ++k)
        dropHeld(k);
    heldMains.clear();
}

void SystemEventsPage::dropHeld(int test)
{
    heldHour[test] = -1;
    heldMinute[test] = -1;
}

void SystemEventsPage::saveSettings(IniFile &ini)
{
    TPageBase::saveSettings(ini);
    const int count = ComboBox1->currentIndex();
    // Only tests at or beyond the shown count that have both values held are written, and a count
    // of -1 (no selection) covers all three. Example: count 1 with test 2 held at 6:30 writes
    // cbH2=6 and cbM2=30.
    for (int k = qMax(0, count); k < 3; ++k)
        if (heldHour[k] >= 0 && heldMinute[k] >= 0) {
            ini.setValue(settingsSection(), cbH[k]->objectName(), QString::number(heldHour[k]));
            ini.setValue(settingsSection(), cbM[k]->objectName(), QString::number(heldMinute[k]));
        }
    // The whole "+PO" value, the shown flag in its middle.
    const QString key = QStringLiteral("cbVosstPanel");
    // With "25" held and the box checked this stores "215". Without held digits, an existing entry
    // is blanked so that a later load holds nothing.
    if (heldMains.size() == 2)
        ini.setValue(settingsSection(), key,
                     SystemEventsCodec::mainsEventsCommand(cbVosst->isChecked(), heldMains).mid(4));
    else if (ini.contains(settingsSection(), key))
        ini.setValue(settingsSection(), key, QString());
}

void SystemEventsPage::loadSettings(const IniFile &ini)
{
    TPageBase::loadSettings(ini);
    // mainsHeld accepts only three digits, so a missing or blank entry leaves heldMains empty.
    heldMains =
        SystemEventsCodec::mainsHeld(ini.value(settingsSection(), QStringLiteral("cbVosstPanel")));
    // A time beyond the count in the file is the panel's unused one: held
    // for the write, shown as 0 like after a read.
    const int count = ComboBox1->currentIndex();
    for (int k = 0; k < 3; ++k) {
        dropHeld(k);
        // Tests that the count shows, or all tests when the count is unselected, stay as loaded
        // with nothing held.
        if (count < 0 || k < count)
            continue;
        if (!ini.contains(settingsSection(), cbH[k]->objectName()) ||
            !ini.contains(settingsSection(), cbM[k]->objectName()))
            continue;
        // The held values are the combo indices that TPageBase::loadSettings set from the file.
        if (cbH[k]->currentIndex() >= 0 && cbM[k]->currentIndex() >= 0) {
            heldHour[k] = cbH[k]->currentIndex();
            heldMinute[k] = cbM[k]->currentIndex();
        }
        cbH[k]->setCurrentIndex(0);
        cbM[k]->setCurrentIndex(0);
    }
}

void SystemEventsPage::resetMarks()
{
    clearControls(this, false);
}

void SystemEventsPage::defaults()
{
    // ApplyDefaults runs first; the restart event check is then forced on, overriding its "false"
    // mark.
    ApplyDefaults(this);
    for (int k = 0; k < 3; ++k)
        dropHeld(k);
    heldMains.clear();
    cbRstEvent->setChecked(true);
}

void SystemEventsPage::prepareRead()
{
    // The text goes through ewiChanged, so the default is capped by the current limit.
    ewi->setText(ControlKind::defaultMark(ewi));
}

void SystemEventsPage::adaptToPanel(const PanelIdentity &id)
{
    // The auto-tests group is shown for every identified panel before the build decides the rest.
    GroupAutoTests->show();
    applyBuild(id.FirmwareBuild);
}

void SystemEventsPage::applyBuild(int build)
{
    // Exactly one of the two additional auto-test groups is visible, and the tamper group appears
    // with the hours-and-minutes one. Build FirstDeltaTestBuild itself counts as new.
    GroupBox2->setVisible(build < FirstDeltaTestBuild);
    DeltaATest->setVisible(build >= FirstDeltaTestBuild);
    GroupTamper->setVisible(build >= FirstDeltaTestBuild);
    ExInfo36->setVisible(build >= FirstBatteryNoteBuild);
}

void SystemEventsPage::applyProgramOptions(IniFile *config)
{
    TPageBase::applyProgramOptions(config);
    // Without a config the limit stays as it was. A missing key gives DefaultMinDelay, 255, which
    // leaves only the cap of 30 in force.
    if (config)
        setMinDelay(config->intValue(QStringLiteral("formATests"), QStringLiteral("minDelay"),
                                     DefaultMinDelay));
}

void SystemEventsPage::setMinDelay(int limit)
{
    m_minDelay = limit;
    // Applies the rule again at once so the shown value obeys the new limit; for example, "15"
    // becomes "10" for a limit of 10.
    ewiChanged();
}

void SystemEventsPage::ewiChanged()
{
    // setText inside rewrite emits textChanged again, and this flag, shared by both edits, turns
    // that nested call into a no-op.
    if (m_fixing)
        return;
    // displayText keeps the mask's '_' blanks, which the rule turns into zeros. Comparing the
    // result with text() leaves a value that is already in normal form untouched.
    const QString fixed = normalizeMainsDelay(ewi->displayText(), m_minDelay);
    if (fixed == ewi->text())
        return;
    m_fixing = true;
    rewrite(ewi, fixed);
    m_fixing = false;
}

void SystemEventsPage::caaChanged()
{
    if (m_fixing)
        return;
    // Uses text() directly because caa has no mask; only text that is not a number and values
    // above 254 change.
    const QString fixed = normalizeTestPeriod(caa->text());
    if (fixed == caa->text())
        return;
    m_fixing = true;
    rewrite(caa, fixed);
    m_fixing = false;
}

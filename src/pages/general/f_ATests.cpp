/*
 * Builds the system-events page (auto-test times, the additional auto-test period,
 * event-generation flags, the mains delay and the tamper flag) and moves its values between the
 * form and the panel. The constructor lays out the widgets and passes the program build to
 * applyBuild, and adaptToPanel passes the connected panel's build the same way; the build decides
 * which period group and which notes are visible. Two textChanged handlers rewrite the delay and
 * period fields through codec rules, with m_fixing guarding against re-entry. readFromPanel and
 * writeToPanel run on the worker thread: they touch widgets only inside dev.runOnMain or through
 * posts to the device queue. They issue panel commands in a fixed order, check for a stop before
 * each one, and paint each caption with the ok or fail colour.
 */
#include "f_ATests.h"

#include "ATestsCodec.h"
#include "CaptionClick.h"
#include "SharedFlags.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/OutArray.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace ATestsCodec;

namespace {

// From this build on, the period uses "+aa" hours and minutes and the shared flags byte is used
// instead of the "+AA" hour period; applyBuild, readFromPanel and writeToPanel all branch on it.
constexpr int FirstDeltaBuild = 44;
// From this build on, the battery-discharge note ExInfo36 is shown.
constexpr int FirstBatteryNoteBuild = 35;

const QString kReadError = QStringLiteral("Ошибка при чтении системных событий!");
const QString kWriteError = QStringLiteral("Ошибка при записи системных событий!");

QLabel *namedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Fills from first up to last inclusive in step increments, so index k holds first + k*step; for
// example, first 0, last 55 and step 5 give the twelve items 0, 5, …, 55.
QComboBox *numberList(const char *name, int first, int last, int step, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (int v = first; v <= last; v += step)
        c->addItem(QString::number(v));
    return c;
}

QCheckBox *flag(const char *name, QWidget *parent)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLabel *note(const QString &text, const char *name, QWidget *parent)
{
    QLabel *l = namedLabel(text, name, parent);
    l->setWordWrap(true);
    return l;
}

// Worker code tests this between panel commands and returns whatever result it has so far.
bool halted(const TDevVelmar &dev)
{
    return dev.CancelRequested || dev.stopping();
}

// Keeps the caret where it was when a field rule rewrites the text.
void rewrite(QLineEdit *edit, const QString &text)
{
    // setText moves the caret to the end, so the old position is put back afterwards.
    const int pos = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(pos);
}

} // namespace

TformATests::TformATests(QWidget *parent)
    : TPageBase(PageCode::SystemEvents, parent)
{
    using ControlKind::setDefaultMark;
    // Default marks are stored as text: "0" for lists and fields, "false" for checkboxes.
    const QString zero = QStringLiteral("0");
    const QString unchecked = QStringLiteral("false");

    // Auto-tests.
    GroupAutoTests = new QGroupBox(QStringLiteral(" Автотесты "), this);
    GroupAutoTests->setObjectName(QStringLiteral("GroupBox1"));
    auto *tests = new QGridLayout(GroupAutoTests);
    Label1 = namedLabel(QStringLiteral("Автотесты"), "Label1", GroupAutoTests);
    ComboBox1 = new QComboBox(GroupAutoTests);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Нет"), QStringLiteral("Один"), QStringLiteral("Два"),
                         QStringLiteral("Три")});
    setDefaultMark(ComboBox1, zero);
    tests->addWidget(Label1, 0, 0, 1, 2);
    tests->addWidget(ComboBox1, 0, 2, 1, 2);
    Label3 = namedLabel(QStringLiteral("№          Время автотеста"), "Label3", GroupAutoTests);
    tests->addWidget(Label3, 1, 0, 1, 5);
    // One name per row for the three rows, matching the three-element cbH, cbM, lbH and lbM
    // arrays.
    static const char *const hourNames[] = {"cbH1", "cbH2", "cbH3"};
    static const char *const minuteNames[] = {"cbM1", "cbM2", "cbM3"};
    static const char *const hourLabels[] = {"lbH1", "lbH2", "lbH3"};
    static const char *const minuteLabels[] = {"lbM1", "lbM2", "lbM3"};
    for (int k = 0; k < 3; ++k) {
        // Rows start at 2 because rows 0 and 1 hold the count selector and the column heading;
        // this number label is unnamed and not stored.
        tests->addWidget(new QLabel(QString::number(k + 1), GroupAutoTests), k + 2, 0);
        cbH[k] = numberList(hourNames[k], 0, 23, 1, GroupAutoTests);
        lbH[k] = namedLabel(QStringLiteral("часов"), hourLabels[k], GroupAutoTests);
        // The page layout carries only "0".."23"; the minutes are filled here.
        cbM[k] = numberList(minuteNames[k], 0, 59, 1, GroupAutoTests);
        lbM[k] = namedLabel(QStringLiteral("минут"), minuteLabels[k], GroupAutoTests);
        setDefaultMark(cbH[k], zero);
        setDefaultMark(cbM[k], zero);
        tests->addWidget(cbH[k], k + 2, 1);
        tests->addWidget(lbH[k], k + 2, 2);
        tests->addWidget(cbM[k], k + 2, 3);
        tests->addWidget(lbM[k], k + 2, 4);
    }
    // The empty column 5 takes the spare width, so the five used columns keep their natural size.
    tests->setColumnStretch(5, 1);

    // Additional auto-test, builds below 44: a period in hours.
    GroupBox2 = new QGroupBox(QStringLiteral("Дополнительный автотест"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *period = new QHBoxLayout(GroupBox2);
    laa = namedLabel(QStringLiteral("Период автотеста"), "laa", GroupBox2);
    caa = new QLineEdit(GroupBox2);
    caa->setObjectName(QStringLiteral("caa"));
    caa->setMaximumWidth(60);
    setDefaultMark(caa, zero);
    period->addWidget(laa);
    period->addWidget(caa);
    period->addWidget(namedLabel(QStringLiteral("часов"), "Label2", GroupBox2));
    period->addStretch(1);

    // Additional auto-test, builds 44 and later: hours and minutes.
    DeltaATest = new QGroupBox(QStringLiteral("Дополнительный автотест"), this);
    DeltaATest->setObjectName(QStringLiteral("DeltaATest"));
    auto *delta = new QHBoxLayout(DeltaATest);
    // readFromPanel posts list indices from deltaPeriod into these lists, while writeToPanel reads
    // back the shown number rather than the index.
    DeltaHours = numberList("DeltaHours", 0, MaxDeltaHours, 1, DeltaATest);
    DeltaMinuts = numberList("DeltaMinuts", 0, 55, DeltaMinuteStep, DeltaATest);
    Label5 = namedLabel(QStringLiteral("часов"), "Label5", DeltaATest);
    Label6 = namedLabel(QStringLiteral("минут"), "Label6", DeltaATest);
    delta->addWidget(DeltaHours);
    delta->addWidget(Label5);
    delta->addWidget(DeltaMinuts);
    delta->addWidget(Label6);
    delta->addStretch(1);

    // Event generation.
    auto *events = new QGroupBox(QStringLiteral("Генерация событий"), this);
    events->setObjectName(QStringLiteral("GroupEvents"));
    auto *eventsGrid = new QGridLayout(events);
    cbRstEvent = flag("cbRstEvent", events);
    setDefaultMark(cbRstEvent, unchecked);
    lRstEv = note(QStringLiteral("Если данный параметр установлен, то генерировать событие "
                                 "\"Перезагрузка\""),
                  "lRstEv", events);
    cbVosst = flag("cbVosst", events);
    setDefaultMark(cbVosst, unchecked);
    lbEvents = note(QStringLiteral("Если данный параметр установлен, то генерировать события "
                                   "\"Восстановление 220 V\" и \"Неисправность 220 V\""),
                    "lbEvents", events);
    ExInfo36 = note(QStringLiteral("При напряжении на АКБ ниже 11 V (АКБ на 12 V) или 5,75 V "
                                   "(АКБ на 6 V) будет сформировано событие \"Разряд АКБ\"."),
                    "ExInfo36", events);
    cbAv121 = flag("cbAv121", events);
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
    // With the mask "99;_", up to two digits are accepted and blanks show as '_'; ewiChanged
    // therefore reads displayText, which keeps the blanks, and compares the result with text(),
    // which drops them.
    ControlKind::setKind(ewi, "mask");
    ewi->setInputMask(QStringLiteral("99;_"));
    ewi->setMaximumWidth(40);
    setDefaultMark(ewi, QStringLiteral("15"));
    lwi =
        note(QStringLiteral("Если основное питание отсутствует более указанного времени, то "
                            "формировать событие \"Неисправность 220 V\"\n"
                            "Если основное питание восстановилось и сохранялось в течение "
                            "указанного времени, то формировать событие \"Восстановление 220 V\""),
             "lwi", delays);
    delaysGrid->addWidget(ewi, 0, 0, Qt::AlignTop);
    delaysGrid->addWidget(namedLabel(QStringLiteral("мин."), "Label7", delays), 0, 1, Qt::AlignTop);
    delaysGrid->addWidget(lwi, 0, 2);
    delaysGrid->setColumnStretch(2, 1);

    // Tamper event, builds 44 and later (bit 0 of the shared flags byte).
    GroupTamper = new QGroupBox(this);
    GroupTamper->setObjectName(QStringLiteral("GroupTamper"));
    auto *tamper = new QHBoxLayout(GroupTamper);
    // CheckBox1 gets no default mark here; it is read and written through SharedFlags rather than
    // by a command of its own.
    CheckBox1 = flag("CheckBox1", GroupTamper);
    Label4 = note(QStringLiteral("Отключение события \"Сработал тампер прибора\""), "Label4",
                  GroupTamper);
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
    // The left column gets two shares of the width and the right column three.
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);

    clickThroughCaption(lRstEv, cbRstEvent);
    clickThroughCaption(lbEvents, cbVosst);
    clickThroughCaption(Label4, CheckBox1);

    // Connected before the two setText calls below, so the default marks also pass through the
    // field rules.
    connect(ewi, &QLineEdit::textChanged, this, &TformATests::ewiChanged);
    connect(caa, &QLineEdit::textChanged, this, &TformATests::caaChanged);
    ewi->setText(ControlKind::defaultMark(ewi));
    caa->setText(ControlKind::defaultMark(caa));
    // Until a panel is identified, visibility follows the build the program itself reports.
    applyBuild(TDevVelmar::programBuild);
}

void TformATests::clearPage(int, int)
{
    // clearPage and resetMarks differ only in the flag passed to clearControls.
    clearControls(this, true);
}

void TformATests::resetMarks()
{
    clearControls(this, false);
}

void TformATests::defaults()
{
    ApplyDefaults(this);
    // After the general defaults the restart-event box ends checked, although its default mark is
    // "false".
    cbRstEvent->setChecked(true);
}

void TformATests::prepareRead()
{
    // A failed "+WI" read posts nothing to ewi, so this reset leaves the default there instead of
    // the previous value.
    ewi->setText(ControlKind::defaultMark(ewi));
}

void TformATests::adaptToPanel(const PanelIdentity &id)
{
    // The auto-test group is shown for every panel; the other groups follow the build.
    GroupAutoTests->show();
    applyBuild(id.FirmwareBuild);
}

void TformATests::applyBuild(int build)
{
    GroupBox2->setVisible(build < FirstDeltaBuild);
    DeltaATest->setVisible(build >= FirstDeltaBuild);
    GroupTamper->setVisible(build >= FirstDeltaBuild);
    ExInfo36->setVisible(build >= FirstBatteryNoteBuild);
}

void TformATests::applyProgramOptions(IniFile *config)
{
    TPageBase::applyProgramOptions(config);
    // Without a config the previous minimum stays in force.
    if (config)
        setMinDelay(config->intValue(QStringLiteral("formATests"), QStringLiteral("minDelay"),
                                     DefaultMinDelay));
}

void TformATests::setMinDelay(int limit)
{
    m_minDelay = limit;
    // Re-runs the rule at once, so the current text is brought under the new minimum.
    ewiChanged();
}

void TformATests::ewiChanged()
{
    // rewrite emits textChanged again; the flag stops the rule from running on its own output.
    if (m_fixing)
        return;
    const QString fixed = normalizeMainsDelay(ewi->displayText(), m_minDelay);
    // Returning when the rule changes nothing is what ends the chain of textChanged calls.
    if (fixed == ewi->text())
        return;
    m_fixing = true;
    rewrite(ewi, fixed);
    m_fixing = false;
}

void TformATests::caaChanged()
{
    if (m_fixing)
        return;
    // caa has no input mask, so text() serves both as the rule's input and as the comparison.
    const QString fixed = normalizeTestPeriod(caa->text());
    if (fixed == caa->text())
        return;
    m_fixing = true;
    rewrite(caa, fixed);
    m_fixing = false;
}

// ------------------------------------------------------------ worker side

bool TformATests::request(TDevVelmar &dev, const QString &command, QString &payload)
{
    const bool ok = dev.Request(command, payload, true, QStringLiteral("OK"), requestTimeoutMs, 3);
    // Success needs both the device call and an answer other than "ERR"; on failure payload is
    // cleared. Callers also treat an empty payload after success as nothing to show.
    if (ok && payload != QLatin1String("ERR"))
        return true;
    payload.clear();
    return false;
}

bool TformATests::send(TDevVelmar &dev, const QString &command, QObject *label, QObject *label2)
{
    TOutArray *q = dev.queue();
    // Resetting to the window text colour before the request keeps a stale result colour from
    // showing while the answer is awaited.
    q->PostColor(label, TDevVelmar::windowTextColor());
    if (label2)
        q->PostColor(label2, TDevVelmar::windowTextColor());
    QString payload;
    const QColor c =
        request(dev, command, payload) ? TDevVelmar::okColor() : TDevVelmar::failColor();
    q->PostColor(label, c);
    if (label2)
        q->PostColor(label2, c);
    return c == TDevVelmar::okColor();
}

// Returns true only when every read and parse succeeded; a stop returns the value gathered so far.
bool TformATests::readFromPanel(TDevVelmar &dev)
{
    TOutArray *q = dev.queue();
    const auto status = [q](QObject *label, bool ok) {
        q->PostColor(label, ok ? TDevVelmar::okColor() : TDevVelmar::failColor());
    };
    bool fine = true;
    // Used for answers that arrived but could not be parsed: the caption gets the fail colour, the
    // read error is logged, and fine is cleared.
    const auto broken = [&](QObject *label) {
        status(label, false);
        q->PostLog(kReadError, true, true);
        fine = false;
    };

    // Without an answer to "+AN" the count shown decides which times are set.
    int count = 0;
    // Widgets live on the main thread; if that call fails, no command is sent.
    if (!dev.runOnMain([&] { count = ComboBox1->currentIndex(); }))
        return false;
    // All six time lists are zeroed first, so slots beyond the count read back as 0.
    for (int k = 0; k < 3; ++k) {
        q->PostNumber(cbH[k], 0);
        q->PostNumber(cbM[k], 0);
    }

    QString p;
    if (halted(dev))
        return fine;
    // A failed request paints Label1 but logs nothing; an empty answer keeps the count from the
    // form; a parsed count is shown; anything else goes through broken.
    if (!request(dev, QStringLiteral("+AN"), p)) {
        fine = false;
        status(Label1, false);
    } else if (p.isEmpty()) {
        status(Label1, true);
    } else if (const auto n = autoTestCount(p)) {
        count = *n;
        q->PostNumber(ComboBox1, count);
        status(Label1, true);
    } else {
        broken(Label1);
    }
    // The count bounds how many values autoTestTimes must return and how many lists are posted.
    count = qBound(0, count, MaxAutoTests);

    // Shared by both readTimes calls, so a failed "+AH" still shows as a failure on Label3 after
    // "+AM" succeeds.
    bool timesOk = true;
    const auto readTimes = [&](const QString &command, const std::array<QComboBox *, 3> &lists,
                               int maxValue) {
        if (!request(dev, command, p)) {
            timesOk = fine = false;
        } else if (!p.isEmpty()) {
            if (const auto values = autoTestTimes(p, count, maxValue)) {
                for (int k = 0; k < count; ++k)
                    q->PostNumber(lists[k], values->at(k));
            } else {
                timesOk = false;
                broken(Label3);
            }
        }
        status(Label3, timesOk);
    };
    if (halted(dev))
        return fine;
    // The maximum values 23 and 59 match the ranges of the hour and minute lists.
    readTimes(QStringLiteral("+AH"), cbH, 23);
    if (halted(dev))
        return fine;
    readTimes(QStringLiteral("+AM"), cbM, 59);

    if (halted(dev))
        return fine;
    // Older builds answer "+AA" with a hex hour count shown in caa. Newer builds answer "+aa",
    // which deltaPeriod turns into list indices, and then the shared flags byte is read.
    if (dev.id.FirmwareBuild < FirstDeltaBuild) {
        const auto hours = request(dev, QStringLiteral("+AA"), p) ? hexNumber(p) : std::nullopt;
        if (hours)
            q->PostControl(caa, QString::number(*hours));
        status(laa, hours.has_value());
        fine = fine && hours;
    } else {
        // Here an empty answer counts as a failure, unlike the other reads.
        if (!request(dev, QStringLiteral("+aa"), p) || p.isEmpty()) {
            fine = false;
            status(Label5, false);
            status(Label6, false);
        } else if (const auto d = deltaPeriod(p)) {
            q->PostNumber(DeltaHours, d->hoursIndex);
            q->PostNumber(DeltaMinuts, d->minutesIndex);
            status(Label5, true);
            status(Label6, true);
        } else {
            // Label6 is painted directly, so broken logs the error only once, through Label5.
            status(Label6, false);
            broken(Label5);
        }
        if (halted(dev))
            return fine;
        // readFlags is called first in the &&, so it still runs when fine is already false.
        fine = SharedFlags::readFlags(dev) && fine;
    }

    if (halted(dev))
        return fine;
    // An empty answer leaves the checkbox untouched but still counts as success.
    if (request(dev, QStringLiteral("+r"), p)) {
        if (!p.isEmpty())
            q->PostChecked(cbRstEvent, restartEvent(p));
        status(lRstEv, true);
    } else {
        fine = false;
        status(lRstEv, false);
    }

    if (halted(dev))
        return fine;
    if (request(dev, QStringLiteral("+PO"), p)) {
        if (!p.isEmpty())
            q->PostChecked(cbVosst, mainsEvents(p));
        status(lbEvents, true);
    } else {
        fine = false;
        status(lbEvents, false);
    }

    if (halted(dev))
        return fine;
    const auto delay = request(dev, QStringLiteral("+WI"), p) ? hexNumber(p) : std::nullopt;
    if (delay)
        q->PostControl(ewi, QString::number(*delay));
    status(lwi, delay.has_value());
    // The last read's result is folded straight into the return value.
    return fine && delay;
}

// Widget values copied in one main-thread call, so the worker sends a consistent set; -1 marks a
// list with no usable selection.
struct TformATests::Snapshot
{
    int count = -1;
    std::array<int, 3> hours{};
    std::array<int, 3> minutes{};
    QString period;
    int deltaHours = -1;
    int deltaMinutes = -1;
    bool restart = false;
    bool mains = false;
    QString delay;
};

bool TformATests::writeToPanel(TDevVelmar &dev)
{
    // Only a cancel skips the whole write; a stopping device is caught by halted before each
    // command.
    if (dev.CancelRequested)
        return true;
    Snapshot s;
    // Returns the number shown rather than the index, or -1 when nothing is selected or the text
    // is not an integer.
    const auto shownNumber = [](const QComboBox *c) {
        bool ok = false;
        const int v = c->currentText().toInt(&ok);
        return ok && c->currentIndex() >= 0 ? v : -1;
    };
    if (!dev.runOnMain([&] {
            s.count = ComboBox1->currentIndex();
            for (int k = 0; k < 3; ++k) {
                s.hours[k] = cbH[k]->currentIndex();
                s.minutes[k] = cbM[k]->currentIndex();
            }
            s.period = caa->text();
            s.deltaHours = shownNumber(DeltaHours);
            s.deltaMinutes = shownNumber(DeltaMinuts);
            s.restart = cbRstEvent->isChecked();
            s.mains = cbVosst->isChecked();
            s.delay = ewi->text();
        }))
        return false;

    TOutArray *q = dev.queue();
    bool fine = true;
    // A list left without a selection is not sent: the panel keeps its value.
    const auto unusable = [&](QObject *label) {
        q->PostColor(label, TDevVelmar::failColor());
        q->PostLog(kWriteError, true, true);
        fine = false;
    };

    int count = s.count;
    if (count < 0 || count > MaxAutoTests) {
        unusable(Label1);
        // A count of -1 or one above MaxAutoTests becomes MaxAutoTests, so the loop treats no slot
        // as unused and zeroes none.
        count = MaxAutoTests; // clear no time on the panel
    } else {
        // The send comes first in each &&, so an earlier failure never skips a later command.
        fine = send(dev, autoTestCountCommand(count), Label1) && fine;
    }

    // Slots past the count are forced to 0 in both the snapshot and the form before sending; with
    // a count of 1, slot 1 is sent as chosen and slots 2 and 3 as 0:00.
    for (int k = 0; k < 3; ++k) {
        if (k + 1 > count) {
            s.hours[k] = s.minutes[k] = 0;
            q->PostNumber(cbH[k], 0);
            q->PostNumber(cbM[k], 0);
        }
        if (halted(dev))
            return fine;
        // The index is sent as the value, which equals the number because these lists run from 0
        // in steps of 1.
        if (s.hours[k] < 0)
            unusable(lbH[k]);
        else
            fine = send(dev, autoTestHourCommand(k, s.hours[k]), lbH[k]) && fine;
        if (halted(dev))
            return fine;
        if (s.minutes[k] < 0)
            unusable(lbM[k]);
        else
            fine = send(dev, autoTestMinuteCommand(k, s.minutes[k]), lbM[k]) && fine;
    }

    if (halted(dev))
        return fine;
    if (dev.id.FirmwareBuild < FirstDeltaBuild) {
        // WriteHex paints laa itself, and fine is left as it is.
        dev.WriteHex(QStringLiteral("+AA="), caa, s.period, false, 2, laa);
    } else {
        // If either list is unusable, both captions get the fail colour and the error is logged
        // once.
        if (s.deltaHours < 0 || s.deltaMinutes < 0) {
            q->PostColor(Label6, TDevVelmar::failColor());
            unusable(Label5);
        } else {
            fine =
                send(dev, deltaPeriodCommand(s.deltaHours, s.deltaMinutes), Label5, Label6) && fine;
        }
        if (halted(dev))
            return fine;
        // Only TamperBit is passed to writeFlags.
        fine = SharedFlags::writeFlags(dev, SharedFlags::TamperBit) && fine;
    }

    if (halted(dev))
        return fine;
    fine = send(dev, restartEventCommand(s.restart), lRstEv) && fine;

    if (halted(dev))
        return fine;
    fine = send(dev, mainsEventsCommand(s.mains), lbEvents) && fine;

    if (halted(dev))
        return fine;
    // If the delay text does not convert to two hex digits, nothing is sent and lwi gets the fail
    // colour.
    if (const auto hex = twoHexDigits(s.delay))
        fine = send(dev, QStringLiteral("+WI=") + *hex, lwi) && fine;
    else
        unusable(lwi);
    return fine;
}

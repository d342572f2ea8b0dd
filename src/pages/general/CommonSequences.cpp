// The general page's exchanges with the panel. They run on the worker: the
// controls are read once through runOnMain and changed only through the queue.
#include "f_common.h"

#include "CommonCodec.h"

#include "link/DevVelmar.h"
#include "link/OutArray.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <initializer_list>

using namespace CommonCodec;

namespace {
// Logged when the keypad lock cannot be read or written, or when the buzzer cannot be read.
const QString kReadError = QStringLiteral("Ошибка при чтении общих настроек!");
const QString kWriteError = QStringLiteral("Ошибка при записи общих настроек!");

// Worker-side helper: every change to a control goes through the device's output queue as a posted
// colour, text, number or check state, and never touches the widget directly.
class Steps
{
public:
    // The queue is taken from the device once, here, so dev.queue() must be non-null when Steps is
    // built.
    explicit Steps(TDevVelmar &dev)
        : m_dev(dev)
        , m_queue(*dev.queue())
    {}

    // The check before each step marked as a cancel point.
    bool cancelled() const { return m_dev.CancelRequested || m_dev.stopping(); }

    void colour(std::initializer_list<QObject *> controls, const QColor &c)
    {
        for (QObject *o : controls)
            m_queue.PostColor(o, c);
    }
    // okColor marks success and failColor marks failure.
    void mark(std::initializer_list<QObject *> controls, bool ok)
    {
        colour(controls, ok ? TDevVelmar::okColor() : TDevVelmar::failColor());
    }

    // A read whose status controls go back to the window-text colour first.
    // "ERR" is no usable answer.
    bool ask(const QString &command, QString &payload, std::initializer_list<QObject *> status,
             bool retried = false)
    {
        // The status controls lose the previous outcome's colour before asking, so a stale mark is
        // not left beside a new answer.
        colour(status, TDevVelmar::windowTextColor());
        const bool ok = retried
                            ? m_dev.RequestRetried(command, payload)
                            : m_dev.Request(command, payload, true, QStringLiteral("OK"), 6000, 3);
        // A request that succeeded but returned "ERR" still counts as failed.
        return ok && payload != QLatin1String("ERR");
    }

    // A write whose outcome every status control shows.
    void write(const QString &command, std::initializer_list<QObject *> status)
    {
        // With no status controls, the command is not sent at all.
        if (status.size() == 0)
            return;
        colour(status, TDevVelmar::windowTextColor());
        // The first control is marked by WriteMarked; the rest take its outcome from error. Error
        // starts true, so a call that never clears it is shown as failed.
        bool error = true;
        m_dev.WriteMarked(command, *status.begin(), &error);
        for (auto it = status.begin() + 1; it != status.end(); ++it)
            m_queue.PostColor(*it, error ? TDevVelmar::failColor() : TDevVelmar::okColor());
    }

    // A write whose answer nobody looks at.
    void send(const QString &command)
    {
        QString payload;
        m_dev.Request(command, payload, true, QStringLiteral("OK"), 6000, 3);
    }

    // Logs and returns false, so a caller can end with return s.fail(...).
    bool fail(const QString &message)
    {
        m_dev.log(message);
        return false;
    }

    TDevVelmar &dev() { return m_dev; }
    TOutArray &queue() { return m_queue; }

private:
    TDevVelmar &m_dev;
    TOutArray &m_queue;
};
} // namespace

// Control visibility is read once on the main thread, then each setting is asked for in turn. A
// cancel point returns true and keeps what was already posted.
bool TformCommon::readFromPanel(TDevVelmar &dev)
{
    struct
    {
        bool armingDelay = false;
        bool buzzer = false;
        bool imei = false;
    } shown;
    // If the main thread cannot be reached, false is returned before any request goes to the
    // panel.
    if (!dev.runOnMain([&] {
            shown.armingDelay = !RzGroupBox8->isHidden();
            shown.buzzer = !RzGroupBox9->isHidden();
            shown.imei = !IMEIident->isHidden();
        }))
        return false;

    Steps s(dev);
    TOutArray &q = s.queue();
    QString p;

    if (s.cancelled())
        return true;
    bool ok = s.ask(QStringLiteral("+o"), p, {lbO});
    s.mark({lbO}, ok);
    // An empty payload counts as a good answer but leaves the edit unchanged.
    if (ok && !p.isEmpty())
        q.PostControl(etO, p);

    if (s.cancelled())
        return true;
    ok = s.ask(QStringLiteral("+AC"), p, {lbetTime});
    s.mark({lbetTime}, ok);
    if (ok && !p.isEmpty())
        q.PostControl(etTime, p);

    if (s.cancelled())
        return true;
    ok = s.ask(QStringLiteral("+FMR"), p, {lbKey});
    s.mark({lbKey}, ok);
    if (ok && !p.isEmpty())
        q.PostControl(etKey, p);

    if (s.cancelled())
        return true;
    // A failed request and an undecodable payload both give nullopt, and either way both labels
    // are marked failed.
    const auto gsm =
        s.ask(QStringLiteral("+AQ"), p, {lSignal, lError}) ? decodeGsmQuality(p) : std::nullopt;
    s.mark({lSignal, lError}, gsm.has_value());
    if (gsm) {
        q.PostControl(etSignal, QString::number(gsm->signal));
        q.PostNumber(PSignal, gsm->signalBar);
        q.PostControl(etError, QString::number(gsm->errorRate));
        q.PostNumber(PEr, gsm->errorBar);
    }

    if (s.cancelled())
        return true;
    const auto outputs =
        s.ask(QStringLiteral("+e"), p, {lbAuto, lbAT, lbBothOff, lbFOn, lbSOn, lbBothOn})
            ? decodeOutputs(p)
            : std::nullopt;
    s.mark({lbAuto, lbAT, lbBothOff, lbFOn, lbSOn, lbBothOn}, outputs.has_value());
    if (outputs) {
        // Automatic checks rbAuto, otherwise rbAT. The output state is posted as a number to the
        // group box.
        q.PostChecked(outputs->automatic ? rbAuto : rbAT, true);
        q.PostNumber(RzGroupBox4, outputs->state);
    }

    if (s.cancelled())
        return true;
    const auto alarm = s.ask(QStringLiteral("+C"), p, {lbAlarmBtnOn, lbAlarmBtnOn4, lbAlarmBtnOff})
                           ? decodeAlarmButtons(p)
                           : std::nullopt;
    s.mark({lbAlarmBtnOn, lbAlarmBtnOn4, lbAlarmBtnOff}, alarm.has_value());
    if (alarm) {
        const AlarmButtons mode = alarm.value_or(AlarmButtons::Hold4s);
        // Instant selects rbAlarmBtnOn, Off selects rbAlarmBtnOff, and any other mode selects
        // rbAlarmBtnOn4.
        QRadioButton *selected = mode == AlarmButtons::Instant ? rbAlarmBtnOn
                                 : mode == AlarmButtons::Off   ? rbAlarmBtnOff
                                                               : rbAlarmBtnOn4;
        q.PostChecked(selected, true);
    }

    if (s.cancelled())
        return true;
    const auto sirens =
        s.ask(QStringLiteral("+yt"), p, {lbSyr, lbSyrB}) ? decodeSirens(p) : std::nullopt;
    s.mark({lbSyr, lbSyrB}, sirens.has_value());
    if (sirens) {
        q.PostChecked(cbSyr, sirens->keypad);
        q.PostChecked(cbSyrB, sirens->keyFob);
    }

    // The rest follows without cancel points of its own.
    const auto lock =
        s.ask(QStringLiteral("+n"), p, {CheckBox1}) ? decodeKeypadLock(p) : std::nullopt;
    // A failed keypad lock read ends the whole read with kReadError. The arming delay, buzzer and
    // IMEI reads after it are skipped.
    s.mark({CheckBox1}, lock.has_value());
    if (!lock)
        return s.fail(kReadError);
    q.PostChecked(CheckBox1, lock->enabled);
    q.PostNumber(RzComboBox1, lock->entry);

    // Asked only when its group is visible. It has no status controls, so a failed answer leaves
    // the box silently unchanged.
    if (shown.armingDelay && s.ask(QStringLiteral("+dw"), p, {}))
        q.PostChecked(adelay, decodeArmingDelay(p));

    if (shown.buzzer) {
        // Uses the retried request. Failure ends the read; success checks RadioButton1 when on and
        // RadioButton2 when off.
        const auto buzzer = s.ask(QStringLiteral("+db"), p, {RadioButton1, RadioButton2}, true)
                                ? decodeBuzzer(p)
                                : std::nullopt;
        s.mark({RadioButton1, RadioButton2}, buzzer.has_value());
        if (!buzzer)
            return s.fail(kReadError);
        q.PostChecked(RadioButton1, *buzzer);
        q.PostChecked(RadioButton2, !*buzzer);
    }

    // Asked only when visible, also with the retried request; a failure is silent.
    if (shown.imei && s.ask(QStringLiteral("+P2"), p, {}, true))
        q.PostChecked(IMEIidentChB, decodeImeiIdent(p));
    return true;
}

// All control values are taken in one main-thread call, then written in a fixed order. An invalid
// object number or key sets the result to false, yet the remaining settings are still written.
bool TformCommon::writeToPanel(TDevVelmar &dev)
{
    struct
    {
        QString object, key, lockEntry;
        bool automatic = false, lockOn = false, keypadSiren = false, keyFobSiren = false;
        bool armingDelay = false, buzzerShown = false, buzzerOn = false;
        bool imeiShown = false, imeiOn = false;
        int outputs = -1;
        std::optional<AlarmButtons> alarm;
    } v;
    if (!dev.runOnMain([&] {
            v.object = etO->text();
            v.key = etKey->text();
            v.automatic = rbAuto->isChecked();
            const QRadioButton *states[] = {rbBothOff, rbFOn, rbSOn, rbBothOn};
            // Index 0..3 for both off, first on, second on, both on. If several are checked the
            // last wins; -1 remains when none is.
            for (int i = 0; i < 4; ++i)
                if (states[i]->isChecked())
                    v.outputs = i;
            if (rbAlarmBtnOn->isChecked())
                v.alarm = AlarmButtons::Instant;
            else if (rbAlarmBtnOn4->isChecked())
                v.alarm = AlarmButtons::Hold4s;
            else if (rbAlarmBtnOff->isChecked())
                v.alarm = AlarmButtons::Off;
            v.keypadSiren = cbSyr->isChecked();
            v.keyFobSiren = cbSyrB->isChecked();
            // Empty when the combo has no selected item; keypadLockCommand then decides whether a
            // command can be built.
            v.lockEntry = RzComboBox1->currentIndex() >= 0 ? RzComboBox1->currentText() : QString();
            v.lockOn = CheckBox1->isChecked();
            v.armingDelay = adelay->isChecked();
            v.buzzerShown = !RzGroupBox9->isHidden();
            v.buzzerOn = RadioButton1->isChecked();
            v.imeiShown = !IMEIident->isHidden();
            v.imeiOn = IMEIidentChB->isChecked();
        }))
        return false;

    Steps s(dev);
    TOutArray &q = s.queue();
    bool result = true;

    if (s.cancelled())
        return result;
    if (const auto object = objectNumberToWrite(v.object)) {
        // The edit is sent the value being written before the write, so it shows exactly what went
        // to the panel.
        q.PostControl(etO, *object);
        s.write(QStringLiteral("+o=") + *object, {lbO});
    } else {
        s.mark({lbO}, false);
        result = s.fail(QStringLiteral("Номер объекта должен состоять из шестнадцатеричных цифр "
                                       "(0-9, A-F)!"));
    }

    if (s.cancelled())
        return result;
    // The device's fallback is passed in alongside the typed key.
    if (const auto key = masterKeyToWrite(v.key, dev.masterKeyFallback())) {
        q.PostControl(etKey, *key);
        s.write(QStringLiteral("+FMW=") + *key, {lbKey});
    } else {
        s.mark({lbKey}, false);
        result = s.fail(
            QStringLiteral("Мастер-ключ должен состоять из шестнадцатеричных цифр (0-9, A-F)!"));
    }

    if (s.cancelled())
        return result;
    // A state with no command marks the labels failed but leaves the result true.
    if (const auto outputs = outputsCommand(v.automatic, v.outputs))
        s.write(*outputs, {lbAuto, lbAT, lbBothOff, lbFOn, lbSOn, lbBothOn});
    else
        s.mark({lbAuto, lbAT, lbBothOff, lbFOn, lbSOn, lbBothOn}, false);

    if (s.cancelled())
        return result;
    // With no alarm radio checked, the labels are marked failed and nothing is sent.
    if (v.alarm)
        s.write(alarmButtonsCommand(*v.alarm), {lbAlarmBtnOn, lbAlarmBtnOn4, lbAlarmBtnOff});
    else
        s.mark({lbAlarmBtnOn, lbAlarmBtnOn4, lbAlarmBtnOff}, false);

    if (s.cancelled())
        return result;
    s.write(sirensCommand({v.keypadSiren, v.keyFobSiren}), {lbSyr, lbSyrB});

    // The rest follows without cancel points of its own; nothing checks the answers.
    const auto lock = keypadLockCommand(v.lockEntry, v.lockOn);
    // No lock command ends the write with kWriteError. Arming delay, buzzer and IMEI are then not
    // sent.
    if (!lock)
        return s.fail(kWriteError);
    s.send(*lock);
    // Chosen by firmware build, not by visibility as the read does. Build 27 sends nothing here;
    // build 28 or later does.
    if (dev.id.FirmwareBuild >= 28)
        s.send(armingDelayCommand(v.armingDelay));
    if (v.buzzerShown)
        s.send(buzzerCommand(v.buzzerOn));
    if (v.imeiShown)
        s.send(imeiIdentCommand(v.imeiOn));
    return result;
}

void TformCommon::setPanelClock(TDevVelmar &dev)
{
    // The time is taken once, so the command and the displayed text carry the same instant.
    const QDateTime now = m_clock();
    QString payload;
    dev.Request(clockCommand(now), payload, true, QStringLiteral("OK\r"), 6000, 3);
    // Shown whatever the panel said: it is what was sent.
    dev.queue()->PostControl(etTime, clockText(now));
}

// The stored number is read on the main thread. If that fails, or the number is not an SMS number,
// nothing is sent.
void TformCommon::requestOwnNumber(TDevVelmar &dev)
{
    QString number;
    if (!dev.runOnMain([&] { number = m_smsNumber; }))
        return;
    if (!isSmsNumber(number))
        return;
    QString payload;
    dev.Request(ownNumberCommand(number, m_clock()), payload, true, QStringLiteral("OK"), 5000, 3);
}

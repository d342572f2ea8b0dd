// The general page's exchanges with the panel: its settings table, run on the
// worker by the page kit.
#include "GeneralPage.h"

#include "GeneralCodec.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "link/OutArray.h"
#include "ui/PageSteps.h"

#include <QLineEdit>

using namespace GeneralCodec;
using namespace PageKit;

namespace {
// Handed to Run as its error text, one for the whole read sequence and one for the whole write
// sequence.
const QString kReadError = QStringLiteral("Ошибка при чтении общих настроек!");
const QString kWriteError = QStringLiteral("Ошибка при записи общих настроек!");

// Values for radio buttons: the one to check.
Values pick(int count, int chosen)
{
    // Builds one flag per radio button with only the chosen index set: pick(3, 1) gives
    // flagText(false), flagText(true), flagText(false). A chosen index outside 0..count-1 leaves
    // every flag off.
    Values v;
    for (int i = 0; i < count; ++i)
        v << flagText(i == chosen);
    return v;
}

const QStringList kOutputLabels{"lbAuto", "lbAT", "lbBothOff", "lbFOn", "lbSOn", "lbBothOn"};

// Read and written in this order; the read also shows the clock and the GSM
// quality. The last four go on without cancel points of their own.
const QList<Field> &settings()
{
    // Built on the first call and shared by the read and the write sequences, so both walk the
    // fields in the same order. Each entry lists its controls, a second list of names (mostly
    // labels), the read query with its decoder and flags, then the write.
    static const QList<Field> table = {
        {{"etO"},
         {"lbO"},
         {"+o"},
         {[](const Values &v, const Run &) {
              // No value means the typed object number is not accepted, so no "+o=" command is
              // built.
              const auto number = objectNumberToWrite(v[0]);
              return number ? std::optional(QStringLiteral("+o=") + *number) : std::nullopt;
          },
          EchoValue,
          {},
          QStringLiteral("Номер объекта должен состоять из шестнадцатеричных цифр (0-9, A-F)!")}},
        {{"etTime"}, {"lbetTime"}, {"+AC"}},
        {{"etKey"},
         {"lbKey"},
         {"+FMR"},
         {[](const Values &v, const Run &run) {
              // The device's fallback key goes to masterKeyToWrite alongside the typed text. A key
              // that is not accepted gives no "+FMW=" command.
              const auto key = masterKeyToWrite(v[0], run.dev().masterKeyFallback());
              return key ? std::optional(QStringLiteral("+FMW=") + *key) : std::nullopt;
          },
          EchoValue,
          {},
          QStringLiteral("Мастер-ключ должен состоять из шестнадцатеричных цифр (0-9, A-F)!")}},
        {{"etSignal", "PSignal", "etError", "PEr"},
         {"lSignal"},
         {"+AQ",
          via(decodeGsmQuality,
              [](const GsmQuality &q) {
                  // Four values, one per control in order: the signal number and its bar, then the
                  // error rate and its bar.
                  return Values{QString::number(q.signal), QString::number(q.signalBar),
                                QString::number(q.errorRate), QString::number(q.errorBar)};
              }),
          DecodeEmpty}},
        {{"rbAuto", "rbAT", "RzGroupBox4"},
         kOutputLabels,
         {"+e",
          via(decodeOutputs,
              [](const Outputs &o) {
                  // Two radio flags (rbAuto checked when automatic, rbAT otherwise), then the
                  // output state number for RzGroupBox4. The write takes these back as v[0] and
                  // v[2].
                  return pick(2, o.automatic ? 0 : 1) << QString::number(o.state);
              }),
          DecodeEmpty},
         {[](const Values &v, const Run &) { return outputsCommand(isOn(v[0]), v[2].toInt()); }}},
        {{"rbAlarmBtnOn", "rbAlarmBtnOff", "rbAlarmBtnOn4"},
         {"lbAlarmBtnOn", "lbAlarmBtnOn4", "lbAlarmBtnOff"},
         {"+C", via(decodeAlarmButtons, [](AlarmButtons mode) { return pick(3, int(mode)); }),
          DecodeEmpty},
         {[](const Values &v, const Run &) -> std::optional<QString> {
             // The index of the checked button in control order (On, Off, On4) becomes the
             // AlarmButtons value. With none checked, no command is written.
             const int chosen = v.indexOf(QStringLiteral("true"));
             if (chosen < 0)
                 return std::nullopt;
             return alarmButtonsCommand(AlarmButtons(chosen));
         }}},
        {{"cbSyr", "cbSyrB"},
         {"lbSyr", "lbSyrB"},
         {"+yt",
          via(decodeSirens,
              [](const Sirens &s) {
                  return Values{flagText(s.keypad), flagText(s.keyFob)};
              }),
          DecodeEmpty},
         {[](const Values &v, const Run &) {
             // Always yields a command, built from both check boxes.
             return std::optional(sirensCommand({isOn(v[0]), isOn(v[1])}));
         }}},
        {{"CheckBox1", "RzComboBox1"},
         {"CheckBox1"},
         {"+n",
          via(decodeKeypadLock,
              [](const KeypadLock &lock) {
                  return Values{flagText(lock.enabled), QString::number(lock.entry)};
              }),
          NoCancel | Fatal | DecodeEmpty},
         {[](const Values &v, const Run &) {
              // v[1] is an index into the entry list. An index outside that list sends an empty
              // entry text.
              const QStringList entries = keypadLockEntries();
              const int entry = v[1].toInt();
              return keypadLockCommand(
                  entry >= 0 && entry < entries.size() ? entries[entry] : QString(), isOn(v[0]));
          },
          NoCancel | Unchecked | Fatal}},
        // Its group is never shown, yet written from its first build on: read from
        // the same build, so the write sends back what the panel holds.
        {{"adelay"},
         {},
         {"+dw", flagFrom(decodeArmingDelay), NoCancel, {.minBuild = FirstArmingDelayBuild}},
         {flagTo(armingDelayCommand), NoCancel | Unchecked, {.minBuild = FirstArmingDelayBuild}}},
        {{"RadioButton1", "RadioButton2"},
         {"RadioButton1", "RadioButton2"},
         {"+db",
          via(decodeBuzzer, [](bool on) { return pick(2, on ? 0 : 1); }),
          NoCancel | Retried | Fatal | DecodeEmpty,
          {.shownBy = "RzGroupBox9"}},
         {flagTo(buzzerCommand), NoCancel | Unchecked, {.shownBy = "RzGroupBox9"}}},
        {{"IMEIidentChB"},
         {},
         {"+P2", flagFrom(decodeImeiIdent), NoCancel | Retried, {.shownBy = "IMEIident"}},
         {flagTo(imeiIdentCommand), NoCancel | Unchecked, {.shownBy = "IMEIident"}}},
    };
    return table;
}
} // namespace

bool GeneralPage::readFromPanel(TDevVelmar &dev)
{
    // Built from the table on the first call only; a function-local static is initialised once,
    // even if two threads arrive together.
    static const QList<Step> steps = readSteps(settings());
    return Run(dev, this, kReadError).run(steps);
}

bool GeneralPage::writeToPanel(TDevVelmar &dev)
{
    static const QList<Step> steps = writeSteps(settings());
    return Run(dev, this, kWriteError).run(steps);
}

void GeneralPage::setPanelClock(TDevVelmar &dev)
{
    // One reading of the PC clock feeds both the command and the shown text. setClock must have
    // been called first, because calling an empty std::function throws std::bad_function_call.
    const QDateTime now = m_clock();
    QString payload;
    dev.Request(clockCommand(now), payload, {.endMarker = "OK\r"});
    // Shown whatever the panel said: it is what was sent.
    dev.queue()->PostText(etTime, clockText(now));
}

void GeneralPage::requestOwnNumber(TDevVelmar &dev)
{
    QString number;
    // m_smsNumber belongs to the main thread, so it is copied there. If runOnMain reports failure,
    // nothing is sent.
    if (!dev.runOnMain([&] { number = m_smsNumber; }))
        return;
    // A number that isSmsNumber rejects is not sent either.
    if (!isSmsNumber(number))
        return;
    QString payload;
    // The reply is not examined; the request waits up to 5000 ms.
    dev.Request(ownNumberCommand(number, m_clock()), payload, {.timeoutMs = 5000});
}

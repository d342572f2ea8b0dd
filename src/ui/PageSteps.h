#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

class QObject;
class QWidget;
class TDevVelmar;
class TOutArray;
class TPageBase;
class SettingsModel;

// The page kit's worker side: a page's read and write are lists of steps.
// A plain setting is one row of a field table (its controls, status labels,
// read command, decoder, encoder and flags); what does not fit a row is a
// lambda in the same list. The runner takes one snapshot of every control the
// steps name, then runs them with the same cancel points, colours and error
// lines on every page.
namespace PageKit {

enum Flag : unsigned {
    NoCancel = 1u << 0,    // no cancel point before the step
    Retried = 1u << 1,     // asked in three passes of three attempts
    Fatal = 1u << 2,       // a failure ends the page with its error line
    QuietGarble = 1u << 3, // a garbled answer: red label, no error line
    DecodeEmpty = 1u << 4, // an empty answer goes to the decoder (else: blue, values kept)
    ClearOnFail = 1u << 5, // no answer empties the controls
    Unchecked = 1u << 6,   // write: nobody looks at the answer, no colour
    EchoValue = 1u << 7,   // write: the value sent is shown in the first control
    KeepBlanks = 1u << 8,  // the payload keeps the blanks around it
    AskedAgain = 1u << 9,  // a read asked again when its echo comes garbled (the kit's own)
    Once = 1u << 10,       // one attempt, no repeat when no answer comes
};

// When a step runs at all. Skipped steps leave no trace.
struct Gate
{
    int minBuild = 0;
    int belowBuild = 0; // 0: no upper limit
    int board = 0;      // 0: any board
    // Only while this control is shown on its page (its own setting, not
    // whether the page is on screen).
    QString shownBy = {};
    bool outsideBulk = false; // skipped inside read-all and write-all
};

// Control values as text: an edit's text, "true"/"false" for a button, the
// item index of a list or of a radio group, a progress bar's value.
using Values = QStringList;
class Run;
using Decode = std::function<std::optional<Values>(const QString &payload)>;
using Encode = std::function<std::optional<QString>(const Values &values, const Run &run)>;

inline QString flagText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
inline bool isOn(const QString &value)
{
    return value == QLatin1String("true");
}

// Decoders and encoders of one control made from a codec's plain functions:
// a check box from bool (or optional bool), a list or edit from int (or
// optional int), a write command from the box's state.
template <typename F> Decode flagFrom(F decode)
{
    return [decode](const QString &p) -> std::optional<Values> {
        const auto v = decode(p);
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>)
            return Values{flagText(v)};
        else
            return v ? std::optional(Values{flagText(*v)}) : std::nullopt;
    };
}
template <typename F> Decode numberFrom(F decode)
{
    return [decode](const QString &p) -> std::optional<Values> {
        const auto v = decode(p);
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>)
            return Values{QString::number(v)};
        else
            return v ? std::optional(Values{QString::number(*v)}) : std::nullopt;
    };
}
// A decoder from a codec's optional result and a function that shows it.
template <typename F, typename G> Decode via(F decode, G show)
{
    return [decode, show](const QString &p) -> std::optional<Values> {
        const auto v = decode(p);
        return v ? std::optional<Values>(show(*v)) : std::nullopt;
    };
}
// A text shown as it is, refused (never cut short) when longer than its edit.
inline Decode textUpTo(int maxLength)
{
    return [maxLength](const QString &p) -> std::optional<Values> {
        if (p.size() > maxLength)
            return std::nullopt;
        return Values{p};
    };
}
// A decoder for which an empty answer is one: the value is then empty and
// the controls keep what they show.
template <typename F> auto emptyKept(F decode)
{
    using T = typename std::invoke_result_t<F, const QString &>::value_type;
    return [decode](const QString &p) -> std::optional<std::optional<T>> {
        if (p.isEmpty())
            return std::optional<T>();
        std::optional<T> v = decode(p);
        if (!v)
            return std::nullopt;
        return v;
    };
}
template <typename F> Encode flagTo(F encode)
{
    return [encode](const Values &v, const Run &) { return std::optional(encode(isOn(v[0]))); };
}

struct Read
{
    QString command = {}; // empty: the setting is not read
    Decode decode = {};   // empty: the payload as it is
    unsigned flags = 0;
    Gate gate = {};
};

struct Write
{
    Encode encode = {}; // empty: the setting is not written
    unsigned flags = 0;
    Gate gate = {};
    QString badValue = {}; // error line when the value cannot be sent (default: the page's)
};

// One setting of a page.
struct Field
{
    QStringList controls = {}; // value controls, in the codec's order
    QStringList status = {};   // labels that show the outcome
    Read read = {};
    Write write = {};
};

// One step of a sequence. body returns false to end the sequence.
struct Step
{
    std::function<bool(Run &)> body = {};
    unsigned flags = 0;
    Gate gate = {};
    QStringList controls = {}; // controls and labels the step names
};

Step readStep(const Field &field);
Step writeStep(const Field &field);
// The rows of a table that are read (written), in table order.
QList<Step> readSteps(const QList<Field> &table);
QList<Step> writeSteps(const QList<Field> &table);

// What came of a request whose answer the page decodes: the value, or why
// there is none.
template <typename T> struct Answer
{
    enum State { Decoded, NoAnswer, Garbled };
    State state = NoAnswer;
    std::optional<T> value = {};
    QString payload = {}; // the last answer, decoded or not

    explicit operator bool() const { return value.has_value(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }
    bool garbled() const { return state == Garbled; }
};

// One run of a page's sequence on the worker.
class Run
{
public:
    Run(TDevVelmar &dev, TPageBase *page, const QString &errorLine);
    // The settings the model has are read from its snapshot and posted into
    // it (reads post as the panel's values, writes as the program's); the
    // other names stay the page's controls. Before run().
    void useModel(SettingsModel *model, bool reading);

    // Takes the snapshot (one call on the main thread, extra included) and
    // runs the steps in order. False when a step failed or the snapshot could
    // not be taken (the worker is stopping).
    bool run(const QList<Step> &steps, const std::function<void()> &extra = {});

    // For steps. Names are control object names on the page.
    QObject *control(const QString &name) const;
    QString value(const QString &name) const;
    Values values(const QStringList &names) const;
    bool checked(const QString &name) const { return value(name) == QLatin1String("true"); }
    int index(const QString &name) const;
    bool halted() const;
    int build() const;
    TDevVelmar &dev() const { return m_dev; }

    // A request whose labels go back to the window-text colour first. No
    // answer and "ERR" are both nullopt.
    std::optional<QString> ask(const QString &command, const QStringList &status,
                               unsigned flags = 0);
    void mark(const QStringList &status, bool ok);
    // A request and the page's decoder for its answer. An answer the decoder
    // refuses may have been hit by line noise: asked again, twice at most,
    // each time logged. No answer or a refused one turns the labels red; a
    // decoded one leaves them to the caller, which shows the value first.
    template <typename F>
    auto askDecoded(const QString &command, const QStringList &status, F decode, unsigned flags = 0)
        -> Answer<typename std::invoke_result_t<F, const QString &>::value_type>
    {
        Answer<typename std::invoke_result_t<F, const QString &>::value_type> out;
        for (int again = 0;; ++again) {
            const std::optional<QString> payload = ask(command, status, flags | AskedAgain);
            if (!payload) {
                out.state = out.NoAnswer;
                break;
            }
            out.payload = *payload;
            out.value = decode(*payload);
            if (out.value) {
                out.state = out.Decoded;
                return out;
            }
            out.state = out.Garbled;
            if (again == 2)
                break;
            askedAgain(command);
        }
        mark(status, false);
        return out;
    }
    // The log line of an answer to command asked again for line noise.
    void askedAgain(const QString &command);
    // A write whose labels show whether the panel took it.
    bool write(const QString &command, const QStringList &status);
    // The panel took (refused) the values of these settings as they stand.
    void written(const QStringList &names, bool taken);
    // A write whose answer nobody looks at.
    void send(const QString &command);
    // Shows values in controls (a radio button only ever gets checked); the
    // snapshot follows, so later steps see what the page will show.
    void post(const QString &name, const QString &value);
    void post(const QStringList &names, const Values &values);
    // Red labels and the page's error line (unless quiet); the page failed.
    void garbled(const QStringList &status, bool quiet = false);
    // The page failed, with its error line, with another line, or silently
    // (the labels tell). The first two return false to end a sequence; the
    // last two let it go on. A line says why, in the log and the report.
    bool fail();
    bool fail(const QString &line);
    void failed() { m_ok = false; }
    void failed(const QString &why);
    // The page failed on a request: with its error line when the answer came
    // garbled, silently when none came. False, to end a sequence.
    template <typename T> bool failedOn(const Answer<T> &answer)
    {
        if (answer.garbled())
            return fail();
        failed();
        return false;
    }
    bool ok() const { return m_ok; }

private:
    bool passes(const Gate &gate) const;
    bool take(const QList<Step> &steps, const std::function<void()> &extra);

    TDevVelmar &m_dev;
    TOutArray &m_queue;
    TPageBase *m_page;
    QString m_errorLine;
    QHash<QString, QPointer<QObject>> m_controls;
    QHash<QString, QString> m_values;
    QHash<QString, bool> m_shown;
    QPointer<SettingsModel> m_model;
    QSet<QString> m_modelIds;
    bool m_reading = true;
    bool m_ok = true;
};

// Numbered slots (radio sensors, key fobs, keypads, relays): one step runs
// body for every slot in turn, from 0; a stop ends it between slots. body
// returns false to end the sequence.
Step eachSlot(int count, std::function<bool(Run &, int slot)> body, QStringList controls = {});

// The read of numbered slots: each slot asked (as flags say), decoded and
// shown. A slot without a value keeps what it showed and the read goes on
// (Run::failedOn), unless failed says otherwise: false ends the sequence.
template <typename T> struct SlotRead
{
    int count = 0;
    std::function<QString(int slot)> command;
    std::function<std::optional<T>(int slot, const QString &payload)> decode;
    std::function<void(Run &, int slot, const T &value)> show;
    std::function<bool(Run &, int slot, const Answer<T> &answer)> failed = {};
    QStringList controls = {};
    unsigned flags = Retried;
};

template <typename T> Step slotRead(const SlotRead<T> &r)
{
    return eachSlot(
        r.count,
        [r](Run &run, int n) {
            const Answer<T> answer = run.askDecoded(
                r.command(n), {}, [&r, n](const QString &p) { return r.decode(n, p); }, r.flags);
            if (answer) {
                r.show(run, n, *answer);
                return true;
            }
            if (r.failed)
                return r.failed(run, n, answer);
            run.failedOn(answer);
            return true;
        },
        r.controls);
}

} // namespace PageKit

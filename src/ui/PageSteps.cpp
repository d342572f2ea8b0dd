/*
 * Builds steps from field-table rows and runs step lists on the worker through Run. readStep and
 * writeStep copy a Field into a step body; readSteps and writeSteps skip rows with no read command
 * or no encoder. Run::run first takes a snapshot on the main thread (control pointers, their
 * values or model values, and the visibility of gate controls), then runs each step whose gate
 * passes, stopping at a cancel point or when a body returns false. Steps reach the panel through
 * ask, write and send, and reach the page only by posting values, colours and model calls onto the
 * device's output queue, while m_ok records any failure.
 */
#include "PageSteps.h"

#include "PageBase.h"

#include "link/ControlValue.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "model/SettingsModel.h"

#include <QRadioButton>
#include <QWidget>

namespace PageKit {

namespace {

const QString kTrue = QStringLiteral("true");

} // namespace

// ------------------------------------------------------------ field steps

Step readStep(const Field &f)
{
    return {[f](Run &run) {
                const Read &r = f.read;
                const QStringList &controls = f.controls;
                const QStringList &status = f.status;
                // An empty answer keeps what the controls show (an empty
                // inner value) unless the decoder takes it.
                const auto got = run.askDecoded(
                    r.command, status,
                    [&r, &controls](const QString &p) -> std::optional<std::optional<Values>> {
                        if (p.isEmpty() && !(r.flags & DecodeEmpty))
                            return std::optional<Values>();
                        std::optional<Values> v = r.decode ? r.decode(p) : Values{p};
                        if (!v || v->size() != controls.size())
                            return std::nullopt;
                        return v;
                    },
                    r.flags);
                // ClearOnFail empties the controls only when no answer came, never for a garbled
                // one. Fatal ends the sequence. A garbled answer logs the error line unless
                // QuietGarble is set, and everything else fails silently. In each of these
                // non-Fatal cases the sequence goes on.
                if (!got) {
                    if (!got.garbled() && (r.flags & ClearOnFail))
                        run.post(controls, Values(controls.size(), QString()));
                    if (r.flags & Fatal)
                        return run.fail();
                    if (got.garbled() && !(r.flags & QuietGarble))
                        run.fail();
                    else
                        run.failed();
                    return true;
                }
                // After an empty answer that is kept, the controls are left as they are, yet the
                // labels still turn to the OK colour.
                if (*got)
                    run.post(controls, **got);
                run.mark(status, true);
                return true;
            },
            f.read.flags, f.read.gate, f.controls + f.status};
}

Step writeStep(const Field &f)
{
    return {[f](Run &run) {
                const Write &w = f.write;
                const QStringList &controls = f.controls;
                const QStringList &status = f.status;
                // The encoder sees snapshot values in the row's control order.
                const std::optional<QString> command = w.encode(run.values(controls), run);
                // When the encoder refuses, the labels turn red and the row's badValue, or else
                // the page's line, is logged. The sequence continues unless the row is Fatal.
                if (!command) {
                    run.mark(status, false);
                    if (w.badValue.isEmpty())
                        run.fail();
                    else
                        run.fail(w.badValue);
                    return !(w.flags & Fatal);
                }
                // Shows the text after the first '='. When there is no '=', indexOf gives -1 and
                // the whole command is shown.
                if ((w.flags & EchoValue) && !controls.isEmpty())
                    run.post(controls.first(),
                             command->mid(command->indexOf(QLatin1Char('=')) + 1));
                // Unchecked rows are sent with no colours and no model confirmation.
                if (w.flags & Unchecked) {
                    run.send(*command);
                } else if (!run.write(*command, status)) {
                    run.written(controls, false);
                    run.failed();
                } else {
                    run.written(controls, true);
                }
                return true;
            },
            f.write.flags, f.write.gate, f.controls + f.status};
}

QList<Step> readSteps(const QList<Field> &table)
{
    QList<Step> steps;
    for (const Field &f : table)
        if (!f.read.command.isEmpty())
            steps.append(readStep(f));
    return steps;
}

QList<Step> writeSteps(const QList<Field> &table)
{
    QList<Step> steps;
    for (const Field &f : table)
        if (f.write.encode)
            steps.append(writeStep(f));
    return steps;
}

Step eachSlot(int count, std::function<bool(Run &, int slot)> body, QStringList controls)
{
    // Slot 0 runs whenever the step runs; halted is checked only between slots. A false from body
    // ends the whole sequence, not just this step.
    return {[count, body = std::move(body)](Run &run) {
                for (int n = 0; n < count; ++n) {
                    if (n > 0 && run.halted())
                        break;
                    if (!body(run, n))
                        return false;
                }
                return true;
            },
            0,
            {},
            std::move(controls)};
}

// ------------------------------------------------------------ the runner

Run::Run(TDevVelmar &dev, TPageBase *page, const QString &errorLine)
    : m_dev(dev)
    , m_queue(*dev.queue())
    , m_page(page)
    , m_errorLine(errorLine)
{}

void Run::useModel(SettingsModel *model, bool reading)
{
    m_model = model;
    m_reading = reading;
    // Taken here: the worker must not look into the model while the main thread changes it.
    m_modelIds.clear();
    if (model)
        for (const QString &id : model->schema().ids())
            m_modelIds.insert(id);
}

bool Run::take(const QList<Step> &steps, const std::function<void()> &extra)
{
    // Controls and gate names are gathered across all steps, but only gate names get a visibility
    // entry.
    QStringList names;
    QStringList gates;
    for (const Step &s : steps) {
        names += s.controls;
        if (!s.gate.shownBy.isEmpty())
            gates << s.gate.shownBy;
    }
    // One blocking call on the main thread. Its false result (the worker stopping) makes run
    // return false.
    return m_dev.runOnMain([&] {
        for (const QString &n : names + gates) {
            // Names already resolved by an earlier take on this Run are not looked up again.
            if (m_controls.contains(n))
                continue;
            QObject *o = m_page->findChild<QObject *>(n);
            // Warns only when a name is neither on the page nor a model id. A null entry is stored
            // anyway, so control() gives null for it.
            if (!o && !m_modelIds.contains(n))
                qWarning("page %s has no control %s", qPrintable(m_page->objectName()),
                         qPrintable(n));
            m_controls.insert(n, o);
        }
        for (const QString &n : names)
            m_values.insert(n, m_modelIds.contains(n) && m_model
                                   ? m_model->value(n)
                                   : ControlValue::read(m_controls.value(n)));
        for (const QString &n : gates) {
            auto *w = qobject_cast<QWidget *>(m_controls.value(n));
            // Visibility is measured against the page, so a hidden page still counts its shown
            // controls as shown.
            m_shown.insert(n, w && w->isVisibleTo(m_page));
        }
        // extra runs inside the same main-thread call, after the snapshot is complete.
        if (extra)
            extra();
    });
}

bool Run::run(const QList<Step> &steps, const std::function<void()> &extra)
{
    if (!take(steps, extra))
        return false;
    for (const Step &s : steps) {
        // Skipped steps are not cancel points; a stop is noticed at the next step that passes its
        // gate.
        if (!passes(s.gate))
            continue;
        if (!(s.flags & NoCancel) && halted())
            break;
        if (!s.body(*this))
            break;
    }
    // Also false when a body called failed() yet returned true and let the sequence go on.
    return m_ok;
}

bool Run::passes(const Gate &g) const
{
    const int b = build();
    // With minBuild 100 and belowBuild 200, builds 100 to 199 pass. A belowBuild of 0 means no
    // upper limit.
    if (b < g.minBuild || (g.belowBuild > 0 && b >= g.belowBuild))
        return false;
    if (g.board != 0 && m_dev.id.BoardKind != g.board)
        return false;
    if (g.outsideBulk && m_dev.BulkRunning)
        return false;
    // A gate control missing from the snapshot reads as hidden, so the step is skipped.
    return g.shownBy.isEmpty() || m_shown.value(g.shownBy);
}

QObject *Run::control(const QString &name) const
{
    return m_controls.value(name);
}

QString Run::value(const QString &name) const
{
    return m_values.value(name);
}

Values Run::values(const QStringList &names) const
{
    Values out;
    for (const QString &n : names)
        out << m_values.value(n);
    return out;
}

int Run::index(const QString &name) const
{
    bool ok = false;
    const int i = value(name).toInt(&ok);
    // Gives -1 when the value is not a number, such as an empty value.
    return ok ? i : -1;
}

bool Run::halted() const
{
    return m_dev.CancelRequested || m_dev.stopping();
}

int Run::build() const
{
    return m_dev.id.FirmwareBuild;
}

std::optional<QString> Run::ask(const QString &command, const QStringList &status, unsigned flags)
{
    // Labels are reset first so that an earlier green or red does not remain during the request.
    for (const QString &s : status)
        if (QObject *o = control(s))
            m_queue.PostColor(o, TDevVelmar::windowTextColor());
    QString payload;
    std::optional<TModem::EchoChecked> echoChecked;
    // This object exists only for the duration of this call.
    if ((flags & AskedAgain) && m_dev.worker())
        echoChecked.emplace(*m_dev.worker());
    // Without Retried there is one attempt with Once and three otherwise.
    const bool ok = (flags & Retried)
                        ? m_dev.RequestRetried(command, payload, nullptr, m_page->requestTimeoutMs)
                        : m_dev.Request(command, payload,
                                        {.timeoutMs = m_page->requestTimeoutMs,
                                         .attempts = (flags & Once) ? 1 : 3,
                                         .keepBlanks = (flags & KeepBlanks) != 0});
    // A payload of "ERR" is treated the same as no answer.
    if (!ok || payload == QLatin1String("ERR"))
        return std::nullopt;
    return payload;
}

void Run::askedAgain(const QString &command)
{
    m_dev.log(QStringLiteral(" # Искажение на линии: ответ на ") + command +
              QStringLiteral(" не разобран, запрос повторяется"));
}

void Run::mark(const QStringList &status, bool ok)
{
    for (const QString &s : status)
        if (QObject *o = control(s))
            m_queue.PostColor(o, ok ? TDevVelmar::okColor() : TDevVelmar::failColor());
}

bool Run::write(const QString &command, const QStringList &status)
{
    // Uses the default flags: three attempts.
    const bool ok = ask(command, status).has_value();
    mark(status, ok);
    return ok;
}

void Run::send(const QString &command)
{
    QString payload;
    // Both the result and the payload are discarded.
    m_dev.Request(command, payload, {.timeoutMs = m_page->requestTimeoutMs});
}

void Run::written(const QStringList &names, bool taken)
{
    if (!m_model)
        return;
    // Only names that are model ids are reported; control names are ignored.
    QStringList ids;
    for (const QString &n : names)
        if (m_modelIds.contains(n))
            ids << n;
    if (ids.isEmpty())
        return;
    // Runs later on the main thread. The captured QPointer turns null if the model is destroyed
    // first, and the call then does nothing.
    m_queue.PostCall([model = m_model, ids, taken] {
        for (const QString &id : ids)
            if (model)
                taken ? model->confirm(id) : model->refuse(id);
    });
}

void Run::post(const QString &name, const QString &value)
{
    // Model settings never touch a control. Their origin is Panel while reading and Default while
    // writing, as useModel set it.
    if (m_modelIds.contains(name)) {
        m_values.insert(name, value);
        const auto origin =
            m_reading ? SettingsModel::Origin::Panel : SettingsModel::Origin::Default;
        m_queue.PostCall([model = m_model, name, value, origin] {
            if (model)
                model->set(name, value, origin);
        });
        return;
    }
    QObject *o = control(name);
    if (!o)
        return;
    // Unchecking one radio button of a group means checking another.
    if (qobject_cast<QRadioButton *>(o) && value != kTrue)
        return;
    m_values.insert(name, value);
    m_queue.PostValue(o, value);
}

void Run::post(const QStringList &names, const Values &values)
{
    // Pairs names and values by index up to the shorter list.
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        post(names[i], values[i]);
}

void Run::garbled(const QStringList &status, bool quiet)
{
    mark(status, false);
    if (quiet)
        failed();
    else
        fail();
}

bool Run::fail()
{
    return fail(m_errorLine);
}

bool Run::fail(const QString &line)
{
    failed(line);
    return false;
}

void Run::failed(const QString &why)
{
    m_ok = false;
    // Unlike the header's failed(), this overload also writes the reason to the log.
    m_dev.logFailure(why);
}

} // namespace PageKit

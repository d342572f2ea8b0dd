// The GPRS page on the worker: the text fields, the active SIM cards, the
// pause and the online flag, read and written.
#include "GprsPage.h"

#include "ChannelsCodec.h"
#include "GprsOnlineFlag.h"
#include "GprsSchema.h"

#include "link/DevVelmar.h"
#include "model/SettingsModel.h"
#include "ui/PageSteps.h"
#include "ui/SchemaFields.h"

using namespace GprsCodec;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении настроек GPRS!");
const QString kWriteError = QStringLiteral("Ошибка при записи настроек GPRS!");
const QString kFlagError = QStringLiteral("Ошибка при расшифровке активных SIM!");
const QString kPauseReadError =
    QStringLiteral("Ошибка при разборе ответа на запрос таймаута GPRS!");
const QString kPauseWriteError = QStringLiteral("Неверные значения таймаута GPRS!");

} // namespace

namespace {

using namespace PageKit;

const QString kFlag = QStringLiteral("cb11");
const QString kPause = QStringLiteral("cbTime");
const QString kWait = QStringLiteral("Edit1");

bool readFlag(Run &run)
{
    const QStringList label{QStringLiteral("lbcb11")};
    const auto on =
        run.askDecoded(QStringLiteral("+GA"), label, emptyKept(ChannelsCodec::gprsOnline));
    if (!on) {
        if (on.garbled())
            run.fail(kFlagError);
        else
            run.failed();
        return true;
    }
    if (*on)
        run.post(kFlag, flagText(**on));
    run.mark(label, true);
    return true;
}

bool readPause(Run &run, GprsPage *page)
{
    const QStringList label{QStringLiteral("lbGPRSTimeOut")};
    // An item's index, or a pause between the items (0: none).
    struct Pause
    {
        int index = -1;
        int between = 0;
    };
    const auto pause = run.askDecoded(QStringLiteral("+GT"), label,
                                      emptyKept([](const QString &p) -> std::optional<Pause> {
                                          if (const auto between = pauseBetweenItems(p))
                                              return Pause{-1, *between};
                                          if (const auto index = pauseIndex(p))
                                              return Pause{*index, 0};
                                          return std::nullopt;
                                      }));
    if (!pause) {
        if (!pause.garbled()) {
            run.failed();
            return true;
        }
        // No item shows it: nothing is selected, so a write sends no guess.
        run.post(QStringLiteral("cbTime"), QStringLiteral("-1"));
        run.fail(kPauseReadError);
        return true;
    }
    if (!*pause) { // empty: the list keeps what it shows
        run.mark(label, true);
        return true;
    }
    // A pause no item shows exactly gets an item of its own: rounded to an
    // item, a write would change it.
    const int between = (*pause)->between;
    if (!run.dev().runOnMain([page, between] { page->setPanelPause(between); })) {
        run.failed();
        return false;
    }
    run.post(QStringLiteral("cbTime"), QString::number(between > 0 ? PauseItems : (*pause)->index));
    run.mark(label, true);
    return true;
}

// panelPause: the value of the list's extra item (0: none), taken with the snapshot.
Field pauseField(const int &panelPause)
{
    Field f = fieldOf(*gprsSchema().row(kPause));
    f.write.encode = [&panelPause](const Values &v, const Run &) -> std::optional<QString> {
        const int index = v[0].toInt();
        if (index == PauseItems && panelPause > 0)
            return pauseValueCommand(panelPause);
        return pauseCommand(index);
    };
    f.write.badValue = kPauseWriteError;
    return f;
}

bool writeWait(Run &run)
{
    const auto [seconds, command] = waitCommand(run.value(kWait));
    run.post(kWait, QString::number(seconds));
    const QStringList status{gprsSchema().row(kWait)->status};
    const bool taken = run.write(command, status);
    run.written({kWait}, taken);
    if (!taken)
        run.failed();
    return true;
}

// The schema's rows in the given order, each as its field's step unless the
// page has a step of its own for it. The online flag goes first.
QList<Step> stepsOf(const QStringList &order, const QHash<QString, Step> &own, bool reading)
{
    QStringList ids = order;
    ids.removeAll(kFlag);
    ids.prepend(kFlag);
    QList<Step> steps;
    for (const QString &id : std::as_const(ids)) {
        if (own.contains(id)) {
            steps << own.value(id);
            continue;
        }
        const Field f = fieldOf(*gprsSchema().row(id));
        steps << (reading ? readSteps({f}) : writeSteps({f}));
    }
    return steps;
}

QStringList emptyTakesDefault()
{
    QStringList out;
    for (const SettingRow &row : gprsSchema().rows)
        if (row.emptyTakesDefault)
            out << row.id;
    return out;
}

} // namespace

bool GprsPage::readFromPanel(TDevVelmar &dev)
{
    const QHash<QString, Step> own{
        {kFlag, {readFlag, NoCancel, {}, {kFlag, "lbcb11"}}},
        {kPause,
         {[this](Run &run) { return readPause(run, this); }, 0, {}, {kPause, "lbGPRSTimeOut"}}}};
    PageKit::Run run(dev, this, kReadError);
    run.useModel(m_model, true);
    return run.run(stepsOf(gprsSchema().readOrder(), own, true));
}

bool GprsPage::writeToPanel(TDevVelmar &dev)
{
    QHash<QString, QString> defaults;
    int panelPause = 0;
    const auto check = [](Run &run) {
        // An identification password the panel cannot take: nothing is sent.
        if (!identPasswordOk(run.value(QStringLiteral("etSIM1SPSWD")))) {
            run.mark({QStringLiteral("lbetSIM1SPSWD")}, false);
            run.failed();
            return false;
        }
        if (!identPasswordOk(run.value(QStringLiteral("etServerPswd2")))) {
            run.mark({QStringLiteral("etServerPswd2")}, false);
            run.failed();
            return false;
        }
        return true;
    };
    const QStringList filled = emptyTakesDefault();
    const auto fill = [&defaults, filled](Run &run) {
        QHash<QString, QString> fields;
        for (const QString &n : filled)
            fields.insert(n, run.value(n));
        const QHash<QString, QString> out = gprsSchema().filledBeforeWrite(fields, defaults);
        for (const QString &n : filled)
            if (out.value(n) != fields.value(n))
                run.post(n, out.value(n));
        return true;
    };
    const QHash<QString, Step> own{
        {kPause, writeStep(pauseField(panelPause))},
        {kWait, {writeWait, 0, gateOf(gprsSchema().row(kWait)->gate), {kWait, "Label1"}}}};
    const QList<Step> steps =
        QList<Step>{{check, NoCancel, {}, {"etSIM1SPSWD", "lbetSIM1SPSWD", "etServerPswd2"}},
                    {fill, NoCancel, {}, filled}} +
        stepsOf(gprsSchema().ids(), own, false);
    PageKit::Run run(dev, this, kWriteError);
    run.useModel(m_model, false);
    return run.run(steps, [&] {
        defaults = m_defaults;
        panelPause = m_panelPause;
    });
}

QStringList GprsPage::secretControls() const
{
    return m_model->schema().secrets();
}

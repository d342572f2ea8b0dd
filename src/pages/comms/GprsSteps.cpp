// The GPRS page on the worker: the text fields, the active SIM cards, the
// pause and the online flag, read and written.
#include "GprsPage.h"

#include "ChannelsCodec.h"
#include "GprsOnlineFlag.h"

#include "link/DevVelmar.h"
#include "link/FirmwareBuilds.h"
#include "ui/PageSteps.h"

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

const Gate kWaitShown{.shownBy = QStringLiteral("Edit1")};

Field textField(const TextField &t)
{
    const int max = t.maxLength;
    const QString command = QStringLiteral("+") + QLatin1String(t.command);
    const bool port = t.keys == TextField::Digits;
    return {{QLatin1String(t.edit)},
            {QLatin1String(t.label)},
            {command,
             [max](const QString &p) -> std::optional<Values> {
                 if (p.size() > max)
                     return std::nullopt;
                 return Values{p};
             },
             DecodeEmpty},
            {[command, max, port](const Values &v, const Run &) -> std::optional<QString> {
                if (!(port ? portText(v[0], max) : sendableText(v[0], max)))
                    return std::nullopt;
                return command + QLatin1Char('=') + v[0];
            }}};
}

QList<Field> textFields(const QStringList &order)
{
    QList<Field> out;
    for (const QString &edit : order)
        out << textField(text(qPrintable(edit)));
    return out;
}

const QStringList kReadOrder{"etSIM1Phone",   "etSIM1ADDR",   "etSIM1LOGIN", "etSIM1PSWD",
                             "etSIM1IP",      "etSIM1SPSWD",  "etSIM1Port",  "etServerAddr2",
                             "etServerPort2", "etServerPswd2"};
// Port and password of server 1 are written the other way round.
const QStringList kWriteOrder{"etSIM1Phone",   "etSIM1ADDR",   "etSIM1LOGIN", "etSIM1PSWD",
                              "etSIM1IP",      "etSIM1Port",   "etSIM1SPSWD", "etServerAddr2",
                              "etServerPort2", "etServerPswd2"};

bool readFlag(Run &run)
{
    const QStringList label{QStringLiteral("lbcb11")};
    const auto on = run.askDecoded(QStringLiteral("+GA"), label, emptyKept(ChannelsCodec::gprsOnline));
    if (!on) {
        if (on.garbled())
            run.fail(kFlagError);
        else
            run.failed();
        return true;
    }
    if (*on)
        run.post(QStringLiteral("cb11"), flagText(**on));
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
    run.post(QStringLiteral("cbTime"),
             QString::number(between > 0 ? PauseItems : (*pause)->index));
    run.mark(label, true);
    return true;
}

const Field kFlagField{
    {"cb11"}, {"lbcb11"}, {}, {flagTo([](bool on) { return ChannelsCodec::gprsOnlineCommand(on); })}};
// panelPause: the value of the list's extra item (0: none), taken with the snapshot.
Field pauseField(const int &panelPause)
{
    return {{"cbTime"},
            {"lbGPRSTimeOut"},
            {},
            {[&panelPause](const Values &v, const Run &) -> std::optional<QString> {
                 const int index = v[0].toInt();
                 if (index == PauseItems && panelPause > 0)
                     return pauseValueCommand(panelPause);
                 return pauseCommand(index);
             },
             0,
             {},
             kPauseWriteError}};
}
const Field kCompression{
    {"cbP"}, {"lbP"}, {"+P", flagFrom(compression)}, {flagTo(compressionCommand)}};
const Field kWait{{"Edit1"}, {"Label1"}, {"+dg", numberFrom(waitSeconds), 0, kWaitShown}, {}};

bool writeWait(Run &run)
{
    const auto [seconds, command] = waitCommand(run.value(QStringLiteral("Edit1")));
    run.post(QStringLiteral("Edit1"), QString::number(seconds));
    if (!run.write(command, {QStringLiteral("Label1")}))
        run.failed();
    return true;
}

} // namespace

bool GprsPage::readFromPanel(TDevVelmar &dev)
{
    const QList<Step> steps = QList<Step>{{readFlag, NoCancel, {}, {"cb11", "lbcb11"}}} +
                              readSteps(textFields(kReadOrder)) +
                              QList<Step>{{[this](Run &run) { return readPause(run, this); },
                                           0,
                                           {},
                                           {"cbTime", "lbGPRSTimeOut"}}} +
                              readSteps({kCompression, kWait});
    return PageKit::Run(dev, this, kReadError).run(steps);
}

bool GprsPage::writeToPanel(TDevVelmar &dev)
{
    Defaults defaults;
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
    const auto fill = [&defaults](Run &run) {
        QHash<QString, QString> fields;
        for (const QString &n : kReadOrder)
            fields.insert(n, run.value(n));
        const QHash<QString, QString> filled = fillEmpty(fields, defaults);
        for (const QString &n : kReadOrder)
            if (filled.value(n) != fields.value(n))
                run.post(n, filled.value(n));
        return true;
    };
    const QList<Step> steps =
        QList<Step>{{check, NoCancel, {}, {"etSIM1SPSWD", "lbetSIM1SPSWD", "etServerPswd2"}},
                    {fill, NoCancel, {}, kReadOrder}} +
        writeSteps(QList<Field>{kFlagField} + textFields(kWriteOrder) +
                   QList<Field>{pauseField(panelPause), kCompression}) +
        QList<Step>{{writeWait, 0, kWaitShown, {"Edit1", "Label1"}}};
    return PageKit::Run(dev, this, kWriteError).run(steps, [&] {
        defaults = m_defaults;
        panelPause = m_panelPause;
    });
}

QStringList GprsPage::secretControls() const
{
    return {QStringLiteral("etSIM1PSWD"), QStringLiteral("etSIM1SPSWD"),
            QStringLiteral("etServerPswd2")};
}

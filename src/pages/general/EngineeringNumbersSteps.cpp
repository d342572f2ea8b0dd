// The engineering numbers page on the worker: the flag and the numbers, read
// and written, the flag going off when no number is left.
#include "EngineeringNumbersPage.h"

#include "EngineeringNumbersCodec.h"

#include "link/DevVelmar.h"
#include "ui/PageSteps.h"

using namespace EngineeringNumbersCodec;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении инженерных номеров!");
const QString kWriteError = QStringLiteral("Ошибка при записи инженерных номеров!");

} // namespace

namespace {

using namespace PageKit;

const Field kFlag{{"cbEnNumber"},
                  {"lbEnNumber"},
                  {"+E",
                   [](const QString &p) -> std::optional<Values> {
                       const auto on = enabled(p);
                       if (!on)
                           return std::nullopt;
                       return Values{*on ? QStringLiteral("true") : QStringLiteral("false")};
                   }},
                  {[](const Values &v, const Run &) {
                      return std::optional(enabledCommand(v[0] == QLatin1String("true")));
                  }}};

// Number n: what the panel holds is shown as it is (a failed read empties
// the edit); a number the edit could not hold is an error, never cut short.
Field number(int n)
{
    return {{QStringLiteral("etN%1").arg(n + 1)},
            {QStringLiteral("lN%1").arg(n + 1)},
            {numberReadCommand(n), textUpTo(MaxNumberLength), DecodeEmpty | ClearOnFail},
            {[n](const Values &v, const Run &) -> std::optional<QString> {
                if (!validNumber(v[0]))
                    return std::nullopt;
                return numberWriteCommand(n, v[0]);
            }}};
}

QList<Field> numbers()
{
    QList<Field> out;
    for (int n = 0; n < Numbers; ++n)
        out << number(n);
    return out;
}

QStringList numberEdits()
{
    QStringList out;
    for (const Field &f : numbers())
        out += f.controls;
    return out;
}

// The flag goes off when there is no number for it to enable.
bool flagFollowsNumbers(Run &run)
{
    QStringList texts;
    for (const QString &n : numberEdits())
        texts << run.value(n);
    if (noNumbers(texts) && run.checked(QStringLiteral("cbEnNumber")))
        run.post(QStringLiteral("cbEnNumber"), QStringLiteral("false"));
    return true;
}

} // namespace

bool EngineeringNumbersPage::readFromPanel(TDevVelmar &dev)
{
    static const QList<Step> steps = readSteps(QList<Field>{kFlag} + numbers());
    return Run(dev, this, kReadError).run(steps);
}

bool EngineeringNumbersPage::writeToPanel(TDevVelmar &dev)
{
    static const QList<Step> steps =
        QList<Step>{{flagFollowsNumbers, 0, {}, numberEdits() + kFlag.controls}} +
        writeSteps(QList<Field>{kFlag} + numbers());
    return Run(dev, this, kWriteError).run(steps);
}

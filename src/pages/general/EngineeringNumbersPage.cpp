#include "EngineeringNumbersPage.h"

#include "EngineeringNumbersCodec.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/InputController.h"
#include "link/OutArray.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"
#include "ui/PageSteps.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace EngineeringNumbersCodec;
using Controls::make;
using Controls::marked;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении инженерных номеров!");
const QString kWriteError = QStringLiteral("Ошибка при записи инженерных номеров!");

} // namespace

EngineeringNumbersPage::EngineeringNumbersPage(QWidget *parent)
    : TPageBase(PageCode::EngNumbers, parent)
{
    auto *flagRow = new QHBoxLayout;
    cbEnNumber = marked(make<QCheckBox>(this, "cbEnNumber"), QStringLiteral("false"));
    lbEnNumber = buttonCaption(this, "lbEnNumber",
                               QStringLiteral("Флаг включения инженерных номеров"), cbEnNumber);
    flagRow->addWidget(cbEnNumber);
    flagRow->addWidget(lbEnNumber);
    flagRow->addStretch(1);

    auto *group = make<QGroupBox>(this, "GroupNumbers");
    group->setTitle(QStringLiteral("Номера"));
    auto *grid = new QGridLayout(group);
    for (int n = 0; n < Numbers; ++n) {
        lN[n] = new QLabel(QStringLiteral("Номер %1").arg(n + 1), group);
        lN[n]->setObjectName(QStringLiteral("lN%1").arg(n + 1));
        etN[n] = new QLineEdit(group);
        etN[n]->setObjectName(QStringLiteral("etN%1").arg(n + 1));
        etN[n]->setMaxLength(MaxNumberLength);
        etN[n]->setMinimumWidth(220);
        // No default mark of their own: the defaults empty them.
        ControlKind::setDefaultMark(etN[n], QString());
        TInputController::attach(etN[n], TInputController::Filter::Phone);
        lN[n]->setBuddy(etN[n]);
        grid->addWidget(lN[n], n, 0);
        grid->addWidget(etN[n], n, 1);
    }
    grid->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(flagRow);
    layout->addWidget(group);
    layout->addStretch(1);

    // A change by the user, the queue, the defaults or a settings file alike.
    connect(cbEnNumber, &QCheckBox::toggled, this, &EngineeringNumbersPage::applyFlag);
    applyFlag(cbEnNumber->isChecked());
}

void EngineeringNumbersPage::applyFlag(bool on)
{
    for (QLineEdit *e : etN) {
        e->setEnabled(on);
        QPalette p = e->palette();
        p.setColor(QPalette::Base,
                   on ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        e->setPalette(p);
    }
}

void EngineeringNumbersPage::clearPage(int, int)
{
    clearControls(this, true);
}

void EngineeringNumbersPage::resetMarks()
{
    clearControls(this, false);
}

void EngineeringNumbersPage::defaults()
{
    ApplyDefaults(this);
}

void EngineeringNumbersPage::prepareRead()
{
    for (QLineEdit *e : etN)
        e->clear();
}

// ------------------------------------------------------------ worker side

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

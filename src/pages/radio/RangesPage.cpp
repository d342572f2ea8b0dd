#include "RangesPage.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/InputController.h"
#include "link/PageRegistry.h"
#include "ui/Controls.h"
#include "ui/PageSteps.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace RangeCodec;
using Controls::make;

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении диапазонов!");
const QString kWriteError = QStringLiteral("Ошибка при записи диапазонов!");

QString labelName(int i)
{
    return QStringLiteral("lbRange%1").arg(i);
}

} // namespace

RangesPage::RangesPage(QWidget *parent)
    : TPageBase(PageCode::Ranges, parent)
{
    auto *group = make<QGroupBox>(this, "GroupRange");
    group->setTitle(QStringLiteral("Диапазоны"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Начало"), group), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Конец"), group), 0, 2);
    for (int i = 0; i < Count; ++i) {
        const Row &r = rows()[i];
        lbRow[i] = new QLabel(QString::fromUtf8(r.caption), group);
        lbRow[i]->setObjectName(labelName(i));
        start[i] = Controls::fitEdit(group, r.start, QStringLiteral("00000"));
        ControlKind::setDefaultMark(start[i], QString::number(r.defaultStart));
        start[i]->setText(QString::number(r.defaultStart));
        start[i]->setMaxLength(5);
        TInputController::attach(start[i], TInputController::Filter::Digits);
        lbRow[i]->setBuddy(start[i]);
        grid->addWidget(lbRow[i], i + 1, 0);
        grid->addWidget(start[i], i + 1, 1);
        if (r.end) {
            end[i] = Controls::fitEdit(group, r.end, QStringLiteral("00000"));
            end[i]->setEnabled(false);
            end[i]->setText(QString::number(r.defaultStart + r.span));
            ControlKind::setDefaultMark(end[i], end[i]->text());
            grid->addWidget(end[i], i + 1, 2);
            connect(start[i], &QLineEdit::textChanged, end[i], [this, i](const QString &t) {
                if (const auto v = endFor(i, t))
                    end[i]->setText(QString::number(*v));
            });
        }
    }
    auto *row = new QHBoxLayout;
    row->addWidget(group);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
}

void RangesPage::clearPage(int, int)
{
    clearControls(this, true);
}

void RangesPage::resetMarks()
{
    clearControls(this, false);
}

// ------------------------------------------------------------ worker side

namespace {

using namespace PageKit;

QStringList startEdits()
{
    QStringList out;
    for (const Row &r : rows())
        out << QString::fromLatin1(r.start);
    return out;
}

QStringList labels()
{
    QStringList out;
    for (int i = 0; i < Count; ++i)
        out << labelName(i);
    return out;
}

const Field kRead{startEdits(),
                  labels(),
                  {readCommand(),
                   [](const QString &p) -> std::optional<Values> {
                       const auto v = decode(p);
                       if (!v)
                           return std::nullopt;
                       Values out;
                       for (int n : *v)
                           out << QString::number(n);
                       return out;
                   },
                   Fatal | DecodeEmpty}};

// The panel's answers to the writes are not looked at.
QList<Field> writes()
{
    QList<Field> out;
    for (int i = 0; i < Count; ++i)
        out << Field{
            {QString::fromLatin1(rows()[i].start)},
            {},
            {},
            {[i](const Values &v, const Run &) { return std::optional(writeCommand(i, v[0])); },
             Unchecked}};
    return out;
}

} // namespace

bool RangesPage::readFromPanel(TDevVelmar &dev)
{
    static const QList<Step> steps = readSteps({kRead});
    return Run(dev, this, kReadError).run(steps);
}

bool RangesPage::writeToPanel(TDevVelmar &dev)
{
    static const QList<Step> steps = writeSteps(writes());
    return Run(dev, this, kWriteError).run(steps);
}

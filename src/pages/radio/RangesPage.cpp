/*
 * Builds the ranges page as a grid of seven rows. Each row has a caption label, a digits-only
 * start edit preset to the row's default, and, for rows that have one, a disabled end edit that
 * follows the start. The end edit takes no input of its own; endFor recomputes it from the start
 * text on every change. clearPage and resetMarks both go through clearControls and differ only in
 * the flag they pass.
 */
#include "RangesPage.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/InputController.h"
#include "link/PageRegistry.h"
#include "ui/Controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace RangeCodec;
using Controls::make;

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
        // The default mark gets the same number that the next line puts into the edit, so a
        // freshly built page shows every start at its default.
        ControlKind::setDefaultMark(start[i], QString::number(r.defaultStart));
        start[i]->setText(QString::number(r.defaultStart));
        // Five digits at most, with the digits filter. writeCommand still sends any value of 1000
        // and more as 999.
        start[i]->setMaxLength(5);
        TInputController::attach(start[i], TInputController::Filter::Digits);
        lbRow[i]->setBuddy(start[i]);
        grid->addWidget(lbRow[i], i + 1, 0);
        grid->addWidget(start[i], i + 1, 1);
        if (r.end) {
            end[i] = Controls::fitEdit(group, r.end, QStringLiteral("00000"));
            end[i]->setEnabled(false);
            // The end starts at default plus span. For example, a row with default 200 and span 49
            // opens showing 249.
            end[i]->setText(QString::number(r.defaultStart + r.span));
            ControlKind::setDefaultMark(end[i], end[i]->text());
            grid->addWidget(end[i], i + 1, 2);
            // The lambda holds i by value, so each start edit drives only its own row's end. When
            // endFor gives nullopt, for example for an empty start, the end keeps its last text.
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

/*
 * Builds the engineering numbers page: a flag checkbox with a clickable caption, above a group of
 * Numbers labelled line edits for phone numbers. The checkbox's toggled signal drives applyFlag,
 * which enables or greys out every edit together. clearPage, resetMarks and defaults pass the
 * whole page to shared helpers. prepareRead empties the edits before a read fills them again.
 */
#include "EngineeringNumbersPage.h"

#include "EngineeringNumbersCodec.h"

#include "link/ControlKind.h"
#include "link/DevVelmar.h"
#include "link/Encodings.h"
#include "link/InputController.h"
#include "link/OutArray.h"
#include "ui/CaptionClick.h"
#include "ui/Controls.h"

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
    // Numbering runs from 1 in captions and object names, so n = 0 gives "lN1"/"etN1". The steps
    // file rebuilds these same names to find the controls.
    for (int n = 0; n < Numbers; ++n) {
        lN[n] = new QLabel(QStringLiteral("Номер %1").arg(n + 1), group);
        lN[n]->setObjectName(QStringLiteral("lN%1").arg(n + 1));
        etN[n] = new QLineEdit(group);
        etN[n]->setObjectName(QStringLiteral("etN%1").arg(n + 1));
        // The edit uses the same MaxNumberLength limit that the codec namespace exports, so it
        // cannot hold more characters than the codec checks for.
        etN[n]->setMaxLength(MaxNumberLength);
        etN[n]->setMinimumWidth(220);
        // No default mark of their own: the defaults empty them.
        ControlKind::setDefaultMark(etN[n], QString());
        // Only phone-style input is let through as the user types.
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
    // toggled fires only on a change, so the edits are put in step with the checkbox's starting
    // state by hand once here.
    applyFlag(cbEnNumber->isChecked());
}

void EngineeringNumbersPage::applyFlag(bool on)
{
    for (QLineEdit *e : etN) {
        e->setEnabled(on);
        // A disabled edit takes the page's Button colour as its base so it looks inactive. An
        // enabled one takes the page's own Base colour back, undoing an earlier greying.
        QPalette p = e->palette();
        p.setColor(QPalette::Base,
                   on ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        e->setPalette(p);
    }
}

void EngineeringNumbersPage::clearPage(int, int)
{
    // Same helper as resetMarks, with the second argument true instead of false.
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
    // Old text from an earlier panel or file does not stay in the edits while the read fills them.
    for (QLineEdit *e : etN)
        e->clear();
}

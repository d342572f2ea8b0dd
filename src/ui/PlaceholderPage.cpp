#include "PlaceholderPage.h"

#include "PageList.h"

#include <QLabel>
#include <QVBoxLayout>

TPlaceholderPage::TPlaceholderPage(int code, QWidget *parent)
    : TformIncl(code, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(caption(), this);
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    layout->addStretch(1);
}

PageFamily TPlaceholderPage::settingsFamily() const
{
    const PageInfo *info = PageList::find(pageCode());
    return info && info->incl ? PageFamily::Incl : PageFamily::Form;
}

bool TPlaceholderPage::childPagePresent(int) const
{
    return pageCode() != 500;
}

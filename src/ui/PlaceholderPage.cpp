/*
 * Shows a page with just its caption as a bold heading 1.3 times the default size above a stretch;
 * its settings family follows the registry's incl flag (Form when absent), and only the relay
 * overview reports no child pages.
 */
#include "PlaceholderPage.h"

#include "link/PageRegistry.h"

#include <QLabel>
#include <QVBoxLayout>

TPlaceholderPage::TPlaceholderPage(int code, QWidget *parent)
    : GenericSettingsPage(code, parent)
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
    const PageEntry *info = PageRegistry::find(pageCode());
    return info && info->incl ? PageFamily::Incl : PageFamily::Form;
}

bool TPlaceholderPage::childPagePresent(int) const
{
    return pageCode() != PageCode::RelayAll;
}

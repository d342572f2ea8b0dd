#include "Pages.h"

#include "link/PageRegistry.h"
#include "pages/comms/f_GPRS.h"
#include "pages/comms/f_History.h"
#include "pages/comms/f_Honline.h"
#include "pages/comms/f_SMS.h"
#include "pages/comms/f_Ways.h"
#include "pages/general/fEnNumber.h"
#include "pages/general/f_ATests.h"
#include "pages/general/f_common.h"
#include "pages/general/f_razd.h"
#include "pages/general/f_sh.h"
#include "pages/radio/f_fsettings.h"
#include "ui/PlaceholderPage.h"

TPageBase *createPage(int code)
{
    // The one place a page's class meets its code: pages live above the
    // registry, so their factories live here. One line per page built.
    switch (code) {
    case PageCode::General:
        return new TformCommon;
    case PageCode::SystemEvents:
        return new TformATests;
    case PageCode::EngNumbers:
        return new TFormEnNumber;
    case PageCode::RadioSystem:
        return new TformFSettings;
    case PageCode::Channels:
        return new TformWays;
    case PageCode::Gprs:
        return new TformGPRS;
    case PageCode::Sms:
        return new TformSMS;
    case PageCode::Loops:
        return new TformShleif;
    case PageCode::Partitions:
        return new TformRazd;
    case PageCode::History:
        return new TformHistory;
    case PageCode::OnlineLog:
        return new TformHonline;
    default:
        return new TPlaceholderPage(code);
    }
}

QList<TPageBase *> createPages()
{
    QList<TPageBase *> pages;
    for (int code : PageRegistry::creationOrder())
        pages.append(createPage(code));
    return pages;
}

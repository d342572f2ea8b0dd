#include "Pages.h"

#include "link/PageRegistry.h"
#include "pages/comms/f_GPRS.h"
#include "pages/comms/f_History.h"
#include "pages/comms/f_Honline.h"
#include "pages/comms/f_SMS.h"
#include "pages/comms/f_Ways.h"
#include "pages/general/fEnNumber.h"
#include "pages/general/f_ATests.h"
#include "pages/general/f_Keys.h"
#include "pages/general/f_common.h"
#include "pages/general/f_razd.h"
#include "pages/general/f_sh.h"
#include "pages/radio/f_RadioRele.h"
#include "pages/radio/f_RadioReleAll.h"
#include "pages/radio/f_bibelot.h"
#include "pages/radio/fKeypads.h"
#include "pages/radio/fStatusMap.h"
#include "pages/radio/f_Range.h"
#include "pages/radio/f_fsettings.h"
#include "pages/radio/f_radio.h"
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
    case PageCode::Codes:
        return new TformKeys;
    case PageCode::RelayAll:
        return new TFormRadioReleAll;
    case PageCode::Relay1:
    case PageCode::Relay1 + 1:
    case PageCode::Relay1 + 2:
    case PageCode::Relay1 + 3:
    case PageCode::Relay5:
        return new TformRadioRele(code - PageCode::Relay1 + 1);
    case PageCode::RadioSensors:
        return new TformRadio;
    case PageCode::KeyFobs:
        return new TformBibelot;
    case PageCode::Keypads:
        return new TForm6;
    case PageCode::StatusMap:
        return new TForm3;
    case PageCode::Ranges:
        return new TformRange;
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

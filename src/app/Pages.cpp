/*
 * Builds the configuration pages: one function turns a page code into a new page object, and
 * another builds one page for each code in the registry's creation order. A code with no page
 * class of its own gets a placeholder page built from that code, so every code yields a page and
 * no null is returned. The objects are created with new and no parent, so whoever receives them
 * must take ownership.
 */
#include "Pages.h"

#include "link/PageRegistry.h"
#include "pages/comms/GprsPage.h"
#include "pages/comms/HistoryPage.h"
#include "pages/comms/OnlineLogPage.h"
#include "pages/comms/SmsPage.h"
#include "pages/comms/ChannelsPage.h"
#include "pages/general/EngineeringNumbersPage.h"
#include "pages/general/SystemEventsPage.h"
#include "pages/general/CodesPage.h"
#include "pages/general/GeneralPage.h"
#include "pages/general/PartitionsPage.h"
#include "pages/general/LoopsPage.h"
#include "pages/radio/RelayPage.h"
#include "pages/radio/RelaysOverviewPage.h"
#include "pages/radio/KeyFobsPage.h"
#include "pages/radio/KeypadsPage.h"
#include "pages/radio/StatusMapPage.h"
#include "pages/radio/RangesPage.h"
#include "pages/radio/RadioSystemPage.h"
#include "pages/radio/RadioSensorsPage.h"
#include "ui/PlaceholderPage.h"

TPageBase *createPage(int code)
{
    // The one place a page's class meets its code: pages live above the
    // registry, so their factories live here. One line per page built.
    switch (code) {
    case PageCode::General:
        return new GeneralPage;
    case PageCode::SystemEvents:
        return new SystemEventsPage;
    case PageCode::EngNumbers:
        return new EngineeringNumbersPage;
    case PageCode::RadioSystem:
        return new RadioSystemPage;
    case PageCode::Channels:
        return new ChannelsPage;
    case PageCode::Gprs:
        return new GprsPage;
    case PageCode::Sms:
        return new SmsPage;
    case PageCode::Loops:
        return new LoopsPage;
    case PageCode::Partitions:
        return new PartitionsPage;
    case PageCode::Codes:
        return new CodesPage;
    case PageCode::RelayAll:
        return new RelaysOverviewPage;
    // All relay codes share one page class, which is given a relay number counted from 1: Relay1
    // gives 1 and Relay1 + 2 gives 3.
    case PageCode::Relay1:
    case PageCode::Relay1 + 1:
    case PageCode::Relay1 + 2:
    case PageCode::Relay1 + 3:
    case PageCode::Relay5:
        return new RelayPage(code - PageCode::Relay1 + 1);
    case PageCode::RadioSensors:
        return new RadioSensorsPage;
    case PageCode::KeyFobs:
        return new KeyFobsPage;
    case PageCode::Keypads:
        return new KeypadsPage;
    case PageCode::StatusMap:
        return new StatusMapPage;
    case PageCode::Ranges:
        return new RangesPage;
    case PageCode::History:
        return new HistoryPage;
    case PageCode::OnlineLog:
        return new OnlineLogPage;
    default:
        // Any code not listed above, known or not, falls through to a placeholder that keeps the
        // code.
        return new TPlaceholderPage(code);
    }
}

QList<TPageBase *> createPages()
{
    QList<TPageBase *> pages;
    // The list follows the registry's order exactly, one fresh page per code, duplicates included.
    for (int code : PageRegistry::creationOrder())
        pages.append(createPage(code));
    return pages;
}

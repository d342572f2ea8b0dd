#include "Pages.h"

#include "pages/general/fEnNumber.h"
#include "pages/general/f_ATests.h"
#include "pages/general/f_common.h"
#include "ui/PageList.h"
#include "ui/PlaceholderPage.h"

TPageBase *createPage(int code)
{
    switch (code) {
    // Pages built so far, one line each: case 16: return new TformCommon;
    case 16: return new TformCommon;
    case 20: return new TformATests;
    case 22: return new TFormEnNumber;
    default:
        return new TPlaceholderPage(code);
    }
}

QList<TPageBase *> createPages()
{
    QList<TPageBase *> pages;
    for (int code : PageList::creationOrder())
        pages.append(createPage(code));
    return pages;
}

#pragma once

#include "audit/ShadowPages.h"

#include <QList>
#include <QString>

class MainWindow;
class TPageBase;

// "Изменено относительно заводских": every setting whose value differs from
// what "Все настройки по умолчанию" would put there. The defaults come from
// the pages' own defaults(), applied in that command's order to a second,
// hidden set of pages that starts as the window's; nothing on screen moves.
namespace DefaultsDiff {

struct Row
{
    int page = 0;
    QString pageCaption;
    QString control;
    QString caption;
    QString defaultValue; // as the controls take it back
    QString defaultShown; // as the installer reads it
    QString valueShown;
    bool secret = false;
};

// The pages "Все настройки по умолчанию" acts on, in its order, that hold
// settings of the panel (the history's column widths are the window's own).
QList<int> pages();

// Main thread. The window's pages against their defaults, page by page in
// the defaults order, controls in page order. Only settings in play (shown
// and enabled on the window's page) count.
QList<Row> differences(const QList<TPageBase *> &livePages, const PageFactory &factory,
                       TDevVelmar &device, IniFile *config);
QList<Row> differences(MainWindow *form, const PageFactory &factory);

// Puts the default back into the window's control.
bool restore(const QList<TPageBase *> &livePages, const Row &row);

// Tab-separated: page, setting, default, value; secrets as "****".
QString line(const Row &row);
QString shownDefault(const Row &row);
QString shownValue(const Row &row);

} // namespace DefaultsDiff

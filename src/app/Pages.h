#pragma once

#include <QList>

class TPageBase;

// Creates every settings page once, in the main window's creation order.
// A page that is not built yet is a placeholder with its caption; a page's
// own issue replaces its line in createPage().
QList<TPageBase *> createPages();
TPageBase *createPage(int code);

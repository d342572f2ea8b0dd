#pragma once

#include <QList>
#include <QString>

// The settings pages as the program knows them: code, tree caption, form
// class, settings-file section. Codes identify pages everywhere.
struct PageInfo
{
    int code;
    const char *caption;   // UTF-8 tree caption
    const char *className; // the page's form class
    const char *section;   // settings-file section, empty when the page has none
    bool incl;             // derives from TformIncl (settings rules of that family)

    QString captionText() const { return QString::fromUtf8(caption); }
    QString sectionName() const { return QString::fromLatin1(section); }
};

namespace PageList {

// Every page, in the tree order of a fully adapted tree (33 and 45 included).
const QList<PageInfo> &all();
const PageInfo *find(int code);
QString caption(int code);
bool isRelayPage(int code); // 501..505

// Creation order at start (the order the main window creates the pages in).
QList<int> creationOrder();

// Page orders of read-all and write-all (worker side keeps its own copy).
QList<int> readAllOrder();
QList<int> writeAllOrder();

// Pages the defaults commands act on: the current-page command only for
// these; "all defaults" in this order.
QList<int> defaultsPages();
QList<int> allDefaultsOrder();

} // namespace PageList

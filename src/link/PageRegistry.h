#pragma once

#include <QList>
#include <QString>

// Page codes: the one name of each settings page everywhere in the program.
namespace PageCode {
enum : int {
    Loops = 1,
    RadioSystem = 2,
    KeyFobs = 8,
    Channels = 10,
    RadioSensors = 12,
    Partitions = 13,
    Codes = 14,
    History = 15,
    General = 16,
    Gprs = 17,
    SystemEvents = 20,
    Sms = 21,
    EngNumbers = 22,
    OnlineLog = 29,
    StatusMap = 33,
    Keypads = 45,
    Ranges = 76,
    RelayAll = 500,
    Relay1 = 501,
    Relay5 = 505,
};
}

// What the main window does to a page before asking the worker to read it.
enum class BeforeRead : quint8 {
    Keep,         // values stay (the worker fills what it reads)
    Clear,        // values emptied, labels back to the window-text colour
    ClearPrepare, // emptied, then the page's own pre-read reset
    ClearPage,    // the page's clear operation (it empties the values)
};

// One settings page as the whole program knows it. Everything about a page
// that is not its form or its exchanges lives in its entry: nothing else
// names a page code.
struct PageEntry
{
    int code;
    const char *caption;   // UTF-8 tree caption
    const char *className; // the page's form class
    const char *section;   // settings-file section, empty when the page has none
    bool incl;             // settings rules of the GenericSettingsPage family

    // Tree place and gates. A page outside the shipped tree is put in by the
    // adaptation to a panel whose build lets it in, before insertBefore (or
    // at node position insertAt), and taken out for other builds.
    int parent = 0;
    bool shipped = true;
    int minBuild = 0;    // in the tree from this build on
    int exceptBuild = 0; // never for this build
    int insertBefore = 0;
    int insertAt = -1;
    const char *insertCaption = nullptr;

    // Ranks in the program's fixed orders; 0 keeps the page out.
    int created = 0;
    int readAll = 0;
    int writeAll = 0;
    int allDefaults = 0;
    bool defaults = false; // "Настройки по умолчанию на данной странице" acts on it

    // Main-thread preparation of a read of this page, and of a read-all.
    BeforeRead beforeRead = BeforeRead::Clear;
    bool bulkClear = false;   // read-all: the page's clear operation
    bool bulkPrepare = false; // read-all: the page's pre-read reset (before the clear)
    bool resetMarksOnWrite = true;
    bool bulkResetMarks = false; // write-all resets its marks
    bool readWrite = true;       // false: read and write are off while it is shown
    bool readable = true;        // false: a read of it does nothing

    // Pages read or written around this one when it is read or written on
    // its own (left out of read-all and write-all, which do them anyway).
    QList<int> readBefore = {}, readAfter = {}, writeBefore = {}, writeAfter = {};

    QString captionText() const { return QString::fromUtf8(caption); }
    QString sectionName() const { return QString::fromLatin1(section); }
    bool treeFor(int build) const
    {
        return build >= minBuild && (exceptBuild == 0 || build != exceptBuild);
    }
    // Present in the tree only for some panels.
    bool conditional() const { return !shipped || minBuild > 0 || exceptBuild > 0; }
};

namespace PageRegistry {

// Every page, in the tree order of a fully adapted tree.
const QList<PageEntry> &all();
const PageEntry *find(int code);
QString caption(int code);
// «caption», «caption», ... as messages name pages.
QString captionList(const QList<int> &codes);
bool isRelayPage(int code); // 501..505
QList<int> children(int code);

// The fixed orders, from the ranks.
QList<int> creationOrder();
QList<int> readAllOrder();
QList<int> writeAllOrder();
QList<int> allDefaultsOrder();

} // namespace PageRegistry

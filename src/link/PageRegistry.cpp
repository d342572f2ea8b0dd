/*
 * Holds the fixed table of the program's pages and derives from it the orders in which pages are
 * created, read, written and reset to defaults. build makes each row from page() plus a lambda
 * that overwrites only what differs, and all() keeps the result in a function-local static built
 * on first use, so the pointers find returns stay valid for the rest of the run. The four order
 * lists come from byRank, which keeps the pages whose rank is above zero and sorts them by it.
 */
#include "PageRegistry.h"

#include "FirmwareBuilds.h"

#include <QStringList>

#include <algorithm>

namespace PageRegistry {

namespace {

using BR = BeforeRead;

// Defaults for a page with nothing special; each row changes what differs.
PageEntry page(int code, const char *caption, const char *className, const char *section, bool incl)
{
    return PageEntry{code, caption, className, section, incl};
}

QList<PageEntry> build()
{
    QList<PageEntry> pages;
    // The fold applies each change to the copy in turn before it is appended; table order is the
    // order find, children and equal-rank ties follow.
    auto add = [&](PageEntry e, auto &&...changes) {
        (changes(e), ...);
        pages.append(std::move(e));
    };
    using P = PageEntry &;

    add(page(PageCode::General, "Общие настройки", "TformCommon", "formCommon", true), [](P e) {
        // Commas chain the assignments in one statement. The created, readAll, writeAll and
        // allDefaults ranks are each a page's place in its order list.
        e.created = 10, e.readAll = 1, e.writeAll = 1, e.allDefaults = 7, e.defaults = true;
        e.beforeRead = BR::Keep, e.bulkClear = true, e.bulkResetMarks = true;
    });
    add(page(PageCode::SystemEvents, "Системные события", "TformATests", "formATests", false),
        [](P e) {
            e.created = 8, e.readAll = 2, e.writeAll = 2, e.allDefaults = 1, e.defaults = true;
            e.beforeRead = BR::ClearPrepare, e.bulkPrepare = true;
        });
    add(page(PageCode::RadioSystem, "Характеристики радиосистемы", "TformFSettings",
             "formFSettings", true),
        [](P e) {
            e.created = 13, e.readAll = 3, e.writeAll = 4, e.allDefaults = 11, e.defaults = true;
            e.bulkClear = true;
        });
    add(page(PageCode::Partitions, "Настройка разделов", "TformRazd", "formRazd", true), [](P e) {
        e.created = 4, e.readAll = 4, e.writeAll = 8, e.allDefaults = 4, e.defaults = true;
        e.beforeRead = BR::ClearPage, e.bulkClear = true;
        e.readAfter = {PageCode::RadioSensors, PageCode::Loops, PageCode::Codes};
        e.writeBefore = {PageCode::RadioSensors};
        e.writeAfter = {PageCode::Loops, PageCode::Codes};
    });
    add(page(PageCode::RadioSensors, "Настройка радиодатчиков", "TformRadio", "formRadio", true),
        [](P e) {
            e.created = 5, e.readAll = 5, e.writeAll = 5, e.allDefaults = 5, e.defaults = true;
            e.beforeRead = BR::ClearPage, e.bulkClear = true;
        });
    add(page(PageCode::Loops, "Настройка шлейфов", "TformShleif", "formShleif", true), [](P e) {
        e.created = 6, e.readAll = 6, e.writeAll = 7, e.allDefaults = 6, e.defaults = true;
        e.beforeRead = BR::ClearPage, e.bulkClear = true;
        e.readBefore = {PageCode::Partitions, PageCode::RadioSensors};
        e.readAfter = {PageCode::Codes};
        e.writeAfter = {PageCode::Codes};
    });
    add(page(PageCode::KeyFobs, "Настройка радиобрелоков", "TformBibelot", "formBibelot", true),
        [](P e) {
            e.created = 12, e.readAll = 7, e.writeAll = 6, e.allDefaults = 12, e.defaults = true;
            e.beforeRead = BR::ClearPage, e.bulkClear = true;
        });
    add(page(PageCode::Keypads, "Настройки радиоклавиатур", "TForm6", "Form6", true), [](P e) {
        // Keypads gets a created and a readAll rank but sets no writeAll or allDefaults rank.
        e.shipped = false, e.minBuild = FirstKeypadBuild, e.insertAt = 7;
        e.created = 16, e.readAll = 8;
        e.beforeRead = BR::Keep, e.resetMarksOnWrite = false;
    });
    add(page(PageCode::RelayAll, "Радиореле", "TFormRadioReleAll", "", false), [](P e) {
        e.minBuild = FirstRelayBuild, e.insertBefore = PageCode::Codes;
        e.created = 17, e.readAll = 9;
        e.beforeRead = BR::Keep, e.resetMarksOnWrite = false;
    });
    // Indexed by n, the arrays give relay n+1 its caption and class, with codes counting up from
    // Relay1.
    static const char *const relayCaptions[] = {"Радиореле 1", "Радиореле 2", "Радиореле 3",
                                                "Радиореле 4", "Радиореле 5"};
    static const char *const relayClasses[] = {"TformRadioRele01", "TformRadioRele02",
                                               "TformRadioRele03", "TformRadioRele04",
                                               "TformRadioRele05"};
    for (int n = 0; n < 5; ++n)
        add(page(PageCode::Relay1 + n, relayCaptions[n], relayClasses[n], "", false), [n](P e) {
            e.parent = PageCode::RelayAll, e.created = 18 + n;
            e.beforeRead = BR::Keep, e.resetMarksOnWrite = false;
        });
    add(page(PageCode::Codes, "Коды", "TformKeys", "formKeys", true), [](P e) {
        e.created = 2, e.readAll = 10, e.writeAll = 11, e.allDefaults = 2, e.defaults = true;
        e.beforeRead = BR::ClearPrepare, e.bulkPrepare = true, e.bulkClear = true;
        e.bulkResetMarks = true;
        e.readBefore = {PageCode::Partitions};
    });
    add(page(PageCode::Channels, "Каналы связи", "TformWays", "formWays", false), [](P e) {
        e.created = 3, e.readAll = 11, e.writeAll = 9, e.allDefaults = 3, e.defaults = true;
        e.beforeRead = BR::ClearPrepare, e.bulkPrepare = true;
    });
    add(page(PageCode::Gprs, "Настройка GPRS", "TformGPRS", "formGPRS", false), [](P e) {
        // Gprs is read twelfth but written third (writeAll 3), so read and write orders differ.
        e.created = 7, e.readAll = 12, e.writeAll = 3, e.allDefaults = 8, e.defaults = true;
    });
    add(page(PageCode::Sms, "Настройки SMS", "TformSMS", "", false), [](P e) {
        e.created = 9, e.readAll = 13, e.writeAll = 12, e.allDefaults = 9, e.defaults = true;
        e.beforeRead = BR::ClearPage, e.bulkPrepare = true;
    });
    add(page(PageCode::EngNumbers, "Настройки инженерных номеров", "TFormEnNumber", "FormEnNumber",
             false),
        [](P e) {
            e.created = 11, e.readAll = 14, e.writeAll = 10, e.allDefaults = 13, e.defaults = true;
            e.beforeRead = BR::ClearPrepare, e.bulkPrepare = true;
        });
    add(page(PageCode::StatusMap, "Карта состояния датчиков", "TForm3", "", false), [](P e) {
        e.shipped = false, e.exceptBuild = LimitedBuild, e.insertBefore = PageCode::History;
        // readWrite and readable set false.
        e.created = 15, e.readWrite = false, e.readable = false;
    });
    add(page(PageCode::History, "История", "TformHistory", "formHistory", false), [](P e) {
        e.created = 1, e.readAll = 15, e.allDefaults = 10, e.defaults = true;
        e.beforeRead = BR::ClearPrepare, e.bulkPrepare = true;
        // The delivery channels are named after the channel types the panel holds.
        e.readBefore = {PageCode::Channels};
    });
    add(page(PageCode::Ranges, "Диапазоны", "TformRange", "", false), [](P e) {
        e.minBuild = FirstRangesBuild, e.insertBefore = PageCode::OnlineLog, e.insertCaption = "Диапзоны";
        e.created = 23;
    });
    add(page(PageCode::OnlineLog, "Журнал событий онлайн", "TformHonline", "", true),
        [](P e) { e.created = 14, e.readWrite = false; });
    return pages;
}

QList<int> byRank(int PageEntry::*rank)
{
    QList<const PageEntry *> ranked;
    for (const PageEntry &e : all())
        if (e.*rank > 0)
            ranked.append(&e);
    // stable_sort keeps table order among equal ranks; within each order the ranks set above are
    // all distinct, so creationOrder begins History, Codes, Channels, Partitions.
    std::stable_sort(ranked.begin(), ranked.end(), [rank](const PageEntry *a, const PageEntry *b) {
        return a->*rank < b->*rank;
    });
    QList<int> codes;
    for (const PageEntry *e : ranked)
        codes.append(e->code);
    return codes;
}

} // namespace

const QList<PageEntry> &all()
{
    static const QList<PageEntry> pages = build();
    return pages;
}

// A linear scan returning the first match, or null for an unknown code.
const PageEntry *find(int code)
{
    for (const PageEntry &p : all())
        if (p.code == code)
            return &p;
    return nullptr;
}

QString caption(int code)
{
    const PageEntry *p = find(code);
    // An unknown code gives an empty string.
    return p ? p->captionText() : QString();
}

QString captionList(const QList<int> &codes)
{
    QStringList names;
    // Each caption is wrapped in «» and the list joined with ", "; an unknown code leaves an empty
    // «».
    for (int code : codes)
        names << QStringLiteral("«%1»").arg(caption(code));
    return names.join(QStringLiteral(", "));
}

bool isRelayPage(int code)
{
    const PageEntry *p = find(code);
    // Only the five numbered relay pages have RelayAll as parent; RelayAll itself does not count.
    return p && p->parent == PageCode::RelayAll;
}

QList<int> children(int code)
{
    QList<int> out;
    // Children come back in table order.
    for (const PageEntry &p : all())
        if (p.parent == code)
            out.append(p.code);
    return out;
}

QList<int> creationOrder()
{
    return byRank(&PageEntry::created);
}

QList<int> readAllOrder()
{
    return byRank(&PageEntry::readAll);
}

QList<int> writeAllOrder()
{
    return byRank(&PageEntry::writeAll);
}

QList<int> allDefaultsOrder()
{
    return byRank(&PageEntry::allDefaults);
}

} // namespace PageRegistry

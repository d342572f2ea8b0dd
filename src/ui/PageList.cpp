/*
 * Holds one static table of page descriptors and several fixed lists of page codes, and looks
 * pages up by code. find scans the table in order and returns a pointer into the static list,
 * which stays valid for the rest of the run. caption builds on find and gives an empty string for
 * an unknown code. The order lists are separate literals, so a page added to the table appears in
 * none of them until it is listed there.
 */
#include "PageList.h"

namespace PageList {

const QList<PageInfo> &all()
{
    // Function-local static, built once on first call. Codes are unique in this table, so find's
    // first match is the only one.
    static const QList<PageInfo> pages = {
        {16, "Общие настройки", "TformCommon", "formCommon", true},
        {20, "Системные события", "TformATests", "formATests", false},
        {2, "Характеристики радиосистемы", "TformFSettings", "formFSettings", true},
        {13, "Настройка разделов", "TformRazd", "formRazd", true},
        {12, "Настройка радиодатчиков", "TformRadio", "formRadio", true},
        {1, "Настройка шлейфов", "TformShleif", "formShleif", true},
        {8, "Настройка радиобрелоков", "TformBibelot", "formBibelot", true},
        {45, "Настройки радиоклавиатур", "TForm6", "Form6", true},
        {500, "Радиореле", "TFormRadioReleAll", "", false},
        {501, "Радиореле 1", "TformRadioRele01", "", false},
        {502, "Радиореле 2", "TformRadioRele02", "", false},
        {503, "Радиореле 3", "TformRadioRele03", "", false},
        {504, "Радиореле 4", "TformRadioRele04", "", false},
        {505, "Радиореле 5", "TformRadioRele05", "", false},
        {14, "Коды", "TformKeys", "formKeys", true},
        {10, "Каналы связи", "TformWays", "formWays", false},
        {17, "Настройка GPRS", "TformGPRS", "formGPRS", false},
        {21, "Настройки SMS", "TformSMS", "", false},
        {22, "Настройки инженерных номеров", "TFormEnNumber", "FormEnNumber", false},
        {33, "Карта состояния датчиков", "TForm3", "", false},
        {15, "История", "TformHistory", "formHistory", false},
        {76, "Диапазоны", "TformRange", "", false},
        {29, "Журнал событий online", "TformHonline", "", true},
    };
    return pages;
}

const PageInfo *find(int code)
{
    for (const PageInfo &p : all())
        if (p.code == code)
            return &p;
    // Unknown codes, such as 99, end here.
    return nullptr;
}

QString caption(int code)
{
    const PageInfo *p = find(code);
    return p ? p->captionText() : QString();
}

bool isRelayPage(int code)
{
    // Checks only the range, not the table, so 500 (the page for all relays) is not a relay page
    // here.
    return code >= 501 && code <= 505;
}

QList<int> creationOrder()
{
    // Names each of the table's 23 codes exactly once.
    return {15, 14, 10, 13, 12,  1,   17,  20,  21,  16,  22, 8,
            2,  29, 33, 45, 500, 501, 502, 503, 504, 505, 76};
}

QList<int> readAllOrder()
{
    return {16, 20, 2, 13, 12, 1, 8, 45, 500, 14, 10, 17, 21, 22, 15};
}

QList<int> writeAllOrder()
{
    return {16, 20, 17, 2, 12, 8, 1, 13, 10, 22, 14, 21};
}

QList<int> defaultsPages()
{
    // Holds the same 13 codes as allDefaultsOrder. This list answers "is it covered", while that
    // one gives the order.
    return {20, 14, 10, 13, 12, 1, 16, 17, 21, 22, 15, 8, 2};
}

QList<int> allDefaultsOrder()
{
    return {20, 14, 10, 13, 12, 1, 16, 17, 21, 15, 2, 8, 22};
}

} // namespace PageList

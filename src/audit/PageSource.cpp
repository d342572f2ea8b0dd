/*
 * Sorts pages by where their values came from this run and builds the text telling the installer
 * what was left out. of() classes one page; addIdleSlots() finds the device slots of a held page
 * that are neither marked as filled nor typed into. split() runs both over the given codes and
 * their children, collects held, unread and unloaded pages, then builds the why text from them.
 * pageRuns() and the slot-number runs shorten long lists for that text.
 */
#include "PageSource.h"

#include "audit/EditMarks.h"
#include "audit/ShadowPages.h"
#include "link/DevVelmar.h"
#include "link/PageRegistry.h"
#include "ui/MainWindow.h"
#include "ui/PageBase.h"
#include "ui/SlotSources.h"

namespace PageSource {

namespace {
const QString kUnread = QStringLiteral(" — не прочитаны");
const QString kUnloaded = QStringLiteral(" — не прочитаны и не загружены из файла");

bool fileless(TPageBase *p)
{
    // Fileless means no settings section or no loading, so only a read can fill the page.
    return p->settingsSection().isEmpty() || !p->loadsSettings();
}

QString whyLeftOut(MainWindow *form, const Split &s)
{
    QStringList whyUnloaded, whyUnread;
    if (!s.unloaded.isEmpty())
        whyUnloaded << pageRuns(s.unloaded);
    if (!s.unread.isEmpty())
        whyUnread << pageRuns(s.unread);
    // Idle slots join the list of their page's kind: a fileless page's slots go with the unread
    // ones, the others with the unloaded ones.
    for (auto it = s.idle.numbers.constBegin(); it != s.idle.numbers.constEnd(); ++it) {
        TPageBase *p = form ? form->page(it.key()) : nullptr;
        const QString slots = QStringLiteral("«%1»: № %2").arg(PageRegistry::caption(it.key()), *it);
        (p && fileless(p) ? whyUnread : whyUnloaded) << slots;
    }
    QStringList why;
    if (!whyUnloaded.isEmpty())
        why << whyUnloaded.join(QStringLiteral(", ")) + kUnloaded;
    if (!whyUnread.isEmpty())
        why << whyUnread.join(QStringLiteral(", ")) + kUnread;
    return why.join(QStringLiteral("; "));
}
} // namespace

Kind of(MainWindow *form, int code)
{
    TPageBase *p = form ? form->page(code) : nullptr;
    // A missing page, or one already marked sourced, is held.
    if (!p || p->sourced)
        return Kind::Held;
    // What the installer typed is the program's, even on a page never read.
    if (TEditMarks *marks = TEditMarks::of(form); marks && marks->editedNow(code))
        return Kind::Held;
    return fileless(p) ? Kind::Unread : Kind::Unloaded;
}

void addIdleSlots(MainWindow *form, int code, IdleSlots &into)
{
    TPageBase *p = form ? form->page(code) : nullptr;
    const SlotSources *sources = SlotSources::of(p);
    if (!sources)
        return;
    TEditMarks *marks = TEditMarks::of(form);
    const QStringList edited =
        marks && marks->editedNow(code) ? marks->editedControls(code) : QStringList();
    QSet<QString> idle;
    QStringList numbers;
    // Slot n is shown to the installer as number n+1.
    for (int n = 0; n < sources->count(); ++n) {
        if (sources->marked(n))
            continue;
        bool typed = false;
        // A slot with any edited control is held by the installer's typing, so it is not idle.
        for (const QString &c : sources->controls(n))
            typed = typed || edited.contains(c);
        if (typed)
            continue;
        for (const QString &c : sources->controls(n))
            idle.insert(c);
        numbers << QString::number(n + 1);
    }
    // A page with no idle slot gets no entry at all.
    if (idle.isEmpty())
        return;
    into.controls.insert(code, idle);
    // Runs of numbers as the installer reads them: 1, 5–32.
    QStringList runs;
    // Worked: numbers 1, 5, 6, 7 give the runs "1" and "5–7"; the inner loop extends j while each
    // next number is one more than the last.
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1].toInt() == numbers[j].toInt() + 1)
            ++j;
        runs << (j == i ? numbers[i] : numbers[i] + QStringLiteral("–") + numbers[j]);
        i = j;
    }
    into.numbers.insert(code, runs.join(QStringLiteral(", ")));
}

Split split(MainWindow *form, const QList<int> &codes)
{
    Split s;
    TDevVelmar &dev = *form->device();
    // A page missing from the registry or not conditional, or a device with no tree predicate,
    // counts as in the tree.
    const auto inTree = [&dev](int code) {
        const PageEntry *e = PageRegistry::find(code);
        return !e || !e->conditional() || !dev.ui().treeHasPage || dev.ui().treeHasPage(code);
    };
    for (int code : codes) {
        if (!inTree(code))
            continue;
        for (int c : withChildren({code})) {
            switch (of(form, c)) {
            case Kind::Held:
                // Only the listed code itself goes into held; its held children are judged with it
                // and still have their idle slots added.
                if (c == code)
                    s.held.append(code);
                addIdleSlots(form, c, s.idle);
                break;
            case Kind::Unread:
                s.unread.append(c);
                break;
            case Kind::Unloaded:
                s.unloaded.append(c);
                break;
            }
        }
    }
    s.why = whyLeftOut(form, s);
    return s;
}

QString pageRuns(const QList<int> &codes)
{
    QStringList out;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        qsizetype j = i;
        // Only relay pages with consecutive codes join a run.
        while (j + 1 < codes.size() && PageRegistry::isRelayPage(codes[j]) &&
               codes[j + 1] == codes[j] + 1)
            ++j;
        const QString first = QStringLiteral("«%1»").arg(PageRegistry::caption(codes[i]));
        // Three or more pages in a run print as «first»–«last»; a run of two prints both captions,
        // as a dash would hide nothing; a single page prints alone.
        out << (j - i >= 2 ? first + QStringLiteral("–«%1»").arg(PageRegistry::caption(codes[j]))
                           : first);
        if (j - i == 1)
            out << QStringLiteral("«%1»").arg(PageRegistry::caption(codes[j]));
        i = j;
    }
    return out.join(QStringLiteral(", "));
}

} // namespace PageSource

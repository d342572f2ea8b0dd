/*
 * Tracks which settings on each read/write page differ from what the panel is taken to hold, and
 * marks them. For each tracked page it keeps a base (control name to value at the last read, write
 * or rebase), the values last seen, and the controls whose current value differs from the base.
 * check() recomputes all three from a whole dump, puts a dot beside each edited control's label
 * and sets the page's mark in the tree. Control signals schedule a deferred check, a poll absorbs
 * what the program changes while busy into the base, and the end of an operation rebases the pages
 * it touched and pins refused settings. It also takes over the window's confirmUnwritten hook to
 * ask whether edited pages should be written before leaving.
 */
#include "EditMarks.h"

#include "audit/ControlValues.h"
#include "link/ControlCommands.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "ui/OperationResult.h"
#include "ui/PageBase.h"
#include "ui/PageMarks.h"
#include "ui/PageTree.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {
// Side of the dot in pixels; placement also uses it, leaving the dot plus a 2 px gap to the left
// of its target.
constexpr int kDotSize = 8;
// The base of a setting the panel refused: no value a control holds, so it
// stays marked whatever the installer makes of it until written or read.
const QString kRefusedBase = QStringLiteral("\u0001refused");

// The label the installer reads for a control: its buddy, the label before it
// in its row; a check box or radio button is its own label.
QWidget *labelFor(QWidget *w, QWidget *page)
{
    // Check boxes and radio buttons show their own text, so the dot goes beside the button itself.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return w;
    // A buddy label wins over the row label, and the search covers every label under the page, not
    // only the control's layout row.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->buddy() == w)
            return l;
    // With neither a buddy nor a row label, the control itself takes the dot.
    QWidget *found = ControlValues::rowLabel(w);
    return found ? found : w;
}

// Keeps a dot just left of its target as the target moves, shows and hides.
class DotFollower : public QObject
{
public:
    // Parented to the dot, so deleting the dot also deletes the follower, and Qt drops its event
    // filter from the target.
    DotFollower(QLabel *dot, QWidget *target)
        : QObject(dot)
        , m_dot(dot)
        , m_target(target)
    {
        target->installEventFilter(this);
        place();
    }
    void place()
    {
        const QRect g = m_target->geometry();
        // Worked: a target at x=40, y=10 and 20 px high puts the dot at x=30 (40−8−2), y=16
        // (10+(20−8)/2); a target closer than 10 px to the left edge puts it at x=0 instead of a
        // negative position.
        m_dot->move(qMax(0, g.left() - kDotSize - 2), g.top() + (g.height() - kDotSize) / 2);
        // The dot shares the target's parent, so it is shown only when the target would be shown
        // with that parent; a hidden target hides its dot.
        m_dot->setVisible(m_target->isVisibleTo(m_target->parentWidget()));
        // Raised so a sibling over the same area does not cover it.
        m_dot->raise();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
        // Never consumes the event, so the target still handles its own move, resize, show and
        // hide.
        return false;
    }

private:
    QLabel *m_dot;
    QWidget *m_target;
};

// The dot is a sibling of its target, so the target's geometry is already in the dot's
// coordinates.
QLabel *makeDot(QWidget *target)
{
    auto *dot = new QLabel(target->parentWidget());
    dot->setObjectName(QStringLiteral("editMark_") + target->objectName());
    dot->setFixedSize(kDotSize, kDotSize);
    dot->setToolTip(QStringLiteral("Изменено, не записано в панель"));
    dot->setAutoFillBackground(false);
    QPixmap pix(kDotSize, kDotSize);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 120, 0));
        p.drawEllipse(QRectF(0.5, 0.5, kDotSize - 1, kDotSize - 1));
    }
    dot->setPixmap(pix);
    // Tagged with a property and a name built from the target's name, so a dot can be found by
    // either.
    dot->setProperty("editMark", true);
    // The follower places the dot in its constructor, so the dot is in position before it is first
    // shown.
    new DotFollower(dot, target);
    return dot;
}
} // namespace

TEditMarks::TEditMarks(MainWindow *form)
    : QObject(form)
    , m_form(form)
{
    setObjectName(QStringLiteral("editMarks"));
    // Reuses the window's page marks when it has one, otherwise makes them as the window's child.
    m_marks = TPageMarks::of(form);
    if (!m_marks)
        m_marks = new TPageMarks(form);
    // Only tracked pages get signal hooks; the others are never checked on an edit.
    for (TPageBase *p : form->pages())
        if (tracked(p->pageCode()))
            watch(p);
    if (TOperationResult *result = TOperationResult::of(form))
        connect(result, &TOperationResult::operationEnded, this, &TEditMarks::operationEnded);
    // A file or snapshot is no more in the panel than a typed value.
    connect(form, &MainWindow::settingsLoaded, this, [this] { refresh(); });
    // On close the saved hook goes back to the window and the pointer is cleared, so the
    // destructor, the poll and the other methods leave the window alone from then on.
    connect(form, &MainWindow::closing, this, [this] {
        m_form->confirmUnwritten = m_previousConfirm;
        m_form = nullptr;
    });
    // What changes while the worker runs a command is the program's doing.
    auto *poll = new QTimer(this);
    poll->setInterval(200);
    // Polls every 200 ms. `was` holds the last state, so the work runs only on the busy-to-idle
    // edge, once per command.
    connect(poll, &QTimer::timeout, this, [this, was = false]() mutable {
        const bool now = busy();
        if (was && !now && m_form) {
            // The window's queue is drained first, so whatever the command still has queued
            // reaches the controls before they are compared with what was last seen.
            m_form->queue()->DrainQueue();
            absorbProgramChanges();
        }
        was = now;
    });
    poll->start();
    // The previous hook is saved before it is replaced. confirm() asks it first, and the
    // destructor or the window's close puts it back.
    m_previousConfirm = form->confirmUnwritten;
    form->confirmUnwritten = [this](MainWindow::Leave why, const QList<int> &pages) {
        return confirm(why, pages);
    };
    // The starting values of every page count as what the panel holds, so nothing is marked at
    // start.
    rebaseAll();
}

TEditMarks::~TEditMarks()
{
    // Restores the hook only while the window is alive; after the window closes it was restored
    // already.
    if (m_form)
        m_form->confirmUnwritten = m_previousConfirm;
}

TEditMarks *TEditMarks::of(MainWindow *form)
{
    // Finds the direct child by the object name set in the constructor; null for a null window or
    // a window without one.
    return form ? form->findChild<TEditMarks *>(QStringLiteral("editMarks"),
                                                Qt::FindDirectChildrenOnly)
                : nullptr;
}

bool TEditMarks::tracked(int code) const
{
    // Pages whose settings the panel never takes from a write.
    if (code == PageCode::History || code == PageCode::Keypads)
        return false;
    // A code the registry does not know is not tracked.
    const PageEntry *entry = PageRegistry::find(code);
    return entry && entry->readWrite;
}

bool TEditMarks::busy() const
{
    if (!m_form)
        return false;
    TModem *w = m_form->worker();
    // Busy while the worker runs any command or a bulk operation runs on the device.
    return (w && w->CurrentCommand() != 0) || m_form->device()->BulkRunning;
}

QHash<QString, QString> TEditMarks::valuesOf(int code) const
{
    QHash<QString, QString> out;
    // A whole dump, meaning every setting control as it is, so the base covers every control
    // check() compares.
    for (const SettingValue &v : ControlValues::dump(m_form->page(code), true))
        out.insert(v.control, v.value);
    return out;
}

void TEditMarks::watch(TPageBase *page)
{
    const int code = page->pageCode();
    const auto changed = [this, code] { schedule(code); };
    // Only named widgets are hooked, since dumps and lookups go by control name.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textChanged, this, changed);
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
            connect(b, &QAbstractButton::toggled, this, changed);
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Both index and text changes are hooked so typed text in an editable combo counts;
            // repeated schedules for one page fold into one check.
            connect(c, &QComboBox::currentIndexChanged, this, changed);
            connect(c, &QComboBox::currentTextChanged, this, changed);
        } else if (auto *s = qobject_cast<QSpinBox *>(w))
            connect(s, &QSpinBox::valueChanged, this, changed);
    }
}

void TEditMarks::schedule(int code)
{
    // Changes made while a command runs or while m_writing is set are not queued; the busy-to-idle
    // poll absorbs them into the base instead.
    if (busy() || m_writing)
        return;
    // Only the first change of an empty batch posts the zero-delay call; later ones join the set,
    // so a burst of signals yields one check per page.
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, [this] {
            // The batch is taken and cleared before checking, so changes made during the checks
            // start a new batch.
            const QSet<int> codes = std::exchange(m_pending, {});
            // If a command started meanwhile, the batch is dropped and the poll's absorb takes
            // over.
            if (busy())
                return;
            for (int c : codes)
                check(c);
        });
    m_pending.insert(code);
}

void TEditMarks::check(int code)
{
    TPageBase *page = m_form ? m_form->page(code) : nullptr;
    if (!page)
        return;
    QHash<QString, QString> now;
    // operator[] makes an empty base for a page that was never rebased.
    QHash<QString, QString> &base = m_base[code];
    QStringList edited;
    for (const SettingValue &v : ControlValues::dump(page, true)) {
        now.insert(v.control, v.value);
        auto it = base.find(v.control);
        // A control missing from the base takes its current value as its base, so it starts
        // unmarked.
        if (it == base.end())
            base.insert(v.control, v.value);
        else if (it.value() != v.value)
            edited.append(v.control);
    }
    m_seen[code] = now;
    // Edited controls keep the dump's order, which editedControls() reports.
    m_edited[code] = edited;
    showDots(page, edited);
    m_marks->setEdited(code, !edited.isEmpty());
}

void TEditMarks::rebase(int code)
{
    if (!tracked(code) || !m_form || !m_form->page(code))
        return;
    // Rebasing also forgets the page's refusals, so a read or write clears their marks.
    m_base[code] = valuesOf(code);
    m_refused.remove(code);
    check(code);
}

void TEditMarks::rebaseAll()
{
    if (!m_form)
        return;
    for (TPageBase *p : m_form->pages())
        rebase(p->pageCode());
}

bool TEditMarks::editedNow(int code)
{
    if (!m_form || !tracked(code))
        return false;
    // Checks at once rather than through schedule(), so an edit whose deferred check has not run
    // yet still counts.
    check(code);
    return !m_edited.value(code).isEmpty();
}

void TEditMarks::refresh()
{
    if (!m_form)
        return;
    for (TPageBase *p : m_form->pages())
        if (tracked(p->pageCode()))
            check(p->pageCode());
}

void TEditMarks::absorbProgramChanges()
{
    // A value that differs from what check() last saw was changed by the program while busy, so it
    // moves into the base; values the installer edited before keep their marks. Example: base 5,
    // installer types 7 (seen 7), a command sets 9, so the base becomes 9 and the mark goes. Had
    // the command left 7, the base stays 5 and 7 stays marked.
    for (TPageBase *p : m_form->pages()) {
        const int code = p->pageCode();
        if (!tracked(code))
            continue;
        const QHash<QString, QString> now = valuesOf(code);
        const QHash<QString, QString> seen = m_seen.value(code);
        QHash<QString, QString> &base = m_base[code];
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!seen.contains(it.key()) || seen.value(it.key()) != it.value())
                base[it.key()] = it.value();
        check(code);
    }
}

void TEditMarks::operationEnded(const OperationReport &r)
{
    if (!m_form)
        return;
    // Drained so that what the operation left queued for the window reaches the pages before they
    // are rebased.
    m_form->queue()->DrainQueue();
    // Refusals are taken and cleared whatever the operation, so a later write never applies stale
    // ones.
    const QList<SettingDiff> refused = std::exchange(m_refusedNext, {});
    // A read leaves what the panel holds (or nothing) on the pages it went to;
    // a write puts the pages it wrote into the panel, but for what it refused.
    for (int code : r.write ? r.done : r.planned) {
        rebase(code);
        // Child pages are rebased with their parent.
        for (int child : PageRegistry::children(code))
            rebase(child);
    }
    if (!r.write)
        return;
    QSet<int> touched;
    for (const SettingDiff &d : refused) {
        TPageBase *page = m_form->page(d.page);
        if (!page || !tracked(d.page))
            continue;
        // With this base no control value matches, so check() keeps the control marked until a
        // rebase.
        m_base[d.page][d.control] = kRefusedBase;
        m_refused[d.page].insert(d.control, d.caption);
        if (auto *w = page->findChild<QWidget *>(d.control))
            ControlCommands::applyColor(labelFor(w, page), TDevVelmar::failColor());
        touched.insert(d.page);
    }
    // Only pages with refusals need checking again; rebase() has already checked the others.
    for (int code : touched)
        check(code);
}

void TEditMarks::panelRefused(const QList<SettingDiff> &refused)
{
    m_refusedNext = refused;
}

QStringList TEditMarks::refusedControls(int code) const
{
    QStringList out;
    // Refused controls come out in the page's edited order, and a refusal no longer marked is
    // skipped.
    for (const QString &name : m_edited.value(code))
        if (m_refused.value(code).contains(name))
            out.append(name);
    return out;
}

void TEditMarks::showDots(TPageBase *page, const QStringList &edited)
{
    // Targets are labels, so two controls sharing one label get one dot.
    QSet<QWidget *> targets;
    for (const QString &name : edited)
        if (auto *w = page->findChild<QWidget *>(name))
            targets.insert(labelFor(w, page));
    for (auto it = m_dots.begin(); it != m_dots.end();) {
        QWidget *target = it.key();
        // Only this page's dots are removed; dots of other pages stay in the map.
        if (page->isAncestorOf(target) && !targets.contains(target)) {
            delete it.value();
            it = m_dots.erase(it);
        } else {
            ++it;
        }
    }
    // A target without a parent widget gets no dot, since the dot is made in that parent.
    for (QWidget *target : targets)
        if (!m_dots.contains(target) && target->parentWidget())
            m_dots.insert(target, makeDot(target));
}

QStringList TEditMarks::editedControls(int code) const
{
    return m_edited.value(code);
}

QList<int> TEditMarks::editedPages() const
{
    QList<int> out;
    // Pages come out in registry order, not in the order they were edited.
    for (const PageEntry &e : PageRegistry::all())
        if (!m_edited.value(e.code).isEmpty())
            out.append(e.code);
    return out;
}

bool TEditMarks::confirm(MainWindow::Leave why, const QList<int> &pages)
{
    // An earlier hook is asked first, and its refusal ends the matter before anything here runs.
    if (m_previousConfirm && !m_previousConfirm(why, pages))
        return false;
    // Refreshed before asking, so edits whose deferred check has not run yet are counted.
    refresh();
    QList<int> edited = editedPages();
    // A non-empty pages narrows the question to the pages at stake: edited {3, 7} with pages {7,
    // 9} leaves {7}.
    if (!pages.isEmpty())
        edited.removeIf([&pages](int code) { return !pages.contains(code); });
    // Without a session there is nothing to write to, so leaving goes ahead.
    if (edited.isEmpty() || !m_form || !m_form->hasSession())
        return true;
    const QString list = PageRegistry::captionList(edited);
    QString question;
    switch (why) {
    case MainWindow::Leave::Disconnect:
        question = QStringLiteral("Изменения на страницах %1 не записаны в панель.\n\n"
                                  "Записать их перед отключением?")
                       .arg(list);
        break;
    case MainWindow::Leave::Close:
        question = QStringLiteral("Изменения на страницах %1 не записаны в панель.\n\n"
                                  "Записать их перед выходом?")
                       .arg(list);
        break;
    case MainWindow::Leave::LoadFile:
        question = QStringLiteral("Изменения на страницах %1 не записаны в панель, загрузка "
                                  "файла заменит их.\n\nЗаписать их в панель перед загрузкой?")
                       .arg(list);
        break;
    case MainWindow::Leave::Read:
        question = QStringLiteral("Изменения на страницах %1 не записаны в панель, чтение "
                                  "заменит их.\n\nЗаписать их в панель перед чтением?")
                       .arg(list);
        break;
    }
    // Refused settings of the pages at stake are added as «page», caption pairs.
    QStringList refused;
    for (int code : edited)
        for (const QString &name : refusedControls(code))
            refused << QStringLiteral("«%1», %2")
                           .arg(PageRegistry::caption(code), m_refused.value(code).value(name));
    if (!refused.isEmpty())
        question +=
            QStringLiteral("\n\nПанель не приняла: %1.").arg(refused.join(QStringLiteral("; ")));
    Answer answer = Answer::Cancel;
    // When answerOverride is set it replaces the box entirely.
    if (answerOverride) {
        answer = answerOverride(question);
    } else {
        QMessageBox box(QMessageBox::Question, m_form->windowTitle(), question,
                        QMessageBox::NoButton, m_form);
        box.setObjectName(QStringLiteral("msgUnwritten"));
        QPushButton *write = box.addButton(QStringLiteral("Записать"), QMessageBox::AcceptRole);
        QPushButton *skip =
            box.addButton(QStringLiteral("Не записывать"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        write->setObjectName(QStringLiteral("btnWrite"));
        skip->setObjectName(QStringLiteral("btnDontWrite"));
        cancel->setObjectName(QStringLiteral("btnCancel"));
        // Enter writes and Escape cancels; any answer other than the two named buttons counts as
        // Cancel.
        box.setDefaultButton(write);
        box.setEscapeButton(cancel);
        box.exec();
        answer = box.clickedButton() == write  ? Answer::Write
                 : box.clickedButton() == skip ? Answer::DontWrite
                                               : Answer::Cancel;
    }
    switch (answer) {
    case Answer::Write:
        // Leaving goes ahead only if every asked page was written and none stays marked.
        return writeEdited(edited);
    case Answer::DontWrite:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

bool TEditMarks::waitIdle()
{
    // A nested loop keeps the window handling events while it polls every 50 ms for the command's
    // end, a lost session or a closed window.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!m_form || !m_form->hasSession() || !busy())
            loop.quit();
    });
    poll.start(50);
    // The loop runs only when something is busy; otherwise the call falls through at once.
    if (m_form && m_form->hasSession() && busy())
        loop.exec();
    // The end of the operation reaches the window through the event queue.
    if (m_form)
        m_form->queue()->DrainQueue();
    // Handles posted events, such as the operation's end, before the result is judged.
    QCoreApplication::processEvents();
    return m_form && m_form->hasSession();
}

bool TEditMarks::writeEdited(const QList<int> &codes)
{
    if (!m_form)
        return false;
    // A local raw pointer; each wait re-checks m_form, and a closed window stops the loop before
    // the pointer is used again.
    MainWindow *form = m_form;
    for (int code : codes) {
        // Each page is written by selecting it in the tree and running the page write, so it must
        // be on screen; any step failing stops the loop.
        if (!form->hasSession() || !form->tree()->selectPage(code) || !form->isPageOnScreen())
            return false;
        form->writePageCommand();
        // A failed or cut-off write of one page stops the rest.
        if (!waitIdle() || !form->device()->lastOperationOk)
            return false;
    }
    refresh();
    // Success means none of the requested pages is still marked after a fresh refresh, which
    // catches refused settings.
    const QList<int> left = editedPages();
    return std::none_of(codes.begin(), codes.end(),
                        [&left](int code) { return left.contains(code); });
}

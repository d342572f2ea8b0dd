/*
 * Turns the device object's operation callbacks into the main window's status line, progress bar,
 * stale page marks and error messages. The worker calls operationStarting, bulkStep and
 * operationEnded, and each call is re-posted as a queued call so started, step and ended run on
 * the main thread. ended updates the stale marks from the report, builds the texts with the static
 * helpers and emits both signals. Stop is chained through onStop so a user stop can be told from
 * an error-driven cancel. The destructor unhooks everything the constructor installed.
 */
#include "OperationResult.h"

#include "MainWindow.h"
#include "PageMarks.h"

#include "link/PageRegistry.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>

namespace {
// A line that shortens itself with "…" where the window is narrow; the tool
// tip keeps the whole text.
class ElidedLine : public QLabel
{
public:
    // A small fixed minimum width lets the status bar shrink the line instead of widening the
    // window. The size hint equals that minimum, so the stretch factor decides the real width.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Texts also arrive through the queue as a plain label's text: the
        // tool tip follows whatever is shown.
        if (toolTip() != text())
            setToolTip(text());
        QPainter p(this);
        const QRect r = contentsRect();
        // A path too long for the line keeps its file name in sight.
        const bool path = text().contains(QLatin1Char('/')) || text().contains(QLatin1Char('\\'));
        // Example: a long file path keeps its start and its end around the ellipsis, so the file
        // name stays visible; other text is cut on the right.
        p.drawText(
            r, Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(text(), path ? Qt::ElideMiddle : Qt::ElideRight, r.width()));
    }
};

// Order-keeping difference: for all {1,2,3} and taken {2} the result is {1,3}. Repeats in all that
// are not in taken are kept.
QList<int> minus(const QList<int> &all, const QList<int> &taken)
{
    QList<int> out;
    for (int code : all)
        if (!taken.contains(code))
            out.append(code);
    return out;
}

QString listOrNone(const QList<int> &codes)
{
    // An empty list gives the fixed word for "none" instead of an empty caption list.
    return codes.isEmpty() ? QStringLiteral("нет") : PageRegistry::captionList(codes);
}

} // namespace

TOperationResult::TOperationResult(MainWindow *form)
    : QObject(form)
    , m_form(form)
    , m_device(form->device())
{
    setObjectName(QStringLiteral("operationResult"));
    // Reuses the window's page marks if it already has one; otherwise one is created for the
    // window.
    m_marks = TPageMarks::of(form);
    if (!m_marks)
        m_marks = new TPageMarks(form);
    m_line = new ElidedLine;
    m_line->setObjectName(QStringLiteral("lbOperation"));
    m_line->setMinimumWidth(0);
    m_line->setTextInteractionFlags(Qt::NoTextInteraction);
    form->statusBar()->addPermanentWidget(m_line, 1);

    TDevVelmar *dev = form->device();
    // Worker side: hand everything to the main thread.
    dev->operationStarting = [this](bool write, bool bulk) {
        // The queued invocation runs started in the main thread's event loop; the worker-side
        // lambda only copies its arguments into the posted call.
        QMetaObject::invokeMethod(
            this, [this, write, bulk] { started(write, bulk); }, Qt::QueuedConnection);
    };
    dev->bulkStep = [this](int index, int count, int code, bool write) {
        QMetaObject::invokeMethod(
            this, [=, this] { step(index, count, code, write); }, Qt::QueuedConnection);
    };
    dev->operationEnded = [this](const OperationReport &r) {
        QMetaObject::invokeMethod(
            this, [this, r] { ended(r); }, Qt::QueuedConnection);
    };
    // What the last session's operation came to is no news to a new one.
    connect(form, &MainWindow::sessionChanged, this, [this](bool connected) {
        if (connected)
            showStatus(QString());
    });
    // The previous handler is kept and still called after the flag is set, so existing stop
    // behaviour runs as before. The destructor restores it.
    m_previousStop = form->onStop;
    form->onStop = [this] {
        m_stopPressed = true;
        if (m_previousStop)
            m_previousStop();
    };
}

TOperationResult::~TOperationResult()
{
    // If the window or the device is already gone there is nothing to unhook. Otherwise the
    // callbacks are emptied so the worker no longer posts to this object.
    if (!m_device || !m_form)
        return;
    m_device->operationStarting = {};
    m_device->bulkStep = {};
    m_device->operationEnded = {};
    m_form->onStop = m_previousStop;
}

TOperationResult *TOperationResult::of(MainWindow *form)
{
    return form ? form->findChild<TOperationResult *>(QStringLiteral("operationResult"),
                                                      Qt::FindDirectChildrenOnly)
                : nullptr;
}

void TOperationResult::showStatus(const QString &text)
{
    m_line->setText(text);
    m_line->setToolTip(text);
}

QString TOperationResult::statusText(const OperationReport &r)
{
    const QString what = r.write ? QStringLiteral("Запись") : QStringLiteral("Чтение");
    // The ending agrees with the noun: "запись" is feminine, "чтение" neuter.
    const QString end = r.write ? QStringLiteral("а") : QStringLiteral("о");
    // Checks run in priority order: a lost link wins over a cancel, a cancel over the bulk
    // summary, and failures over the refused and success texts. In a bulk run the order is failed,
    // then an empty plan, then refused, then success.
    if (r.linkLost)
        return what + QStringLiteral(" прерван%1: связь с панелью потеряна").arg(end);
    if (r.cancelled)
        return what + QStringLiteral(" остановлен%1").arg(end);
    if (r.bulk) {
        if (!r.failed.isEmpty())
            return what + QStringLiteral(" всех настроек завершен%1 с ошибками").arg(end);
        if (r.planned.isEmpty())
            return what + QStringLiteral(" всех настроек не выполнен%1").arg(end);
        if (r.refused)
            return QStringLiteral("Записаны все настройки, но панель приняла не всё");
        return r.write ? QStringLiteral("Записаны все настройки%1")
                             .arg(r.verified ? QStringLiteral(", проверено чтением") : QString())
                       : QStringLiteral("Прочитаны все настройки");
    }
    if (!r.failed.isEmpty())
        return what + QStringLiteral(" с ошибками: ") + PageRegistry::captionList(r.failed);
    if (r.refused)
        return QStringLiteral("Записано, но панель приняла не всё: ") +
               PageRegistry::captionList(r.done);
    if (r.write)
        return QStringLiteral("Записано: ") + PageRegistry::captionList(r.done) +
               (r.verified ? QStringLiteral(" (проверено чтением)") : QString());
    return QStringLiteral("Прочитано: ") + PageRegistry::captionList(r.done);
}

QString TOperationResult::messageText(const OperationReport &r, bool stopPressed)
{
    if (r.planned.isEmpty())
        return {};
    // Example: planned {1,2,3} and done {1} give notDone {2,3}, the pages named in the lost-link
    // and cancel texts.
    const QList<int> notDone = minus(r.planned, r.done);
    if (r.linkLost) {
        if (notDone.isEmpty())
            return {};
        return r.write ? QStringLiteral("Связь с панелью потеряна во время записи. Не записаны: "
                                        "%1. Эти страницы отмечены как неактуальные: прочитайте "
                                        "их снова после подключения.")
                             .arg(PageRegistry::captionList(notDone))
                       : QStringLiteral("Связь с панелью потеряна во время чтения. Не прочитаны: "
                                        "%1. Эти страницы отмечены как неактуальные: прочитайте "
                                        "их снова после подключения.")
                             .arg(PageRegistry::captionList(notDone));
    }
    if (r.cancelled) {
        // stopPressed separates a user stop from a cancel the worker raised itself; the latter is
        // worded as a link error.
        const QString head = stopPressed
                                 ? (r.write ? QStringLiteral("Запись остановлена")
                                            : QStringLiteral("Чтение остановлено"))
                                 : (r.write ? QStringLiteral("Запись прервана ошибкой связи")
                                            : QStringLiteral("Чтение прервано ошибкой связи"));
        return r.write ? QStringLiteral("%1: записаны %2; не записаны %3.")
                             .arg(head, listOrNone(r.done), listOrNone(notDone))
                       : QStringLiteral("%1: прочитаны %2; не прочитаны %3.")
                             .arg(head, listOrNone(r.done), listOrNone(notDone));
    }
    // A bulk run and a refused write say it themselves.
    if (r.bulk || r.refused || r.failed.isEmpty())
        return {};
    return r.write ? QStringLiteral("Ошибка при записи: %1. Панель не подтвердила часть "
                                    "настроек, они отмечены красным; подробности в журнале "
                                    "обмена.")
                         .arg(PageRegistry::captionList(r.failed))
                   : QStringLiteral("Ошибка при чтении: %1. Панель не ответила на часть "
                                    "запросов, эти настройки отмечены красным; подробности в "
                                    "журнале обмена.")
                         .arg(PageRegistry::captionList(r.failed));
}

// A lost link always leaves the unreached planned pages stale. A cancel does so for every read,
// but for a write only when Stop was not pressed. Example: a write stopped by Stop marks nothing
// stale.
QList<int> TOperationResult::notCurrent(const OperationReport &r, bool stopPressed)
{
    // A stopped read-all leaves the pages it did not reach cleared.
    if (r.linkLost || (r.cancelled && (!r.write || !stopPressed)))
        return minus(r.planned, r.done);
    return {};
}

void TOperationResult::started(bool write, bool bulk)
{
    m_stopPressed = false;
    if (!bulk)
        showStatus(write ? QStringLiteral("Запись…") : QStringLiteral("Чтение…"));
}

void TOperationResult::step(int index, int count, int code, bool write)
{
    QProgressBar *bar = m_form ? m_form->statusProgress() : nullptr;
    if (bar) {
        // The range is reset on every step, so the bar follows the count the worker sends. index
        // is zero-based and shown plus one: index 0 of 5 reads as 1 of 5.
        bar->setRange(0, count);
        bar->setValue(index);
    }
    showStatus(QStringLiteral("%1 %2 из %3: «%4»")
                   .arg(write ? QStringLiteral("Запись") : QStringLiteral("Чтение"))
                   .arg(index + 1)
                   .arg(count)
                   .arg(PageRegistry::caption(code)));
}

void TOperationResult::ended(const OperationReport &r)
{
    if (!m_form)
        return;
    if (r.bulk) {
        if (QProgressBar *bar = m_form->statusProgress())
            bar->setValue(r.done.size() == r.planned.size() ? bar->maximum() : 0);
    }
    // Pages read again are current again; so are pages written through:
    // the panel now holds what they show.
    for (int code : r.done)
        m_marks->setStale(code, false);
    // notCurrent returns only planned pages that are not in done, so this loop and the one above
    // never touch the same page.
    for (int code : notCurrent(r, m_stopPressed))
        m_marks->setStale(code, true);
    Q_EMIT operationEnded(r);
    const QString status = statusText(r);
    const QString message = messageText(r, m_stopPressed);
    showStatus(status);
    m_stopPressed = false;
    // Batch mode says what failed in its own words.
    if (!message.isEmpty() && !m_form->isUnattended())
        m_form->reportError(message);
    Q_EMIT operationShown(status, message);
}

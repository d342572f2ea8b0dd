/*
 * Test helpers: a page that logs framework calls into a shared list as "code:action" strings, a
 * builder that yields one page per registered code, and a poller that hands the next modal widget
 * to a callback.
 */
#include "window_fixture.h"

#include "link/PageRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

RecordingPage::RecordingPage(int code, QStringList *calls, QWidget *parent)
    : TPlaceholderPage(code, parent)
    , m_calls(calls)
{}

void RecordingPage::note(const QString &what)
{
    // A null list turns recording off.
    if (m_calls)
        m_calls->append(QStringLiteral("%1:%2").arg(pageCode()).arg(what));
}

QList<TPageBase *> makePages(const std::function<TPageBase *(int)> &factory)
{
    QList<TPageBase *> pages;
    for (int code : PageRegistry::creationOrder()) {
        TPageBase *p = factory ? factory(code) : nullptr;
        // Pages follow PageRegistry's creation order, and a missing factory or null result falls
        // back to a placeholder.
        pages.append(p ? p : new TPlaceholderPage(code));
    }
    return pages;
}

void onNextModal(const std::function<void(QWidget *)> &fn, int timeoutMs)
{
    auto *poll = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, fn, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        // Keeps polling every 10 ms until a modal shows or the timeout passes; on timeout fn is
        // never called.
        if (!modal && clock->elapsed() < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        // Stopping first means the timer and clock are freed after exactly one final tick.
        delete clock;
        if (modal)
            fn(modal);
    });
    poll->start(10);
}

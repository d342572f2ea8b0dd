// Main-thread side of registration and deletion: the buttons' requests, the
// confirmations and the search dialog. The worker side is EnrolmentWorker.cpp.
#include "EnrolmentEngine.h"
#include "SearchMessageDialog.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/WorkerCommand.h"
#include "settings/IniFile.h"

#include <QMessageBox>

namespace {

// The object name by which of() finds the engine among the device's children; attach() relies on
// that lookup to create only one engine.
const char *const kEngineName = "radioEnrolment";

// Sensor, and any value outside the enum, falls through to AddSensor.
quint8 addCommand(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::KeyFob:
        return WorkerCommand::AddKeyFob;
    case RadioDevice::Keypad:
        return WorkerCommand::AddKeypad;
    case RadioDevice::Relay:
        return WorkerCommand::AddRelay;
    case RadioDevice::Sensor:
        break;
    }
    return WorkerCommand::AddSensor;
}

// As with addCommand, Sensor and any unlisted value give DeleteSensor.
quint8 deleteCommand(RadioDevice kind)
{
    switch (kind) {
    case RadioDevice::KeyFob:
        return WorkerCommand::DeleteKeyFob;
    case RadioDevice::Keypad:
        return WorkerCommand::DeleteKeypad;
    case RadioDevice::Relay:
        return WorkerCommand::DeleteRelay;
    case RadioDevice::Sensor:
        break;
    }
    return WorkerCommand::DeleteSensor;
}

} // namespace

// The device becomes the Qt parent, so the engine is deleted with it. One handler is registered
// per add and delete command code; the relay add alone goes to relaySearch() instead of search().
TEnrolmentEngine::TEnrolmentEngine(TDevVelmar *dev)
    : QObject(dev)
    , m_dev(dev)
{
    setObjectName(QLatin1String(kEngineName));
    const auto on = [this](quint8 code, std::function<void()> run) {
        m_dev->registerCommand(code, std::move(run));
    };
    on(WorkerCommand::AddSensor, [this] { search(RadioDevice::Sensor); });
    on(WorkerCommand::AddKeyFob, [this] { search(RadioDevice::KeyFob); });
    on(WorkerCommand::AddKeypad, [this] { search(RadioDevice::Keypad); });
    on(WorkerCommand::AddRelay, [this] { relaySearch(); });
    on(WorkerCommand::DeleteSensor, [this] { deletion(RadioDevice::Sensor); });
    on(WorkerCommand::DeleteKeyFob, [this] { deletion(RadioDevice::KeyFob); });
    on(WorkerCommand::DeleteKeypad, [this] { deletion(RadioDevice::Keypad); });
    on(WorkerCommand::DeleteRelay, [this] { deletion(RadioDevice::Relay); });
}

// Looks only at direct children; null before attach().
TEnrolmentEngine *TEnrolmentEngine::of(TDevVelmar &dev)
{
    return dev.findChild<TEnrolmentEngine *>(QLatin1String(kEngineName),
                                             Qt::FindDirectChildrenOnly);
}

// Accepts a request only during a live session and with its number in 1..deviceCount(kind). For
// example, key fob 17 is rejected because the count is 16.
bool TEnrolmentEngine::acceptable(const RadioEnrolment::Request &request) const
{
    return sessionUp() && request.number >= 1 &&
           request.number <= RadioSearch::deviceCount(request.kind);
}

// A live session is a worker that exists, runs and has not been asked to stop.
bool TEnrolmentEngine::sessionUp() const
{
    const TModem *w = m_dev->worker();
    return w && w->isRunning() && !w->stopRequested();
}

// Remembers the page's top-level window as the parent of later dialogs and confirmations. The
// dialog is created once, with the window known at that time, and its signals are connected only
// then; later calls reuse it.
SearchMessageDialog *TEnrolmentEngine::dialogNear(QWidget *page)
{
    if (page)
        m_window = page->window();
    if (!m_dialog) {
        m_dialog = new SearchMessageDialog(m_window);
        connect(m_dialog, &SearchMessageDialog::searchChosen, this, &TEnrolmentEngine::searchChosen);
        connect(m_dialog, &SearchMessageDialog::cancelRequested, this,
                &TEnrolmentEngine::closedAsCancel);
    }
    return m_dialog;
}

void TEnrolmentEngine::add(QWidget *page, const RadioEnrolment::Request &request)
{
    if (!acceptable(request))
        return;
    SearchMessageDialog *d = dialogNear(page);
    Job job{request, false, 5, d};
    {
        std::lock_guard lock(m_mutex);
        // m_jobs is keyed by kind, so each kind has at most one pending job and a new insert
        // replaces the old one. The mutex guards it because takeJob() reads the same map.
        m_jobs.insert(int(request.kind), job);
    }
    const QString text = RadioSearch::searchingText(request.kind);
    // This path applies only to sensors, when a config is set and its "advanceAdd" option is on.
    // No command is posted here.
    if (request.kind == RadioDevice::Sensor && settings.config &&
        RadioEnrolment::optionOn(
            settings.config->value(QStringLiteral("formMessage"), QStringLiteral("advanceAdd")))) {
        // The installer chooses first; searchChosen() posts the search.
        d->openChoice(text);
        return;
    }
    // The relay search shows the dialog itself once the panel listens.
    if (request.kind != RadioDevice::Relay)
        d->openSearch(text);
    // acceptable() already proved through sessionUp() that the worker exists.
    m_dev->worker()->SetCommand(addCommand(request.kind));
}

// Updates only the pending sensor job; without one, nothing is posted. The period text is clamped,
// so "70" gives 60 and "" gives 5.
void TEnrolmentEngine::searchChosen(bool customPeriod)
{
    if (!sessionUp() || !m_dialog)
        return;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_jobs.find(int(RadioDevice::Sensor));
        if (it == m_jobs.end())
            return;
        it->customPeriod = customPeriod;
        it->periodSeconds = RadioSearch::periodSeconds(m_dialog->periodText());
    }
    m_dev->worker()->SetCommand(WorkerCommand::AddSensor);
}

// Sets the device's cancel flag only while the session is live.
void TEnrolmentEngine::closedAsCancel()
{
    if (sessionUp())
        m_dev->CancelRequested = true;
}

void TEnrolmentEngine::remove(QWidget *page, const RadioEnrolment::Request &request)
{
    if (!acceptable(request))
        return;
    // Kept so that confirm() and later dialogs still have a parent when page is null.
    if (page)
        m_window = page->window();
    // While a search shows its dialog, its slot's button is not a deletion.
    const bool searching = m_dialog && m_dialog->isVisible();
    switch (request.kind) {
    case RadioDevice::Sensor:
        if (!searching)
            confirm(page, QMessageBox::Warning,
                    QStringLiteral("Вы уверены, что хотите удалить радиодатчик?"), request.kind,
                    request);
        break;
    case RadioDevice::KeyFob:
        if (!searching)
            confirm(page, QMessageBox::Warning,
                    QStringLiteral("Вы уверены, что хотите удалить брелок № ") +
                        QString::number(request.number),
                    request.kind, request);
        break;
    case RadioDevice::Keypad:
        if (!searching)
            confirm(page, QMessageBox::Warning,
                    QStringLiteral("Вы уверены, что хотите удалить клавиатуру?"), request.kind,
                    request);
        break;
    case RadioDevice::Relay:
        confirm(page, QMessageBox::Question,
                QStringLiteral("Вы действительно хотите удалить радиореле?"), request.kind,
                request);
        break;
    }
}

// The parent falls back to the last remembered window, and the title comes from the parent's
// window or stays empty. No is the default button, so Enter does not delete.
void TEnrolmentEngine::confirm(QWidget *page, int icon, const QString &text, RadioDevice kind,
                               const RadioEnrolment::Request &request)
{
    QWidget *parent = page ? page : m_window.data();
    const QString title = parent ? parent->window()->windowTitle() : QString();
    // open(), not exec(): the window keeps serving the queue meanwhile.
    auto *box = new QMessageBox(QMessageBox::Icon(icon), title, text,
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setObjectName(QStringLiteral("enrolDeleteQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    // Only Yes during a live session goes on. The job is stored before the command is posted, so
    // the worker finds it. The job holds m_dialog, which is still null when no add has happened
    // yet.
    connect(box, &QMessageBox::finished, this, [this, box, kind, request](int) {
        if (box->clickedButton() != box->button(QMessageBox::Yes) || !sessionUp())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_jobs.insert(int(kind), Job{request, false, 5, m_dialog});
        }
        m_dev->worker()->SetCommand(deleteCommand(kind));
    });
    box->open();
}

// Returns a copy and leaves the job in the map; gives nullopt when no job of that kind was stored.
std::optional<TEnrolmentEngine::Job> TEnrolmentEngine::takeJob(RadioDevice kind)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_jobs.constFind(int(kind));
    if (it == m_jobs.cend())
        return std::nullopt;
    return *it;
}

// ------------------------------------------------------------ the entry points

namespace RadioEnrolment {

// A second call finds the existing engine and does nothing.
void attach(TDevVelmar *dev)
{
    if (dev && !TEnrolmentEngine::of(*dev))
        new TEnrolmentEngine(dev);
}

// Before attach() there is no engine, so add and remove do nothing.
void add(TDevVelmar &dev, QWidget *page, const Request &request)
{
    if (TEnrolmentEngine *e = TEnrolmentEngine::of(dev))
        e->add(page, request);
}

void remove(TDevVelmar &dev, QWidget *page, const Request &request)
{
    if (TEnrolmentEngine *e = TEnrolmentEngine::of(dev))
        e->remove(page, request);
}

// Points into the engine, so it lives as long as the device does.
Settings *settings(TDevVelmar &dev)
{
    TEnrolmentEngine *e = TEnrolmentEngine::of(dev);
    return e ? &e->settings : nullptr;
}

SearchMessageDialog *dialog(TDevVelmar &dev)
{
    TEnrolmentEngine *e = TEnrolmentEngine::of(dev);
    return e ? e->dialog() : nullptr;
}

// Trims first and compares "true" without regard to case, so "TRUE" and " 1 " are on, while "yes"
// is off.
bool optionOn(const QString &value)
{
    const QString v = value.trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

} // namespace RadioEnrolment

#pragma once

#include "RadioEnrolment.h"
#include "RadioSearch.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <mutex>
#include <optional>

class TDevVelmar;
class SearchMessageDialog;

// One per device object (its child): the search dialog, the request the last
// button made for each kind, and the worker commands that act on it.
class TEnrolmentEngine : public QObject
{
    Q_OBJECT
public:
    explicit TEnrolmentEngine(TDevVelmar *dev);
    static TEnrolmentEngine *of(TDevVelmar &dev);

    RadioEnrolment::Settings settings;

    // Main thread.
    void add(QWidget *page, const RadioEnrolment::Request &request);
    void remove(QWidget *page, const RadioEnrolment::Request &request);
    SearchMessageDialog *dialog() const { return m_dialog; }

    // Worker thread: commands 17, 19, 37 / 30 / 18, 20, 31, 38.
    void search(RadioDevice kind);
    void relaySearch();
    void deletion(RadioDevice kind);

private:
    // What a worker command acts on, as the main thread left it.
    struct Job
    {
        RadioEnrolment::Request request;
        bool customPeriod = false;
        int periodSeconds = 5;
        SearchMessageDialog *dialog = nullptr;
    };

    bool sessionUp() const;
    // A session, and a number the kind has.
    bool acceptable(const RadioEnrolment::Request &request) const;
    SearchMessageDialog *dialogNear(QWidget *page);
    void confirm(QWidget *page, int icon, const QString &text, RadioDevice kind,
                 const RadioEnrolment::Request &request);
    void searchChosen(bool customPeriod);
    void closedAsCancel();
    std::optional<Job> takeJob(RadioDevice kind);

    // Worker side.
    QString collectPiece(const QString &marker);
    bool halted() const;
    void show(const Job &job, const QString &message, const QString &caption);
    void closeIfStopped(const Job &job);
    void reveal(const Job &job);
    void tellAdded(RadioDevice kind, int number, QChar typeCode);
    void tellPresent(RadioDevice kind, int number);
    void tellDeleted(RadioDevice kind, int number);
    QString shownMode();
    bool toWorkingMode(RadioDevice kind);

    TDevVelmar *m_dev;
    QPointer<SearchMessageDialog> m_dialog;
    QPointer<QWidget> m_window;
    std::mutex m_mutex;
    QHash<int, Job> m_jobs; // by kind
};

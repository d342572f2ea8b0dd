#pragma once

#include "ui/PlaceholderPage.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A page standing for a real one: records what the framework asked of it.
class RecordingPage : public TPlaceholderPage
{
    Q_OBJECT
public:
    explicit RecordingPage(int code, QStringList *calls, QWidget *parent = nullptr);

    void clearPage(int, int) override { note(QStringLiteral("clear")); }
    void resetMarks() override { note(QStringLiteral("marks")); }
    void defaults() override { note(QStringLiteral("defaults")); }
    void prepareRead() override { note(QStringLiteral("reset")); }
    bool childPagePresent(int code) const override { return presentRelays.contains(code); }

    QList<int> presentRelays;

private:
    void note(const QString &what);
    QStringList *m_calls;
};

// Every page of the program, placeholders unless a factory gives one.
QList<TPageBase *> makePages(const std::function<TPageBase *(int code)> &factory = {});

// Runs fn with the next modal widget once it shows (polling, bounded).
void onNextModal(const std::function<void(QWidget *)> &fn, int timeoutMs = 5000);

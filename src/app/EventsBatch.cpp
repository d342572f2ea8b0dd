// Batch mode's event verbs: the history text file, the exports of the
// history read this session and of the online log, and listening for
// receptions for a while.
#include "BatchMode.h"

#include "pages/comms/EventFilterBar.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "pages/comms/HistoryPage.h"
#include "pages/comms/OnlineLogPage.h"
#include "ui/MainWindow.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

// These four names are also the only ones parseEventOption answers for.
QStringList BatchMode::eventOptionsWithValue()
{
    return {QStringLiteral("--history-from"), QStringLiteral("--history-to"),
            QStringLiteral("--history-class"), QStringLiteral("--history-partition")};
}

// Returns nullopt for a name that is not one of the four, true after storing the value into
// options.eventFilter, or false with *message set when the value does not parse.
std::optional<bool> BatchMode::parseEventOption(const QString &name, const QString &value,
                                                BatchOptions &options, QString *message)
{
    // Writes the text only when a message pointer was given and always yields false, so each
    // branch can return it directly.
    const auto error = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    EventFilter::Filter &f = options.eventFilter;
    if (name == QLatin1String("--history-from") || name == QLatin1String("--history-to")) {
        // The flag tells parseTime which end of the range is meant; by the help text, a date
        // without a time given to --history-to reaches to the end of that day.
        const bool to = name == QLatin1String("--history-to");
        const auto t = EventFilter::parseTime(value, to);
        if (!t)
            return error(QStringLiteral("%1: дата и время вида 2026-12-01 или "
                                        "\"2026-12-01 10:00\" (или 01.12.2026 10:00)")
                             .arg(name));
        (to ? f.to : f.from) = *t;
        return true;
    }
    if (name == QLatin1String("--history-class")) {
        // A comma list such as "alarm,,test" gives two items, empty parts being dropped; each
        // known class is added to the filter, and the first unknown item stops with an error
        // naming it, leaving the classes added before it in place.
        for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto c = EventFilter::parseClass(item);
            if (!c)
                return error(QStringLiteral("--history-class: alarm, restore, trouble, arm, "
                                            "test или other (можно через запятую), не %1")
                                 .arg(item));
            f.addClass(*c);
        }
        // Checked after the loop: a value with no items, such as ",", adds no class and is refused
        // when no class was added before.
        if (!f.classes)
            return error(QStringLiteral("--history-class: не указан класс событий"));
        return true;
    }
    if (name == QLatin1String("--history-partition")) {
        bool ok = false;
        // Surrounding spaces are trimmed; "7" passes, while "-1", "256" or "x" are refused.
        const int n = value.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return error(QStringLiteral("--history-partition: номер раздела от 0 до 255"));
        f.partition = n;
        return true;
    }
    return std::nullopt;
}

QString BatchMode::eventOptionsHelp()
{
    return QStringLiteral(
        "  --history-from TIME  в экспорт истории и журнала online - события с этого времени\n"
        "                       (2026-12-01, \"2026-12-01 10:00\", 01.12.2026 10:00)\n"
        "  --history-to TIME    ... и по это время (дата без времени - до конца дня)\n"
        "  --history-class LIST только классы событий: alarm, restore, trouble, arm, test,\n"
        "                       other (через запятую)\n"
        "  --history-partition N  только события раздела N (журнал online - без разделов)\n");
}

// Both pages are looked up up front; either may be null, and each case checks only the one it
// uses. An empty argument stays an empty path, any other is made absolute against the current
// directory, so the messages show the full path.
bool TBatchRunner::eventsStep(const BatchStep &step)
{
    auto *history = qobject_cast<HistoryPage *>(m_form->page(PageCode::History));
    auto *online = qobject_cast<OnlineLogPage *>(m_form->page(PageCode::OnlineLog));
    const QString path =
        step.argument.isEmpty() ? QString() : QFileInfo(step.argument).absoluteFilePath();
    switch (step.kind) {
    case BatchStep::HistoryToFile: {
        if (!history)
            return fail(QStringLiteral("Страница истории недоступна"));
        if (!m_form->hasSession())
            return fail(QStringLiteral("Нет соединения с панелью"));
        // The file is set on the page before the worker is told to read from the start; the page's
        // result is read only after waitForCommand returns true.
        history->setHistoryFile(path);
        m_form->worker()->SetCommand(WorkerCommand::HistoryFromStart);
        if (!waitForCommand(BulkBoundMs))
            return false;
        const HistoryPage::FileResult r = history->lastFileResult();
        if (!r.ok)
            return fail(r.error);
        if (infoOut)
            infoOut(
                QStringLiteral("История записана в файл %1 (%2 записей)").arg(path).arg(r.records));
        return true;
    }
    case BatchStep::ExportHistory: {
        if (!history)
            return fail(QStringLiteral("Страница истории недоступна"));
        QString error;
        history->setFilter(m_options.eventFilter);
        if (!history->exportSession(path, &error))
            return fail(error);
        if (infoOut) {
            // The session table's first row is not counted as a record; while the page filters,
            // the message gives the rows kept and the session's total.
            const qsizetype shown = history->sessionTable().size() - 1;
            infoOut(history->filtering()
                        ? QStringLiteral("История сеанса сохранена в файл %1 (%2 из %3 записей)")
                              .arg(path)
                              .arg(shown)
                              .arg(history->sessionCount())
                        : QStringLiteral("История сеанса сохранена в файл %1 (%2 записей)")
                              .arg(path)
                              .arg(shown));
        }
        return true;
    }
    case BatchStep::Listen: {
        if (!online)
            return fail(QStringLiteral("Журнал событий онлайн недоступен"));
        if (!m_form->hasSession())
            return fail(QStringLiteral("Нет соединения с панелью"));
        // The wait lasts step.code seconds in a local loop that keeps serving the window: a value
        // of 10 arms a 10000 ms single-shot quit.
        online->setListening(true);
        QEventLoop loop;
        QTimer::singleShot(step.code * 1000, &loop, &QEventLoop::quit);
        // A session that ends meanwhile ends the wait too.
        QTimer watch;
        // Checked every 200 ms, so a lost session ends the wait at most that long after it ends.
        connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!sessionAlive())
                loop.quit();
        });
        watch.start(200);
        loop.exec();
        if (m_form)
            online->setListening(false);
        // Whatever the queue holds is drained before the session is checked, and a session lost
        // during the wait fails the step.
        m_form->queue()->DrainQueue();
        if (!sessionAlive())
            return fail(QStringLiteral("Связь с панелью потеряна"));
        return true;
    }
    case BatchStep::ExportOnline: {
        if (!online)
            return fail(QStringLiteral("Журнал событий онлайн недоступен"));
        m_form->queue()->DrainQueue();
        // The log knows no partitions: only time and class apply to it.
        EventFilter::Filter f = m_options.eventFilter;
        f.partition.reset();
        online->setFilter(f);
        bool ended = false;
        bool ok = false;
        QString error;
        QEventLoop loop;
        // The callback may run before exportTo returns; ended records that, so the loop is entered
        // only when the callback is still to come, since a quit already spent would leave exec
        // waiting for nothing.
        online->exportTo(path, [&](bool good, const QString &why) {
            ended = true;
            ok = good;
            error = why;
            loop.quit();
        });
        if (!ended)
            loop.exec();
        // An empty reason from the callback is replaced by a message naming the path.
        if (!ok)
            return fail(error.isEmpty() ? QStringLiteral("Не удалось записать файл %1").arg(path)
                                        : error);
        if (infoOut)
            infoOut(QStringLiteral("Журнал событий онлайн сохранен в файл %1 (%2 из %3 записей)")
                        .arg(path)
                        .arg(online->shownCount())
                        .arg(online->rowTotal()));
        return true;
    }
    // Kinds other than the four event verbs return false here without calling fail.
    default:
        return false;
    }
}

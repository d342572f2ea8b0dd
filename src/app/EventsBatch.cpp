// Batch mode's event verbs: the history text file, the exports of the
// history read this session and of the online log, and listening for
// receptions for a while.
#include "BatchMode.h"

#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "pages/comms/f_History.h"
#include "pages/comms/f_Honline.h"
#include "ui/MainForm.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

bool TBatchRunner::eventsStep(const BatchStep &step)
{
    auto *history = qobject_cast<TformHistory *>(m_form->page(PageCode::History));
    auto *online = qobject_cast<TformHonline *>(m_form->page(PageCode::OnlineLog));
    const QString path =
        step.argument.isEmpty() ? QString() : QFileInfo(step.argument).absoluteFilePath();
    switch (step.kind) {
    case BatchStep::HistoryToFile: {
        if (!history)
            return fail(QStringLiteral("Страница истории недоступна"));
        if (!m_form->hasSession())
            return fail(QStringLiteral("Нет соединения с панелью"));
        history->setHistoryFile(path);
        m_form->worker()->SetCommand(WorkerCommand::HistoryFromStart);
        if (!waitForCommand(BulkBoundMs))
            return false;
        const TformHistory::FileResult r = history->lastFileResult();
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
        if (!history->exportSession(path, &error))
            return fail(error);
        if (infoOut)
            infoOut(QStringLiteral("История сеанса сохранена в файл %1 (%2 записей)")
                        .arg(path)
                        .arg(history->sessionTable().size() - 1));
        return true;
    }
    case BatchStep::Listen: {
        if (!online)
            return fail(QStringLiteral("Журнал событий онлайн недоступен"));
        if (!m_form->hasSession())
            return fail(QStringLiteral("Нет соединения с панелью"));
        online->setListening(true);
        QEventLoop loop;
        QTimer::singleShot(step.code * 1000, &loop, &QEventLoop::quit);
        // A session that ends meanwhile ends the wait too.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!sessionAlive())
                loop.quit();
        });
        watch.start(200);
        loop.exec();
        if (m_form)
            online->setListening(false);
        m_form->queue()->DrainQueue();
        if (!sessionAlive())
            return fail(QStringLiteral("Связь с панелью потеряна"));
        return true;
    }
    case BatchStep::ExportOnline: {
        if (!online)
            return fail(QStringLiteral("Журнал событий онлайн недоступен"));
        m_form->queue()->DrainQueue();
        bool ended = false;
        bool ok = false;
        QString error;
        QEventLoop loop;
        online->exportTo(path, [&](bool good, const QString &why) {
            ended = true;
            ok = good;
            error = why;
            loop.quit();
        });
        if (!ended)
            loop.exec();
        if (!ok)
            return fail(error.isEmpty() ? QStringLiteral("Не удалось записать файл %1").arg(path)
                                        : error);
        if (infoOut)
            infoOut(QStringLiteral("Журнал событий онлайн сохранен в файл %1").arg(path));
        return true;
    }
    default:
        return false;
    }
}

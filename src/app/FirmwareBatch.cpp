// Batch mode's firmware verbs: the same window and jobs as the menus, the
// installer's confirmation taken as given.
#include "BatchMode.h"

#include "firmware/FirmwareUpdater.h"
#include "firmware/HexFile.h"
#include "firmware/FirmwareUpdateWindow.h"
#include "link/DevVelmar.h"
#include "link/OutArray.h"
#include "ui/MainWindow.h"

#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Serves the window until the job's end signal, or the bound.
template <typename Signal> bool waitFor(TFirmwareUpdater *updater, Signal signal, int boundMs)
{
    // The end signal is connected before the timer and exec, so only that signal sets ended; the
    // bound's quit leaves it false. The loop is the connection's context, so the connection is
    // dropped when the loop is destroyed on return.
    QEventLoop loop;
    bool ended = false;
    QObject::connect(updater, signal, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ended;
}

// Scans the log memo from the last line back to the first one containing the text, and returns
// that line from the text onward, dropping whatever precedes it; empty when no line matches.
QString lastLogLine(MainWindow *form, const QString &startsWith)
{
    const QStringList lines = form->logMemo()->toPlainText().split(QLatin1Char('\n'));
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).contains(startsWith))
            return lines.at(i).mid(lines.at(i).indexOf(startsWith));
    return {};
}
} // namespace

// The session is checked before either path: UpdateFirmware goes through the installed image check
// and the update window, and every other kind reads step.argument as a hex file.
bool TBatchRunner::firmwareStep(const BatchStep &step)
{
    TFirmwareUpdater *updater = TFirmwareUpdater::of(m_form);
    if (!updater)
        return fail(QStringLiteral("Обновление прошивки недоступно"));
    if (!m_form->hasSession())
        return fail(QStringLiteral("Нет соединения с панелью"));

    if (step.kind == BatchStep::UpdateFirmware) {
        // NotNeeded counts as success with nothing sent; only Offered goes on to the window.
        switch (updater->check()) {
        case TFirmwareUpdater::Check::NoSession:
            return fail(QStringLiteral("Нет соединения с панелью"));
        case TFirmwareUpdater::Check::NoImage:
            return fail(QStringLiteral("Не найдена подходящая пошивка"));
        case TFirmwareUpdater::Check::NotNeeded:
            if (infoOut)
                infoOut(QStringLiteral("Прошивка панели %1 не старше установленной: обновление "
                                       "не требуется")
                            .arg(m_form->device()->id.FirmwareText));
            return true;
        case TFirmwareUpdater::Check::Offered:
            break;
        }
        if (!updater->offer(true))
            return fail(QStringLiteral("Окно перепрошивки не открылось"));
        FirmwareUpdateWindow *window = updater->window();
        // Clicks the update button as the installer would; when the window is already Finished
        // right after the click, no wait is needed.
        window->btnUpdateVer->click();
        const bool ended = window->state == FirmwareUpdateWindow::Finished ||
                           waitFor(updater, &TFirmwareUpdater::imageJobEnded, FirmwareBoundMs);
        // Sent needs both an end within FirmwareBoundMs and a Sent outcome; the status text is
        // taken before the window is closed.
        const bool sent = ended && updater->imageOutcome() == TFirmwareUpdater::Outcome::Sent;
        const QString status = updater->statusText();
        if (!ended)
            window->btnExit->click(); // stops the transfer
        window->btnExit->click();     // leaves, ending the session
        // With an empty status, the failure is reported as the panel not answering in time.
        if (!sent)
            return fail(status.isEmpty() ? QStringLiteral("Превышено время ожидания ответа панели")
                                         : status);
        if (infoOut)
            infoOut(status);
        return true;
    }

    QFile file(step.argument);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось открыть файл: %1").arg(step.argument));
    // At most 16 MiB of the file are read and parsed; a file that parses cleanly must still yield
    // at least one row.
    const HexReadResult hex = readHexFile(file.read(16 * 1024 * 1024));
    // Nobody looks at the rows here: a file that did not read to its end is not sent.
    if (!hex.clean())
        return fail(hex.stopText());
    if (hex.rows.isEmpty())
        return fail(QStringLiteral("В файле прошивки нет данных"));
    // startFile refusing is reported as the session being gone.
    if (!updater->startFile(hex.rows))
        return fail(QStringLiteral("Нет соединения с панелью"));
    // On timeout the running command is stopped before the step fails.
    if (!waitFor(updater, &TFirmwareUpdater::fileJobEnded, FirmwareBoundMs)) {
        m_form->stopCommand();
        return fail(QStringLiteral("Превышено время ожидания ответа панели"));
    }
    // The queue is drained before the outcome is read.
    m_form->queue()->DrainQueue();
    if (updater->fileOutcome() != TFirmwareUpdater::Outcome::Sent) {
        // The failure reason is the last log line from the error marker onward, or a plain message
        // when the log has no such line.
        const QString error = lastLogLine(m_form, QStringLiteral("ОШИБКА! Прошивка не обновлена!"));
        return fail(error.isEmpty() ? QStringLiteral("Прошивка не обновлена") : error);
    }
    if (infoOut)
        infoOut(QStringLiteral("Прошивка из файла отправлена"));
    return true;
}

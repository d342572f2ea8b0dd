#include "BatchMode.h"

#include "AppInfo.h"

#include "audit/SettingsAudit.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/PageRegistry.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"
#include "ui/OperationResult.h"
#include "ui/PageTree.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {
const QString kReadAllDone = QStringLiteral("Чтение всех параметров завершено!");
const QString kWriteAllDone = QStringLiteral("Запись всех параметров завершена!");

void printLine(FILE *out, const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), out);
    std::fflush(out);
}

// Page operations report failures in their own words; these are the words.
bool looksLikeError(const QString &message)
{
    const QString m = message.toLower();
    for (const char *word :
         {"ошиб", "неверн", "не удалось", "нет ответа", "не отвечает", "не записан"})
        if (m.contains(QString::fromUtf8(word)))
            return true;
    return false;
}
} // namespace

bool BatchOptions::quits() const
{
    for (const BatchStep &s : steps)
        if (s.kind == BatchStep::Quit)
            return true;
    return false;
}

QString BatchMode::helpText()
{
    QString text = QStringLiteral(
        "Использование: velmar-config [параметры] [-platform offscreen]\n"
        "\n"
        "Без параметров программа открывает окно и диалог соединения. Команды ниже\n"
        "выполняются по порядку, без участия человека, теми же действиями, что и меню.\n"
        "\n"
        "  --port PORT          подключиться к панели через порт (кабель программирования)\n"
        "  --mode v32|v110      подключаться через GSM-модем на этом порту (с --phone)\n"
        "  --phone NUMBER       номер телефона панели для GSM-модема\n"
        "  --key KEY            мастер-ключ (до 4 символов)\n"
        "  --load FILE          загрузить настройки из файла\n"
        "  --read-all           прочитать все настройки\n"
        "  --write-all          записать все настройки\n"
        "  --read-page CODE     прочитать страницу с кодом CODE (например 16)\n"
        "  --write-page CODE    записать страницу с кодом CODE\n"
        "  --save FILE          сохранить настройки в файл\n"
        "  --compare            сравнить настройки программы с панелью (ничего не пишет);\n"
        "                       различия выводятся в стандартный вывод через табуляцию:\n"
        "                       страница, имя настройки, настройка, в программе, в панели;\n"
        "                       код возврата 3, если различия есть\n"
        "  --verify             после каждой записи прочитать записанное и сравнить;\n"
        "                       настройка, которую панель не приняла, - ошибка\n"
        "  --snapshot-dir DIR   папка снимков настроек панели (перед --write-all)\n"
        "  --no-snapshot        не делать снимок настроек панели перед --write-all\n"
        "  --update-firmware    обновить прошивку панели подходящим установленным образом;\n"
        "                       сеанс после этого завершается (для продолжения снова --port)\n"
        "  --update-firmware-file FILE  отправить в панель прошивку из HEX-файла\n"
        "  --firmware-dir DIR   папка установленных образов прошивки\n"
        "  --history-to-file FILE  записать всю историю событий панели в текстовый файл\n"
        "  --export-history FILE   сохранить историю, прочитанную в этом сеансе\n"
        "                       (--read-page 15, --history-to-file), в файл .xls, .csv\n"
        "                       или .xlsx (по расширению)\n"
        "  --listen SECONDS     слушать события радиоустройств (журнал онлайн) SECONDS секунд\n"
        "  --export-online FILE сохранить журнал событий онлайн в файл .xls, .csv или .xlsx\n"
        "  --log FILE           сохранить журнал обмена в файл при выходе\n"
        "  --config-dir DIR     папка для current.ini и windows.ini\n"
        "  --sms-template FILE  показать шаблон SMS из файла (только в этом запуске)\n"
        "  --quit               отключиться (панель перезагружается) и выйти\n"
        "  --settings-schema    вывести описание настроек (JSON) и выйти; окно не создаётся\n"
        "  --help               эта справка\n"
        "  --version            версия программы\n"
        "\n"
        "Код возврата 0, когда все команды выполнены; иначе не 0, а сообщение\n"
        "об ошибке выводится в стандартный поток ошибок. После неудачной команды\n"
        "следующие не выполняются.\n");
    // The event search and report options follow the event verbs.
    text.insert(text.indexOf(QStringLiteral("  --log FILE")),
                eventOptionsHelp() + reportOptionsHelp() + sitesOptionsHelp());
    return text;
}

BatchMode::Parse BatchMode::parse(const QStringList &arguments, BatchOptions &options,
                                  QString *message)
{
    const auto error = [message](const QString &text) {
        if (message)
            *message = text;
        return Parse::Error;
    };
    const QStringList withValue = {QStringLiteral("--port"),
                                   QStringLiteral("--mode"),
                                   QStringLiteral("--phone"),
                                   QStringLiteral("--key"),
                                   QStringLiteral("--load"),
                                   QStringLiteral("--read-page"),
                                   QStringLiteral("--write-page"),
                                   QStringLiteral("--save"),
                                   QStringLiteral("--log"),
                                   QStringLiteral("--config-dir"),
                                   QStringLiteral("--update-firmware-file"),
                                   QStringLiteral("--firmware-dir"),
                                   QStringLiteral("--sms-template"),
                                   QStringLiteral("--history-to-file"),
                                   QStringLiteral("--export-history"),
                                   QStringLiteral("--listen"),
                                   QStringLiteral("--export-online"),
                                   QStringLiteral("--snapshot-dir")};
    const QStringList extraWithValue =
        eventOptionsWithValue() + reportOptionsWithValue() + sitesOptionsWithValue();
    for (int i = 1; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool hasValue = false;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        const bool takesValue = withValue.contains(name) || extraWithValue.contains(name);
        if (takesValue && !hasValue) {
            if (i + 1 >= arguments.size())
                return error(QStringLiteral("Параметру %1 нужно значение").arg(name));
            value = arguments.at(++i);
        } else if (!takesValue && hasValue) {
            return error(QStringLiteral("Параметр %1 не принимает значения").arg(name));
        }

        std::optional<bool> extra = parseEventOption(name, value, options, message);
        if (!extra)
            extra = parseReportOption(name, value, options, message);
        if (!extra)
            extra = parseSitesOption(name, value, options, message);
        if (extra) {
            if (!*extra)
                return Parse::Error;
            continue;
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            if (message)
                *message = helpText();
            return Parse::Help;
        } else if (name == QLatin1String("--version")) {
            if (message)
                *message = versionText();
            return Parse::Help;
        } else if (name == QLatin1String("--port")) {
            if (value.trimmed().isEmpty())
                return error(QStringLiteral("Не указан порт"));
            options.steps.append({BatchStep::Connect, value.trimmed()});
        } else if (name == QLatin1String("--mode")) {
            if (value == QLatin1String("v32"))
                options.mode = ConnectDialog::ModemV32;
            else if (value == QLatin1String("v110"))
                options.mode = ConnectDialog::ModemV110;
            else if (value == QLatin1String("cable"))
                options.mode = ConnectDialog::Cable;
            else
                return error(QStringLiteral("Неизвестный режим %1 (v32 или v110)").arg(value));
        } else if (name == QLatin1String("--phone")) {
            options.phone = value;
        } else if (name == QLatin1String("--key")) {
            static const QRegularExpression keyRe(
                QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{1,4}")));
            if (!keyRe.match(value).hasMatch())
                return error(QStringLiteral("Мастер-ключ: до 4 символов 0-9, A-F"));
            options.key = value;
            options.keyGiven = true;
        } else if (name == QLatin1String("--load")) {
            options.steps.append({BatchStep::Load, value});
        } else if (name == QLatin1String("--save")) {
            options.steps.append({BatchStep::Save, value});
        } else if (name == QLatin1String("--read-all")) {
            options.steps.append(BatchStep{BatchStep::ReadAll, QString()});
        } else if (name == QLatin1String("--write-all")) {
            options.steps.append(BatchStep{BatchStep::WriteAll, QString()});
        } else if (name == QLatin1String("--read-page") || name == QLatin1String("--write-page")) {
            bool ok = false;
            const int code = value.toInt(&ok);
            if (!ok || !PageRegistry::find(code))
                return error(QStringLiteral("Нет страницы с кодом %1").arg(value));
            options.steps.append(
                {name == QLatin1String("--read-page") ? BatchStep::ReadPage : BatchStep::WritePage,
                 value, code});
        } else if (name == QLatin1String("--log")) {
            options.logFile = value;
        } else if (name == QLatin1String("--config-dir")) {
            options.configDir = value;
        } else if (name == QLatin1String("--update-firmware")) {
            options.steps.append(BatchStep{BatchStep::UpdateFirmware, QString()});
        } else if (name == QLatin1String("--update-firmware-file")) {
            options.steps.append({BatchStep::UpdateFirmwareFile, value});
        } else if (name == QLatin1String("--firmware-dir")) {
            options.firmwareDir = value;
        } else if (name == QLatin1String("--sms-template")) {
            options.smsTemplate = value;
        } else if (name == QLatin1String("--history-to-file")) {
            options.steps.append({BatchStep::HistoryToFile, value});
        } else if (name == QLatin1String("--export-history")) {
            options.steps.append({BatchStep::ExportHistory, value});
        } else if (name == QLatin1String("--export-online")) {
            options.steps.append({BatchStep::ExportOnline, value});
        } else if (name == QLatin1String("--listen")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 24 * 3600)
                return error(QStringLiteral("--listen: число секунд от 1 до 86400"));
            options.steps.append({BatchStep::Listen, value, seconds});
        } else if (name == QLatin1String("--compare")) {
            options.steps.append(BatchStep{BatchStep::Compare, QString()});
        } else if (name == QLatin1String("--verify")) {
            options.verify = true;
        } else if (name == QLatin1String("--no-snapshot")) {
            options.snapshots = false;
        } else if (name == QLatin1String("--snapshot-dir")) {
            if (value.trimmed().isEmpty())
                return error(QStringLiteral("Не указана папка снимков"));
            options.snapshotDir = value;
        } else if (name == QLatin1String("--quit")) {
            options.steps.append(BatchStep{BatchStep::Quit, QString()});
        } else {
            return error(QStringLiteral("Неизвестный параметр %1 (см. --help)").arg(name));
        }
    }
    if (!finishSitesOptions(options, message))
        return Parse::Error;
    if (options.mode != ConnectDialog::Cable && options.phone.isEmpty()) {
        for (const BatchStep &s : options.steps)
            if (s.kind == BatchStep::Connect)
                return error(QStringLiteral("Для GSM-модема нужен --phone"));
    }
    return Parse::Ok;
}

TBatchRunner::TBatchRunner(MainWindow *form, BatchOptions options, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_options(std::move(options))
{
    errorOut = [](const QString &text) { printLine(stderr, text); };
    infoOut = [](const QString &text) { printLine(stdout, text); };
}

bool TBatchRunner::fail(const QString &message)
{
    m_exitCode = 1;
    say(message);
    return false;
}

void TBatchRunner::say(const QString &line)
{
    m_said.append(line);
    if (errorOut)
        errorOut(line);
}

void TBatchRunner::expectOperation()
{
    m_report.reset();
    m_shown.clear();
}

void TBatchRunner::explainOperation()
{
    // The end was posted before the worker went idle; it is waiting here.
    QCoreApplication::sendPostedEvents();
    if (!m_report)
        return;
    const OperationReport &r = *m_report;
    QStringList lines;
    if (!m_shown.isEmpty())
        lines << m_shown;
    // The window's tree marks the pages not read; here they are named.
    if (r.linkLost && !r.planned.isEmpty()) {
        QList<int> done;
        for (int code : r.planned)
            if (r.done.contains(code))
                done << code;
        const QString list =
            done.isEmpty() ? QStringLiteral("нет") : PageRegistry::captionList(done);
        lines << (r.write ? QStringLiteral("Записаны: %1.") : QStringLiteral("Прочитаны: %1."))
                     .arg(list);
    }
    lines += r.reasons;
    for (const QString &line : std::as_const(lines))
        if (!m_said.contains(line))
            say(line);
}

int TBatchRunner::run()
{
    if (!m_form)
        return m_exitCode = 1;
    TOutSinks &sinks = m_form->queue()->sinks();
    const auto previous = sinks.message;
    // Nobody is there to close a message box: messages become lines.
    sinks.message = [this](const QString &text) {
        m_messages.append(text);
        if (looksLikeError(text)) {
            m_exitCode = 1;
            say(text);
        } else if (infoOut) {
            infoOut(text);
        }
    };
    TOperationResult *result = TOperationResult::of(m_form);
    QMetaObject::Connection ended;
    QMetaObject::Connection shown;
    if (result) {
        ended = connect(result, &TOperationResult::operationEnded, this,
                        [this](const OperationReport &r) { m_report = r; });
        shown = connect(result, &TOperationResult::operationShown, this,
                        [this](const QString &, const QString &message) { m_shown = message; });
    }
    m_form->setUnattended(true);
    if (TSettingsAudit *audit = TSettingsAudit::of(m_form)) {
        audit->setVerify(m_options.verify);
        audit->setSnapshots(m_options.snapshots);
        if (!m_options.snapshotDir.isEmpty())
            audit->setSnapshotDir(m_options.snapshotDir);
    }
    for (const BatchStep &step : m_options.steps) {
        m_said.clear();
        if (!m_form || !runStep(step))
            break;
    }
    disconnect(ended);
    disconnect(shown);
    if (m_exitCode != 0 && m_options.quits() && m_form)
        m_form->close();
    // Without "--quit" a person takes over the window.
    if (m_form && !m_options.quits()) {
        m_form->queue()->sinks().message = previous;
        m_form->setUnattended(false);
    }
    return m_exitCode;
}

bool TBatchRunner::runStep(const BatchStep &step)
{
    QString error;
    switch (step.kind) {
    case BatchStep::Connect:
        return recordInSite(step, connectStep(step.argument));
    case BatchStep::Load:
        return loadStep(step.argument);
    case BatchStep::Save:
        return m_form->saveSettingsTo(step.argument, &error) || fail(error);
    case BatchStep::ReadAll:
        return recordInSite(step, bulkStep(false));
    case BatchStep::WriteAll:
        return recordInSite(step, bulkStep(true));
    case BatchStep::ReadPage:
        return recordInSite(step, pageStep(step.code, false));
    case BatchStep::WritePage:
        return pageStep(step.code, true);
    case BatchStep::UpdateFirmware:
    case BatchStep::UpdateFirmwareFile:
        return firmwareStep(step);
    case BatchStep::HistoryToFile:
        return recordInSite(step, eventsStep(step));
    case BatchStep::ExportHistory:
    case BatchStep::Listen:
    case BatchStep::ExportOnline:
        return eventsStep(step);
    case BatchStep::Compare:
        return recordInSite(step, compareStep());
    case BatchStep::Report:
    case BatchStep::DiffDefaults:
        return reportStep(step);
    case BatchStep::Sites:
    case BatchStep::SiteVersions:
    case BatchStep::SiteVersion:
    case BatchStep::SiteVersionSave:
    case BatchStep::SitesImport:
        return sitesStep(step);
    case BatchStep::Quit:
        m_form->close();
        return true;
    }
    return false;
}

bool TBatchRunner::loadStep(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Файл не найден: %1").arg(path));
    QString error;
    bool blank = false;
    if (!m_form->loadSettingsFrom(path, &error, &blank))
        return fail(error);
    if (blank && errorOut)
        errorOut(QStringLiteral("Файл настроек %1 пуст: страницы приняли значения по умолчанию")
                     .arg(path));
    return true;
}

bool TBatchRunner::connectStep(const QString &port)
{
    ConnectDialog *dlg = m_form->connectDialog();
    dlg->setConnectMode(m_options.mode);
    dlg->setPortText(port);
    if (m_options.mode != ConnectDialog::Cable)
        dlg->setPhoneText(m_options.phone);
    if (m_options.keyGiven)
        dlg->setMasterKey(m_options.key);
    // A silent line takes half a minute to give up: say what is going on.
    QString shown;
    const QMetaObject::Connection progress =
        connect(m_form, &MainWindow::connectProgress, this, [this, &shown](const QString &text) {
            shown = text;
            if (errorOut)
                errorOut(text);
        });
    const bool connected = m_form->connectCommand(MainWindow::ConnectHow::Unattended);
    disconnect(progress);
    if (connected)
        return true;
    // The dialog's last text is the failure; it was printed already.
    if (m_form->lastConnectMessage() == shown) {
        m_exitCode = 1;
        return false;
    }
    return fail(m_form->lastConnectMessage());
}

bool TBatchRunner::sessionAlive() const
{
    return m_form && m_form->worker() && !m_form->worker()->isFinished();
}

bool TBatchRunner::waitForCommand(int boundMs)
{
    const auto done = [this] {
        if (!sessionAlive())
            return true;
        return m_form->worker()->CurrentCommand() == 0 && !m_form->device()->BulkRunning;
    };
    QElapsedTimer clock;
    clock.start();
    if (!done()) {
        QEventLoop loop;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (done() || clock.elapsed() > boundMs)
                loop.quit();
        });
        tick.start(20);
        loop.exec();
    }
    if (m_form)
        m_form->queue()->DrainQueue();
    if (!done()) {
        m_form->stopCommand();
        return fail(QStringLiteral("Превышено время ожидания ответа панели"));
    }
    if (!sessionAlive())
        return fail(QStringLiteral("Связь с панелью потеряна"));
    return true;
}

bool TBatchRunner::pageStep(int code, bool write)
{
    if (!m_form->hasSession())
        return fail(QStringLiteral("Нет соединения с панелью"));
    if (!m_form->tree()->hasPage(code))
        return fail(QStringLiteral("Страницы с кодом %1 нет у этой панели").arg(code));
    if (!m_form->tree()->selectPage(code))
        return fail(QStringLiteral("Страница с кодом %1 недоступна").arg(code));
    QAction *action = m_form->action(write ? MainWindow::CmdWrite : MainWindow::CmdRead);
    if (!action->isEnabled())
        return fail(QStringLiteral("Страницу с кодом %1 нельзя %2")
                        .arg(code)
                        .arg(write ? QStringLiteral("записать") : QStringLiteral("прочитать")));
    const qsizetype before = m_messages.size();
    expectOperation();
    action->trigger();
    if (!waitForCommand(PageBoundMs)) {
        explainOperation();
        return false;
    }
    for (qsizetype i = before; i < m_messages.size(); ++i)
        if (looksLikeError(m_messages.at(i))) {
            m_exitCode = 1; // already printed by the message sink
            explainOperation();
            return false;
        }
    if (!m_form->device()->lastOperationOk) {
        fail(write ? QStringLiteral("Ошибка при записи страницы с кодом %1").arg(code)
                   : QStringLiteral("Ошибка при чтении страницы с кодом %1").arg(code));
        explainOperation();
        return false;
    }
    return true;
}

bool TBatchRunner::bulkStep(bool write)
{
    if (!m_form->hasSession())
        return fail(QStringLiteral("Нет соединения с панелью"));
    QAction *action = m_form->action(write ? MainWindow::CmdWriteAll : MainWindow::CmdReadAll);
    if (!action->isEnabled())
        return fail(QStringLiteral("Команда \"%1\" сейчас недоступна").arg(action->text()));
    const qsizetype before = m_messages.size();
    expectOperation();
    action->trigger();
    if (!waitForCommand(BulkBoundMs)) {
        explainOperation();
        return false;
    }
    bool finished = false;
    for (qsizetype i = before; i < m_messages.size(); ++i) {
        if (looksLikeError(m_messages.at(i))) {
            m_exitCode = 1;
            explainOperation();
            return false;
        }
        finished = finished || m_messages.at(i) == (write ? kWriteAllDone : kReadAllDone);
    }
    if (!finished) {
        fail(write ? QStringLiteral("Запись всех параметров прервана")
                   : QStringLiteral("Чтение всех параметров прервано"));
        explainOperation();
        return false;
    }
    // Pages report their failures in the log; the device keeps the verdict.
    if (!m_form->device()->lastOperationOk) {
        fail(write ? QStringLiteral("Ошибка при записи настроек (см. журнал обмена)")
                   : QStringLiteral("Ошибка при чтении настроек (см. журнал обмена)"));
        explainOperation();
        return false;
    }
    return true;
}

bool TBatchRunner::compareStep()
{
    if (!m_form->hasSession())
        return fail(QStringLiteral("Нет соединения с панелью"));
    TSettingsAudit *audit = TSettingsAudit::of(m_form);
    if (!audit || !audit->compare())
        return fail(QStringLiteral("Команда \"Сравнить с панелью\" сейчас недоступна"));
    if (!waitForCommand(BulkBoundMs))
        return false;
    if (!audit->lastCompareOk())
        return fail(audit->lastCompareError().isEmpty()
                        ? QStringLiteral("Сравнение с панелью прервано")
                        : audit->lastCompareError());
    const QList<SettingDiff> diffs = audit->lastDifferences();
    for (const SettingDiff &d : diffs)
        if (infoOut)
            infoOut(differenceLine(d));
    // Standard output keeps its one line per difference.
    if (!audit->lastLeftOut().isEmpty() && errorOut)
        errorOut(audit->lastLeftOut());
    // Differences are an answer, not a failure: the steps go on.
    if (!diffs.isEmpty() && m_exitCode == 0)
        m_exitCode = 3;
    return true;
}

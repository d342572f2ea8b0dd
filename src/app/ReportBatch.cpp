// Batch mode's settings report and the list of settings changed from the
// factory defaults.
#include "BatchMode.h"

#include "report/DefaultsDiff.h"
#include "report/ReportTools.h"
#include "report/SettingsReport.h"
#include "ui/MainWindow.h"

#include <QFileInfo>

// The report options that consume the next argument; "--diff-defaults" is missing here because it
// takes no value.
QStringList BatchMode::reportOptionsWithValue()
{
    return {QStringLiteral("--report"), QStringLiteral("--installer")};
}

// Returns nullopt when the name is not a report option, so the caller can try other groups; false
// with a message on a bad value; true once the option is recorded.
std::optional<bool> BatchMode::parseReportOption(const QString &name, const QString &value,
                                                 BatchOptions &options, QString *message)
{
    if (name == QLatin1String("--report")) {
        // Only the case-folded suffix decides: "Out.PDF" and "a.htm" pass, while "out.txt" or a
        // name with no suffix is rejected.
        const QString suffix = QFileInfo(value).suffix().toLower();
        if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") &&
            suffix != QLatin1String("htm")) {
            if (message)
                *message = QStringLiteral("--report: файл .pdf или .html");
            return false;
        }
        options.steps.append({BatchStep::Report, value});
        return true;
    }
    if (name == QLatin1String("--installer")) {
        // The installer is not a step: it applies to every report step of the run, whatever their
        // position.
        options.installer = value.trimmed();
        return true;
    }
    if (name == QLatin1String("--diff-defaults")) {
        options.steps.append(BatchStep{BatchStep::DiffDefaults, QString()});
        return true;
    }
    return std::nullopt;
}

QString BatchMode::reportOptionsHelp()
{
    return QStringLiteral(
        "  --report FILE        отчёт о настройках (.pdf или .html): панель и все страницы,\n"
        "                       коды и пароли - ****\n"
        "  --installer NAME     имя монтажника в отчёте (запоминается)\n"
        "  --diff-defaults      вывести настройки, отличные от заводских, через табуляцию:\n"
        "                       страница, настройка, по умолчанию, значение\n");
}

// Runs one Report or DiffDefaults step and fails when the window has no report tools.
bool TBatchRunner::reportStep(const BatchStep &step)
{
    TReportTools *tools = TReportTools::of(m_form);
    if (!tools)
        return fail(QStringLiteral("Отчёты недоступны"));
    if (step.kind == BatchStep::DiffDefaults) {
        // Each difference becomes one tab-separated line on infoOut; nothing is written to the
        // config or to a file, and without infoOut the rows are computed and dropped.
        const QList<DefaultsDiff::Row> rows = DefaultsDiff::differences(m_form, tools->factory());
        for (const DefaultsDiff::Row &row : rows)
            if (infoOut)
                infoOut(DefaultsDiff::line(row));
        return true;
    }
    IniFile &config = m_form->config().ini();
    // The remembered installer is the default; a non-empty "--installer" overrides it and is
    // stored in the config, so later runs reuse it without the option.
    QString installer = SettingsReport::rememberedInstaller(config);
    if (!m_options.installer.isEmpty()) {
        installer = m_options.installer;
        SettingsReport::rememberInstaller(config, installer);
    }
    // The absolute path goes to both the writer and the success message, so the message names the
    // exact file whatever the working folder.
    const QString path = QFileInfo(step.argument).absoluteFilePath();
    QString error;
    if (!SettingsReport::write(path, SettingsReport::collect(m_form, installer), &error))
        return fail(error);
    if (errorOut)
        errorOut(QStringLiteral("Отчёт о настройках записан в файл %1").arg(path));
    return true;
}

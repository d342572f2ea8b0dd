#include "AppInfo.h"
#include "BatchMode.h"
#include "PageGrab.h"
#include "Pages.h"
#include "Schemas.h"
#include "SitesTools.h"

#include "audit/EditMarks.h"
#include "audit/SettingsAudit.h"

#include "firmware/FirmwareUpdater.h"
#include "pages/comms/SmsPage.h"
#include "pages/radio/RadioEnrolment.h"
#include "pages/radio/RelayTemplatesDialog.h"
#include "report/ReportTools.h"
#include "settings/ConfigPaths.h"
#include "ui/FileDialogTexts.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>

namespace {

// scripts/screenshots.sh: pictures of every page once the steps are done.
int grabPages(MainWindow *window, const QString &folder, int status)
{
    QString error;
    const QStringList files = PageGrab::grabAll(window, folder, &error);
    std::fprintf(stderr, "%lld pictures in %s\n", static_cast<long long>(files.size()),
                 qPrintable(folder));
    if (!error.isEmpty()) {
        std::fputs((error + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // The help and the version need no display: answer them before the GUI starts.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(BatchMode::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(versionText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        // For scripts and servers: no window, no widget.
        if (arg == "--settings-schema") {
            std::fputs(settingsSchemaJson().constData(), stdout);
            return 0;
        }
    }
    // Qt's own file dialogs speak the program's language on every system.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmar-config"));
    QApplication::setApplicationVersion(programVersion());
    // Qt's own dialogs and buttons speak the program's language.
    installQtRussian();
    FileDialogTexts::install(&app);

    BatchOptions options;
    QString message;
    switch (BatchMode::parse(QApplication::arguments(), options, &message)) {
    case BatchMode::Parse::Help:
        std::fputs(message.toLocal8Bit().constData(), stdout);
        return 0;
    case BatchMode::Parse::Error:
        std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return 2;
    case BatchMode::Parse::Ok:
        break;
    }
    if (!options.configDir.isEmpty())
        setConfigDir(options.configDir);
    if (!options.smsTemplate.isEmpty())
        SmsPage::setStartTemplate(options.smsTemplate);

    MainWindow window(createPages());
    window.onRelayTemplates = [&window] { RelayTemplatesDialog::openFor(&window); };
    auto *firmware = new TFirmwareUpdater(&window);
    if (!options.firmwareDir.isEmpty())
        firmware->loadImages(options.firmwareDir);
    // The device pages' add and delete buttons run through the one enrolment engine.
    RadioEnrolment::attach(window.device());
    RadioEnrolment::settings(*window.device())->config = &window.config().ini();
    // Compare, read-back after writing and snapshots before write-all.
    new TSettingsAudit(&window, createPage);
    // Edits not yet written: marks, and a question before they could be lost.
    new TEditMarks(&window);
    // The settings report and the list of changes from the factory defaults.
    new TReportTools(&window, createPage);
    // The register of sites: its window from the menu and the tool bar.
    new TSitesTools(&window, options.sitesDb);
    const bool batch = !options.steps.isEmpty();
    window.setAutoConnect(!batch);
    window.show();
    // The first activation opens the connection dialog; ask for it even
    // where no window manager hands it out.
    if (!batch)
        window.activateWindow();

    TBatchRunner runner(&window, options);
    if (batch) {
        QTimer::singleShot(0, &window, [&] {
            runner.run();
            if (options.quits())
                QCoreApplication::exit(runner.exitCode());
            else if (const QString grab = PageGrab::folderFromEnvironment(); !grab.isEmpty())
                QCoreApplication::exit(grabPages(&window, grab, runner.exitCode()));
        });
    }
    int status = app.exec();
    if (batch && runner.exitCode() != 0)
        status = runner.exitCode();
    if (!options.logFile.isEmpty()) {
        QString error;
        if (!window.saveLogTo(options.logFile, &error)) {
            std::fputs((error + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
            status = status ? status : 1;
        }
    }
    return status;
}

#include "AppInfo.h"
#include "BatchMode.h"
#include "Pages.h"

#include "audit/SettingsAudit.h"

#include "firmware/FirmwareUpdater.h"
#include "pages/comms/f_SMS.h"
#include "report/ReportTools.h"
#include "pages/radio/f_template.h"
#include "pages/radio/RadioEnrolment.h"
#include "settings/ConfigPaths.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The help needs no display: answer it before the GUI starts.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(BatchMode::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmar-config"));
    QApplication::setApplicationVersion(programVersion());
    // Qt's own dialogs and buttons speak the program's language.
    installQtRussian();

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
        TformSMS::setStartTemplate(options.smsTemplate);

    TForm1 window(createPages());
    window.onRelayTemplates = [&window] { TfRelayTempl::openFor(&window); };
    auto *firmware = new TFirmwareUpdater(&window);
    if (!options.firmwareDir.isEmpty())
        firmware->loadImages(options.firmwareDir);
    // The device pages' add and delete buttons run through the one enrolment engine.
    RadioEnrolment::attach(window.device());
    RadioEnrolment::settings(*window.device())->advanceAdd = RadioEnrolment::optionOn(
        window.config().ini().value(QStringLiteral("formMessage"), QStringLiteral("advanceAdd")));
    // Compare, read-back after writing and snapshots before write-all.
    new TSettingsAudit(&window, createPage);
    // The settings report and the list of changes from the factory defaults.
    new TReportTools(&window, createPage);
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

#pragma once

#include "events/EventFilter.h"
#include "link/DevVelmar.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MainWindow;
class SiteRegister;

// One command of a batch run, in command-line order.
struct BatchStep
{
    enum Kind {
        Connect,
        Load,
        ReadAll,
        WriteAll,
        ReadPage,
        WritePage,
        Save,
        UpdateFirmware,
        UpdateFirmwareFile,
        HistoryToFile,
        ExportHistory,
        Listen,
        ExportOnline,
        Compare,
        Report,       // ReportBatch.cpp
        DiffDefaults, // ReportBatch.cpp
        Sites,        // SitesBatch.cpp
        SiteVersions,
        SiteVersion, // becomes SiteVersionSave with the "--save" after it
        SiteVersionSave,
        SitesImport,
        Quit
    };
    Kind kind;
    QString argument; // port, file name
    int code = 0;     // page code, seconds of listening
};

struct BatchOptions
{
    QList<BatchStep> steps;
    int mode = 0; // connection mode index: 0 cable, 1 modem V.32, 2 modem V.110
    QString phone;
    QString key;
    bool keyGiven = false;
    QString logFile;
    QString configDir;
    QString firmwareDir;   // the installed images' folder instead of the configured one
    QString smsTemplate;   // SMS template shown for this run only
    bool verify = false;   // read back after every write
    bool snapshots = true; // snapshot before a write-all
    QString snapshotDir;   // their folder instead of the configured one
    // What the history and online log exports let through (EventsBatch.cpp).
    EventFilter::Filter eventFilter;
    QString installer; // the settings report's author, for this run
    // The register of sites (SitesBatch.cpp): its address, the file holding
    // its passphrase, and the site the verbs store into.
    QString sitesDb;
    QString sitesPassphraseFile;
    QString site;

    bool quits() const;
};

namespace BatchMode {
enum class Parse { Ok, Help, Error };
// Reads the program's own options (Qt's, such as -platform, are already
// taken out by QApplication). Error: *message says why.
Parse parse(const QStringList &arguments, BatchOptions &options, QString *message);
QString helpText();

// The options of the event search and the settings report, parsed apart
// (EventsBatch.cpp, ReportBatch.cpp): those that take a value, and each one:
// nothing when name is not theirs, else true or false with *message.
QStringList eventOptionsWithValue();
std::optional<bool> parseEventOption(const QString &name, const QString &value,
                                     BatchOptions &options, QString *message);
QString eventOptionsHelp();
QStringList reportOptionsWithValue();
std::optional<bool> parseReportOption(const QString &name, const QString &value,
                                      BatchOptions &options, QString *message);
QString reportOptionsHelp();
QStringList sitesOptionsWithValue();
std::optional<bool> parseSitesOption(const QString &name, const QString &value,
                                     BatchOptions &options, QString *message);
// After the loop: each "--site-version" takes the "--save" after it.
bool finishSitesOptions(BatchOptions &options, QString *message);
QString sitesOptionsHelp();
} // namespace BatchMode

// Runs the steps of a batch run against the main window, through the same
// commands as its menus, without dialogs. Messages the panel operations post
// go to standard error instead of message boxes while the steps run.
class TBatchRunner : public QObject
{
    Q_OBJECT
public:
    // Bounds on the wait for one operation.
    static constexpr int PageBoundMs = 5 * 60 * 1000;
    static constexpr int BulkBoundMs = 30 * 60 * 1000;
    static constexpr int FirmwareBoundMs = 60 * 60 * 1000;

    TBatchRunner(MainWindow *form, BatchOptions options, QObject *parent = nullptr);

    // Runs every step (nested event loops keep the window alive); 0 when
    // every step succeeded. After "--quit" the window is closed.
    int run();
    int exitCode() const { return m_exitCode; }
    QStringList messages() const { return m_messages; }

    // Where diagnostics go (standard error by default).
    std::function<void(const QString &)> errorOut;
    std::function<void(const QString &)> infoOut;

private:
    bool runStep(const BatchStep &step);
    bool loadStep(const QString &path);
    bool connectStep(const QString &port);
    bool pageStep(int code, bool write);
    bool bulkStep(bool write);
    bool firmwareStep(const BatchStep &step); // FirmwareBatch.cpp
    bool eventsStep(const BatchStep &step);   // EventsBatch.cpp
    bool compareStep();
    bool reportStep(const BatchStep &step); // ReportBatch.cpp
    bool sitesStep(const BatchStep &step);  // SitesBatch.cpp
    // Stores what a step did in the "--site" site: a version and its
    // operation, or the operation that failed. Returns ok, or false when
    // the register refused.
    bool recordInSite(const BatchStep &step, bool ok);
    SiteRegister *siteRegister();
    bool waitForCommand(int boundMs);
    bool sessionAlive() const;
    bool fail(const QString &message);
    // A page operation is about to start: forget the last one's end.
    void expectOperation();
    // After a failed page operation: what the window showed of its end (its
    // message, the pages done and not) and why pages failed, as the log says.
    void explainOperation();
    void say(const QString &line);

    std::optional<OperationReport> m_report;
    QString m_shown;    // the message the window showed at its end
    QStringList m_said; // lines on standard error during the current step

    QPointer<MainWindow> m_form;
    BatchOptions m_options;
    std::shared_ptr<SiteRegister> m_register;
    QStringList m_messages;
    int m_exitCode = 0;
};

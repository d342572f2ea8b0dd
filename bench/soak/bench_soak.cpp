// Write-all with the read-back, over and over, on a noisy line: the paced
// simulator flips or drops bytes both ways at 0.1 %, 1 % and 5 %. The window
// holds the fully set-up panel of the round-trip tests (every kind of
// device, every setting away from its factory value); each cycle starts from
// a panel in its factory state, so every page has something to write, and
// ends in one of three ways:
//   clean             the panel holds exactly what the window meant;
//   failed loudly     the program said the write did not go through;
//   silent corruption the program said all is well, the panel holds
//                     something else. There must be none.
//
//   bench_soak [cycles] [rate ...]   cycles per rate (default 100); rates
//                                    as fractions (default 0.001 0.01 0.05)
//   SOAK_WHY=1 (or all)              what the installer was told of a loud
//                                    cycle, the whole log of a silent one (or
//                                    of any cycle that did not end clean)
//   SOAK_SEEDS="24 57"               only these cycles (a cycle's seed is its
//                                    number), to look at one again
#include "BenchWait.h"
#include "app/Pages.h"
#include "audit/SettingsAudit.h"
#include "link/DevVelmar.h"
#include "link/Modem.h"
#include "link/OutArray.h"
#include "link/Timeouts.h"
#include "pages/comms/SmsPage.h"
#include "settings/ConfigPaths.h"
#include "sim/PanelSim.h"
#include "ui/ConnectDialog.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The panel's settings as its state file holds them, without what the panel
// changes by itself (sensor states, the clock tick) and the partitions' state
// character (a write arms what the window does not show as disarmed).
QJsonObject settingsOf(sim::PanelSim &panel, const QString &path)
{
    if (!panel.saveState(path))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression live(QStringLiteral("^(z[as][0-9A-F]{2}|szTick|AC)$"));
    static const QRegularExpression partition(QStringLiteral("^p[0-5]$"));
    QJsonObject out;
    const QJsonObject all =
        QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("settings")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (live.match(it.key()).hasMatch())
            continue;
        out.insert(it.key(), partition.match(it.key()).hasMatch()
                                 ? QJsonValue(it.value().toString().mid(1))
                                 : it.value());
    }
    return out;
}

// Settings whose values differ between two panels: "name: a / b".
QStringList differing(const QJsonObject &a, const QJsonObject &b)
{
    QStringList names = a.keys() + b.keys();
    names.removeDuplicates();
    QStringList out;
    for (const QString &k : names)
        if (a.value(k) != b.value(k))
            out << QStringLiteral("%1: \"%2\" / \"%3\"")
                       .arg(k, a.value(k).toString(), b.value(k).toString());
    return out;
}

struct Tally
{
    int clean = 0;
    int loud = 0;
    int silent = 0;
    qint64 hits = 0;
    double seconds = 0;
    int cycles() const { return clean + loud + silent; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    QList<int> seeds;
    for (const QString &s : qEnvironmentVariable("SOAK_SEEDS").split(u' ', Qt::SkipEmptyParts))
        seeds << s.toInt();
    QList<double> rates;
    for (int i = 2; i < argc; ++i)
        rates << atof(argv[i]);
    if (rates.isEmpty())
        rates = {0.001, 0.01, 0.05};
    // A dropped line end costs a timeout per hit: a tenth of the real ones
    // keeps the soak within an afternoon; the retries are the same. The
    // set-up on a clean line keeps the real ones: a busy machine must not
    // fail it.
    const double cycleScale =
        qEnvironmentVariableIsEmpty("VELMAR_TIMEOUT_SCALE") ? 0.1 : Timeouts::scale();
    const double setUpScale = Timeouts::scale();

    QTemporaryDir config;
    setConfigDir(config.path());
    const QString factoryFile = config.filePath(QStringLiteral("factory.json"));
    const QString probeFile = config.filePath(QStringLiteral("probe.json"));
    // The SMS page's texts come from the working template of the
    // configuration folder, as in the round-trip tests.
    const QString source = QStringLiteral(VELMAR_SOURCE_DIR);
    if (!QFile::copy(source + QStringLiteral("/sim/samples/sms_sample.txt"),
                     config.filePath(QString::fromLatin1(SmsPage::WorkingFile)))) {
        std::fprintf(stderr, "no SMS template\n");
        return 1;
    }

    sim::PanelSim panel;
    if (!panel.start())
        return 1;
    panel.setBuild(53);
    panel.saveState(factoryFile);
    const QString fullFile = source + QStringLiteral("/tests/app/full_panel.json");
    if (!panel.loadState(fullFile)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(fullFile));
        return 1;
    }
    panel.setBuild(53);
    const QJsonObject full = settingsOf(panel, probeFile);

    QStringList told; // the message boxes of a cycle; outlives the window that fills it
    MainWindow window(createPages());
    window.setAutoConnect(false);
    auto *audit = new TSettingsAudit(&window, createPage);
    audit->setSnapshots(false);
    audit->setVerify(true);
    window.queue()->sinks().message = [&told](const QString &m) { told << m; };
    window.show();
    window.connectDialog()->setConnectMode(ConnectDialog::Cable);
    window.connectDialog()->setPortText(panel.portPath());
    if (!window.connectCommand(MainWindow::ConnectHow::Unattended)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    TDevVelmar &dev = *window.device();
    const auto idle = [&] {
        return waitFor(
            [&] {
                return !window.worker() ||
                       (window.worker()->CurrentCommand() == 0 && !dev.BulkRunning);
            },
            3600000);
    };
    // The window holds the set-up panel's values.
    window.readAllCommand();
    idle();
    const auto setUpFailed = [&](const char *what) {
        std::fprintf(stderr, "%s\n%s\n", what, qPrintable(window.logMemo()->toPlainText().right(4000)));
        return 1;
    };
    if (!dev.lastOperationOk)
        return setUpFailed("the read-all of the set-up panel failed");
    panel.setPace(true);
    // What the window means is what it writes on a clean line (texts are
    // trimmed, values normalised): one clean write-all from the factory state.
    panel.loadState(factoryFile);
    window.writeAllCommand();
    idle();
    if (!dev.lastOperationOk)
        return setUpFailed("the clean write-all failed");
    const QJsonObject meant = settingsOf(panel, probeFile);
    // A clean write-all that does not give back the set-up panel is the
    // round-trip tests' business; said here so a cycle's tally is read right.
    for (const QString &d : differing(full, meant))
        std::fprintf(stderr, "set up / written on a clean line: %s\n", qPrintable(d));

    Timeouts::setScale(cycleScale);
    std::printf("%d cycles a rate, timeouts scaled by %.2f\n", cycles, Timeouts::scale());
    QList<Tally> tallies;
    for (const double rate : rates) {
        Tally t;
        QElapsedTimer clock;
        clock.start();
        const qint64 hitsBefore = panel.noiseHits();
        for (int c = 0; c < cycles; ++c) {
            if (!seeds.isEmpty() && !seeds.contains(c + 1))
                continue;
            // A session the line ended is taken down by the window's event
            // loop after the worker stops: the next write-all waits for that,
            // or it would go to a worker that no longer runs.
            waitFor([&] { return !window.worker() || !window.worker()->isFinished(); }, 60000);
            if (!window.worker() || window.worker()->isFinished()) {
                // A session the noise ended: connect again on a clean line.
                panel.setNoise(0, 0);
                Timeouts::setScale(setUpScale);
                const bool up = window.connectCommand(MainWindow::ConnectHow::Unattended);
                Timeouts::setScale(cycleScale);
                if (!up)
                    return setUpFailed("no session on a clean line");
            }
            panel.loadState(factoryFile);
            panel.clearCommands();
            window.logMemo()->clear();
            told.clear();
            panel.setNoise(rate, quint32(c + 1));
            window.writeAllCommand();
            idle();
            panel.setNoise(0, 0);
            window.queue()->DrainQueue();
            const bool said = dev.lastOperationOk && window.worker();
            if (!said && qEnvironmentVariableIsSet("SOAK_WHY")) {
                // What the installer was told, for a look at where retries fall short.
                for (const QString &line : window.logMemo()->toPlainText().split(u'\n'))
                    if (line.contains(u"Ошибка") || line.contains(u"Искажение") ||
                        line.contains(u"!!!"))
                        std::fprintf(stderr, "  %s\n", qPrintable(line));
                for (const QString &m : told)
                    std::fprintf(stderr, "  told: %s\n", qPrintable(m.left(300)));
            }
            const QJsonObject held = settingsOf(panel, probeFile);
            const bool holds = held == meant;
            if (qEnvironmentVariable("SOAK_WHY") == u"all" && !(said && holds))
                std::fprintf(stderr, "panel heard: %s\n",
                             qPrintable(panel.commands().join(QStringLiteral(" | "))));
            if (qEnvironmentVariableIsSet("SOAK_WHY") &&
                ((said && !holds) || (!said && qEnvironmentVariable("SOAK_WHY") == u"all")))
                // The whole exchange of a silent corruption: where it slipped through.
                std::fprintf(stderr, "%s\n", qPrintable(window.logMemo()->toPlainText()));
            if (said && !holds)
                for (const QString &d : differing(meant, held))
                    std::fprintf(stderr, "  meant / holds %s\n", qPrintable(d));
            if (!said)
                ++t.loud;
            else if (holds)
                ++t.clean;
            else
                ++t.silent;
            std::fprintf(stderr, "rate %.3f cycle %d: %s\n", rate, c + 1,
                         !said   ? "failed loudly"
                         : holds ? "clean"
                                 : "SILENT CORRUPTION");
        }
        t.hits = panel.noiseHits() - hitsBefore;
        t.seconds = clock.elapsed() / 1000.0;
        tallies << t;
    }
    if (window.worker())
        window.disconnectCommand();

    std::printf("%-8s %7s %7s %14s %18s %10s %9s %12s\n", "noise", "cycles", "clean",
                "failed loudly", "silent corruption", "bytes hit", "seconds", "mean cycle s");
    int silent = 0;
    for (int i = 0; i < rates.size(); ++i) {
        const Tally &t = tallies[i];
        std::printf("%6.1f %% %7d %7d %14d %18d %10lld %9.0f %12.1f\n", rates[i] * 100,
                    t.cycles(), t.clean, t.loud, t.silent, static_cast<long long>(t.hits),
                    t.seconds, t.cycles() ? t.seconds / t.cycles() : 0.0);
        silent += t.silent;
    }
    return silent == 0 ? 0 : 1;
}

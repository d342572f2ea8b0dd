// velmar-panel-sim: a simulated panel on a pty. Prints the pty path on its
// first line, then serves until SIGTERM/SIGINT (or the client closes the port,
// with --exit-on-close).
#include "sim/ModemFront.h"
#include "sim/PanelSim.h"
#include "sim/Receptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "velmar-panel-sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Blocked before any thread starts, so only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmar-panel-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMAR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated Velmar panel on a pseudo-terminal. The first line of output is "
                       "the port to open; it serves until terminated."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption versionText(QStringLiteral("version-text"),
                                         QStringLiteral("Firmware version answered to +v."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption build(QStringLiteral("build"),
                                   QStringLiteral("Firmware build N: version 14.010.0NN."),
                                   QStringLiteral("N"));
    const QCommandLineOption board(QStringLiteral("board"),
                                   QStringLiteral("Board: 1 standard, 2 dry-contact variant."),
                                   QStringLiteral("1|2"));
    const QCommandLineOption chip(QStringLiteral("chip"), QStringLiteral("Processor."),
                                  QStringLiteral("6722|67k22"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Master key."),
                                 QStringLiteral("KEY"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Load the panel state from a JSON file."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption saveState(QStringLiteral("save-state"),
                                       QStringLiteral("Save the panel state there on exit."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Send at the real line rate (19200 baud)."));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Append every received command to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption exitOnClose(
        QStringLiteral("exit-on-close"),
        QStringLiteral("Stop when the client closes the port (default: wait for the next)."));
    const QCommandLineOption modem(
        QStringLiteral("modem"),
        QStringLiteral("Put a GSM modem in front of the panel: AT commands, then a data call."));
    const QCommandLineOption dieAfter(
        QStringLiteral("die-after"),
        QStringLiteral("The line dies after N commands (see --die-mode)."), QStringLiteral("N"));
    const QCommandLineOption dieMode(
        QStringLiteral("die-mode"),
        QStringLiteral("How the line dies: silent (no more answers, the default) or close "
                       "(the port closes at the next command)."),
        QStringLiteral("silent|close"));
    const QCommandLineOption receptions(
        QStringLiteral("receptions"),
        QStringLiteral("Send the radio receptions of FILE unasked, at their times: lines "
                       "\"SECONDS BODY LEVEL\", such as \"1.5 01B0501 -75\"."),
        QStringLiteral("FILE"));
    const QCommandLineOption receptionsRepeat(
        QStringLiteral("receptions-repeat"),
        QStringLiteral("Start the receptions timetable again every SECONDS."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption noise(
        QStringLiteral("noise"),
        QStringLiteral("A noisy line: each byte, either way, is flipped or dropped with "
                       "probability RATE (0 to 1, such as 0.001)."),
        QStringLiteral("RATE"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the noise, for a repeatable run."),
                                  QStringLiteral("N"));
    parser.addOptions({versionText, build, board, chip, key, state, saveState, pace, log,
                       exitOnClose, modem, dieAfter, dieMode, receptions, receptionsRepeat, noise,
                       seed});
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("velmar-panel-sim %s\n", VELMAR_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());

    sim::PanelSim sim;
    // The state file first: the options below override what it says.
    if (parser.isSet(state) && !sim.loadState(parser.value(state)))
        return fail(sim.errorString());
    if (parser.isSet(build)) {
        bool ok = false;
        const int n = parser.value(build).toInt(&ok);
        if (!ok || n < 0 || n > 999)
            return fail(QStringLiteral("--build needs a number from 0 to 999"));
        sim.setBuild(n);
    }
    if (parser.isSet(versionText))
        sim.setVersionText(parser.value(versionText));
    if (parser.isSet(board)) {
        const QString b = parser.value(board);
        if (b != u"1" && b != u"2")
            return fail(QStringLiteral("--board must be 1 or 2"));
        sim.setBoard(b.toInt());
    }
    if (parser.isSet(chip) && !sim.setChip(parser.value(chip)))
        return fail(QStringLiteral("--chip must be 6722 or 67k22"));
    if (parser.isSet(key))
        sim.setMasterKey(parser.value(key));
    sim.setPace(parser.isSet(pace));
    sim.setExitOnClientClose(parser.isSet(exitOnClose));
    if (parser.isSet(log) && !sim.setCommandLog(parser.value(log)))
        return fail(parser.value(log) + QStringLiteral(": ") + sim.errorString());

    if (parser.isSet(dieAfter) || parser.isSet(dieMode)) {
        bool ok = false;
        const int n = parser.value(dieAfter).toInt(&ok);
        if (!parser.isSet(dieAfter) || !ok || n < 0)
            return fail(QStringLiteral("--die-after needs a number from 0 up"));
        const QString how =
            parser.isSet(dieMode) ? parser.value(dieMode) : QStringLiteral("silent");
        if (how != u"silent" && how != u"close")
            return fail(QStringLiteral("--die-mode must be silent or close"));
        sim.setDieAfter(n, how == u"close" ? sim::PanelSim::DieMode::Close
                                           : sim::PanelSim::DieMode::Silent);
    }

    if (parser.isSet(noise) || parser.isSet(seed)) {
        bool ok = true;
        const double rate = parser.isSet(noise) ? parser.value(noise).toDouble(&ok) : 0.0;
        if (!ok || !(rate >= 0 && rate <= 1))
            return fail(QStringLiteral("--noise needs a rate from 0 to 1"));
        quint32 n = 1;
        if (parser.isSet(seed)) {
            n = parser.value(seed).toUInt(&ok);
            if (!ok)
                return fail(QStringLiteral("--seed needs a number from 0 up"));
        }
        sim.setNoise(rate, n);
    }

    if (parser.isSet(modem))
        sim.setFront(std::make_shared<sim::ModemFront>());

    std::unique_ptr<sim::ReceptionTimetable> timetable;
    if (parser.isSet(receptions)) {
        QFile f(parser.value(receptions));
        if (!f.open(QIODevice::ReadOnly))
            return fail(f.fileName() + QStringLiteral(": ") + f.errorString());
        QString error;
        const auto entries = sim::parseTimetable(QString::fromUtf8(f.readAll()), &error);
        if (!entries)
            return fail(f.fileName() + QStringLiteral(": ") + error);
        double repeat = 0;
        if (parser.isSet(receptionsRepeat)) {
            bool ok = false;
            repeat = parser.value(receptionsRepeat).toDouble(&ok);
            if (!ok || repeat < 0.1 || repeat > 86400)
                return fail(QStringLiteral("--receptions-repeat needs seconds from 0.1 to 86400"));
        }
        timetable = std::make_unique<sim::ReceptionTimetable>(sim, *entries, int(repeat * 1000));
    }

    if (!sim.start())
        return fail(sim.errorString());
    std::printf("%s\n", qPrintable(sim.portPath()));
    std::fflush(stdout);
    if (timetable)
        timetable->start();

    const timespec slice{0, 100 * 1000 * 1000};
    while (sim.isRunning()) {
        const int sig = sigtimedwait(&stopSignals, nullptr, &slice);
        if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP)
            break;
    }
    if (timetable)
        timetable->stop();
    sim.stop();
    if (parser.isSet(saveState) && !sim.saveState(parser.value(saveState)))
        return fail(sim.errorString());
    return 0;
}

// kx40t-update: the command-line front end of the KX40T Firmware Updater.

#include "texts/Language.h"
#include "texts/UserTexts.h"
#include "cli/CliOptions.h"
#include "cli/DeviceListing.h"
#include "messages/DeviceText.h"
#include "cli/ExitCode.h"
#include "cli/HistoryListing.h"
#include "cli/InterruptGuard.h"
#include "cli/JsonReporter.h"
#include "cli/TextReporter.h"
#include "cli/TraceOutput.h"
#include "cli/UnitsSession.h"
#include "cli/UnitsView.h"
#include "cli/UpdateSession.h"
#include "drivers/DriverSelection.h"
#include "records/History.h"
#include "resources/Resources.h"
#include "updatefile/UpdateFile.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The column count comes from the TIOCGWINSZ ioctl on stdout; when stdout is not a terminal or
// reports zero columns, 80 is used so the board view still gets a width.
int terminalColumns()
{
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// --all, --device A,B: every chosen KX40T updated at once by a run of its own.
int updateSeveralUnits(QCoreApplication& app, const CliOptions& options, InterruptGuard& guard)
{
    // JSON output wins when asked for; otherwise a terminal on stdout gets the board sized to its
    // width, and a pipe or file gets plain lines.
    std::unique_ptr<UnitsView> view;
    if (options.json)
        view = makeJsonUnitsView(stdout, stderr);
    else if (::isatty(STDOUT_FILENO) == 1)
        view = makeBoardUnitsView(stdout, terminalColumns());
    else
        view = makeLineUnitsView(stdout, stderr);

    // The whole image is checked before any unit is touched.
    {
        // The image lives only in this scope: it is loaded just to prove it is readable and is
        // destroyed before any unit is listed or started.
        UpdateFile image;
        if (!image.load(options.imagePath)) {
            std::fprintf(stderr, "%s\n", shownMessage(15).toLocal8Bit().constData());
            // The path and the loader's error are added only for an image given with --image; the
            // built-in image gets just the user message.
            if (options.imagePath != QLatin1String(embeddedImagePath))
                std::fprintf(stderr, "kx40t-update: %s\n",
                             shownOutputText(QCoreApplication::translate("CommandLine", "cannot load %1: %2")
                                                 .arg(options.imagePath, image.errorString()))
                                 .toLocal8Bit()
                                 .constData());
            return ExitCode::ImageDamaged;
        }
    }
    QList<FoundDevice> connected;
    // A listing that fails outright ends the run with NotFound before any unit is chosen.
    if (!listDevices(&connected, nullptr)) {
        std::fprintf(stderr, "%s\n", shownMessage(1).toLocal8Bit().constData());
        return ExitCode::NotFound;
    }
    // Each unit's own run opens it; this process keeps nothing of them.
    releaseDevices();
    // With no --device list every connected unit is taken. With a list, chosenUnits keeps the
    // matches and puts each selector that matched nothing into missing.
    QList<FoundDevice> units = connected;
    if (!options.devices.isEmpty()) {
        QStringList missing;
        units = chosenUnits(connected, options.devices, &missing);
        // One unmatched selector stops everything before any unit is touched, with a line per
        // selector, such as "No ... matches "2-1"; connected: 1-4, 3-2."
        if (!missing.isEmpty()) {
            QStringList there;
            for (const FoundDevice& d : connected)
                there.append(d.location);
            for (const QString& selector : missing) {
                const QString connectedText = there.isEmpty()
                    ? QCoreApplication::translate("CommandLine", "none")
                    : there.join(QStringLiteral(", "));
                const QString line = QCoreApplication::translate("CommandLine", "No KX40T matches \"%1\"; connected: %2.")
                                         .arg(selector, connectedText);
                std::fprintf(stderr, "%s\n", shownOutputText(line).toLocal8Bit().constData());
            }
            return ExitCode::NotFound;
        }
    }
    // With nothing to update, the JSON view still gets a closing record carrying the NotFound
    // code; the other views get only the stderr line.
    if (units.isEmpty()) {
        std::fprintf(stderr, "%s\n", QCoreApplication::translate("CommandLine", "No KX40T found.").toLocal8Bit().constData());
        if (options.json)
            view->finish({}, ExitCode::NotFound);
        return ExitCode::NotFound;
    }

    // start runs from the event loop through a zero-delay timer, after both connections exist;
    // finished ends app.exec() with its code, which becomes this function's result.
    UnitsSession session(options, units, *view, QCoreApplication::applicationFilePath());
    QObject::connect(&guard, &InterruptGuard::interrupted, &session, &UnitsSession::interrupt);
    QObject::connect(&session, &UnitsSession::finished, &app, [](int code) { QCoreApplication::exit(code); });
    QTimer::singleShot(0, &session, &UnitsSession::start);
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    kx40tInitResources();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx40t-update"));
    QCoreApplication::setApplicationVersion(QLatin1String(versionText));
    // Translations are installed before the command line is parsed, so the help text, errors and
    // every later translate call are already in the user's language.
    installTranslations();

    // Help and version go to stdout with Ok; a parse error goes to stderr with a hint and Usage;
    // only Run carries on.
    const ParseResult parsed = parseCommandLine(QCoreApplication::arguments());
    switch (parsed.outcome) {
    case ParseOutcome::Help:
    case ParseOutcome::Version:
        std::fprintf(stdout, "%s\n", parsed.text.trimmed().toLocal8Bit().constData());
        return ExitCode::Ok;
    case ParseOutcome::Error:
        std::fprintf(stderr, "kx40t-update: %s\n%s\n", parsed.text.toLocal8Bit().constData(),
                     QCoreApplication::translate("CommandLine", "Try 'kx40t-update --help' for more information.")
                         .toLocal8Bit()
                         .constData());
        return ExitCode::Usage;
    case ParseOutcome::Run:
        break;
    }
    const CliOptions& options = parsed.options;
    // The history listing reads only the stored history, so it returns before tracing and driver
    // setup.
    if (options.history)
        return printHistory(historyPath(), options.json, stdout, stderr);

    installTraceOutput(options.trace);
    // A reader that goes away (a pipe into head, a closed log) must not kill an update
    // half-way; writes then fail quietly and the device is still finished and restarted.
    std::signal(SIGPIPE, SIG_IGN);
    // The guard lives through all of main, so the single-unit and the several-unit paths can both
    // connect their session to its interrupted signal.
    InterruptGuard guard;
    const DriverChoice driver = installDriverFromEnvironment(options.driver);
    // Another update file is for tests against the virtual KX40T only, never for a real one.
    if (options.imagePath != QLatin1String(embeddedImagePath) && driver != DriverChoice::Sim) {
        std::fprintf(stderr, "kx40t-update: %s\n%s\n",
                     QCoreApplication::translate("CommandLine", "--image is only for the virtual KX40T (--driver sim)")
                         .toLocal8Bit()
                         .constData(),
                     QCoreApplication::translate("CommandLine", "Try 'kx40t-update --help' for more information.")
                         .toLocal8Bit()
                         .constData());
        // From here on, every return after the driver was installed uninstalls it first.
        uninstallDriver();
        return ExitCode::Usage;
    }
    if (!options.device.isEmpty()) {
        QString error;
        if (!selectDevice(options.device, &error)) {
            std::fprintf(stderr, "kx40t-update: --device: %s\n", qPrintable(error));
            uninstallDriver();
            return ExitCode::Usage;
        }
    }
    if (options.list) {
        const int code = printDeviceListing(stdout, stderr);
        uninstallDriver();
        return code;
    }
    if (coversSeveralUnits(options)) {
        const int code = updateSeveralUnits(app, options, guard);
        uninstallDriver();
        return code;
    }

    // The JSON reporter may be limited to sector-level progress; the text reporter is told whether
    // stdout is a terminal.
    std::unique_ptr<Reporter> reporter;
    if (options.json) {
        auto json = std::make_unique<JsonReporter>(stdout);
        json->setSectorProgressOnly(options.sectorProgress);
        reporter = std::move(json);
    } else {
        reporter = std::make_unique<TextReporter>(stdout, stderr, ::isatty(STDOUT_FILENO) == 1);
    }

    // UpdateFailed is only a starting value; app.exec() replaces it with whatever code finished
    // carried.
    int exitCode = ExitCode::UpdateFailed;
    {
        // The session sits in its own scope so its destructor, which deletes the engine, runs
        // before the driver's end-of-run check and uninstall.
        UpdateSession session(options, *reporter);
        QObject::connect(&guard, &InterruptGuard::interrupted, &session, &UpdateSession::interrupt);
        QObject::connect(&session, &UpdateSession::finished, &app,
                         [](int code) { QCoreApplication::exit(code); });
        QTimer::singleShot(0, &session, &UpdateSession::start);
        exitCode = app.exec();
    }  // the engine releases the port and stops its threads here
    // A problem the driver reports after the run turns an Ok exit into UpdateFailed; a code that
    // already shows failure is kept as it is.
    const QString driverProblem = driverEndOfRunProblem();
    if (!driverProblem.isEmpty()) {
        std::fprintf(stderr, "kx40t-update: %s\n", qPrintable(driverProblem));
        if (exitCode == ExitCode::Ok)
            exitCode = ExitCode::UpdateFailed;
    }
    uninstallDriver();
    return exitCode;
}

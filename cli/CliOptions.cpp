/*
 * Turns the program's argument list into a ParseResult: a Qt command-line parser is set up with
 * every option, and then the arguments are checked in a fixed order. The first problem found ends
 * the parse, with only its message set in text. Help and version come first, so their outcome wins
 * over any other mistake on the line. The later checks cover stray positional arguments, repeated
 * value options, device selectors, option clashes, the driver name and the image path. Only a line
 * that passes them all gets ParseOutcome::Run and a filled CliOptions.
 */
#include "cli/CliOptions.h"

#include "texts/UserTexts.h"
#include "drivers/DriverSelection.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

// A fresh parser is built on each call, so nothing carries over between calls; QCommandLineParser
// takes the first element of arguments as the program name and does not check it as an option.
ParseResult parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "%1: writes the embedded firmware to a connected KX40T when any area differs,\n"
                       "restarts it and reports the new versions.\n\n"
                       "Exit codes: 0 the device runs the image's firmware; 1 the update failed;\n"
                       "2 interface or driver not found, or the battery too low; 3 update data corrupted;\n"
                       "4 written, but the interface did not come back to confirm it;\n"
                       "10 an update is available (--check); 64 usage error;\n"
                       "128 + the signal (130, 143) when SIGINT or SIGTERM ended the run.\n\n"
                       "SIGINT and SIGTERM end the program at once, except while the interface is\n"
                       "being written: then the first is refused with a notice, and the same signal\n"
                       "again within 5 s stops the update, leaving the interface for the next run to finish.")
            .arg(QLatin1String(windowTitleText)));
    // In this mode a single dash before a word counts as a long option, so -check and --check mean
    // the same; -h still works as the short name of help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QCoreApplication::translate("CommandLine", "Show this help and exit."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QCoreApplication::translate("CommandLine", "Print the version and exit."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QCoreApplication::translate("CommandLine", "Only read and report the versions: exit 0 when current, 10 when an update is available."));
    const QCommandLineOption driverOption(QStringLiteral("driver"),
                                          QCoreApplication::translate("CommandLine", "USB driver to use: usb, sim or none (overrides KX40T_DRIVER)."),
                                          QStringLiteral("name"));
    const QCommandLineOption traceOption(QStringLiteral("trace"),
                                         QCoreApplication::translate("CommandLine", "Show the engine's debug trace on standard error."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QCoreApplication::translate("CommandLine", "Print one JSON object per line for each event instead of text."));
    const QCommandLineOption listOption(
        QStringLiteral("list"),
        QCoreApplication::translate("CommandLine", "List every connected KX40T (location, address, speed, serial, access) and exit."));
    const QCommandLineOption deviceOption(
        QStringLiteral("device"),
        QCoreApplication::translate("CommandLine", "Update the KX40T at this location (as --list shows it, e.g. 1-4.2) or with this serial "
                       "number; without it the first one found is used. A comma-separated list updates "
                       "those KX40Ts at once, as --all does."),
        QStringLiteral("location|serial[,...]"));
    const QCommandLineOption allOption(
        QStringLiteral("all"),
        QCoreApplication::translate("CommandLine", "Update every KX40T connected at the start, all at once, and end with a table of "
                       "what happened to each (with --check: report every one's versions). Exit 0 when "
                       "every one runs the image's firmware, 1 when any failed, 2 when none was found."));
    const QCommandLineOption ignorePowerOption(
        QStringLiteral("ignore-power"),
        QCoreApplication::translate("CommandLine", "Update even when the computer runs on a battery below 10 %."));
    const QCommandLineOption historyOption(
        QStringLiteral("history"),
        QCoreApplication::translate("CommandLine", "Print the updates made on this account (with --json: as JSON lines) and exit."));
    // For tests only: load another update file (the damaged-image path cannot be reached otherwise).
    QCommandLineOption imageOption(QStringLiteral("image"), QCoreApplication::translate("CommandLine", "Update file to load (tests only)."),
                                   QStringLiteral("file"));
    // Hidden options are left out of helpText but are still parsed and set like the others.
    imageOption.setFlags(QCommandLineOption::HiddenFromHelp);
    // For the runs --all starts when it shows text: a progress event per block is work for two
    // processes that nobody sees.
    QCommandLineOption sectorProgressOption(QStringLiteral("sector-progress"),
                                            QStringLiteral("Report progress per written sector only."));
    sectorProgressOption.setFlags(QCommandLineOption::HiddenFromHelp);

    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(checkOption);
    parser.addOption(driverOption);
    parser.addOption(traceOption);
    parser.addOption(jsonOption);
    parser.addOption(listOption);
    parser.addOption(deviceOption);
    parser.addOption(allOption);
    parser.addOption(imageOption);
    parser.addOption(sectorProgressOption);
    parser.addOption(ignorePowerOption);
    parser.addOption(historyOption);

    ParseResult result;
    // Fails on an unknown option or on a value option given without its value; the result then
    // carries only the parser's own error text.
    if (!parser.parse(arguments)) {
        result.text = parser.errorText();
        return result;
    }
    // Checked before positional arguments and repeats, so a line such as --help extra still prints
    // the help rather than an error.
    if (parser.isSet(helpOption)) {
        result.outcome = ParseOutcome::Help;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.outcome = ParseOutcome::Version;
        result.text = QLatin1String(versionText);
        return result;
    }
    // Only the first stray word is named: for the arguments a b, the message quotes a.
    if (!parser.positionalArguments().isEmpty()) {
        result.text = QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return result;
    }
    // Repeating an option with a value is most likely a mistake in a script; refuse it.
    for (const QCommandLineOption* option :
         {&driverOption, &deviceOption, static_cast<const QCommandLineOption*>(&imageOption)}) {
        // values() lists every occurrence, so --driver sim --driver usb gives two and is refused;
        // the message uses the option's last name, which for these three options is driver, device
        // or image.
        if (parser.values(*option).size() > 1) {
            result.text = QCoreApplication::translate("CommandLine", "Option '%1' given more than once.").arg(option->names().constLast());
            return result;
        }
    }

    CliOptions& options = result.options;
    options.check = parser.isSet(checkOption);
    options.trace = parser.isSet(traceOption);
    options.json = parser.isSet(jsonOption);
    options.list = parser.isSet(listOption);
    options.ignorePower = parser.isSet(ignorePowerOption);
    options.history = parser.isSet(historyOption);
    options.sectorProgress = parser.isSet(sectorProgressOption);
    options.all = parser.isSet(allOption);
    if (parser.isSet(deviceOption)) {
        options.device = parser.value(deviceOption).trimmed();
        if (options.device.isEmpty()) {
            result.text = QCoreApplication::translate("CommandLine", "Option 'device' needs a location or a serial number.");
            return result;
        }
        // A list such as '1-4.2, ABC,1-4.2' becomes devices 1-4.2 and ABC, trimmed and without the
        // repeat. device is then cleared, so a single selector and a list are never both left set.
        if (options.device.contains(QLatin1Char(','))) {
            for (const QString& item : options.device.split(QLatin1Char(','))) {
                const QString selector = item.trimmed();
                // An empty item, as in a trailing comma 'ABC,', refuses the whole option rather
                // than being skipped.
                if (selector.isEmpty()) {
                    result.text = QCoreApplication::translate("CommandLine", "Option 'device' has an empty item in '%1'.")
                                      .arg(options.device);
                    return result;
                }
                // Keeps the first occurrence's position, so the order of the remaining selectors
                // follows the command line.
                if (!options.devices.contains(selector))
                    options.devices.append(selector);
            }
            options.device.clear();
        }
    }
    // Tested with isSet rather than options.device, because a comma list has just cleared that
    // field.
    if (options.all && parser.isSet(deviceOption)) {
        result.text = QCoreApplication::translate("CommandLine", "Options 'all' and 'device' cannot be used together.");
        return result;
    }
    // The message names all when it is set, otherwise device, and list when it is set, otherwise
    // history.
    if (coversSeveralUnits(options) && (options.list || options.history)) {
        result.text = QCoreApplication::translate("CommandLine", "Option '%1' cannot be used with '%2'.")
                          .arg(options.all ? QStringLiteral("all") : QStringLiteral("device"),
                               options.list ? QStringLiteral("list") : QStringLiteral("history"));
        return result;
    }
    if (parser.isSet(driverOption)) {
        options.driver = parser.value(driverOption);
        bool known = false;
        // Only the known flag is used here; the name itself is kept in options.driver exactly as
        // typed.
        parseDriverChoice(options.driver, &known);
        if (!known) {
            result.text = QCoreApplication::translate("CommandLine", "Unknown driver '%1' (expected usb, sim or none).").arg(options.driver);
            return result;
        }
    }
    // Without --image the embedded path is used; an explicit empty value such as --image ""
    // reaches the check below and is refused.
    options.imagePath = parser.isSet(imageOption) ? parser.value(imageOption) : QLatin1String(embeddedImagePath);
    if (options.imagePath.isEmpty()) {
        result.text = QCoreApplication::translate("CommandLine", "Option 'image' needs a file name.");
        return result;
    }
    // Reached only when every check above has passed.
    result.outcome = ParseOutcome::Run;
    return result;
}

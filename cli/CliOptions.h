#pragma once
// Command-line options of kx40t-update.

#include <QString>
#include <QStringList>

struct CliOptions {
    bool check = false;   // read and report only
    bool trace = false;   // engine trace on standard error
    bool json = false;    // one JSON object per event on standard output
    QString driver;       // overrides KX40T_DRIVER when not empty
    QString imagePath;    // the update file to load; the embedded image unless a test overrides it
    bool list = false;    // list the connected KX40Ts and exit
    QString device;       // the KX40T to update (location or serial) when several are connected
    QStringList devices;  // --device A,B: several chosen KX40Ts, each updated by a run of its own
    bool all = false;     // every KX40T connected at the start, each updated by a run of its own
    bool ignorePower = false;  // update even on a low battery
    bool history = false;      // print the history of updates and exit
    bool sectorProgress = false;  // progress only per written sector (a unit's run whose parent shows no more)
};

// True when the run covers several KX40Ts at once (--all, or --device with a list).
inline bool coversSeveralUnits(const CliOptions& options)
{
    return options.all || !options.devices.isEmpty();
}

enum class ParseOutcome { Run, Help, Version, Error };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Error;
    CliOptions options;
    QString text;  // help text, version text or error message, by outcome
};

// The embedded update image.
inline constexpr const char embeddedImagePath[] = ":/upd_mini_boot_main.bin";

// Parses the whole argument list (arguments[0] is the program).
ParseResult parseCommandLine(const QStringList& arguments);

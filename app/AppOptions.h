#pragma once
// Command-line options of the updater window, and what it needs before any window exists.

#include <QString>
#include <QStringList>

#include <functional>

// True when one whole argument equals "-r" ignoring case (the program path included in the scan).
bool hasAutoStartOption(const QStringList& arguments);

// What the window is asked to do besides its update. Unknown arguments are ignored, as the
// window has always done.
struct AppOptions {
    bool autoStart = false;
    bool help = false;     // print the help and exit
    bool version = false;  // print the version and exit
    bool trace = false;    // the engine's trace on standard error (--trace or KX40T_TRACE)
};

// arguments[0] is the program; traceVariable is the value of KX40T_TRACE.
AppOptions parseAppOptions(const QStringList& arguments, const QString& traceVariable);

// The text of --help: options, environment and exit codes.
QString appHelpText();

// Exit code of a window that cannot be shown because there is no display.
constexpr int kNoDisplayExitCode = 2;

// Why no window can be shown, or empty when a display looks usable. env reads a variable,
// socketExists tells whether a local socket file exists; platformArgument is the value of a
// -platform argument (empty when none).
QString displayProblem(const std::function<QString(const char*)>& env,
                       const std::function<bool(const QString&)>& socketExists,
                       const QString& platformArgument);

// The value given to -platform in argv, or empty.
QString platformArgument(const QStringList& arguments);

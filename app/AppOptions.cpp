/*
 * Reads what the program needs before any window exists. parseAppOptions folds the auto-start
 * flag, the KX40T_TRACE value and the help, version and trace switches into one AppOptions, and
 * appHelpText gives the translated usage text. displayProblem decides whether a display can be
 * reached, using callbacks for reading variables and testing socket files. It returns a translated
 * reason, or empty when a display looks usable. Because the environment and file checks come in as
 * callbacks, the check can be run with any values.
 */
#include "app/AppOptions.h"

#include "texts/UserTexts.h"

#include <QCoreApplication>
#include <QDir>

bool hasAutoStartOption(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Matches only a whole argument, so "-r" and "-R" count but "-rx" does not; index 0, the
        // program path, is scanned too.
        if (argument.compare(QLatin1String("-r"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace {

// KX40T_TRACE switches the trace on unless empty or "0".
bool traceRequested(const QString& value)
{
    const QString v = value.trimmed();
    // Only empty, whitespace or exactly "0" leaves the trace off; " 1 ", "yes" and "00" all switch
    // it on.
    return !v.isEmpty() && v != QLatin1String("0");
}

} // namespace

AppOptions parseAppOptions(const QStringList& arguments, const QString& traceVariable)
{
    AppOptions options;
    options.autoStart = hasAutoStartOption(arguments);
    options.trace = traceRequested(traceVariable);
    // Starts at 1 to skip the program. These matches are case-sensitive, unlike -r, and repeats do
    // no harm. --trace can only add to the variable, never switch the trace off.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            options.help = true;
        else if (a == QLatin1String("--version"))
            options.version = true;
        else if (a == QLatin1String("--trace"))
            options.trace = true;
    }
    return options;
}

QString appHelpText()
{
    return QCoreApplication::translate("AppOptions",
               "Usage: kx40t-updater [-r] [--trace]\n"
               "       kx40t-updater --help | --version\n"
               "\n"
               "%1: the window that shows the firmware versions of the connected KX40T\n"
               "and, on Start, writes the firmware it carries to every area that differs.\n"
               "\n"
               "Options:\n"
               "  -r          Start the update by itself once the versions are read.\n"
               "  --trace     Show the engine's debug trace on standard error.\n"
               "  -h, --help  Show this help and exit.\n"
               "  --version   Print the version and exit.\n"
               "\n"
               "Environment:\n"
               "  KX40T_TRACE   set and not 0: the same as --trace.\n"
               "  KX40T_DRIVER  USB driver: usb (default), sim (a virtual KX40T) or none.\n"
               "  KX40T_SIM, KX40T_SIM_CAPTURE, KX40T_SIM_STATE  settings, wire capture and state\n"
               "                file of the virtual KX40T.\n"
               "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  where the window is shown.\n"
               "\n"
               "Exit codes: 1 after the window has closed, whatever the outcome; 0 when another\n"
               "copy was already running (it is brought to the front) and after --help or --version;\n"
               "2 when there is no display to show the window on. SIGINT and SIGTERM end the\n"
               "program at once, even during an update: close the window instead.")
        .arg(QLatin1String(windowTitleText));
}

QString platformArgument(const QStringList& arguments)
{
    // The bound i + 1 < size ignores a trailing "-platform" that has no value; the first
    // occurrence wins.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-platform"))
            return arguments[i + 1];
    }
    return QString();
}

QString displayProblem(const std::function<QString(const char*)>& env,
                       const std::function<bool(const QString&)>& socketExists,
                       const QString& platformArgument)
{
    QString platform = platformArgument;
    // An explicit -platform argument overrides QT_QPA_PLATFORM.
    if (platform.isEmpty())
        platform = env("QT_QPA_PLATFORM");
    // Qt takes the first of a list of platforms; its options follow a colon.
    platform = platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();

    const QString x11 = env("DISPLAY");
    const QString wayland = env("WAYLAND_DISPLAY");
    // For example "wayland-egl;xcb" has become "wayland-egl", so only Wayland is wanted. An empty
    // platform leaves the choice to Qt, so both displays are checked.
    const bool wantsX11 = platform.isEmpty() || platform == QLatin1String("xcb");
    const bool wantsWayland = platform.isEmpty() || platform.startsWith(QLatin1String("wayland"));
    if (!wantsX11 && !wantsWayland)
        return QString(); // offscreen, vnc, eglfs, ...: nothing to check here

    // A reachable Wayland socket is enough even when DISPLAY is set but dead.
    if (wantsWayland && !wayland.isEmpty()) {
        const QString runtime = env("XDG_RUNTIME_DIR");
        // A relative name such as "wayland-0" lives under XDG_RUNTIME_DIR; with that unset the
        // path becomes "/wayland-0".
        const QString socket = QDir::isAbsolutePath(wayland) ? wayland : runtime + QLatin1Char('/') + wayland;
        if (socketExists(socket))
            return QString();
    }
    if (wantsX11 && !x11.isEmpty()) {
        // ":0" or ":0.1" is a local server with a socket file; "host:10" is reached over the
        // network and cannot be checked without connecting.
        if (!x11.startsWith(QLatin1Char(':')))
            return QString();
        // ":1.0" gives "1", which is checked as /tmp/.X11-unix/X1.
        const QString number = x11.mid(1).section(QLatin1Char('.'), 0, 0);
        if (socketExists(QStringLiteral("/tmp/.X11-unix/X") + number))
            return QString();
        return QCoreApplication::translate("AppOptions", "no X server answers on display %1").arg(x11);
    }
    // Reached only when X11 is not wanted or DISPLAY is empty, so the Wayland socket that failed
    // above is the reason.
    if (wantsWayland && !wayland.isEmpty())
        return QCoreApplication::translate("AppOptions", "no Wayland compositor answers on %1").arg(wayland);
    // Nothing usable is set: the message names the variable the chosen platform needed, or both
    // when Qt picks.
    if (platform == QLatin1String("xcb"))
        return QCoreApplication::translate("AppOptions", "no display to show the window on (DISPLAY is not set)");
    if (wantsWayland && !platform.isEmpty())
        return QCoreApplication::translate("AppOptions", "no display to show the window on (WAYLAND_DISPLAY is not set)");
    return QCoreApplication::translate("AppOptions", "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

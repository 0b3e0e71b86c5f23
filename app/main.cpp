// Entry of the updater window: one running copy per executable, the -r option, then the
// dialog's modal loop, which is the program's only event loop.

#include "app/AppOptions.h"
#include "app/InstanceActivation.h"
#include "app/InstanceGuard.h"
#include "app/UpdaterDlg.h"
#include "drivers/DriverSelection.h"
#include "resources/Resources.h"
#include "texts/Language.h"
#include "texts/UserTexts.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>

namespace {

bool traceShown = false; // set once before the application object exists

// The engine traces every step; a desktop session's log is no place for that unless asked.
void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if ((type == QtDebugMsg || type == QtInfoMsg) && !traceShown)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void installMessageOutput(bool showTrace)
{
    traceShown = showTrace;
    // Off at the source too, so no trace line is formatted only to be dropped.
    if (QLoggingCategory* category = QLoggingCategory::defaultCategory()) {
        category->setEnabled(QtDebugMsg, showTrace);
        category->setEnabled(QtInfoMsg, showTrace);
    }
    qInstallMessageHandler(writeMessage);
}

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before anything else: neither needs the running copy's lock nor a display.
    const QStringList rawArguments = argumentList(argc, argv);
    const AppOptions options = parseAppOptions(rawArguments, qEnvironmentVariable("KX40T_TRACE"));
    if (options.help || options.version) {
        // An application object only for the translations the help is read in.
        QCoreApplication texts(argc, argv);
        installTranslations();
        std::fprintf(stdout, "%s\n",
                     (options.help ? appHelpText() : QString::fromLatin1(versionText)).toLocal8Bit().constData());
        return 0;
    }

    InstanceGuard guard(instanceNameFromPath(runningExecutablePath(argc > 0 ? argv[0] : nullptr)));
    const InstanceGuard::Result mark = guard.acquire();
    if (mark == InstanceGuard::Result::AlreadyRunning) {
        // Silently done whether or not the running copy could be reached.
        requestActivation(guard.activationServerPath());
        return 0;
    }

    // Qt aborts with a long generic text when it finds no display; say it in one line instead.
    const QString noDisplay = displayProblem([](const char* name) { return qEnvironmentVariable(name); },
                                             [](const QString& path) { return QFileInfo::exists(path); },
                                             platformArgument(rawArguments));
    if (!noDisplay.isEmpty()) {
        // Said in the user's language, which needs an application object but no display.
        QCoreApplication texts(argc, argv);
        installTranslations();
        const QString problem = displayProblem([](const char* name) { return qEnvironmentVariable(name); },
                                               [](const QString& path) { return QFileInfo::exists(path); },
                                               platformArgument(rawArguments));
        std::fprintf(stderr, "kx40t-updater: %s\n",
                     QCoreApplication::translate("AppOptions", "%1; the command-line program kx40t-update needs none.")
                         .arg(problem)
                         .toLocal8Bit()
                         .constData());
        return kNoDisplayExitCode;
    }

    installMessageOutput(options.trace);
    QApplication application(argc, argv);
    installTranslations();
    kx40tInitResources();
    const bool autoStart = hasAutoStartOption(QCoreApplication::arguments());
    installDriverFromEnvironment();

    {
        UpdaterDlg dialog(autoStart);
        ActivationServer activation;
        if (mark == InstanceGuard::Result::FirstCopy) {
            activation.setWindow(&dialog);
            activation.listen(guard.activationServerPath());
        }
        dialog.exec();
    }
    const QString driverProblem = driverEndOfRunProblem();
    if (!driverProblem.isEmpty())
        std::fprintf(stderr, "kx40t-updater: %s\n", qPrintable(driverProblem));
    return 1;
}

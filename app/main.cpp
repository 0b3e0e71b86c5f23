// Entry of the updater window: one running copy per executable, the -r option, then the
// dialog's modal loop, which is the program's only event loop.

#include "app/AppOptions.h"
#include "app/InstanceActivation.h"
#include "app/InstanceGuard.h"
#include "app/UpdaterDlg.h"
#include "drivers/DriverSelection.h"
#include "resources/Resources.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    InstanceGuard guard(instanceNameFromPath(runningExecutablePath(argc > 0 ? argv[0] : nullptr)));
    const InstanceGuard::Result mark = guard.acquire();
    if (mark == InstanceGuard::Result::AlreadyRunning) {
        // Silently done whether or not the running copy could be reached.
        requestActivation(guard.activationServerPath());
        return 0;
    }

    QApplication application(argc, argv);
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

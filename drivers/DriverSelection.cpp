#include "drivers/DriverSelection.h"

#include "platform/Com.h"
#include "transport/UsbDriver.h"

#ifdef KX40T_HAVE_SIM_DRIVER
#include "drivers/sim/SimDriver.h"
#endif
#ifdef KX40T_HAVE_USB_DRIVER
#include "drivers/usb/LibusbDriver.h"
#endif

#include <cstdio>

DriverChoice parseDriverChoice(const QString& name, bool* known)
{
    const QString n = name.trimmed().toLower();
    if (known)
        *known = true;
    if (n == QLatin1String("usb"))
        return DriverChoice::Usb;
    if (n == QLatin1String("sim"))
        return DriverChoice::Sim;
    if (n == QLatin1String("none"))
        return DriverChoice::None;
    if (known)
        *known = false;
    return DriverChoice::None;
}

void uninstallDriver()
{
    kxcom::unregisterClassFactory(kxusb::CLSID_UsbDeviceManager);
}

bool installDriver(DriverChoice choice, QString* error)
{
    uninstallDriver();
    switch (choice) {
    case DriverChoice::None:
        return true;
    case DriverChoice::Sim:
#ifdef KX40T_HAVE_SIM_DRIVER
        registerSimDriver();
        return true;
#else
        if (error)
            *error = QStringLiteral("the virtual KX40T is not part of this build");
        return false;
#endif
    case DriverChoice::Usb:
#ifdef KX40T_HAVE_USB_DRIVER
        return registerUsbDriver(error);
#else
        if (error)
            *error = QStringLiteral("this build has no libusb driver");
        return false;
#endif
    }
    return false;
}

DriverChoice installDriverFromEnvironment(const QString& override)
{
    QString name = override;
    if (name.isEmpty())
        name = qEnvironmentVariable("KX40T_DRIVER");
    if (name.isEmpty())
        name = QStringLiteral("usb");

    bool known = false;
    const DriverChoice choice = parseDriverChoice(name, &known);
    if (!known) {
        std::fprintf(stderr, "KX40T_DRIVER: unknown driver \"%s\" (expected usb, sim or none); no driver is used\n",
                     qPrintable(name));
    }
    QString error;
    if (!installDriver(choice, &error)) {
        // A driver that cannot start is the same to the user as one that is not installed.
        if (choice != DriverChoice::Usb)
            std::fprintf(stderr, "KX40T_DRIVER: %s\n", qPrintable(error));
        return DriverChoice::None;
    }
    return choice;
}

QString driverEndOfRunProblem()
{
#ifdef KX40T_HAVE_SIM_DRIVER
    const QString problem = currentSimStateProblem();
    if (!problem.isEmpty())
        return QStringLiteral("the device state could not be kept: %1").arg(problem);
#endif
    return QString();
}

/*
 * Keeps which device driver is registered for the process, the virtual one or the libusb one, each
 * present only when its build flag is defined. It routes device selection, listing, problem
 * reports and the end-of-run check to that driver. installDriverFromEnvironment takes the name
 * from its argument, then KX40T_DRIVER, then "usb". installDriver uninstalls first, so at most one
 * driver is registered at a time. Whenever the virtual driver is installed it answers every query;
 * otherwise the libusb branches go through the COM-style device manager.
 */
#include "drivers/DriverSelection.h"

#include "platform/Com.h"
#include "transport/UsbDriver.h"

#ifdef KX40T_HAVE_SIM_DRIVER
#include "drivers/sim/SimDriver.h"
#endif
#ifdef KX40T_HAVE_USB_DRIVER
#include "drivers/usb/DeviceRecord.h"
#include "drivers/usb/LibusbDriver.h"
#include "drivers/usb/UsbProblems.h"

#include <libusb-1.0/libusb.h>
#endif

#include <atomic>
#include <cstdio>

namespace {

std::atomic<DriverChoice> g_installed{DriverChoice::None};

bool simInstalled()
{
#ifdef KX40T_HAVE_SIM_DRIVER
    // In a build without the virtual driver this is always false, so no call is routed to it.
    return g_installed.load() == DriverChoice::Sim;
#else
    return false;
#endif
}

} // namespace

DriverChoice parseDriverChoice(const QString& name, bool* known)
{
    const QString n = name.trimmed().toLower();
    // known starts true and is cleared only when the trimmed, lower-cased name matches nothing; "
    // SIM " gives Sim, while "serial" gives None with known false.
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
    // This unregisters the USB manager's factory whichever driver was installed, including none,
    // and then records None.
    kxcom::unregisterClassFactory(kxusb::CLSID_UsbDeviceManager);
    g_installed = DriverChoice::None;
}

bool installDriver(DriverChoice choice, QString* error)
{
    // Clearing first means a second install replaces the previous driver rather than adding to it.
    uninstallDriver();
    switch (choice) {
    case DriverChoice::None:
        return true;
    case DriverChoice::Sim:
#ifdef KX40T_HAVE_SIM_DRIVER
        registerSimDriver();
        g_installed = DriverChoice::Sim;
        return true;
#else
        if (error)
            *error = QStringLiteral("the virtual KX40T is not part of this build");
        return false;
#endif
    case DriverChoice::Usb:
#ifdef KX40T_HAVE_USB_DRIVER
        if (!registerUsbDriver(error))
            return false;
        g_installed = DriverChoice::Usb;
        return true;
#else
        if (error)
            *error = QStringLiteral("this build has no libusb driver");
        return false;
#endif
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

DriverChoice installDriverFromEnvironment(const QString& override)
{
    QString name = override;
    // An empty override falls through to the environment variable and then to usb, so, for
    // example, no --driver and no KX40T_DRIVER gives the libusb driver.
    if (name.isEmpty())
        name = qEnvironmentVariable("KX40T_DRIVER");
    if (name.isEmpty())
        name = QStringLiteral("usb");

    bool known = false;
    const DriverChoice choice = parseDriverChoice(name, &known);
    // An unknown name is reported but still installs None, which succeeds, so the run goes on
    // without a driver.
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

DeviceProblem lastDeviceProblem()
{
    DeviceProblem problem;
#ifdef KX40T_HAVE_SIM_DRIVER
    // With the virtual driver installed, only a selection problem can be reported; any text at all
    // makes the kind NotSelected.
    if (simInstalled()) {
        problem.text = lastSimSelectionProblem();
        if (!problem.text.isEmpty())
            problem.kind = DeviceProblem::NotSelected;
        return problem;
    }
#endif
#ifdef KX40T_HAVE_USB_DRIVER
    // Each libusb problem kind maps to the DeviceProblem kind of the same name, and its text is
    // passed through.
    const kxlibusb::UsbProblemReport report = kxlibusb::lastUsbProblem();
    switch (report.kind) {
    case kxlibusb::UsbProblem::None: problem.kind = DeviceProblem::None; break;
    case kxlibusb::UsbProblem::NoPermission: problem.kind = DeviceProblem::NoPermission; break;
    case kxlibusb::UsbProblem::InUse: problem.kind = DeviceProblem::InUse; break;
    case kxlibusb::UsbProblem::NotSelected: problem.kind = DeviceProblem::NotSelected; break;
    }
    problem.text = report.text;
#endif
    return problem;
}

bool selectDevice(const QString& selector, QString* error)
{
#ifdef KX40T_HAVE_SIM_DRIVER
    // The selector is handed to the virtual driver in every build that has it, even when libusb is
    // the one installed; with the virtual driver installed that is the whole answer.
    setSimDeviceSelector(selector);
    if (simInstalled())
        return true;
#endif
#ifdef KX40T_HAVE_USB_DRIVER
    Q_UNUSED(error);
    kxlibusb::setUsbDeviceSelector(selector);
    return true;
#else
    Q_UNUSED(selector);
    if (error)
        *error = QStringLiteral("this build has no libusb driver");
    return false;
#endif
}

bool listDevices(QList<FoundDevice>* devices, QString* error)
{
    // The list is emptied first, so any failing path returns with no devices in it.
    devices->clear();
#ifdef KX40T_HAVE_SIM_DRIVER
    if (simInstalled()) {
        QList<SimUnitInfo> units;
        QString why;
        if (!listSimUnits(&units, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            if (error)
                *error = why;
            return false;
        }
        for (int i = 0; i < units.size(); ++i) {
            FoundDevice d; // the unit's number stands for its address
            d.location = units[i].location;
            d.address = units[i].number;
            d.speed = units[i].link == SimLinkSpeed::HighSpeed   ? QStringLiteral("high")
                      : units[i].link == SimLinkSpeed::FullSpeed ? QStringLiteral("full")
                                                                 : QStringLiteral("-");
            d.serial = units[i].serial;
            d.mayOpen = true;
            devices->append(d);
        }
        return true;
    }
#endif
#ifdef KX40T_HAVE_USB_DRIVER
    // Each listing is bracketed by CoInitialize and CoUninitialize, and the manager is released
    // before returning, so no COM state is kept between calls.
    kxcom::CoInitialize(nullptr);
    kxusb::IUsbDeviceManager* manager = nullptr;
    if (kxcom::FAILED(kxcom::CoCreateInstance(kxusb::CLSID_UsbDeviceManager, nullptr,
                                              kxcom::CLSCTX_INPROC_SERVER | kxcom::CLSCTX_INPROC_HANDLER,
                                              kxusb::IID_IUsbDeviceManager,
                                              reinterpret_cast<void**>(&manager)))
        || !manager) {
        if (error)
            *error = QStringLiteral("no USB driver");
        kxcom::CoUninitialize();
        return false;
    }
    kxusb::UsbDeviceList list{0, nullptr};
    const bool listed = kxcom::SUCCEEDED(manager->enumDevices(&list));
    // Records form one flat buffer: record i starts at i times kUsbDeviceRecordSize bytes, so
    // record 2 begins two record sizes in. Records that do not match are skipped.
    for (std::uint32_t i = 0; listed && list.records && i < list.count; ++i) {
        if (!kxusb::usbRecordMatches(list, i))
            continue;
        const kxlibusb::DeviceRecordInfo info =
            kxlibusb::readDeviceRecord(list.records + std::size_t(i) * kxusb::kUsbDeviceRecordSize);
        FoundDevice d;
        d.location = kxlibusb::deviceLocation(info);
        d.address = info.deviceAddress;
        switch (info.speed) {
        case LIBUSB_SPEED_LOW: d.speed = QStringLiteral("low"); break;
        case LIBUSB_SPEED_FULL: d.speed = QStringLiteral("full"); break;
        case LIBUSB_SPEED_HIGH: d.speed = QStringLiteral("high"); break;
        case LIBUSB_SPEED_SUPER: d.speed = QStringLiteral("super"); break;
        default: d.speed = QStringLiteral("unknown"); break;
        }
        d.serial = info.serial;
        // mayOpen is taken from the record's flag; the listing itself opens no device.
        d.mayOpen = (info.flags & kxlibusb::kRecordMayOpen) != 0;
        devices->append(d);
    }
    kxcom::CoTaskMemFree(list.records);
    manager->Release();
    kxcom::CoUninitialize();
    if (!listed && error)
        *error = QStringLiteral("the USB devices could not be listed");
    return listed;
#else
    if (error)
        *error = QStringLiteral("this build has no libusb driver");
    return false;
#endif
}

void releaseDevices()
{
#ifdef KX40T_HAVE_SIM_DRIVER
    // Only the virtual driver keeps a current device list to empty here; with libusb this does
    // nothing.
    if (simInstalled())
        setCurrentSimDevices({});
#endif
}

QString driverEndOfRunProblem()
{
#ifdef KX40T_HAVE_SIM_DRIVER
    // Only the virtual driver can report an end-of-run problem; an empty string means there is
    // nothing to report, which is always the case in a libusb-only build.
    const QString problem = currentSimStateProblem();
    if (!problem.isEmpty())
        return QStringLiteral("the device state could not be kept: %1").arg(problem);
#endif
    return QString();
}

#include "cli/DeviceListing.h"

#include "texts/UserTexts.h"
#include "cli/ExitCode.h"
#include "drivers/DriverSelection.h"
#include "messages/DeviceText.h"

#include <QString>

int printDeviceListing(std::FILE* out, std::FILE* err)
{
    QList<FoundDevice> devices;
    QString error;
    if (!listDevices(&devices, &error)) {
        std::fprintf(err, "%s\n", messageTable[1]);
        return ExitCode::NotFound;
    }
    if (devices.isEmpty()) {
        std::fprintf(err, "No KX40T found.\n");
        return ExitCode::NotFound;
    }
    printDeviceTable(out, devices);
    return ExitCode::Ok;
}

void printDeviceTable(std::FILE* out, const QList<FoundDevice>& devices)
{
    std::fprintf(out, "%-10s %-7s %-5s %-20s %s\n", "LOCATION", "ADDRESS", "SPEED", "SERIAL", "ACCESS");
    for (const FoundDevice& d : devices) {
        // The serial number comes from the device (the kernel passes it on unfiltered).
        const QByteArray serial = d.serial.isEmpty() ? QByteArray("-") : shownDeviceText(d.serial).toLatin1();
        std::fprintf(out, "%-10s %-7d %-5s %-20s %s\n", shownDeviceText(d.location).toLatin1().constData(),
                     d.address, shownDeviceText(d.speed).toLatin1().constData(), serial.constData(),
                     d.mayOpen ? "yes" : "no (see the udev rule in the manual)");
    }
    std::fflush(out);
}

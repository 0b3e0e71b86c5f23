#include "cli/DeviceListing.h"

#include "texts/UserTexts.h"
#include "cli/ExitCode.h"
#include "drivers/DriverSelection.h"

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
    std::fprintf(out, "%-10s %-7s %-5s %-20s %s\n", "LOCATION", "ADDRESS", "SPEED", "SERIAL", "ACCESS");
    for (const FoundDevice& d : devices) {
        const QByteArray serial = d.serial.isEmpty() ? QByteArray("-") : d.serial.toUtf8();
        std::fprintf(out, "%-10s %-7d %-5s %-20s %s\n", qPrintable(d.location), d.address, qPrintable(d.speed),
                     serial.constData(), d.mayOpen ? "yes" : "no (see the udev rule in the manual)");
    }
    std::fflush(out);
    return ExitCode::Ok;
}

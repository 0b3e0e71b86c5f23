/*
 * Lists the connected KX40Ts for --list. printDeviceListing asks the driver selection for the
 * devices it finds and turns a failed search or an empty result into NotFound with a message on
 * err; otherwise it hands the list to printDeviceTable. The table pads each column to a fixed
 * width with paddedText, so the heading and the device lines line up.
 */
#include "cli/DeviceListing.h"

#include "texts/UserTexts.h"
#include "cli/ExitCode.h"
#include "drivers/DriverSelection.h"
#include "messages/DeviceText.h"

#include "cli/TextColumns.h"

#include <QCoreApplication>
#include <QString>

int printDeviceListing(std::FILE* out, std::FILE* err)
{
    QList<FoundDevice> devices;
    QString error;
    // A failed search and an empty one both end with NotFound, so a script sees the same code for
    // no driver and for no KX40T.
    if (!listDevices(&devices, &error)) {
        std::fprintf(err, "%s\n", shownMessage(1).toLocal8Bit().constData());
        return ExitCode::NotFound;
    }
    if (devices.isEmpty()) {
        std::fprintf(err, "%s\n", QCoreApplication::translate("CommandLine", "No KX40T found.").toLocal8Bit().constData());
        return ExitCode::NotFound;
    }
    printDeviceTable(out, devices);
    return ExitCode::Ok;
}

void printDeviceTable(std::FILE* out, const QList<FoundDevice>& devices)
{
    // The columns are 10, 7, 5 and 20 wide with one space between them; ACCESS comes last and is
    // not padded.
    const auto row = [out](const QString& location, const QString& address, const QString& speed,
                           const QString& serial, const QString& access) {
        const QString text = paddedText(location, 10) + QLatin1Char(' ') + paddedText(address, 7) + QLatin1Char(' ')
            + paddedText(speed, 5) + QLatin1Char(' ') + paddedText(serial, 20) + QLatin1Char(' ') + access;
        std::fprintf(out, "%s\n", text.toLocal8Bit().constData());
    };
    row(QCoreApplication::translate("CommandLine", "LOCATION"), QCoreApplication::translate("CommandLine", "ADDRESS"),
        QCoreApplication::translate("CommandLine", "SPEED"), QCoreApplication::translate("CommandLine", "SERIAL"),
        QCoreApplication::translate("CommandLine", "ACCESS"));
    // An empty serial is shown as "-" so its cell is never blank.
    for (const FoundDevice& d : devices) {
        // The serial number comes from the device (the kernel passes it on unfiltered).
        row(shownDeviceText(d.location), QString::number(d.address), shownDeviceText(d.speed),
            d.serial.isEmpty() ? QStringLiteral("-") : shownDeviceText(d.serial),
            d.mayOpen ? QCoreApplication::translate("CommandLine", "yes")
                      : QCoreApplication::translate("CommandLine", "no (see the udev rule in the manual)"));
    }
    // Flushed here so the whole table is on out before anything else is written or the program
    // ends.
    std::fflush(out);
}

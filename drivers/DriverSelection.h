#pragma once
// Chooses which USB driver component is registered under CLSID_UsbDeviceManager.
// KX40T_DRIVER selects it: "usb" (default; registered only when libusb initialises),
// "sim" (the virtual KX40T), "none" (nothing registered: the driver-not-installed path).

#include <QString>

enum class DriverChoice { Usb, Sim, None };

// Parses a driver name; an unknown or empty-but-set name yields None with *known false.
DriverChoice parseDriverChoice(const QString& name, bool* known);

// Registers the chosen component (replacing any earlier registration).
// Returns false and fills *error when the component could not be registered.
bool installDriver(DriverChoice choice, QString* error);

// Reads KX40T_DRIVER (or the given override when not empty), reports an unknown value on
// standard error and installs the chosen driver. Returns the choice actually made.
DriverChoice installDriverFromEnvironment(const QString& override = QString());

// Removes whatever driver component is registered.
void uninstallDriver();

// What the driver could not do that the user must hear of when the run ends (the virtual
// KX40T's state that could not be kept); empty when there is nothing to say.
QString driverEndOfRunProblem();

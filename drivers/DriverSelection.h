#pragma once
// Chooses which USB driver component is registered under CLSID_UsbDeviceManager.
// KX40T_DRIVER selects it: "usb" (default; registered only when libusb initialises),
// "sim" (the virtual KX40T), "none" (nothing registered: the driver-not-installed path).

#include <QList>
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

// Why the driver could not use a KX40T it found during the latest search; kind None when
// nothing stood in the way (or the driver does not tell).
struct DeviceProblem {
    enum Kind { None, NoPermission, InUse, NotSelected } kind = None;
    QString text;
};
DeviceProblem lastDeviceProblem();

// Makes the driver list only the KX40T at this location ("1-4.2", "sim-2") or with this serial
// number, so that the updater uses that one. False with *error when the build has no such driver.
bool selectDevice(const QString& selector, QString* error);

// One KX40T as the registered driver lists it.
struct FoundDevice {
    QString location;  // "1-4.2"
    int address = 0;
    QString speed;     // "full", "high", ...
    QString serial;    // empty when it has none
    bool mayOpen = false;
};
// Every KX40T the registered driver lists. False with *error when no driver can list them.
bool listDevices(QList<FoundDevice>* devices, QString* error);

// Lets go of what listing took hold of in this process (the virtual KX40Ts and their files), so
// that other processes can use those units; the next use of the driver starts afresh.
void releaseDevices();

// What the driver could not do that the user must hear of when the run ends (the virtual
// KX40T's state that could not be kept); empty when there is nothing to say.
QString driverEndOfRunProblem();

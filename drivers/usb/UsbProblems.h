#pragma once
// Why the driver could not use a KX40T it found, kept for the front ends: the engine only
// learns that no port opened, while the user needs to know that a udev rule is missing or
// another program holds the interface. Also the choice of one KX40T among several.
// Process-wide and thread-safe.

#include <QString>

namespace kxlibusb {

enum class UsbProblem { None, NoPermission, InUse, NotSelected };

struct UsbProblemReport {
    UsbProblem kind = UsbProblem::None;
    QString text; // one or more full sentences for the user
};

// Each enumeration starts a new search: earlier problems are forgotten.
void clearUsbProblem();
void reportUsbProblem(UsbProblem kind, const QString& text);
UsbProblemReport lastUsbProblem();

// Only the KX40T at this location ("1-4.2") or with this serial number is listed; empty: all.
void setUsbDeviceSelector(const QString& selector);
QString usbDeviceSelector();

} // namespace kxlibusb

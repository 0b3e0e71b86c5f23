#pragma once
// Registration of the libusb driver component under CLSID_UsbDeviceManager.

#include <QString>

// Registers the component when libusb can start on this machine. Otherwise registers
// nothing, fills *error with the reason and returns false. Each component created later
// gets its own libusb context and event thread.
bool registerUsbDriver(QString* error);

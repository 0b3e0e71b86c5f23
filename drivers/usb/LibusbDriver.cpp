#include "drivers/usb/LibusbDriver.h"

#include "drivers/usb/LibusbDeviceManager.h"
#include "drivers/usb/UsbErrors.h"
#include "platform/Com.h"
#include "transport/UsbDriver.h"

#include <libusb-1.0/libusb.h>

bool registerUsbDriver(QString* error)
{
    // Probe once so that a machine without USB support reports "driver not installed".
    libusb_context* probe = nullptr;
    const int r = libusb_init(&probe);
    if (r < 0) {
        if (error)
            *error = QStringLiteral("libusb could not start: %1").arg(kxlibusb::libusbErrorText(r));
        return false;
    }
    libusb_exit(probe);
    kxcom::registerClassFactory(kxusb::CLSID_UsbDeviceManager, &kxlibusb::LibusbDeviceManager::create);
    return true;
}

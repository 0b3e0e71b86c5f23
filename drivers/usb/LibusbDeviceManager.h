#pragma once
// IUsbDeviceManager over libusb. Owns (shares) one libusb context with its event thread;
// enumDevices lists every attached USB device as a 1564-byte record and remembers the list,
// so that getDevice(i) opens the device of record i of the latest enumeration.

#include "drivers/usb/LibusbContext.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kxlibusb {

class LibusbDeviceManager final : public kxcom::RefCounted<kxusb::IUsbDeviceManager> {
public:
    // The component factory: a new manager on a new context, queried for iid.
    static kxcom::HRESULT create(kxcom::REFIID iid, void** object);

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;

    kxcom::HRESULT enumDevices(kxusb::UsbDeviceList* list) override;
    kxcom::HRESULT getDevice(std::uint32_t index, kxusb::IUsbDevice** device) override;

private:
    explicit LibusbDeviceManager(std::shared_ptr<LibusbContext> context); // count 1
    ~LibusbDeviceManager() override;
    void forgetDevicesLocked();

    const std::shared_ptr<LibusbContext> m_context;
    std::mutex m_mutex;                     // leaf lock: guards m_devices
    std::vector<libusb_device*> m_devices;  // one libusb reference each, in record order
};

} // namespace kxlibusb

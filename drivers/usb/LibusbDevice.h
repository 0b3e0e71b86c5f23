#pragma once
// IUsbDevice over libusb: one opened device. Its ports are the vendor bulk endpoint pairs of
// the active configuration, found once on first use. Ports share the open handle, so they
// stay usable when the device object is released first.

#include "drivers/usb/BulkPortSelection.h"
#include "drivers/usb/OpenDevice.h"
#include "drivers/usb/UsbQuirks.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kxlibusb {

class LibusbDevice final : public kxcom::RefCounted<kxusb::IUsbDevice> {
public:
    // portOpened, when set, runs after each port that opens.
    LibusbDevice(std::shared_ptr<OpenDevice> device, const UsbQuirks& quirks,
                 std::function<void()> portOpened = {}); // count 1

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;

    kxcom::HRESULT getPortCount(std::uint32_t* count) override;
    kxcom::HRESULT getPort(std::uint32_t index, kxusb::IUsbBulkPort** port) override;

private:
    ~LibusbDevice() override = default;
    // Reads the active configuration's ports once; m_mutex held.
    kxcom::HRESULT loadPortsLocked();

    const std::shared_ptr<OpenDevice> m_device;
    const UsbQuirks m_quirks;
    const std::function<void()> m_portOpened;
    std::mutex m_mutex; // leaf lock: guards the port list
    bool m_portsLoaded = false;
    std::vector<BulkPortEndpoints> m_ports;
};

} // namespace kxlibusb

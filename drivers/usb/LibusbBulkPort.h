#pragma once
// IUsbBulkPort over libusb: the reference-counted face of a BulkPortCore. The last Release
// closes the port (cancels its transfers, withdraws its observers, gives the interface back).

#include "drivers/usb/BulkPortCore.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <memory>

namespace kxlibusb {

class LibusbBulkPort final : public kxcom::RefCounted<kxusb::IUsbBulkPort> {
public:
    explicit LibusbBulkPort(std::shared_ptr<BulkPortCore> core); // count 1

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;

    kxcom::HRESULT setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer) override;
    kxcom::HRESULT send(std::uint32_t mode, std::uint32_t length, void* data, void* context) override;

private:
    ~LibusbBulkPort() override;

    std::shared_ptr<BulkPortCore> m_core;
};

} // namespace kxlibusb

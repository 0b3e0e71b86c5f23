#pragma once
// IUsbDeviceManager over libusb. Owns (shares) one libusb context with its event thread;
// enumDevices lists every attached USB device as a 1564-byte record and remembers the list,
// so that getDevice(i) opens the device of record i of the latest enumeration.
//
// The first KX40T whose port opens is pinned: from then on this manager lists no other KX40T,
// so every later search of the run (while the unit is away, after it returns at a new address)
// finds that unit or none, whatever else is connected and in whatever order libusb lists it.

#include "drivers/usb/DeviceRecord.h"
#include "drivers/usb/LibusbContext.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kxlibusb {

class LibusbDeviceManager final : public kxcom::RefCounted<kxusb::IUsbDeviceManager> {
public:
    // The component factory: a new manager on a new context, queried for iid.
    static kxcom::HRESULT create(kxcom::REFIID iid, void** object);
    // A new manager on the caller's context. Managers on one context share its event thread.
    static kxcom::HRESULT createOn(std::shared_ptr<LibusbContext> context, kxcom::REFIID iid, void** object);

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;

    kxcom::HRESULT enumDevices(kxusb::UsbDeviceList* list) override;
    kxcom::HRESULT getDevice(std::uint32_t index, kxusb::IUsbDevice** device) override;

    // The KX40T this manager keeps to, once a port of one has opened.
    std::optional<DeviceRecordInfo> pinnedDevice() const;

private:
    // Shared with the devices handed out, which pin themselves when a port opens.
    struct Pin {
        std::mutex mutex; // leaf lock
        std::optional<DeviceRecordInfo> device;
    };

    explicit LibusbDeviceManager(std::shared_ptr<LibusbContext> context); // count 1
    ~LibusbDeviceManager() override;
    void forgetDevicesLocked();

    const std::shared_ptr<LibusbContext> m_context;
    const std::shared_ptr<Pin> m_pin;
    std::mutex m_mutex;                     // leaf lock: guards m_devices and m_infos
    std::vector<libusb_device*> m_devices;  // one libusb reference each, in record order
    std::vector<DeviceRecordInfo> m_infos;  // what each record says, in record order
};

} // namespace kxlibusb

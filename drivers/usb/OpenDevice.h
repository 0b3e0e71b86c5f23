#pragma once
// An opened USB device: the libusb handle and the interfaces claimed on it. Shared by the
// device object and its ports (std::shared_ptr) so the handle stays open until the last port
// using it is closed. Holds the context, which therefore outlives every handle.

#include "drivers/usb/LibusbContext.h"
#include "platform/Com.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kxlibusb {

class OpenDevice {
public:
    // Takes ownership of handle (closed by the destructor).
    OpenDevice(std::shared_ptr<LibusbContext> context, libusb_device_handle* handle, QString name);
    ~OpenDevice();
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;

    libusb_device_handle* handle() const { return m_handle; }
    LibusbContext& context() const { return *m_context; }
    const QString& name() const { return m_name; } // "1209:4054 on bus 1 address 5", for messages

    // Claims an interface for one more port, detaching a kernel driver bound to it, and
    // selects the alternate setting when the first port claims it.
    kxcom::HRESULT claim(std::uint8_t interfaceNumber, std::uint8_t altSetting);
    // Gives back one port's claim; the last one releases the interface (and lets the kernel
    // driver have it again).
    void release(std::uint8_t interfaceNumber);

private:
    std::shared_ptr<LibusbContext> m_context;
    libusb_device_handle* m_handle;
    QString m_name;
    std::mutex m_claimsMutex; // leaf lock: guards m_claims only
    std::map<std::uint8_t, int> m_claims;
};

} // namespace kxlibusb

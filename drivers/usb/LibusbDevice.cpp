/*
 * Serves the ports of one opened device. The endpoint pairs are read from the active configuration
 * on the first getPortCount or getPort call and are then cached under m_mutex. getPort opens a
 * BulkPortCore on the chosen pair and wraps it in a LibusbBulkPort.
 */
#include "drivers/usb/LibusbDevice.h"

#include "drivers/usb/BulkPortCore.h"
#include "drivers/usb/LibusbBulkPort.h"
#include "drivers/usb/UsbErrors.h"

#include <QDebug>

namespace kxlibusb {

LibusbDevice::LibusbDevice(std::shared_ptr<OpenDevice> device, const UsbQuirks& quirks,
                           std::function<void()> portOpened)
    : m_device(std::move(device))
    , m_quirks(quirks)
    , m_portOpened(std::move(portOpened))
{
}

kxcom::HRESULT LibusbDevice::QueryInterface(kxcom::REFIID iid, void** object)
{
    return queryOwnInterface(iid, kxusb::IID_IUsbDevice, object);
}

kxcom::HRESULT LibusbDevice::loadPortsLocked()
{
    // A failed read leaves m_portsLoaded false, so the next call tries to read the configuration
    // again.
    if (m_portsLoaded)
        return kxcom::S_OK;
    libusb_config_descriptor* config = nullptr;
    const int r = libusb_get_active_config_descriptor(libusb_get_device(m_device->handle()), &config);
    if (r < 0) {
        qWarning("USB driver: cannot read the configuration of %s: %s", qPrintable(m_device->name()),
                 qPrintable(libusbErrorText(r)));
        return hresultFromLibusb(r);
    }
    m_ports = findBulkPorts(*config, m_quirks);
    // The descriptor is freed once findBulkPorts has copied what it needs into m_ports.
    libusb_free_config_descriptor(config);
    m_portsLoaded = true;
    return kxcom::S_OK;
}

kxcom::HRESULT LibusbDevice::getPortCount(std::uint32_t* count)
{
    if (!count)
        return kxcom::E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    const kxcom::HRESULT hr = loadPortsLocked();
    if (kxcom::FAILED(hr))
        return hr;
    *count = static_cast<std::uint32_t>(m_ports.size());
    return kxcom::S_OK;
}

kxcom::HRESULT LibusbDevice::getPort(std::uint32_t index, kxusb::IUsbBulkPort** port)
{
    if (!port)
        return kxcom::E_POINTER;
    *port = nullptr;
    BulkPortEndpoints endpoints;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const kxcom::HRESULT hr = loadPortsLocked();
        if (kxcom::FAILED(hr))
            return hr;
        if (index >= m_ports.size())
            return kxcom::E_INVALIDARG;
        // The pair is copied so that the lock is released before BulkPortCore::open runs, which
        // keeps m_mutex from being held across the open.
        endpoints = m_ports[index];
    }
    kxcom::HRESULT hr = kxcom::E_FAIL;
    std::shared_ptr<BulkPortCore> core = BulkPortCore::open(m_device, endpoints, m_quirks, &hr);
    if (!core)
        return hr;
    *port = new LibusbBulkPort(std::move(core));
    // Runs only when the port has opened; a failed open returns before reaching this call.
    if (m_portOpened)
        m_portOpened();
    return kxcom::S_OK;
}

} // namespace kxlibusb

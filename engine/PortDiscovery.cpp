// CommandManager: finding the interface among the driver's devices, opening its bulk port
// with the receive observer and the out thread, and releasing all of it again.

#include "engine/CommandManager.h"

#include "messages/Trace.h"
#include "platform/Com.h"
#include "transport/OutThread.h"
#include "transport/UsbBulkPortObserver.h"
#include "transport/UsbDriver.h"

bool CommandManager::isDriverAvailable() const
{
    return m_driver != nullptr;
}

bool CommandManager::connectPort()
{
    disconnectPort();
    if (m_driver == nullptr)
        return false;

    kxusb::UsbDeviceList list{0, nullptr};
    if (kxcom::FAILED(m_driver->enumDevices(&list))) {
        kxcom::CoTaskMemFree(list.records);
        return false;
    }
    if (list.records == nullptr)
        list.count = 0;

    for (std::uint32_t i = 0; i < list.count && m_port == nullptr; ++i) {
        if (!kxusb::usbRecordMatches(list, i))
            continue;
        kxusb::IUsbDevice* device = nullptr;
        if (kxcom::FAILED(m_driver->getDevice(i, &device)) || device == nullptr) {
            kxcom::CoTaskMemFree(list.records);
            return false;
        }
        std::uint32_t portCount = 0;
        if (kxcom::SUCCEEDED(device->getPortCount(&portCount))) {
            for (std::uint32_t j = 0; j < portCount; ++j) {
                kxusb::IUsbBulkPort* port = nullptr;
                if (kxcom::FAILED(device->getPort(j, &port)) || port == nullptr)
                    continue;
                m_port = port;
                m_device = device;
                m_port->setObserver(kxusb::kObserverReceive, m_observer);
                m_outThread = std::make_unique<OutThread>(m_port);
                break;
            }
        }
        // The first matching device with a port is used; any other is left alone.
        if (m_port == nullptr)
            device->Release();
    }

    kxcom::CoTaskMemFree(list.records);
    return m_port != nullptr;
}

bool CommandManager::searchPort()
{
    KX40T_TRACE("--- searchPort");
    disconnectPort();
    return connectPort();
}

void CommandManager::disconnectPort()
{
    // The out thread is joined before the port it uses is released.
    m_outThread.reset();
    if (m_port != nullptr) {
        m_port->setObserver(kxusb::kObserverWithdraw, m_observer);
        m_port->Release();
        m_port = nullptr;
    }
    if (m_device != nullptr) {
        m_device->Release();
        m_device = nullptr;
    }
}

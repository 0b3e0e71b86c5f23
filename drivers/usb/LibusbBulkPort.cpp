/*
 * Forwards the IUsbBulkPort calls to a shared BulkPortCore and closes that core when this object
 * is destroyed.
 */
#include "drivers/usb/LibusbBulkPort.h"

namespace kxlibusb {

LibusbBulkPort::LibusbBulkPort(std::shared_ptr<BulkPortCore> core)
    : m_core(std::move(core))
{
}

LibusbBulkPort::~LibusbBulkPort()
{
    // Other shared owners may keep the core alive, but it is closed here regardless.
    m_core->close();
}

kxcom::HRESULT LibusbBulkPort::QueryInterface(kxcom::REFIID iid, void** object)
{
    return queryOwnInterface(iid, kxusb::IID_IUsbBulkPort, object);
}

kxcom::HRESULT LibusbBulkPort::setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer)
{
    return m_core->setObserver(code, observer);
}

kxcom::HRESULT LibusbBulkPort::send(std::uint32_t mode, std::uint32_t length, void* data, void* context)
{
    return m_core->send(mode, length, data, context);
}

} // namespace kxlibusb

#include "drivers/sim/SimDriver.h"

#include "platform/RefCounted.h"

#include <cstdio>
#include <cstring>
#include <mutex>

using kxcom::HRESULT;
using kxcom::REFIID;
using kxcom::ULONG;

namespace {

// Vendor and product ids of the other devices listed when asked for (a hub, a mouse...).
constexpr std::uint16_t kForeignVendorId = 0x1D6B;

std::mutex g_currentMutex;
std::shared_ptr<SimDevice> g_current;

template <class Interface>
class SimObject : public kxcom::RefCounted<Interface> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return this->queryOwnInterface(iid, interfaceId(), object);
    }

protected:
    virtual const kxcom::IID& interfaceId() const = 0;
};

class SimBulkPort final : public SimObject<kxusb::IUsbBulkPort> {
public:
    SimBulkPort(std::shared_ptr<SimDevice> device, int id) : m_device(std::move(device)), m_id(id) {}
    ~SimBulkPort() override { m_device->closePort(m_id); }

    HRESULT setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer) override
    {
        return m_device->setObserver(m_id, code, observer);
    }
    HRESULT send(std::uint32_t mode, std::uint32_t length, void* data, void* context) override
    {
        return m_device->send(m_id, mode, length, data, context);
    }

private:
    const kxcom::IID& interfaceId() const override { return kxusb::IID_IUsbBulkPort; }
    std::shared_ptr<SimDevice> m_device;
    int m_id;
};

class SimUsbDevice final : public SimObject<kxusb::IUsbDevice> {
public:
    // A null device stands for another maker's device: no bulk port of ours.
    SimUsbDevice(std::shared_ptr<SimDevice> device, quint64 session) : m_device(std::move(device)), m_session(session) {}

    HRESULT getPortCount(std::uint32_t* count) override
    {
        if (!count)
            return kxcom::E_POINTER;
        *count = m_device ? 1 : 0;
        return kxcom::S_OK;
    }
    HRESULT getPort(std::uint32_t index, kxusb::IUsbBulkPort** port) override
    {
        if (!port)
            return kxcom::E_POINTER;
        *port = nullptr;
        if (!m_device || index != 0)
            return kxcom::E_INVALIDARG;
        const int id = m_device->openPort(m_session);
        if (id < 0)
            return kxcom::E_FAIL; // the device has left the bus since it was listed
        *port = new SimBulkPort(m_device, id);
        return kxcom::S_OK;
    }

private:
    const kxcom::IID& interfaceId() const override { return kxusb::IID_IUsbDevice; }
    std::shared_ptr<SimDevice> m_device;
    quint64 m_session;
};

class SimDeviceManager final : public SimObject<kxusb::IUsbDeviceManager> {
public:
    explicit SimDeviceManager(std::shared_ptr<SimDevice> device)
        : m_device(std::move(device)), m_foreign(m_device->settings().foreignRecords)
    {
    }

    HRESULT enumDevices(kxusb::UsbDeviceList* list) override
    {
        if (!list)
            return kxcom::E_POINTER;
        list->count = 0;
        list->records = nullptr;
        const quint64 session = m_device->busSession();
        const std::uint32_t count = std::uint32_t(m_foreign) + (session ? 1 : 0);
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_listedSession = session;
        }
        if (count == 0)
            return kxcom::S_OK;
        auto* records = static_cast<std::uint8_t*>(kxcom::CoTaskMemAlloc(size_t(count) * kxusb::kUsbDeviceRecordSize));
        if (!records)
            return kxcom::E_OUTOFMEMORY;
        std::memset(records, 0, size_t(count) * kxusb::kUsbDeviceRecordSize);
        for (std::uint32_t i = 0; i < count; ++i) {
            const bool ours = i == std::uint32_t(m_foreign);
            const std::uint32_t ids = ours ? (std::uint32_t(kxusb::kUsbVendorId) | std::uint32_t(kxusb::kUsbProductId) << 16)
                                           : (kForeignVendorId | std::uint32_t(0x0002 + i) << 16);
            std::uint8_t* r = records + size_t(i) * kxusb::kUsbDeviceRecordSize;
            for (int b = 0; b < 4; ++b)
                r[kxusb::kUsbDeviceIdOffset + b] = std::uint8_t(ids >> (8 * b));
        }
        list->count = count;
        list->records = records;
        return kxcom::S_OK;
    }

    HRESULT getDevice(std::uint32_t index, kxusb::IUsbDevice** device) override
    {
        if (!device)
            return kxcom::E_POINTER;
        *device = nullptr;
        quint64 session;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            session = m_listedSession;
        }
        if (index < std::uint32_t(m_foreign)) {
            *device = new SimUsbDevice(nullptr, 0);
            return kxcom::S_OK;
        }
        if (index != std::uint32_t(m_foreign) || session == 0)
            return kxcom::E_INVALIDARG;
        *device = new SimUsbDevice(m_device, session);
        return kxcom::S_OK;
    }

private:
    const kxcom::IID& interfaceId() const override { return kxusb::IID_IUsbDeviceManager; }
    std::shared_ptr<SimDevice> m_device;
    const int m_foreign;
    std::mutex m_mutex;
    quint64 m_listedSession = 0; // the bus session of the last enumeration
};

} // namespace

std::shared_ptr<SimDevice> currentSimDevice(QString* error)
{
    std::lock_guard<std::mutex> guard(g_currentMutex);
    if (!g_current) {
        QString why;
        g_current = SimDevice::fromEnvironment(&why);
        if (!g_current && error)
            *error = why;
    }
    return g_current;
}

void setCurrentSimDevice(std::shared_ptr<SimDevice> device)
{
    std::shared_ptr<SimDevice> old;
    {
        std::lock_guard<std::mutex> guard(g_currentMutex);
        old = std::move(g_current);
        g_current = std::move(device);
    }
    // old is released here, outside the lock (its thread is joined when it is the last holder)
}

QString currentSimStateProblem()
{
    std::shared_ptr<SimDevice> device;
    {
        std::lock_guard<std::mutex> guard(g_currentMutex);
        device = g_current;
    }
    return device ? device->stateFileProblem() : QString();
}

kxusb::IUsbDeviceManager* createSimDeviceManager(std::shared_ptr<SimDevice> device)
{
    return device ? new SimDeviceManager(std::move(device)) : nullptr;
}

void registerSimDriver()
{
    kxcom::registerClassFactory(kxusb::CLSID_UsbDeviceManager, [](REFIID iid, void** object) -> HRESULT {
        if (!object)
            return kxcom::E_POINTER;
        *object = nullptr;
        QString error;
        std::shared_ptr<SimDevice> device = currentSimDevice(&error);
        if (!device) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return kxcom::E_FAIL;
        }
        kxusb::IUsbDeviceManager* manager = createSimDeviceManager(std::move(device));
        const HRESULT hr = manager->QueryInterface(iid, object);
        manager->Release();
        return hr;
    });
}

void unregisterSimDriver()
{
    kxcom::unregisterClassFactory(kxusb::CLSID_UsbDeviceManager);
}

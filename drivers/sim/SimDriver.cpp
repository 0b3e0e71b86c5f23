/*
 * Presents simulated KX40T units to the updater as a USB device manager, devices and bulk ports,
 * all backed by shared SimDevice objects. A process-wide list of current units is either set by
 * tests or built lazily from the environment, and each manager made by the registered class
 * factory wraps that list. enumDevices writes any foreign records first, then the units on the bus
 * that the selector names. getDevice hands out a SimUsbDevice for a record index of the latest
 * enumeration, and that device's getPort opens the unit's port against the bus session it was
 * listed in. The first port to open pins its unit, so later enumerations of that manager list only
 * that unit.
 */
#include "drivers/sim/SimDriver.h"

#include "platform/RefCounted.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

using kxcom::HRESULT;
using kxcom::REFIID;
using kxcom::ULONG;

namespace {

// Vendor and product ids of the other devices listed when asked for (a hub, a mouse...).
constexpr std::uint16_t kForeignVendorId = 0x1D6B;

// Guards g_current, the lazily built units that every registered component wraps; empty means not
// built yet, or that the last build failed.
std::mutex g_currentMutex;
std::vector<std::shared_ptr<SimDevice>> g_current;

// Guards both g_selector and g_selectionProblem.
std::mutex g_selectionMutex;
QString g_selector;
QString g_selectionProblem; // of the latest enumeration

void setSelectionProblem(const QString& problem)
{
    std::lock_guard<std::mutex> guard(g_selectionMutex);
    g_selectionProblem = problem;
}

// Gives each simulated object the single QueryInterface rule it needs: the subclass names its own
// interface id and queryOwnInterface answers for it.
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

// One open bulk port of a unit. It keeps the SimDevice alive through the shared pointer and closes
// its port id on the device when it is destroyed.
class SimBulkPort final : public SimObject<kxusb::IUsbBulkPort> {
public:
    SimBulkPort(std::shared_ptr<SimDevice> device, int id) : m_device(std::move(device)), m_id(id) {}
    ~SimBulkPort() override { m_device->closePort(m_id); }

    // Each call is forwarded to the device with this port's id, so it is tied to the open that
    // made the port.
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
    // A null device stands for another maker's device: no bulk port of ours. portOpened is
    // called after each port that opens.
    SimUsbDevice(std::shared_ptr<SimDevice> device, quint64 session, std::function<void()> portOpened = {})
        : m_device(std::move(device)), m_session(session), m_portOpened(std::move(portOpened))
    {
    }

    // One port for a unit and none for a foreign record, which has a null device.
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
        // openPort is given the session recorded when the unit was listed; a negative id from it
        // becomes E_FAIL and no port object is made.
        const int id = m_device->openPort(m_session);
        if (id < 0)
            return kxcom::E_FAIL; // the device has left the bus since it was listed
        *port = new SimBulkPort(m_device, id);
        // This runs only after a port object exists, so the manager's pin is set only by a
        // successful open.
        if (m_portOpened)
            m_portOpened();
        return kxcom::S_OK;
    }

private:
    const kxcom::IID& interfaceId() const override { return kxusb::IID_IUsbDevice; }
    std::shared_ptr<SimDevice> m_device;
    quint64 m_session;
    std::function<void()> m_portOpened;
};

// Uses the settings' serial when one is set; otherwise the serial comes from the position, e.g.
// index 0 gives KXSIM0001 and index 11 gives KXSIM0012.
QString serialOf(const SimSettings& settings, int index)
{
    return settings.serial.isEmpty() ? QStringLiteral("KXSIM%1").arg(index + 1, 4, 10, QLatin1Char('0'))
                                     : settings.serial;
}

// A blank or whitespace-only selector names every unit. Otherwise the trimmed selector must equal
// the unit's location (index 0: sim-1) or its serial exactly.
bool namedBy(const SimSettings& settings, int index, const QString& selector)
{
    const QString s = selector.trimmed();
    if (s.isEmpty())
        return true;
    return s == simUnitLocation(index) || s == serialOf(settings, index);
}

bool unitMatches(const std::shared_ptr<SimDevice>& unit, int index, const QString& selector)
{
    return namedBy(unit->settings(), index, selector);
}

class SimDeviceManager final : public SimObject<kxusb::IUsbDeviceManager> {
public:
    // m_units must not be empty, because front() is read. The foreign record count comes from the
    // first unit's settings alone, and the pin starts at -1 (nothing pinned).
    explicit SimDeviceManager(std::vector<std::shared_ptr<SimDevice>> units)
        : m_units(std::move(units)), m_foreign(m_units.front()->settings().foreignRecords),
          m_pin(std::make_shared<Pin>())
    {
    }

    HRESULT enumDevices(kxusb::UsbDeviceList* list) override
    {
        if (!list)
            return kxcom::E_POINTER;
        list->count = 0;
        list->records = nullptr;

        // The selector and the pin are read once, so one enumeration makes one consistent choice
        // even if a port opens meanwhile.
        const QString selector = simDeviceSelector();
        int pinned;
        {
            std::lock_guard<std::mutex> guard(m_pin->mutex);
            pinned = m_pin->unit;
        }
        std::vector<Listed> listed;
        QStringList passedOver; // units on the bus left out by the selector or the pin
        for (size_t i = 0; i < m_units.size(); ++i) {
            const quint64 session = m_units[i]->busSession();
            // Session 0 marks a unit that is off the bus: it is neither listed nor counted as
            // passed over.
            if (session == 0)
                continue;
            // Once a unit is pinned the selector has done its work.
            if (pinned >= 0 ? int(i) != pinned : !unitMatches(m_units[i], int(i), selector)) {
                passedOver.append(simUnitLocation(int(i)));
                continue;
            }
            listed.push_back({int(i), session});
        }
        // A problem is reported only when nothing is pinned, nothing matched and at least one unit
        // was on the bus; every other outcome clears the previous message. E.g. selector sim-3
        // with sim-1 and sim-2 on the bus gives: No KX40T matches "sim-3"; connected: sim-1,
        // sim-2.
        setSelectionProblem(pinned < 0 && listed.empty() && !passedOver.isEmpty()
                                ? QStringLiteral("No KX40T matches \"%1\"; connected: %2.")
                                      .arg(selector, passedOver.join(QStringLiteral(", ")))
                                : QString());

        // Foreign records come first, so record i for i >= m_foreign is m_listed[i - m_foreign],
        // the mapping getDevice relies on.
        const std::uint32_t count = std::uint32_t(m_foreign) + std::uint32_t(listed.size());
        {
            // The list is stored before the count == 0 return, so a later getDevice sees this
            // enumeration, even an empty one, rather than an older list.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_listed = listed;
        }
        if (count == 0)
            return kxcom::S_OK;
        // Records are zeroed, and only the 4-byte id field of each is written.
        auto* records = static_cast<std::uint8_t*>(kxcom::CoTaskMemAlloc(size_t(count) * kxusb::kUsbDeviceRecordSize));
        if (!records)
            return kxcom::E_OUTOFMEMORY;
        std::memset(records, 0, size_t(count) * kxusb::kUsbDeviceRecordSize);
        for (std::uint32_t i = 0; i < count; ++i) {
            const bool ours = i >= std::uint32_t(m_foreign);
            // The vendor id goes in the low 16 bits and the product id in the high 16, written
            // little-endian byte by byte at kUsbDeviceIdOffset. Foreign record i gets product id
            // 0x0002 + i, so records 0 and 1 get 0x0002 and 0x0003.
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
        // A foreign index gets a device with no ports and session 0.
        if (index < std::uint32_t(m_foreign)) {
            *device = new SimUsbDevice(nullptr, 0);
            return kxcom::S_OK;
        }
        Listed listed;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // index is at least m_foreign here, so the subtraction cannot wrap.
            const size_t i = size_t(index - std::uint32_t(m_foreign));
            if (i >= m_listed.size())
                return kxcom::E_INVALIDARG;
            listed = m_listed[i];
        }
        // The lambda captures the shared Pin and the unit number, not the manager, so it still
        // works after the manager is gone. Only the first open among all devices of this manager
        // sets the pin.
        auto portOpened = [pin = m_pin, unit = listed.unit] {
            std::lock_guard<std::mutex> guard(pin->mutex);
            if (pin->unit < 0)
                pin->unit = unit;
        };
        *device = new SimUsbDevice(m_units[size_t(listed.unit)], listed.session, portOpened);
        return kxcom::S_OK;
    }

private:
    struct Listed {
        int unit = 0;
        quint64 session = 0; // the bus session it was listed in
    };
    // The unit whose port opened first; shared with the devices handed out, which may outlive
    // a search.
    struct Pin {
        std::mutex mutex;
        int unit = -1;
    };

    const kxcom::IID& interfaceId() const override { return kxusb::IID_IUsbDeviceManager; }
    const std::vector<std::shared_ptr<SimDevice>> m_units;
    // The number of foreign records placed before the units in every enumeration, read from the
    // first unit at construction.
    const int m_foreign;
    const std::shared_ptr<Pin> m_pin;
    std::mutex m_mutex;
    std::vector<Listed> m_listed; // the units of the last enumeration, after the foreign records
};

} // namespace

// All settings are parsed first, then units 1..count are created in order. Any failure returns an
// empty vector, and the units already made in this call are dropped with it.
std::vector<std::shared_ptr<SimDevice>> createSimUnits(const QString& settings, const QString& capturePath,
                                                       const QString& statePath, QString* error,
                                                       const QString& selector)
{
    std::vector<SimSettings> unitSettings;
    if (!parseSimUnitSettings(settings, &unitSettings, error))
        return {};
    const int count = int(unitSettings.size());
    // A unit loses its files only when the selector names at least one unit and this unit is not
    // among them. A blank selector names all units, and a selector that names none leaves every
    // unit its files.
    bool anyNamed = false;
    for (int i = 0; i < count; ++i)
        anyNamed = anyNamed || namedBy(unitSettings[size_t(i)], i, selector);
    const auto unitPath = [count, error](const QString& pattern, const char* variable, int n, QString* path) {
        static const QString placeholder = QStringLiteral("%n");
        // With more than one unit a non-empty path must hold %n, or all units would share one
        // file. An empty path stays empty, which means no file. E.g. /tmp/cap-%n.bin for unit 2
        // gives /tmp/cap-2.bin; with one unit a path without %n is used as is.
        if (count > 1 && !pattern.isEmpty() && !pattern.contains(placeholder)) {
            if (error)
                *error = QStringLiteral("%1: \"%2\": with %3 devices the path must hold %n for the unit's number")
                             .arg(QLatin1String(variable), pattern)
                             .arg(count);
            return false;
        }
        *path = QString(pattern).replace(placeholder, QString::number(n));
        return true;
    };
    std::vector<std::shared_ptr<SimDevice>> units;
    for (int n = 1; n <= count; ++n) {
        QString capture, state;
        // Unit numbers start at 1 here, while namedBy and unitSettings use indexes from 0.
        if (!unitPath(capturePath, "KX40T_SIM_CAPTURE", n, &capture) || !unitPath(statePath, "KX40T_SIM_STATE", n, &state))
            return {};
        // This run will never open a unit the selector leaves out: its files stay free for the
        // run that updates it (one process per unit, as kx40t-update --all starts them).
        if (anyNamed && !namedBy(unitSettings[size_t(n - 1)], n - 1, selector)) {
            capture.clear();
            state.clear();
        }
        std::shared_ptr<SimDevice> unit = SimDevice::create(unitSettings[size_t(n - 1)], capture, state, error);
        if (!unit)
            return {};
        units.push_back(std::move(unit));
    }
    return units;
}

std::vector<std::shared_ptr<SimDevice>> currentSimDevices(QString* error)
{
    std::lock_guard<std::mutex> guard(g_currentMutex);
    // The units are built only while the list is empty. A failed build leaves it empty, so the
    // next call tries the environment again, and the selector in force at the first successful
    // build decides which units get their files.
    if (g_current.empty()) {
        QString why;
        g_current = createSimUnits(qEnvironmentVariable("KX40T_SIM"), qEnvironmentVariable("KX40T_SIM_CAPTURE"),
                                   qEnvironmentVariable("KX40T_SIM_STATE"), &why, simDeviceSelector());
        if (g_current.empty() && error)
            *error = why;
    }
    return g_current;
}

std::shared_ptr<SimDevice> currentSimDevice(QString* error)
{
    const std::vector<std::shared_ptr<SimDevice>> units = currentSimDevices(error);
    // Returns nullptr when the units cannot be made.
    return units.empty() ? nullptr : units.front();
}

void setCurrentSimDevices(std::vector<std::shared_ptr<SimDevice>> devices)
{
    // Null entries are dropped, so passing only nulls empties the list and the next use rebuilds
    // it from the environment.
    devices.erase(std::remove(devices.begin(), devices.end(), nullptr), devices.end());
    std::vector<std::shared_ptr<SimDevice>> old;
    {
        std::lock_guard<std::mutex> guard(g_currentMutex);
        old = std::move(g_current);
        g_current = std::move(devices);
    }
    // old is released here, outside the lock (a thread is joined when it is the last holder)
}

void setCurrentSimDevice(std::shared_ptr<SimDevice> device)
{
    setCurrentSimDevices({std::move(device)});
}

QString simUnitSerial(const SimDevice& unit, int index)
{
    return serialOf(unit.settings(), index);
}

QString simUnitLocation(int index)
{
    return QStringLiteral("sim-%1").arg(index + 1);
}

void setSimDeviceSelector(const QString& selector)
{
    std::lock_guard<std::mutex> guard(g_selectionMutex);
    g_selector = selector;
}

QString simDeviceSelector()
{
    std::lock_guard<std::mutex> guard(g_selectionMutex);
    return g_selector;
}

QString lastSimSelectionProblem()
{
    std::lock_guard<std::mutex> guard(g_selectionMutex);
    return g_selectionProblem;
}

bool listSimUnits(QList<SimUnitInfo>* units, QString* error)
{
    // The list is cleared first, so on false it is empty.
    units->clear();
    const std::vector<std::shared_ptr<SimDevice>> current = currentSimDevices(error);
    if (current.empty())
        return false;
    const QString selector = simDeviceSelector();
    for (size_t i = 0; i < current.size(); ++i) {
        // Units are filtered only by bus presence and selector, not by any manager's pin. Numbers
        // stay 1-based positions in the full list, so a skipped unit leaves a gap.
        if (!current[i]->isOnBus() || !unitMatches(current[i], int(i), selector))
            continue;
        const SimSettings settings = current[i]->settings();
        units->append({int(i) + 1, simUnitLocation(int(i)), simUnitSerial(*current[i], int(i)), settings.link});
    }
    return true;
}

QString currentSimStateProblem()
{
    // The units are copied under the lock and queried outside it. This never builds the units, so
    // when none were created the result is empty.
    std::vector<std::shared_ptr<SimDevice>> units;
    {
        std::lock_guard<std::mutex> guard(g_currentMutex);
        units = g_current;
    }
    QStringList problems;
    for (const std::shared_ptr<SimDevice>& unit : units) {
        const QString problem = unit->stateFileProblem();
        if (!problem.isEmpty())
            problems.append(problem);
    }
    return problems.join(QStringLiteral("; "));
}

kxusb::IUsbDeviceManager* createSimDeviceManager(std::shared_ptr<SimDevice> device)
{
    return device ? new SimDeviceManager({std::move(device)}) : nullptr;
}

kxusb::IUsbDeviceManager* createSimDeviceManager(std::vector<std::shared_ptr<SimDevice>> devices)
{
    // Nulls are dropped first so that SimDeviceManager's front() is a real unit; nullptr is
    // returned when none are left.
    devices.erase(std::remove(devices.begin(), devices.end(), nullptr), devices.end());
    return devices.empty() ? nullptr : new SimDeviceManager(std::move(devices));
}

void registerSimDriver()
{
    // Each creation builds a new manager over the current units, so each manager has its own pin
    // and last enumeration while the devices themselves are shared.
    kxcom::registerClassFactory(kxusb::CLSID_UsbDeviceManager, [](REFIID iid, void** object) -> HRESULT {
        if (!object)
            return kxcom::E_POINTER;
        *object = nullptr;
        QString error;
        std::vector<std::shared_ptr<SimDevice>> units = currentSimDevices(&error);
        if (units.empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return kxcom::E_FAIL;
        }
        // The manager starts with one reference. QueryInterface adds the caller's reference and
        // Release drops the creation one, so on failure the manager is freed and on success the
        // caller holds the only reference.
        kxusb::IUsbDeviceManager* manager = createSimDeviceManager(std::move(units));
        const HRESULT hr = manager->QueryInterface(iid, object);
        manager->Release();
        return hr;
    });
}

void unregisterSimDriver()
{
    kxcom::unregisterClassFactory(kxusb::CLSID_UsbDeviceManager);
}

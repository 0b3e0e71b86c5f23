/*
 * Lists the attached USB devices as records and opens the listed ones on request. enumDevices
 * takes a fresh list from libusb and filters KX40T units, by the user's selector or by the pinned
 * unit. It writes one record per kept device into a buffer the caller then owns, and keeps a
 * reference to each kept device in the same order. getDevice opens the device at a record's index
 * and retries once if the device vanished. The first port opened on a KX40T sets the pin, which
 * then replaces the selector.
 */
#include "drivers/usb/LibusbDeviceManager.h"

#include "drivers/usb/DeviceRecord.h"
#include "drivers/usb/LibusbDevice.h"
#include "drivers/usb/OpenDevice.h"
#include "drivers/usb/UsbErrors.h"
#include "drivers/usb/UsbProblems.h"
#include "drivers/usb/UsbQuirks.h"
#include "transport/UsbDriver.h"

#include <QDebug>
#include <QFile>

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

namespace kxlibusb {

namespace {

DeviceRecordInfo recordInfo(libusb_device* device, const libusb_device_descriptor& d)
{
    DeviceRecordInfo info;
    info.vendorId = d.idVendor;
    info.productId = d.idProduct;
    info.busNumber = libusb_get_bus_number(device);
    info.deviceAddress = libusb_get_device_address(device);
    info.portNumber = libusb_get_port_number(device);
    info.speed = static_cast<std::uint8_t>(libusb_get_device_speed(device));
    // libusb_get_port_numbers returns the depth or a negative error. An error leaves the path
    // empty, which deviceLocation renders as "usbBUS".
    const int depth = libusb_get_port_numbers(device, info.portPath.data(), kMaxPortPath);
    info.portPathLength = static_cast<std::uint8_t>(depth > 0 ? depth : 0);
    info.bcdUsb = d.bcdUSB;
    info.bcdDevice = d.bcdDevice;
    info.deviceClass = d.bDeviceClass;
    info.deviceSubClass = d.bDeviceSubClass;
    info.deviceProtocol = d.bDeviceProtocol;
    info.maxPacketSize0 = d.bMaxPacketSize0;
    info.configurationCount = d.bNumConfigurations;
    return info;
}

QString nodePath(libusb_device* device)
{
    // Bus 1, address 5 gives "/dev/bus/usb/001/005".
    return QStringLiteral("/dev/bus/usb/%1/%2")
        .arg(libusb_get_bus_number(device), 3, 10, QLatin1Char('0'))
        .arg(libusb_get_device_address(device), 3, 10, QLatin1Char('0'));
}

bool isKx40t(const libusb_device_descriptor& d)
{
    return d.idVendor == kxusb::kUsbVendorId && d.idProduct == kxusb::kUsbProductId;
}

// What only the system knows without opening the device: its serial number (from sysfs)
// and whether this user may open its node.
void addSystemInfo(libusb_device* device, DeviceRecordInfo* info)
{
    // The sysfs directory is named by location (for example "3-1.4"), so the text from
    // deviceLocation finds it; the serial number stays empty if the file cannot be opened.
    QFile serial(QStringLiteral("/sys/bus/usb/devices/%1/serial").arg(deviceLocation(*info)));
    if (serial.open(QIODevice::ReadOnly))
        info->serial = QString::fromUtf8(serial.readLine(kMaxSerial + 1)).trimmed();
    // The flag needs both read and write access to the node.
    if (::access(QFile::encodeName(nodePath(device)).constData(), R_OK | W_OK) == 0)
        info->flags |= kRecordMayOpen;
}

constexpr std::chrono::milliseconds kOpenRetryDelay{250};

// The device now listed at the same place on the bus with the same ids (a new reference), or null.
libusb_device* findAgain(libusb_context* context, libusb_device* device)
{
    // Ids and port path come from the stale reference. The address is not compared, because the
    // device may come back at a new one.
    libusb_device_descriptor wanted{};
    libusb_get_device_descriptor(device, &wanted);
    std::uint8_t path[kMaxPortPath] = {};
    const int depth = libusb_get_port_numbers(device, path, kMaxPortPath);
    libusb_device** devices = nullptr;
    const ssize_t found = libusb_get_device_list(context, &devices);
    libusb_device* match = nullptr;
    for (ssize_t i = 0; i < found && !match; ++i) {
        libusb_device_descriptor d{};
        libusb_get_device_descriptor(devices[i], &d);
        std::uint8_t p[kMaxPortPath] = {};
        const int n = libusb_get_port_numbers(devices[i], p, kMaxPortPath);
        // A unit on bus 2 at path 1.3 matches only another device with the same ids on bus 2 at
        // 1.3.
        if (d.idVendor == wanted.idVendor && d.idProduct == wanted.idProduct
            && libusb_get_bus_number(devices[i]) == libusb_get_bus_number(device) && n == depth
            && std::equal(p, p + std::max(0, n), path))
            match = libusb_ref_device(devices[i]);
    }
    // On a listing error no array was handed out, so nothing is freed and the result is null.
    if (found >= 0)
        libusb_free_device_list(devices, 1);
    return match;
}

QString deviceName(libusb_device* device, const libusb_device_descriptor& d)
{
    return QStringLiteral("USB device %1:%2 on bus %3 address %4")
        .arg(d.idVendor, 4, 16, QLatin1Char('0'))
        .arg(d.idProduct, 4, 16, QLatin1Char('0'))
        .arg(libusb_get_bus_number(device))
        .arg(libusb_get_device_address(device));
}

} // namespace

kxcom::HRESULT LibusbDeviceManager::create(kxcom::REFIID iid, void** object)
{
    if (!object)
        return kxcom::E_POINTER;
    *object = nullptr;
    QString error;
    std::shared_ptr<LibusbContext> context = LibusbContext::create(&error);
    if (!context) {
        qWarning("USB driver: %s", qPrintable(error));
        return kxcom::E_FAIL;
    }
    return createOn(std::move(context), iid, object);
}

kxcom::HRESULT LibusbDeviceManager::createOn(std::shared_ptr<LibusbContext> context, kxcom::REFIID iid, void** object)
{
    if (!object)
        return kxcom::E_POINTER;
    *object = nullptr;
    if (!context)
        return kxcom::E_POINTER;
    auto* manager = new LibusbDeviceManager(std::move(context));
    const kxcom::HRESULT hr = manager->QueryInterface(iid, object);
    // Release drops the construction reference, so the caller keeps only the reference
    // QueryInterface handed out. If the query fails, the manager is released entirely.
    manager->Release();
    return hr;
}

LibusbDeviceManager::LibusbDeviceManager(std::shared_ptr<LibusbContext> context)
    : m_context(std::move(context))
    , m_pin(std::make_shared<Pin>())
{
}

// Returns a copy taken under the pin's mutex, because the port-open callback can set the pin
// concurrently.
std::optional<DeviceRecordInfo> LibusbDeviceManager::pinnedDevice() const
{
    std::lock_guard<std::mutex> lock(m_pin->mutex);
    return m_pin->device;
}

LibusbDeviceManager::~LibusbDeviceManager()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops the device references taken by the last enumDevices.
    forgetDevicesLocked();
}

void LibusbDeviceManager::forgetDevicesLocked()
{
    for (libusb_device* d : m_devices)
        libusb_unref_device(d);
    m_devices.clear();
    m_infos.clear();
}

kxcom::HRESULT LibusbDeviceManager::QueryInterface(kxcom::REFIID iid, void** object)
{
    return queryOwnInterface(iid, kxusb::IID_IUsbDeviceManager, object);
}

kxcom::HRESULT LibusbDeviceManager::enumDevices(kxusb::UsbDeviceList* list)
{
    if (!list)
        return kxcom::E_POINTER;
    // Clearing first makes every failure path return a count of 0 and null records.
    list->count = 0;
    list->records = nullptr;

    libusb_device** devices = nullptr;
    const ssize_t found = libusb_get_device_list(m_context->get(), &devices);
    if (found < 0) {
        qWarning("USB driver: cannot list USB devices: %s", qPrintable(libusbErrorText(static_cast<int>(found))));
        return hresultFromLibusb(static_cast<int>(found));
    }
    const std::size_t count = static_cast<std::size_t>(found);
    std::uint8_t* records = nullptr;
    if (count > 0) {
        // Room is allocated for every listed device; devices that are passed over leave the tail
        // unused.
        records = static_cast<std::uint8_t*>(kxcom::CoTaskMemAlloc(count * kxusb::kUsbDeviceRecordSize));
        if (!records) {
            libusb_free_device_list(devices, 1);
            return kxcom::E_OUTOFMEMORY;
        }
    }

    // Clears earlier problems, so only the problems of this listing remain.
    clearUsbProblem();
    const QString selector = usbDeviceSelector();
    const std::optional<DeviceRecordInfo> pinned = pinnedDevice();
    QStringList passedOver; // KX40Ts left out by the selector or the pin
    std::vector<libusb_device*> kept;
    std::vector<DeviceRecordInfo> keptInfos;
    kept.reserve(count);
    keptInfos.reserve(count);
    // Only KX40T units are filtered; every other device is listed whatever the selector says.
    for (std::size_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        // Cannot fail with current libusb; a device that does is listed with zero ids.
        libusb_get_device_descriptor(devices[i], &descriptor);
        DeviceRecordInfo info = recordInfo(devices[i], descriptor);
        if (isKx40t(descriptor)) {
            addSystemInfo(devices[i], &info);
            // Once a unit is pinned the selector has done its work: that unit may come back
            // where a location no longer names it.
            if (pinned ? !isSameDevice(*pinned, info) : !deviceMatchesSelector(info, selector)) {
                passedOver.append(deviceLocation(info));
                continue;
            }
        }
        // Records are packed, so the n-th kept device goes to slot n and a record's index is the
        // index getDevice takes.
        writeDeviceRecord(records + kept.size() * kxusb::kUsbDeviceRecordSize, info);
        // The listed array is freed below together with its references, so each kept device needs
        // a reference of its own.
        kept.push_back(libusb_ref_device(devices[i]));
        keptInfos.push_back(info);
    }
    libusb_free_device_list(devices, 1);
    const std::size_t listed = kept.size();
    const bool kx40tListed = std::any_of(keptInfos.begin(), keptInfos.end(), [](const DeviceRecordInfo& info) {
        return info.vendorId == kxusb::kUsbVendorId && info.productId == kxusb::kUsbProductId;
    });
    // With a pin, other units present while the pinned one is missing give only a debug line.
    // Without a pin, a selector that matches none of the connected units is reported as
    // NotSelected.
    if (pinned && !passedOver.isEmpty() && !kx40tListed) {
        qDebug("USB driver: the KX40T at %s is away; passing over the one(s) at %s", qPrintable(deviceLocation(*pinned)),
               qPrintable(passedOver.join(QStringLiteral(", "))));
    } else if (!passedOver.isEmpty() && !kx40tListed) {
        reportUsbProblem(UsbProblem::NotSelected,
                         QStringLiteral("No KX40T matches \"%1\"; connected: %2.")
                             .arg(selector, passedOver.join(QStringLiteral(", "))));
    }
    // When no device was kept, the caller gets null rather than an empty buffer.
    if (listed == 0) {
        kxcom::CoTaskMemFree(records);
        records = nullptr;
    }

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The previous list's references are dropped only now, so getDevice indices always refer
        // to the latest listing.
        forgetDevicesLocked();
        m_devices = std::move(kept);
        m_infos = std::move(keptInfos);
    }
    list->count = static_cast<std::uint32_t>(listed);
    list->records = records;
    return kxcom::S_OK;
}

kxcom::HRESULT LibusbDeviceManager::getDevice(std::uint32_t index, kxusb::IUsbDevice** device)
{
    if (!device)
        return kxcom::E_POINTER;
    *device = nullptr;

    libusb_device* usbDevice = nullptr;
    DeviceRecordInfo info;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_devices.size())
            return kxcom::E_INVALIDARG;
        // Its own reference keeps the device valid after the lock is released, even if enumDevices
        // replaces the list in the meantime.
        usbDevice = libusb_ref_device(m_devices[index]);
        info = m_infos[index];
    }

    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(usbDevice, &descriptor);
    libusb_device_handle* handle = nullptr;
    int r = libusb_open(usbDevice, &handle);
    if (r == LIBUSB_ERROR_NO_DEVICE) {
        // Gone between listing and opening: not yet ready, or leaving and coming back at a new
        // address. libusb has dropped it from its list; once more, shortly after, as the
        // system lists it then.
        std::this_thread::sleep_for(kOpenRetryDelay);
        if (libusb_device* again = findAgain(m_context->get(), usbDevice)) {
            // The stale reference is swapped for the new one, so the release below always drops
            // exactly one reference.
            libusb_unref_device(usbDevice);
            usbDevice = again;
            r = libusb_open(usbDevice, &handle);
        }
    }
    // The name and node are taken before the reference is released, while usbDevice is still
    // valid.
    const QString name = deviceName(usbDevice, descriptor);
    const QString node = nodePath(usbDevice);
    libusb_unref_device(usbDevice); // an open handle holds its own reference
    if (r < 0) {
        if (r == LIBUSB_ERROR_ACCESS) {
            const QString text = QStringLiteral("This user may not open the %1 (%2).").arg(name, node);
            // Only a KX40T is reported as NoPermission; any other device is only logged.
            if (isKx40t(descriptor))
                reportUsbProblem(UsbProblem::NoPermission, text);
            qWarning("USB driver: no permission to open %s (%s)", qPrintable(name), qPrintable(node));
        } else
            qWarning("USB driver: cannot open %s: %s", qPrintable(name), qPrintable(libusbErrorText(r)));
        return hresultFromLibusb(r);
    }
    auto open = std::make_shared<OpenDevice>(m_context, handle, name);
    std::function<void()> portOpened;
    if (isKx40t(descriptor)) {
        // The lambda holds its own copy of the shared pin and of the record, so it can still set
        // the pin after the manager is gone. Only the first port opened on a KX40T sets the pin;
        // later ones leave it as it is.
        portOpened = [pin = m_pin, info] {
            std::lock_guard<std::mutex> lock(pin->mutex);
            if (!pin->device)
                pin->device = info;
        };
    }
    *device = new LibusbDevice(std::move(open), usbQuirksFor(descriptor.idVendor, descriptor.idProduct),
                               std::move(portOpened));
    return kxcom::S_OK;
}

} // namespace kxlibusb

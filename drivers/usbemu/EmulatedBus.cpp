#include "drivers/usbemu/EmulatedBus.h"

#include "drivers/usbemu/EmulationCheck.h"
#include "drivers/usbemu/UsbEmuDescriptors.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <umockdev.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <unistd.h>

namespace kxusbemu {

namespace {

// Device addresses handed out on this bus; the ioctl handlers of all of them are in place
// before any program runs, so a device that returns is reachable at once.
constexpr int kFirstAddress = 2;
constexpr int kLastAddress = 61;

// How often the watcher looks at the models' bus state when nothing pokes it.
constexpr std::chrono::milliseconds kWatchPeriod{2};

const char kHubSysPath[] = "/sys/devices/usb1";
const char kUsbfsDriver[] = "usbfs";
const char kAudioDriver[] = "snd-usb-audio";

QString hex4(std::uint16_t v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

// A GObject reference held by a std::shared_ptr.
template <class T>
std::shared_ptr<T> adopt(T* object)
{
    return std::shared_ptr<T>(object, [](T* o) {
        if (o)
            g_object_unref(o);
    });
}

// Copies the ioctl's argument, a T in the calling process, into *out; false when it cannot be
// read (the caller answers EFAULT).
template <class T>
bool readArgument(UMockdevIoctlClient* client, T* out)
{
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(T), nullptr);
    if (!d)
        return false;
    std::memcpy(out, d->data, sizeof(T));
    g_object_unref(d);
    return true;
}

// Programs started from here inherit the preload library (and the testbed's UMOCKDEV_DIR).
void preparePreload()
{
    std::string preload = "libumockdev-preload.so.0";
    if (const char* old = std::getenv("LD_PRELOAD"); old && *old)
        preload = std::string(old) + ":" + preload;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    // A sanitized program otherwise refuses to start when its runtime is not loaded first.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (asan.find("verify_asan_link_order") == std::string::npos) {
        asan += asan.empty() ? "" : ":";
        asan += "verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    }
}

} // namespace

bool restartWithPreload(char** argv)
{
    if (preloadLibraryLoaded())
        return true;
    // The mark names the process that restarted itself (exec keeps the number): this one came
    // back without the library. A mark with another number was left over or set by hand.
    const std::string self = std::to_string(::getpid());
    if (const char* mark = std::getenv("KX40T_USBEMU_PRELOADED"); mark && self == mark) {
        errno = ELIBACC;
        return false;
    }
    ::setenv("KX40T_USBEMU_PRELOADED", self.c_str(), 1);
    preparePreload();
    ::execv("/proc/self/exe", argv);
    return false;
}

struct EmulatedBus::Urb {
    std::shared_ptr<UMockdevIoctlData> data;   // the usbdevfs_urb, resolved at submit
    std::shared_ptr<UMockdevIoctlData> buffer; // its buffer, resolved at submit
    unsigned long clientAddress = 0;
    std::uint8_t type = 0;
    std::uint8_t endpoint = 0;
    int length = 0;
    // The outcome, applied to the client's memory when the URB is reaped.
    int status = 0;
    int actual = 0;
    std::vector<std::uint8_t> bytes; // bulk IN data
};

// One stay of a device on the bus: its address, its node and the URBs submitted there.
struct EmulatedBus::Incarnation {
    int address = 0;
    int port = 0;                       // port on the root hub
    std::shared_ptr<SimDevice> sim;
    int simPort = -1;
    bool alive = false;
    std::deque<std::shared_ptr<Urb>> reads;          // bulk IN URBs waiting for data
    std::map<void*, std::shared_ptr<Urb>> sends;     // bulk OUT URBs in the model, by send context
    std::deque<std::shared_ptr<Urb>> done;           // finished, waiting to be reaped
    std::deque<std::vector<std::uint8_t>> pending;   // deliveries no read has taken yet
    std::map<unsigned, UMockdevIoctlClient*> claims; // interface -> the open file holding it
    std::map<unsigned, std::string> kernelDrivers;   // interface -> bound kernel driver
    BusFaultPlan* plan = nullptr;                    // the device's, which outlives it
};

struct EmulatedBus::Device {
    using Clock = std::chrono::steady_clock;
    int port = 0;
    std::shared_ptr<SimDevice> sim;
    std::shared_ptr<Incarnation> current; // null while off the bus
    quint64 session = 0;
    QString sysPath;
    BusFaultPlan plan;                    // guarded by the bus mutex
    int arrivals = 0;
    quint64 awaited = 0;                  // the model's session whose return is held back
    bool returnsNever = false;
    Clock::time_point returnAt;
    Clock::time_point nodeAt;             // when a late node appears
    std::shared_ptr<Incarnation> lateNode; // the stay whose node is still missing
};

// The bus is the host of the model's port: received blocks and send completions come here.
class EmulatedBus::PortObserver final : public kxcom::RefCounted<kxusb::IUsbBulkPortObserver> {
public:
    PortObserver(EmulatedBus* bus, std::shared_ptr<Incarnation> inc) : m_bus(bus), m_inc(std::move(inc)) {}

    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override
    {
        return queryOwnInterface(iid, kxusb::IID_IUsbBulkPortObserver, object);
    }
    kxcom::HRESULT onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra) override
    {
        if (code == kxusb::kPortEventReceived && param) {
            const auto* block = static_cast<const kxusb::UsbReceivedBlock*>(param);
            m_bus->onReceived(m_inc, block->data, block->length);
            return kxcom::S_OK;
        }
        if (code == kxusb::kPortEventSendComplete && param) {
            const auto* completion = static_cast<const kxusb::UsbTransferCompletion*>(param);
            m_bus->onSendDone(m_inc, extra, kxcom::SUCCEEDED(completion->status), completion->length);
            return kxcom::S_OK;
        }
        return kxcom::E_FAIL;
    }

private:
    ~PortObserver() override = default;
    EmulatedBus* m_bus;
    std::shared_ptr<Incarnation> m_inc;
};

EmulatedBus::EmulatedBus(const BusOptions& options, std::vector<std::shared_ptr<SimDevice>> devices,
                         std::vector<BusFaults> faults)
    : m_options(options)
{
    int port = 1;
    for (auto& sim : devices) {
        auto d = std::make_unique<Device>();
        d->port = port;
        d->sim = std::move(sim);
        if (std::size_t(port) <= faults.size())
            d->plan = BusFaultPlan(faults[std::size_t(port) - 1]);
        d->sysPath = QStringLiteral("%1/1-%2").arg(QLatin1String(kHubSysPath)).arg(port);
        m_devices.push_back(std::move(d));
        ++port;
    }
}

EmulatedBus::~EmulatedBus()
{
    stopWatching();
    for (auto& d : m_devices)
        if (d->current)
            leave(*d);
    if (m_handler) {
        // No client is left; drop what the handler still held.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nodes.clear();
    }
    if (m_testbed)
        g_object_unref(m_testbed); // removes the testbed directory
    if (m_handler)
        g_object_unref(m_handler);
}

void EmulatedBus::stopWatching()
{
    if (!m_watcher.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_watcher.join();
}

QString EmulatedBus::rootDir() const
{
    return m_root;
}

QString EmulatedBus::nodePath(int address) const
{
    return QStringLiteral("/dev/bus/usb/001/%1").arg(address, 3, 10, QLatin1Char('0'));
}

int EmulatedBus::arrivals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
}

int EmulatedBus::removals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_removals;
}

int EmulatedBus::detachedDrivers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_detached;
}

int EmulatedBus::faultedUrbs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& d : m_devices)
        n += d->plan.faultedUrbs();
    return n;
}

int EmulatedBus::clearedHalts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& d : m_devices)
        n += d->plan.clearedHalts();
    return n;
}

bool EmulatedBus::start(QString* error)
{
    m_testbed = umockdev_testbed_new();
    if (!m_testbed) {
        *error = QStringLiteral("cannot create the emulated USB bus (umockdev)");
        return false;
    }
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    m_root = QString::fromLocal8Bit(root);
    g_free(root);
    // Programs run as another user (to show a node they may not open) must still see the bus
    // and create their event sockets in it, as anyone may in /tmp.
    ::chmod(QFile::encodeName(m_root).constData(), 01777);

    m_handler = umockdev_ioctl_base_new();
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(&EmulatedBus::handleIoctlThunk), this);
    for (int address = kFirstAddress; address <= kLastAddress; ++address) {
        GError* gerror = nullptr;
        const QByteArray node = nodePath(address).toLocal8Bit();
        if (!umockdev_testbed_attach_ioctl(m_testbed, node.constData(), m_handler, &gerror)) {
            *error = QStringLiteral("cannot emulate %1: %2")
                         .arg(QString::fromLocal8Bit(node), QString::fromUtf8(gerror ? gerror->message : "?"));
            if (gerror)
                g_error_free(gerror);
            return false;
        }
        // Whether a program may use the device is the node's business, not the socket's.
        ::chmod(QFile::encodeName(m_root + QStringLiteral("/ioctl") + nodePath(address)).constData(), 0777);
    }

    // The root hub, so that every device has a port path.
    const std::vector<std::uint8_t> hub = rootHubDescriptors();
    QDir().mkpath(m_root + QLatin1String(kHubSysPath));
    umockdev_testbed_set_attribute_binary(m_testbed, kHubSysPath, "descriptors",
                                          const_cast<guint8*>(hub.data()), int(hub.size()));
    gchar* hubPath = umockdev_testbed_add_device(
        m_testbed, "usb", "usb1", nullptr, "busnum", "1", "devnum", "1", "speed", "480", "bConfigurationValue", "1",
        "idVendor", "1d6b", "idProduct", "0002", nullptr, "DEVTYPE", "usb_device", "DRIVER", "usb", "BUSNUM", "001",
        "DEVNUM", "001", "DEVNAME", "/dev/bus/usb/001/001", nullptr);
    if (!hubPath) {
        *error = QStringLiteral("cannot add the root hub to the emulated USB bus");
        return false;
    }
    m_hubPath = QString::fromLocal8Bit(hubPath);
    g_free(hubPath);
    QFile hubNode(m_root + QStringLiteral("/dev/bus/usb/001/001"));
    QDir().mkpath(m_root + QStringLiteral("/dev/bus/usb/001"));
    hubNode.open(QIODevice::WriteOnly);

    for (auto& d : m_devices) {
        const quint64 session = d->sim->busSession();
        if (session != 0)
            arrive(*d, session);
    }
    m_watcher = std::thread([this] { watch(); });
    return true;
}

// --- the bus watcher ---

void EmulatedBus::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kWatchPeriod, [this] { return m_stop || m_poke; });
        m_poke = false;
        if (m_stop)
            break;
        lock.unlock();
        for (auto& d : m_devices) {
            const quint64 session = d->sim->busSession();
            if (d->current && session != d->session)
                leave(*d);
            if (!d->current && session != 0 && mayReturn(*d, session))
                arrive(*d, session);
            showLateNode(*d);
        }
        lock.lock();
    }
}

bool EmulatedBus::mayReturn(Device& device, quint64 session)
{
    if (device.arrivals == 0)
        return true; // plugged in from the start
    const auto now = Device::Clock::now();
    if (device.awaited != session) {
        // A slow re-enumeration: the model is back, the bus announces it later (or never).
        device.awaited = session;
        const bool updateMode = device.sim->state().mode == SimDeviceState::Mode::Update;
        int delayMs = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            delayMs = device.plan.returnDelayMs(updateMode);
        }
        device.returnsNever = delayMs < 0;
        device.returnAt = now + std::chrono::milliseconds(std::max(0, delayMs));
        if (m_options.verbose && delayMs != 0)
            std::fprintf(stderr, "kx40t-usbemu: KX40T on port %d re-enumerates %s\n", device.port,
                         delayMs < 0 ? "never" : qPrintable(QStringLiteral("after %1 ms").arg(delayMs)));
    }
    return !device.returnsNever && now >= device.returnAt;
}

void EmulatedBus::showLateNode(Device& device)
{
    if (!device.lateNode || Device::Clock::now() < device.nodeAt)
        return;
    std::shared_ptr<Incarnation> inc = std::move(device.lateNode);
    device.lateNode.reset();
    if (device.current != inc)
        return; // gone again before its node appeared
    const QByteArray nodeFile = QFile::encodeName(m_root + nodePath(inc->address));
    {
        QFile f(QString::fromLocal8Bit(nodeFile));
        f.open(QIODevice::WriteOnly);
    }
    ::chmod(nodeFile.constData(), m_options.nodeMode);
    // Announced again now that it can be opened, as udev does once its rules have run; a host
    // that failed to open it has dropped it from its list in between.
    const QByteArray sysPath = device.sysPath.toLocal8Bit();
    umockdev_testbed_uevent(m_testbed, sysPath.constData(), "add");
}

void EmulatedBus::arrive(Device& device, quint64 session)
{
    auto inc = std::make_shared<Incarnation>();
    inc->port = device.port;
    inc->sim = device.sim;
    inc->plan = &device.plan;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nextAddress > kLastAddress) {
            if (m_nextAddress++ == kLastAddress + 1)
                std::fprintf(stderr, "kx40t-usbemu: no device address left on the emulated bus\n");
            return;
        }
        inc->address = m_nextAddress;
    }
    inc->simPort = device.sim->openPort(session);
    if (inc->simPort < 0)
        return; // left again already; the watcher sees it next time
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nextAddress;
    }
    auto* receiver = new PortObserver(this, inc);
    auto* completer = new PortObserver(this, inc);
    device.sim->setObserver(inc->simPort, kxusb::kObserverReceive, receiver);
    device.sim->setObserver(inc->simPort, kxusb::kObserverCompletion, completer);
    receiver->Release();
    completer->Release();

    const QString node = nodePath(inc->address);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        inc->alive = true;
        inc->kernelDrivers[kAudioInterface] = kAudioDriver;
        if (m_options.portClaimed)
            inc->kernelDrivers[kPortInterface] = kUsbfsDriver;
        else if (!m_options.kernelDriver.isEmpty())
            inc->kernelDrivers[kPortInterface] = m_options.kernelDriver.toStdString();
        m_nodes[node.toStdString()] = inc;
        device.current = inc;
        device.session = session;
        ++device.arrivals;
        ++m_arrivals;
    }

    // The node and the descriptors exist before the "add" event announces the device, unless
    // the node is late (an open in between fails as for a device that is not there).
    QDir().mkpath(m_root + QStringLiteral("/dev/bus/usb/001"));
    if (device.plan.nodeIsLate(device.arrivals)) {
        device.lateNode = inc;
        device.nodeAt = Device::Clock::now() + std::chrono::milliseconds(BusFaultPlan::kLateNodeMs);
    } else {
        const QByteArray nodeFile = QFile::encodeName(m_root + node);
        {
            QFile f(QString::fromLocal8Bit(nodeFile));
            f.open(QIODevice::WriteOnly);
        }
        ::chmod(nodeFile.constData(), m_options.nodeMode);
    }
    const bool high =
        device.plan.highSpeed(device.arrivals, device.sim->settings().link != SimLinkSpeed::FullSpeed);
    const std::vector<std::uint8_t> descriptors = deviceDescriptors(kxusb::kUsbVendorId, kxusb::kUsbProductId, high);
    QDir().mkpath(m_root + device.sysPath);
    const QByteArray sysPath = device.sysPath.toLocal8Bit();
    umockdev_testbed_set_attribute_binary(m_testbed, sysPath.constData(), "descriptors",
                                          const_cast<guint8*>(descriptors.data()), int(descriptors.size()));

    // Named below the hub's directory; a parent argument would be looked up in the real /sys.
    const QByteArray name = QStringLiteral("usb1/1-%1").arg(device.port).toLocal8Bit();
    const QByteArray devnum = QByteArray::number(inc->address);
    const QByteArray devnum3 = QStringLiteral("%1").arg(inc->address, 3, 10, QLatin1Char('0')).toLocal8Bit();
    const QByteArray vendor = hex4(kxusb::kUsbVendorId).toLocal8Bit();
    const QByteArray product = hex4(kxusb::kUsbProductId).toLocal8Bit();
    const QString ownSerial = device.sim->settings().serial;
    const QByteArray serial = ownSerial.isEmpty()
                                  ? QStringLiteral("KX40T-EMU-%1").arg(device.port, 4, 10, QLatin1Char('0')).toUtf8()
                                  : ownSerial.toUtf8();
    const QByteArray devname = node.toLocal8Bit();
    const QByteArray productProperty = vendor + '/' + product + "/100";
    gchar* added = umockdev_testbed_add_device(
        m_testbed, "usb", name.constData(), nullptr,
        "busnum", "1", "devnum", devnum.constData(), "speed", high ? "480" : "12", "bConfigurationValue", "1",
        "bNumInterfaces", " 2", "idVendor", vendor.constData(), "idProduct", product.constData(),
        "manufacturer", "Velmor Brackwell", "product", "KX40T", "serial", serial.constData(), nullptr,
        "DEVTYPE", "usb_device", "DRIVER", "usb", "BUSNUM", "001", "DEVNUM", devnum3.constData(),
        "DEVNAME", devname.constData(), "PRODUCT", productProperty.constData(), nullptr);
    g_free(added);
    if (m_options.verbose)
        std::fprintf(stderr, "kx40t-usbemu: KX40T on port %d arrived at address %d (%s speed%s)\n", device.port,
                     inc->address, high ? "high" : "full", device.lateNode ? ", its node late" : "");
}

void EmulatedBus::leave(Device& device)
{
    std::shared_ptr<Incarnation> inc;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        inc = std::move(device.current);
        device.current.reset();
        device.session = 0;
        if (!inc)
            return;
        inc->alive = false;
        // As on an unplug: what was in flight ends (with ENODEV, or as the host controller
        // reports it), to be reaped.
        const int status = device.plan.removalStatus();
        while (!inc->reads.empty()) {
            auto urb = inc->reads.front();
            inc->reads.pop_front();
            completeLocked(*inc, urb, status, 0);
        }
        for (auto& [context, urb] : inc->sends)
            completeLocked(*inc, urb, status, 0);
        // The model still owns the buffers of these sends; its completions free them.
        inc->sends.clear();
        inc->pending.clear();
        ++m_removals;
    }
    device.sim->closePort(inc->simPort);

    const QByteArray sysPath = device.sysPath.toLocal8Bit();
    umockdev_testbed_uevent(m_testbed, sysPath.constData(), "remove");
    umockdev_testbed_remove_device(m_testbed, sysPath.constData());
    QFile::remove(m_root + nodePath(inc->address));
    if (m_options.verbose)
        std::fprintf(stderr, "kx40t-usbemu: KX40T on port %d left the bus (address %d, transfers ended with %s)\n",
                     device.port, inc->address, strerrorname_np(-device.plan.removalStatus()));
}

// --- the model's side ---

void EmulatedBus::onReceived(const std::shared_ptr<Incarnation>& inc, const std::uint8_t* data, std::uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!inc->alive || length == 0)
        return;
    inc->pending.emplace_back(data, data + length);
    fillReadsLocked(*inc);
}

void EmulatedBus::onSendDone(const std::shared_ptr<Incarnation>& inc, void* context, bool arrived,
                             std::uint32_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = inc->sends.find(context);
        if (it != inc->sends.end()) {
            auto urb = it->second;
            inc->sends.erase(it);
            // The model fails a transfer only when it has left the bus.
            completeLocked(*inc, urb, arrived ? 0 : -ENODEV, arrived ? int(length) : 0);
        }
    }
    kxcom::CoTaskMemFree(context); // the copy handed to the model
}

void EmulatedBus::fillReadsLocked(Incarnation& inc)
{
    // Each delivery ends its transfer with a short packet, so a read takes at most one
    // delivery; a delivery larger than the read is continued by the next read. What a read
    // does not carry (an error, a halt, a trickle) waits for the next.
    while (!inc.pending.empty() && !inc.reads.empty()) {
        auto urb = inc.reads.front();
        inc.reads.pop_front();
        std::vector<std::uint8_t>& chunk = inc.pending.front();
        const BusFaultPlan::InAnswer a =
            inc.plan->nextIn(chunk.size(), std::size_t(std::max(0, urb->length)));
        const std::size_t n = a.zeroLength ? 0 : a.bytes;
        urb->bytes.assign(chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
        chunk.erase(chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
        if (chunk.empty())
            inc.pending.pop_front();
        completeLocked(inc, urb, a.status, int(n));
        if (a.halt)
            haltReadsLocked(inc);
    }
}

void EmulatedBus::haltReadsLocked(Incarnation& inc)
{
    while (!inc.reads.empty()) {
        completeLocked(inc, inc.reads.front(), -EPIPE, 0);
        inc.reads.pop_front();
    }
}

void EmulatedBus::completeLocked(Incarnation& inc, std::shared_ptr<Urb> urb, int status, int actual)
{
    urb->status = status;
    urb->actual = actual;
    inc.done.push_back(std::move(urb));
}

// --- the ioctl side (umockdev's worker thread) ---

int EmulatedBus::handleIoctlThunk(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self)
{
    return static_cast<EmulatedBus*>(self)->handleIoctl(client) ? TRUE : FALSE;
}

bool EmulatedBus::handleIoctl(UMockdevIoctlClient* client)
{
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    std::shared_ptr<Incarnation> inc;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_nodes.find(node);
        if (it != m_nodes.end())
            inc = it->second;
    }
    if (!inc) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }

    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        if (!caps) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return true;
        }
        const guint32 value = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION
            | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        std::memcpy(caps->data, &value, sizeof value);
        g_object_unref(caps);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    case USBDEVFS_SUBMITURB:
        submitUrb(*inc, client);
        return true;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reapUrb(*inc, client);
        return true;
    case USBDEVFS_DISCARDURB:
        discardUrb(*inc, client);
        return true;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE: {
        unsigned interfaceNumber = 0;
        if (!readArgument(client, &interfaceNumber)) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return true;
        }
        int err = 0;
        if (request == USBDEVFS_CLAIMINTERFACE) {
            err = claim(*inc, client, interfaceNumber, false);
        } else {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = inc->claims.find(interfaceNumber);
            if (!inc->alive)
                err = ENODEV;
            else if (it == inc->claims.end() || it->second != client)
                err = EINVAL;
            else
                inc->claims.erase(it);
        }
        umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
        return true;
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
        usbdevfs_disconnect_claim dc;
        if (!readArgument(client, &dc)) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return true;
        }
        dc.driver[USBDEVFS_MAXDRIVERNAME] = '\0';
        int err = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto bound = inc->kernelDrivers.find(dc.interface);
            if (bound != inc->kernelDrivers.end()) {
                const bool named = bound->second == dc.driver;
                const bool keep = ((dc.flags & USBDEVFS_DISCONNECT_CLAIM_IF_DRIVER) && !named)
                    || ((dc.flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) && named)
                    || bound->second == kUsbfsDriver;
                if (keep)
                    err = EBUSY;
            }
        }
        if (err == 0)
            err = claim(*inc, client, dc.interface, true);
        umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
        return true;
    }
    case USBDEVFS_GETDRIVER: {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_getdriver), nullptr);
        if (!d) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return true;
        }
        auto* gd = reinterpret_cast<usbdevfs_getdriver*>(d->data);
        int err = ENODATA;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto bound = inc->kernelDrivers.find(gd->interface);
            if (!inc->alive) {
                err = ENODEV;
            } else if (bound != inc->kernelDrivers.end()) {
                std::snprintf(gd->driver, sizeof gd->driver, "%s", bound->second.c_str());
                err = 0;
            }
        }
        g_object_unref(d);
        umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
        return true;
    }
    case USBDEVFS_IOCTL: {
        const int err = usbfsIoctl(*inc, client);
        umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
        return true;
    }
    case USBDEVFS_CLEAR_HALT: {
        const int err = clearHalt(*inc, client);
        umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
        return true;
    }
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
    case USBDEVFS_SETCONFIGURATION: {
        bool alive;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            alive = inc->alive;
        }
        umockdev_ioctl_client_complete(client, alive ? 0 : -1, alive ? 0 : ENODEV);
        return true;
    }
    default:
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return true;
    }
}

int EmulatedBus::claim(Incarnation& inc, UMockdevIoctlClient* client, unsigned interfaceNumber, bool disconnectDriver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!inc.alive)
        return ENODEV;
    if (interfaceNumber != kAudioInterface && interfaceNumber != kPortInterface)
        return ENOENT;
    const auto held = inc.claims.find(interfaceNumber);
    if (held != inc.claims.end())
        return held->second == client ? 0 : EBUSY;
    if (interfaceNumber == kPortInterface) {
        if (const int err = inc.plan->nextClaim()) {
            if (m_options.verbose)
                std::fprintf(stderr, "kx40t-usbemu: claim of interface %u refused with %s\n", interfaceNumber,
                             strerrorname_np(err));
            return err;
        }
    }
    const auto bound = inc.kernelDrivers.find(interfaceNumber);
    if (bound != inc.kernelDrivers.end()) {
        if (!disconnectDriver || bound->second == kUsbfsDriver)
            return EBUSY;
        if (m_options.verbose)
            std::fprintf(stderr, "kx40t-usbemu: interface %u detached from kernel driver %s\n", interfaceNumber,
                         bound->second.c_str());
        inc.kernelDrivers.erase(bound);
        ++m_detached;
    }
    inc.claims[interfaceNumber] = client;
    return 0;
}

int EmulatedBus::clearHalt(Incarnation& inc, UMockdevIoctlClient* client)
{
    unsigned endpoint = 0;
    if (!readArgument(client, &endpoint))
        return EFAULT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!inc.alive)
        return ENODEV;
    if (endpoint != kBulkInEndpoint && endpoint != kBulkOutEndpoint)
        return EINVAL;
    inc.plan->clearHalt(endpoint);
    if (endpoint == kBulkInEndpoint)
        fillReadsLocked(inc); // a read queued since the halt ended takes what is waiting
    return 0;
}

int EmulatedBus::usbfsIoctl(Incarnation& inc, UMockdevIoctlClient* client)
{
    usbdevfs_ioctl command;
    if (!readArgument(client, &command))
        return EFAULT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!inc.alive)
        return ENODEV;
    const unsigned interfaceNumber = unsigned(command.ifno);
    switch (static_cast<unsigned long>(command.ioctl_code)) {
    case USBDEVFS_DISCONNECT: {
        const auto bound = inc.kernelDrivers.find(interfaceNumber);
        if (bound == inc.kernelDrivers.end())
            return ENODATA;
        if (bound->second == kUsbfsDriver)
            return EBUSY; // held by another program, not a kernel driver
        inc.kernelDrivers.erase(bound);
        ++m_detached;
        return 0;
    }
    case USBDEVFS_CONNECT:
        // Giving the interface back to its kernel driver; nothing is bound again here.
        return inc.claims.count(interfaceNumber) ? EBUSY : 0;
    default:
        return ENOTTY;
    }
}

void EmulatedBus::submitUrb(Incarnation& inc, UMockdevIoctlClient* client)
{
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    auto urb = std::make_shared<Urb>();
    urb->data = adopt(umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr));
    if (!urb->data) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    const auto* u = reinterpret_cast<const usbdevfs_urb*>(urb->data->data);
    urb->clientAddress = urb->data->client_addr;
    urb->type = u->type;
    urb->endpoint = u->endpoint;
    urb->length = u->buffer_length;
    if (urb->length < 0) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    if (urb->length > 0) {
        urb->buffer = adopt(
            umockdev_ioctl_data_resolve(urb->data.get(), offsetof(usbdevfs_urb, buffer), gsize(urb->length), nullptr));
        if (!urb->buffer) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
    }

    const bool bulk = urb->type == USBDEVFS_URB_TYPE_BULK;
    const bool in = (urb->endpoint & 0x80) != 0;
    void* copy = nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!inc.alive) {
        lock.unlock();
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    if (bulk && in && urb->endpoint == kBulkInEndpoint) {
        if (inc.plan->refuseRead())
            completeLocked(inc, urb, -EPIPE, 0);
        else
            inc.reads.push_back(urb);
        fillReadsLocked(inc);
        lock.unlock();
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    if (!(bulk && !in && urb->endpoint == kBulkOutEndpoint)) {
        // Control requests and other endpoints are not part of the port: the device stalls them.
        completeLocked(inc, urb, -EPIPE, 0);
        lock.unlock();
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    if (urb->length == 0) {
        completeLocked(inc, urb, 0, 0);
        lock.unlock();
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    if (const int status = inc.plan->nextOut()) {
        // Halted or garbled on the way: the device never sees these bytes.
        completeLocked(inc, urb, status, 0);
        lock.unlock();
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    // The model takes the bytes as the host's send: a copy that it owns until its completion.
    copy = kxcom::CoTaskMemAlloc(std::size_t(urb->length));
    if (!copy) {
        lock.unlock();
        umockdev_ioctl_client_complete(client, -1, ENOMEM);
        return;
    }
    std::memcpy(copy, urb->buffer->data, std::size_t(urb->length));
    inc.sends[copy] = urb;
    const int simPort = inc.simPort;
    lock.unlock();
    umockdev_ioctl_client_complete(client, 0, 0);

    const kxcom::HRESULT hr = inc.sim->send(simPort, kxusb::kSendModeBulk, std::uint32_t(urb->length), copy, copy);
    if (kxcom::SUCCEEDED(hr) || hr == kxcom::E_PENDING)
        return;
    // Refused: the model has left the bus (a pulled cable); the transfer ends as on an unplug.
    {
        std::lock_guard<std::mutex> relock(m_mutex);
        const auto it = inc.sends.find(copy);
        if (it != inc.sends.end()) {
            completeLocked(inc, it->second, -ENODEV, 0);
            inc.sends.erase(it);
        }
        m_poke = true;
    }
    kxcom::CoTaskMemFree(copy);
    m_wake.notify_all();
}

void EmulatedBus::reapUrb(Incarnation& inc, UMockdevIoctlClient* client)
{
    std::shared_ptr<Urb> urb;
    bool alive = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        alive = inc.alive;
        if (!inc.done.empty()) {
            urb = inc.done.front();
            inc.done.pop_front();
        }
    }
    if (!urb) {
        umockdev_ioctl_client_complete(client, -1, alive ? EAGAIN : ENODEV);
        return;
    }
    auto* u = reinterpret_cast<usbdevfs_urb*>(urb->data->data);
    u->status = urb->status;
    u->actual_length = urb->actual;
    if (!urb->bytes.empty() && urb->buffer)
        std::memcpy(urb->buffer->data, urb->bytes.data(), std::min<std::size_t>(urb->bytes.size(), std::size_t(urb->length)));
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    if (!slot) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    umockdev_ioctl_data_set_ptr(slot, 0, urb->data.get());
    g_object_unref(slot);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void EmulatedBus::discardUrb(Incarnation& inc, UMockdevIoctlClient* client)
{
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    unsigned long address = 0;
    std::memcpy(&address, arg->data, std::min<std::size_t>(sizeof address, std::size_t(arg->data_len)));
    int err = EINVAL;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = inc.reads.begin(); it != inc.reads.end(); ++it) {
            if ((*it)->clientAddress == address) {
                completeLocked(inc, *it, -ENOENT, 0);
                inc.reads.erase(it);
                err = 0;
                break;
            }
        }
        if (err != 0) {
            for (auto it = inc.sends.begin(); it != inc.sends.end(); ++it) {
                if (it->second->clientAddress == address) {
                    // The model may still take the bytes; the host no longer waits for them.
                    completeLocked(inc, it->second, -ENOENT, 0);
                    inc.sends.erase(it);
                    err = 0;
                    break;
                }
            }
        }
    }
    umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
}

} // namespace kxusbemu

#pragma once
// A USB bus at the kernel's usbdevfs level (a umockdev testbed) carrying virtual KX40Ts.
//
// Each device is the sim's device model (SimDevice) reached through its own driver interface,
// exactly as a host would reach it; the bus answers the usbdevfs ioctls of the device node
// from it: bulk OUT URBs become sends, deliveries fill bulk IN URBs. When the model leaves the
// bus (update-mode entry, restart, a pulled cable) the device is removed, URBs in flight end
// with ENODEV and every later ioctl on that node fails with ENODEV, as the kernel does; when
// it comes back it is a new device at the next free address.
//
// Threads: ioctls are answered on umockdev's worker thread, the model's notifications arrive
// on its device thread, and a watcher thread follows the model's bus state. All bus state is
// guarded by one mutex; ioctl data is touched only inside the ioctl handler.

#include "drivers/sim/SimDevice.h"
#include "drivers/usbemu/BusFaultPlan.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

namespace kxusbemu {

// The bus and every program on it must run under umockdev's preload library. Restarts this
// program with it (and with the sanitizer setting it needs) unless it is loaded already;
// returns true when running preloaded, false (errno set; ELIBACC when the restarted program
// still lacks the library) when it cannot be.
bool restartWithPreload(char** argv);

struct BusOptions {
    int deviceCount = 1;
    unsigned nodeMode = 0666;     // mode of the device nodes
    bool portClaimed = false;     // another program holds the vendor interface
    QString kernelDriver;         // a kernel driver bound to the vendor interface; empty: none
    bool verbose = false;         // report every arrival and removal on standard error
};

class EmulatedBus {
public:
    // devices[0] is on port 1, devices[1] on port 2, ...; faults[i], when given, is how
    // devices[i] misbehaves on the bus.
    EmulatedBus(const BusOptions& options, std::vector<std::shared_ptr<SimDevice>> devices,
                std::vector<BusFaults> faults = {});
    ~EmulatedBus(); // removes every device and the testbed directory
    EmulatedBus(const EmulatedBus&) = delete;
    EmulatedBus& operator=(const EmulatedBus&) = delete;

    // Builds the testbed and puts the devices that are on the bus onto it. False with *error
    // when umockdev cannot provide it.
    bool start(QString* error);

    // From now on no device arrives or leaves (until destruction), whatever its model does;
    // transfers go on. Lets a host shut down without announcements in between.
    void stopWatching();

    // The testbed's root directory (the UMOCKDEV_DIR of programs run on this bus).
    QString rootDir() const;

    // Counters for tests and the summary line.
    int arrivals() const;
    int removals() const;
    int detachedDrivers() const;
    // URBs the devices' fault plans ended as a faulty bus would, and halts the host cleared.
    int faultedUrbs() const;
    int clearedHalts() const;

private:
    struct Urb;
    struct Incarnation;
    struct Device;
    class PortObserver;
    friend class PortObserver;

    static int handleIoctlThunk(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    bool handleIoctl(UMockdevIoctlClient* client);
    void submitUrb(Incarnation& inc, UMockdevIoctlClient* client);
    void reapUrb(Incarnation& inc, UMockdevIoctlClient* client);
    void discardUrb(Incarnation& inc, UMockdevIoctlClient* client);
    int claim(Incarnation& inc, UMockdevIoctlClient* client, unsigned interfaceNumber, bool disconnectDriver);
    int usbfsIoctl(Incarnation& inc, UMockdevIoctlClient* client);
    int clearHalt(Incarnation& inc, UMockdevIoctlClient* client);

    void onReceived(const std::shared_ptr<Incarnation>& inc, const std::uint8_t* data, std::uint32_t length);
    void onSendDone(const std::shared_ptr<Incarnation>& inc, void* context, bool arrived, std::uint32_t length);
    void fillReadsLocked(Incarnation& inc);
    void haltReadsLocked(Incarnation& inc);
    void completeLocked(Incarnation& inc, std::shared_ptr<Urb> urb, int status, int actual);

    void watch();
    bool mayReturn(Device& device, quint64 session);
    void arrive(Device& device, quint64 session);
    void showLateNode(Device& device);
    void leave(Device& device);
    QString nodePath(int address) const;

    const BusOptions m_options;
    UMockdevTestbed* m_testbed = nullptr;
    UMockdevIoctlBase* m_handler = nullptr;
    QString m_root;
    QString m_hubPath;
    std::vector<std::unique_ptr<Device>> m_devices;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, std::shared_ptr<Incarnation>> m_nodes; // by device node, every one ever used
    int m_nextAddress = 2;
    int m_arrivals = 0;
    int m_removals = 0;
    int m_detached = 0;
    bool m_stop = false;
    bool m_poke = false;
    std::thread m_watcher;
};

} // namespace kxusbemu

#pragma once
// The working part of an open bulk port: the claimed interface, the bulk IN reads kept
// queued, the bulk OUT transfers in flight, and the two observer subscriptions.
//
// Threads: setObserver, send and close run on the caller's thread (the updater's GUI and
// "Out" threads); every transfer callback, and so almost every observer call, runs on the
// context's event thread. A transfer that met a halt or a bus error is handed to the port's
// recovery thread, which waits out its backoff, clears a halt (a blocking control request
// that must not run on the event thread) and submits it again; a send that cannot be
// delivered after its last try is reported from there.
//
// Lock order: m_mutex guards the transfer set and the state flags. While holding it the port
// only submits or cancels transfers (libusb never runs callbacks from those calls). It is
// never held while an observer is called, while an observer slot is changed, or while the
// device's claim lock is taken, nor while a halt is cleared; the slots' own mutexes are leaves. An observer may therefore
// call send or setObserver from inside its callback, and a thread waiting in setObserver(0)
// only waits for observer code that itself waits on none of these locks.

#include "drivers/usb/BulkPortSelection.h"
#include "drivers/usb/ObserverSlot.h"
#include "drivers/usb/OpenDevice.h"
#include "drivers/usb/UsbQuirks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kxlibusb {

class BulkPortCore : public std::enable_shared_from_this<BulkPortCore> {
public:
    // Claims the port's interface and starts its reads. Null with *result set on failure.
    static std::shared_ptr<BulkPortCore> open(std::shared_ptr<OpenDevice> device, const BulkPortEndpoints& endpoints,
                                              const UsbQuirks& quirks, kxcom::HRESULT* result);
    ~BulkPortCore();
    BulkPortCore(const BulkPortCore&) = delete;
    BulkPortCore& operator=(const BulkPortCore&) = delete;

    kxcom::HRESULT setObserver(std::uint32_t code, kxusb::IUsbBulkPortObserver* observer);
    kxcom::HRESULT send(std::uint32_t mode, std::uint32_t length, void* data, void* context);

    // Cancels every transfer and waits for their callbacks (on any thread but the event
    // thread, and at most kCloseWait), withdraws both observers and gives the interface back.
    // Unfinished transfers keep the port alive until their callbacks; the claim then goes
    // with the port. Idempotent.
    void close();

private:
    struct Transfer;
    using Clock = std::chrono::steady_clock;
    // A transfer waiting on the recovery thread to be submitted again.
    struct Recovery {
        Transfer* transfer = nullptr;
        Clock::time_point due;
        bool clearHalt = false;
    };

    BulkPortCore(std::shared_ptr<OpenDevice> device, const BulkPortEndpoints& endpoints, const UsbQuirks& quirks);
    kxcom::HRESULT startReads();
    static void LIBUSB_CALL onTransferDone(libusb_transfer* transfer);
    void readDone(Transfer* transfer);
    void sendDone(Transfer* transfer);
    // Hands a finished transfer to the recovery thread; m_mutex held.
    void recoverLocked(Transfer* transfer, std::chrono::milliseconds delay, bool clearHalt);
    // The backoff of a read after its latest failure; m_mutex held.
    void scheduleReadRetryLocked(Transfer* transfer, bool stalled);
    void recoveryLoop(std::shared_ptr<std::atomic<bool>> destroyed);
    std::shared_ptr<BulkPortCore> recover(const Recovery& recovery);
    // Reports a send that will not be tried again and forgets it. m_mutex not held.
    std::shared_ptr<BulkPortCore> finishSend(Transfer* transfer, kxcom::HRESULT status);
    void stopRecovery();
    // Forgets a finished transfer and frees it; m_mutex held. Returns the keep-alive of an
    // orphaned port when this was its last transfer: the caller drops it after unlocking.
    std::shared_ptr<BulkPortCore> retireLocked(Transfer* transfer);

    const std::shared_ptr<OpenDevice> m_device;
    const BulkPortEndpoints m_endpoints;
    const UsbQuirks m_quirks;

    ObserverSlot m_receive;    // code 3: received blocks (code 1)
    ObserverSlot m_completion; // code 4: finished sends (code 4)

    std::mutex m_mutex;
    std::condition_variable m_idle;  // signalled when a transfer is retired
    std::set<Transfer*> m_inFlight;  // owned; freed by retireLocked
    bool m_claimed = false;
    bool m_closing = false;
    bool m_gone = false;             // the device went away: no more submits
    int m_readFailures = 0;          // consecutive failed reads
    std::shared_ptr<BulkPortCore> m_self; // set by a close that could not wait; dropped by the last callback

    std::vector<Recovery> m_recoveries; // waiting; their transfers stay in m_inFlight
    std::condition_variable m_recoveryWake;
    bool m_recoveryStop = false;
    std::thread m_recoveryThread;       // started with the first recovery
    // Set by the destructor when it runs on the recovery thread, which then ends on its own.
    std::shared_ptr<std::atomic<bool>> m_destroyed = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kxlibusb

#pragma once
// One observer subscription of a bulk port, safe to change on one thread while the driver's
// event thread calls through it.
//
// The slot holds one reference to its observer. call() runs the observer's onPortEvent with
// no lock held; withdraw() and set() wait until no other thread is inside a call of the observer
// they drop, so once they return the observer is never called again and its owner may delete
// it (the updater deletes its completion observer directly after withdrawing it). A call made
// from inside the observer's own callback does not wait for itself.
//
// Lock order: the slot's mutex is a leaf. It is never held while an observer runs, while an
// observer is released, or while any other lock is taken; the wait in withdraw() releases it.

#include "transport/UsbDriver.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kxlibusb {

class ObserverSlot {
public:
    ObserverSlot() = default;
    ~ObserverSlot(); // releases the subscribed observer
    ObserverSlot(const ObserverSlot&) = delete;
    ObserverSlot& operator=(const ObserverSlot&) = delete;

    // Subscribes observer (AddRef) in place of the current one, which is withdrawn.
    void set(kxusb::IUsbBulkPortObserver* observer);
    // Withdraws observer when it is the subscribed one; false otherwise.
    bool withdraw(kxusb::IUsbBulkPortObserver* observer);
    // Withdraws whatever is subscribed.
    void clear();

    // Calls the subscribed observer's onPortEvent(0, code, param, extra); false (and nothing
    // called) when none is subscribed. *result receives the observer's answer.
    bool call(std::uint32_t code, void* param, void* extra, kxcom::HRESULT* result = nullptr);

    kxusb::IUsbBulkPortObserver* current() const;

private:
    struct ActiveCall {
        kxusb::IUsbBulkPortObserver* observer;
        std::thread::id thread;
    };

    // Puts replacement in place of the subscribed observer and waits for the calls of the one
    // it drops; returns that one, not yet released. lock holds m_mutex.
    kxusb::IUsbBulkPortObserver* replaceLocked(std::unique_lock<std::mutex>& lock,
                                               kxusb::IUsbBulkPortObserver* replacement);
    bool callsPendingLocked(kxusb::IUsbBulkPortObserver* observer) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_callEnded;
    kxusb::IUsbBulkPortObserver* m_observer = nullptr; // one reference held
    std::vector<ActiveCall> m_active;                  // calls in progress
};

} // namespace kxlibusb

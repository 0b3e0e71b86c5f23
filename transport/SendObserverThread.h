#pragma once
// The "SendOb" thread: the port's completion observer (code 4). The driver's callback frees
// the finished transfer's buffer and wakes this thread, which tells the OutThread under its
// queue lock; so a completion reported from inside the port's send never waits on that lock.
//
// Owned by its OutThread, which withdraws it from the port and then deletes it directly.

#include "platform/RefCounted.h"
#include "transport/IntervalThread.h"
#include "transport/UsbDriver.h"

#include <atomic>
#include <cstdint>

class OutThread;

class SendObserverThread : public IntervalThread, public kxcom::RefCounted<kxusb::IUsbBulkPortObserver> {
public:
    explicit SendObserverThread(OutThread* outThread);
    ~SendObserverThread() override;

    // Answers E_FAIL for every interface and writes nothing.
    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override;
    // On a driver thread; takes no lock.
    kxcom::HRESULT onPortEvent(std::uint32_t reserved, std::uint32_t code, void* param, void* extra) override;

protected:
    void execute() override;

private:
    OutThread* const m_outThread; // not owned
    // Set by a completion; the thread's first run at start must not pass for one.
    std::atomic<bool> m_completionReported{false};
};

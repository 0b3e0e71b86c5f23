#pragma once
// The "Out" thread of an open port: queues outgoing messages and moves them to the port in
// transfers of at most 65,536 bytes, packed back to back, without waiting for completions.
// While a transfer is outstanding new messages wait for its completion or the next 20 ms tick.
//
// Does not own the port (the command manager holds the reference); owns its
// SendObserverThread, which hears the port's completions.

#include "transport/CriticalSection.h"
#include "transport/IntervalThread.h"
#include "transport/UsbDriver.h"

#include <deque>
#include <vector>

using uchar = unsigned char;

class SendObserverThread;

class OutThread : public IntervalThread {
public:
    static constexpr int kIntervalMs = 20;
    static constexpr int kMaxTransferSize = 0x10000;

    // Starts the thread; with a port also the completion observer, subscribed with code 4.
    explicit OutThread(kxusb::IUsbBulkPort* port);
    ~OutThread() override;

    // Queues a copy of one complete message; false when it could not be queued.
    bool send(const std::vector<uchar>& message);

    // Completion bookkeeping, on the "SendOb" thread: no transfer counts as outstanding any
    // more, and what is queued is drained now.
    void transferCompleted();

    // Held around several sends that must leave together: the drain waits for it.
    CriticalSection& queueLock() { return m_queueLock; }
    // Queued bytes not yet handed to the port.
    int pendingBytes();
    bool isTransferOutstanding();
    SendObserverThread* completionObserver() const { return m_completionObserver; }

protected:
    void execute() override;

private:
    void discardQueue();

    kxusb::IUsbBulkPort* const m_port;
    SendObserverThread* m_completionObserver = nullptr; // owned; null without a port
    CriticalSection m_queueLock; // guards the three fields below
    int m_pendingBytes = 0;       // sum of the entry sizes, and of the transfer the port is taking
    bool m_inFlight = false;
    std::deque<std::vector<uchar>> m_queue; // a partly sent entry holds only its unsent tail
};

#include "transport/OutThread.h"

#include "transport/SendObserverThread.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

OutThread::OutThread(kxusb::IUsbBulkPort* port)
    : IntervalThread(kIntervalMs, "Out")
    , m_port(port)
{
    if (m_port) {
        m_completionObserver = new (std::nothrow) SendObserverThread(this);
        if (m_completionObserver) {
            m_completionObserver->start();
            m_port->setObserver(kxusb::kObserverCompletion, m_completionObserver);
        }
    }
    start();
}

OutThread::~OutThread()
{
    stop();
    discardQueue();
    if (m_port && m_completionObserver)
        m_port->setObserver(kxusb::kObserverWithdraw, m_completionObserver);
    delete m_completionObserver;
}

bool OutThread::send(const std::vector<uchar>& message)
{
    if (message.empty())
        return true; // nothing to move
    bool drainNow = false;
    {
        ScopedLock guard(&m_queueLock);
        if (message.size() > static_cast<std::size_t>(INT_MAX - m_pendingBytes))
            return false; // the byte count would overflow
        try {
            m_queue.push_back(message);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_pendingBytes += static_cast<int>(message.size());
        drainNow = !m_inFlight;
    }
    // Woken once the lock is free: the woken thread would otherwise run only to wait for it.
    if (drainNow)
        wake();
    return true;
}

void OutThread::transferCompleted()
{
    bool drainNow = false;
    {
        ScopedLock guard(&m_queueLock);
        m_inFlight = false;
        // Only messages that waited for this completion need a drain; an empty one would only
        // take the processor from the reply that is on its way.
        drainNow = m_pendingBytes > 0;
    }
    if (drainNow)
        wake();
}

int OutThread::pendingBytes()
{
    ScopedLock guard(&m_queueLock);
    return m_pendingBytes;
}

bool OutThread::isTransferOutstanding()
{
    ScopedLock guard(&m_queueLock);
    return m_inFlight;
}

void OutThread::discardQueue()
{
    ScopedLock guard(&m_queueLock);
    m_queue.clear();
    m_pendingBytes = 0;
}

void OutThread::execute()
{
    ScopedLock guard(&m_queueLock);
    while (m_pendingBytes > 0 && m_port) {
        const int size = std::min(m_pendingBytes, kMaxTransferSize);
        auto* buffer = static_cast<uchar*>(kxcom::CoTaskMemAlloc(static_cast<std::size_t>(size)));
        if (!buffer)
            return; // the data stays queued for a later run

        // Whole entries first; the one that passes the end gives only its head.
        int filled = 0;
        std::size_t wholeEntries = 0;
        std::size_t cutBytes = 0;
        for (const std::vector<uchar>& entry : m_queue) {
            const std::size_t room = static_cast<std::size_t>(size - filled);
            if (entry.size() <= room) {
                std::memcpy(buffer + filled, entry.data(), entry.size());
                filled += static_cast<int>(entry.size());
                ++wholeEntries;
                if (filled == size)
                    break;
            } else {
                std::memcpy(buffer + filled, entry.data(), room);
                filled = size;
                cutBytes = room;
                break;
            }
        }

        // The entries leave the queue before the lock is let go for the port's call: a
        // completion, on another thread, needs the lock and may come before send returns.
        // Their bytes count as pending until the port has taken them.
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(wholeEntries));
        if (cutBytes > 0) {
            std::vector<uchar>& front = m_queue.front();
            front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(cutBytes));
        }
        const bool wasInFlight = m_inFlight;
        m_inFlight = true;
        m_queueLock.leave();
        const kxcom::HRESULT hr = m_port->send(kxusb::kSendModeBulk, static_cast<std::uint32_t>(size), buffer, buffer);
        m_queueLock.enter();
        if (kxcom::FAILED(hr) && hr != kxcom::E_PENDING) {
            // Refused (also when the device has gone): the engine's reply time-out notices.
            // This transfer is not outstanding; an earlier one still is unless its completion
            // came meanwhile.
            kxcom::CoTaskMemFree(buffer);
            m_queue.clear();
            m_pendingBytes = 0;
            if (m_inFlight)
                m_inFlight = wasInFlight;
            return;
        }
        // The buffer is the driver's now; the completion gives it back.
        m_pendingBytes -= size;
    }
}

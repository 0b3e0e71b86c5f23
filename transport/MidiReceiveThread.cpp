/*
 * Cuts raw device bytes into F0...F7 messages on the driver's thread and moves each finished one,
 * under m_lock, into a bounded queue that this thread's execute() drains into the dispatcher.
 * m_partial belongs only to the caller of receiveBytes, while the queue is shared, so enqueue,
 * queuedCount and execute all take the lock. Each receiveBytes call ends with a wake, so queued
 * messages are dispatched at once rather than at the 50 ms tick.
 */
#include "transport/MidiReceiveThread.h"

#include <new>

namespace {
constexpr uchar kSysexStart = 0xF0;
constexpr uchar kSysexEnd = 0xF7;
}

MidiReceiveThread::MidiReceiveThread(MessageSink* sink)
    : MidiReceiveThread(std::make_unique<ReceiveDispatcher>(sink))
{
}

MidiReceiveThread::MidiReceiveThread(std::unique_ptr<ReceiveDispatcher> dispatcher)
    : IntervalThread(kIntervalMs, "Receive")
    , m_dispatcher(std::move(dispatcher))
{
    // Started last, once m_dispatcher is set, because the thread's first run calls execute()
    // straight away.
    start();
}

MidiReceiveThread::~MidiReceiveThread()
{
    // stop() joins the thread before the queue is cleared, so execute() never sees it emptied
    // under it.
    stop();
    {
        ScopedLock guard(&m_lock);
        m_queue.clear();
    }
    m_partial.clear();
}

void MidiReceiveThread::receiveBytes(const uchar* bytes, int length)
{
    if (isStopRequested() || !bytes)
        return;
    for (int i = 0; i < length; ++i) {
        const uchar b = bytes[i];
        try {
            // Example: the bytes F0 01 F0 02 F7 give one message, F0 02 F7, because the second F0
            // drops the unfinished F0 01.
            if (b == kSysexStart) {
                m_partial.clear();
                m_partial.push_back(b);
            } else if (m_partial.empty()) {
                continue; // outside a message
            } else if (m_partial.size() >= static_cast<std::size_t>(kMaxMessageLength)) {
                m_partial.clear(); // runaway message: drop it and everything up to the next F0
            } else {
                m_partial.push_back(b);
                if (b == kSysexEnd) {
                    // Clearing after the move leaves m_partial in a known empty state, since a
                    // moved-from vector's contents are unspecified.
                    enqueue(std::move(m_partial));
                    m_partial.clear();
                }
            }
        } catch (const std::bad_alloc&) {
            m_partial.clear();
        }
    }
    // Also wakes when no message was finished; execute() then finds the queue empty and returns.
    wake();
}

void MidiReceiveThread::enqueue(std::vector<uchar>&& message)
{
    ScopedLock guard(&m_lock);
    // Once 1024 messages wait, each further finished message is dropped until execute() takes
    // some.
    if (m_queue.size() >= static_cast<std::size_t>(kMaxQueuedMessages))
        return; // a flood nobody asked for
    m_queue.push_back(std::make_unique<MidiReceiveData>(std::move(message)));
}

int MidiReceiveThread::queuedCount()
{
    ScopedLock guard(&m_lock);
    return static_cast<int>(m_queue.size());
}

void MidiReceiveThread::execute()
{
    for (;;) {
        std::unique_ptr<MidiReceiveData> message;
        {
            ScopedLock guard(&m_lock);
            // Checking the stop request for each message ends the drain after the message in hand;
            // the rest stay queued and are cleared by the destructor.
            if (m_queue.empty() || m_stopRequested)
                return;
            message = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Dispatch runs outside the lock, so receiveBytes can keep queueing while a codec works.
        if (m_dispatcher)
            m_dispatcher->dispatch(message->data(), message->length());
    }
}

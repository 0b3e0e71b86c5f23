#pragma once
// The "Receive" thread. The driver's thread hands it raw bytes (receiveBytes), which are cut
// into F0...F7 messages and queued; the thread gives each to its ReceiveDispatcher.
//
// The bytes come from a device and are not trusted: an F0 always starts a new message (an
// unfinished one before it is stale and dropped), bytes outside F0...F7 are dropped, a message
// longer than kMaxMessageLength is dropped whole, and at most kMaxQueuedMessages wait.

#include "transport/IntervalThread.h"
#include "transport/MidiReceiveData.h"
#include "transport/ReceiveDispatcher.h"

#include <deque>
#include <memory>
#include <vector>

class MidiReceiveThread : public IntervalThread {
public:
    static constexpr int kIntervalMs = 50;
    // Far above the largest reply; a stream that never ends a message stops growing here.
    static constexpr int kMaxMessageLength = 0x10000;
    static constexpr int kMaxQueuedMessages = 1024;

    // Dispatches to the codecs of sink (not owned). Starts the thread.
    explicit MidiReceiveThread(MessageSink* sink);
    // Dispatches through the given dispatcher. Starts the thread.
    explicit MidiReceiveThread(std::unique_ptr<ReceiveDispatcher> dispatcher);
    ~MidiReceiveThread() override;

    // On the driver's thread: cut, queue, wake. Ignored after a stop request.
    void receiveBytes(const uchar* bytes, int length);

    // Bytes of the unfinished message; only for the thread that calls receiveBytes.
    int partialLength() const { return static_cast<int>(m_partial.size()); }
    int queuedCount();

protected:
    void execute() override;

private:
    void enqueue(std::vector<uchar>&& message);

    std::unique_ptr<ReceiveDispatcher> m_dispatcher;
    std::deque<std::unique_ptr<MidiReceiveData>> m_queue; // guarded by m_lock
    std::vector<uchar> m_partial; // starts with F0 when not empty; driver thread only
};

#pragma once
// A dispatcher for the receive thread that records each message it is given. While its gate
// is closed, dispatch waits, so a test can hold the receive thread inside a run.

#include "transport/ReceiveDispatcher.h"

#include <condition_variable>
#include <mutex>
#include <vector>

class RecordingDispatcher : public ReceiveDispatcher {
public:
    using Bytes = std::vector<uchar>;

    RecordingDispatcher()
        : ReceiveDispatcher(nullptr)
    {
    }

    bool dispatch(const uchar* data, int length) override
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        ++m_entered;
        m_changed.wait(guard, [this] { return m_gateOpen; });
        m_messages.emplace_back(data, data + length);
        return true;
    }

    std::vector<Bytes> messages()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }
    int count()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return static_cast<int>(m_messages.size());
    }
    // Dispatch calls begun, including one held at the gate.
    int entered()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entered;
    }
    bool lastIs(const Bytes& message)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return !m_messages.empty() && m_messages.back() == message;
    }
    void setGate(bool open)
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_gateOpen = open;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_gateOpen = true;
    int m_entered = 0;
    std::vector<Bytes> m_messages;
};

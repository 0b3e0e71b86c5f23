#include "transport/IntervalThread.h"

#include "transport/NativeThread.h"

#include <cstdio>
#include <new>

IntervalThread::IntervalThread(int intervalMs, const char* name)
    : m_intervalMs(intervalMs)
{
    char eventName[256] = {};
    std::snprintf(eventName, sizeof eventName, "%s-%p", name ? name : "", static_cast<void*>(this));
    m_eventName = eventName;
    // When the event cannot be created every wait returns at once and runs follow back to back.
    m_event.create(eventName, false);
}

IntervalThread::~IntervalThread()
{
    stop();
}

void IntervalThread::start()
{
    if (m_thread)
        return;
    try {
        m_thread = std::make_unique<NativeThread>(&IntervalThread::threadLoop, this);
    } catch (const std::bad_alloc&) {
        // no thread; a later start() may try again
    }
}

void IntervalThread::stop()
{
    {
        ScopedLock guard(&m_lock);
        m_stopRequested = true;
        m_event.set();
    }
    if (m_thread) {
        m_thread->join();
        m_thread.reset();
    }
}

bool IntervalThread::isRunning() const
{
    return m_thread != nullptr;
}

bool IntervalThread::isStopRequested()
{
    ScopedLock guard(&m_lock);
    return m_stopRequested;
}

void IntervalThread::wake()
{
    m_event.set();
}

std::uint32_t IntervalThread::threadLoop(void* parameter)
{
    auto* self = static_cast<IntervalThread*>(parameter);
    if (!self)
        return 0;
    // -1 becomes the infinite wait.
    const auto timeout = static_cast<std::uint32_t>(self->m_intervalMs);
    while (!self->isStopRequested()) {
        self->execute();
        self->m_event.wait(timeout);
    }
    return 0;
}

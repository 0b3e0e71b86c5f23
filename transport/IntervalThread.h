#pragma once
// Base of the transport threads: runs execute() once at start, then again after every
// wake() or every intervalMs milliseconds (-1: only when woken), until stop().
// The event is auto-reset, so wakes that arrive during a run lead to one more run.
//
// A subclass starts the thread as the last step of its constructor (or its creator does)
// and calls stop() first in its destructor, before its own members go.

#include "transport/CriticalSection.h"
#include "transport/PJEvent.h"

#include <cstdint>
#include <memory>
#include <string>

class NativeThread;

class IntervalThread {
public:
    IntervalThread(int intervalMs, const char* name);
    virtual ~IntervalThread();
    IntervalThread(const IntervalThread&) = delete;
    IntervalThread& operator=(const IntervalThread&) = delete;

    // Starts the thread; does nothing while one is owned.
    void start();
    // Ends the loop after the run in progress and joins the thread. Not restartable.
    void stop();
    bool isRunning() const;
    bool isStopRequested();
    void wake();

    // "<name>-<address>", unique per object.
    const std::string& eventName() const { return m_eventName; }
    // The owned native thread, null while none runs.
    const NativeThread* nativeThread() const { return m_thread.get(); }

protected:
    // One run of the thread's work; called on the thread with no lock held.
    virtual void execute() = 0;

    std::unique_ptr<NativeThread> m_thread; // touched only by the owning thread
    const int m_intervalMs;
    CriticalSection m_lock; // guards m_stopRequested and a subclass's short shared state
    bool m_stopRequested = false;
    CPJEvent m_event;

private:
    static std::uint32_t threadLoop(void* parameter);

    std::string m_eventName;
};

#pragma once
// Owner of one native thread, started at construction with a start routine and one
// parameter. Its operations are called by the thread that owns it, never concurrently.
//
// A POSIX thread cannot be terminated safely from outside, so kill() of a running thread
// waits for it to return instead of ending it by force; only a kill from the thread itself
// detaches it. Callers such as IntervalThread ask their loop to end before they get here.

#include "transport/ThreadResult.h"

#include <cstdint>
#include <memory>
#include <thread>

class NativeThread {
public:
    using StartRoutine = std::uint32_t (*)(void* parameter);

    NativeThread(StartRoutine routine, void* parameter);
    ~NativeThread() noexcept;
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // True from a successful start until the thread was joined or killed.
    bool isRunning() const { return m_running; }
    // False when the thread could not be created.
    bool hasHandle() const { return m_started; }
    std::thread::id threadId() const { return m_threadId; }

    // Waits without time-out; stores the routine's result in *exitCode when given.
    ThreadResult join(std::uint32_t* exitCode = nullptr);
    ThreadResult kill();

private:
    bool m_running = false;
    bool m_started = false;
    std::thread m_thread;
    std::thread::id m_threadId;
    // Written by the thread, read after join; shared so a detached thread never outlives it.
    std::shared_ptr<std::uint32_t> m_exitCode;
};

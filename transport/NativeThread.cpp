/*
 * Wraps a std::thread whose lambda stores the start routine's result in a shared exit-code cell,
 * and lists the owner in ThreadRegistry while the thread exists. join and kill report ThreadResult
 * codes and are both gated by m_running: the first to succeed or fail clears it, so a second call
 * reports NotRunning.
 */
#include "transport/NativeThread.h"

#include "transport/ThreadRegistry.h"

#include <system_error>

NativeThread::NativeThread(StartRoutine routine, void* parameter)
{
    try {
        // The lambda holds its own reference to the cell, so the cell stays valid even when the
        // thread is detached and outlives this object.
        m_exitCode = std::make_shared<std::uint32_t>(0);
        m_thread = std::thread([exitCode = m_exitCode, routine, parameter] { *exitCode = routine(parameter); });
    } catch (const std::system_error&) {
        return; // no thread: not running, no handle
    } catch (const std::bad_alloc&) {
        return;
    }
    // Reached only when the thread was created; on failure both flags stay false.
    m_started = true;
    m_running = true;
    m_threadId = m_thread.get_id();
    try {
        ThreadRegistry::instance().add(this);
    } catch (const std::bad_alloc&) {
        // the list is informational; the thread itself is fine
    }
}

NativeThread::~NativeThread() noexcept
{
    try {
        // Unless it runs on the thread itself, kill() joins a thread that is still running, so
        // destruction waits for the routine to return.
        kill();
        m_running = false;
        if (m_started)
            ThreadRegistry::instance().remove(this);
    } catch (...) {
        // nothing may escape a destructor
    }
    if (m_thread.joinable())
        m_thread.detach(); // a joinable std::thread must not be destroyed
}

ThreadResult NativeThread::join(std::uint32_t* exitCode)
{
    if (!m_running)
        return ThreadResult_NotRunning;
    if (m_thread.get_id() == std::this_thread::get_id())
        return ThreadResult_Failed; // a thread cannot wait for itself
    try {
        m_thread.join();
    } catch (const std::system_error&) {
        return ThreadResult_Failed;
    }
    if (exitCode)
        *exitCode = *m_exitCode;
    // Cleared only after a successful join, so a failed join can be tried again.
    m_running = false;
    return ThreadResult_Ok;
}

ThreadResult NativeThread::kill()
{
    if (!m_running)
        return ThreadResult_NotRunning;
    // Cleared before the join, so a join that throws still leaves the thread counted as not
    // running.
    m_running = false;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return ThreadResult_Failed;
    }
    try {
        m_thread.join();
    } catch (const std::system_error&) {
        return ThreadResult_Failed;
    }
    return ThreadResult_Ok;
}

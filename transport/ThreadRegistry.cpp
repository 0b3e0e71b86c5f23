/*
 * Keeps a process-wide list of NativeThread pointers under one critical section. add appends
 * without checking, so the same pointer can appear twice, and remove erases every copy of it.
 */
#include "transport/ThreadRegistry.h"

#include <algorithm>

ThreadRegistry& ThreadRegistry::instance()
{
    static ThreadRegistry registry;
    return registry;
}

void ThreadRegistry::add(NativeThread* thread)
{
    ScopedLock guard(&m_section);
    m_threads.push_back(thread);
}

void ThreadRegistry::remove(NativeThread* thread)
{
    ScopedLock guard(&m_section);
    m_threads.erase(std::remove(m_threads.begin(), m_threads.end(), thread), m_threads.end());
}

bool ThreadRegistry::contains(const NativeThread* thread)
{
    ScopedLock guard(&m_section);
    return std::find(m_threads.begin(), m_threads.end(), thread) != m_threads.end();
}

std::size_t ThreadRegistry::count()
{
    ScopedLock guard(&m_section);
    return m_threads.size();
}

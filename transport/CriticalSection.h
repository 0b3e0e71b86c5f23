#pragma once
// A lock with the semantics of a Win32 critical section: re-entrant for the thread that
// holds it. ScopedLock enters one for the length of a scope.

#include <mutex>

class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter() { m_mutex.lock(); }
    void leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class ScopedLock {
public:
    // A null section makes the guard a no-op.
    explicit ScopedLock(CriticalSection* section)
        : m_section(section)
    {
        if (m_section)
            m_section->enter();
    }
    ~ScopedLock() noexcept
    {
        if (m_section)
            m_section->leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* m_section;
};

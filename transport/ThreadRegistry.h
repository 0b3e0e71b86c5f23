#pragma once
// The process-wide list of live native threads. It does not own them.

#include "transport/CriticalSection.h"

#include <cstddef>
#include <vector>

class NativeThread;

class ThreadRegistry {
public:
    static ThreadRegistry& instance();

    void add(NativeThread* thread);
    // Removes every entry equal to thread.
    void remove(NativeThread* thread);
    bool contains(const NativeThread* thread);
    std::size_t count();

private:
    ThreadRegistry() = default;

    CriticalSection m_section;
    std::vector<NativeThread*> m_threads;
};

#pragma once
// The platform side of an event. CPJFactory picks the implementation for the build.

#include <cstdint>

// Raw wait results and the "no time-out" value, as the thread loop expects them.
constexpr std::uint32_t kWaitObject0 = 0x0;
constexpr std::uint32_t kWaitTimeout = 0x102;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

class CEventImp {
public:
    virtual ~CEventImp() = default;
    // Creates a named event (or joins an existing one of that name); true on success.
    virtual bool create(const char* name, bool manualReset) = 0;
    // Opens an existing named event; true on success.
    virtual bool open(const char* name) = 0;
    virtual void close() = 0;
    // Non-zero on success.
    virtual int set() = 0;
    virtual int reset() = 0;
    // kWaitObject0 when signalled, kWaitTimeout on time-out, kWaitFailed when there is no event.
    virtual std::uint32_t wait(std::uint32_t timeoutMs) = 0;
    // Same effect and result as set().
    virtual int signal() = 0;
    // True exactly when wait(timeoutMs) reports the event signalled.
    virtual bool isSignaled(std::uint32_t timeoutMs) = 0;
};

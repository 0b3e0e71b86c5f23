#pragma once
// An event as the threads use it: forwards to the implementation CPJFactory chose.
// Without an implementation every operation fails (0 / false, wait kWaitFailed) and close()
// does nothing.

#include "transport/EventImp.h"

#include <memory>

class CPJEvent {
public:
    CPJEvent();
    virtual ~CPJEvent();
    CPJEvent(const CPJEvent&) = delete;
    CPJEvent& operator=(const CPJEvent&) = delete;

    virtual bool create(const char* name, bool manualReset);
    virtual bool open(const char* name);
    virtual void close();
    virtual int set();
    virtual int reset();
    virtual std::uint32_t wait(std::uint32_t timeoutMs);
    virtual int signal();
    virtual bool isSignaled(std::uint32_t timeoutMs);

private:
    std::unique_ptr<CEventImp> m_imp;
};

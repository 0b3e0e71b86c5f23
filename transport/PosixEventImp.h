#pragma once
// Events on a mutex and a condition variable. Events of the same name within the process
// share one state, so create() of an existing name and open() join it, as named events do.

#include "transport/EventImp.h"

#include <memory>

class CPosixEventImp : public CEventImp {
public:
    CPosixEventImp() = default;
    ~CPosixEventImp() override;
    CPosixEventImp(const CPosixEventImp&) = delete;
    CPosixEventImp& operator=(const CPosixEventImp&) = delete;

    bool create(const char* name, bool manualReset) override;
    bool open(const char* name) override;
    void close() override;
    int set() override;
    int reset() override;
    std::uint32_t wait(std::uint32_t timeoutMs) override;
    int signal() override;
    bool isSignaled(std::uint32_t timeoutMs) override;

    struct State;

private:
    std::shared_ptr<State> m_state; // null when closed
};

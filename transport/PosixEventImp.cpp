/*
 * Implements events on a shared State that holds a mutex, a condition variable and the signalled
 * flag. Named events are found through a process-wide table of weak pointers, so each
 * CPosixEventImp that creates or opens the same name holds the same State, and that State dies
 * with its last holder. An unnamed event gets a private State. set() raises the flag and notifies;
 * wait() sleeps until the flag is up and, for an auto-reset event, lowers it again, so that one
 * set is consumed by one wait.
 */
#include "transport/PosixEventImp.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

struct CPosixEventImp::State {
    explicit State(bool manual)
        : manualReset(manual)
    {
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool signaled = false;
    const bool manualReset;
};

namespace {

// Named events of this process. Entries die with their last holder.
struct NameTable {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<CPosixEventImp::State>> events;

    void prune()
    {
        // Drops the entries whose State has no holder left, so the map does not keep the names of
        // dead events.
        for (auto it = events.begin(); it != events.end();)
            it = it->second.expired() ? events.erase(it) : std::next(it);
    }
};

NameTable& nameTable()
{
    static NameTable table;
    return table;
}

} // namespace

CPosixEventImp::~CPosixEventImp()
{
    close();
}

bool CPosixEventImp::create(const char* name, bool manualReset)
{
    // Creating again first lets go of any earlier State, so an object belongs to at most one
    // event.
    close();
    try {
        if (!name || !*name) {
            m_state = std::make_shared<State>(manualReset);
            return true;
        }
        NameTable& table = nameTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        table.prune();
        // operator[] inserts an empty slot for a new name, so lock() yields null and a fresh State
        // fills the slot. For a live existing name the manualReset argument is ignored and the
        // first creator's mode stays.
        std::weak_ptr<State>& slot = table.events[name];
        m_state = slot.lock();
        if (!m_state) {
            m_state = std::make_shared<State>(manualReset);
            slot = m_state;
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_state.reset();
        return false;
    }
}

bool CPosixEventImp::open(const char* name)
{
    close();
    if (!name || !*name)
        return false;
    NameTable& table = nameTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    // open() never creates anything: an unknown or expired name leaves m_state null and returns
    // false.
    const auto it = table.events.find(name);
    if (it != table.events.end())
        m_state = it->second.lock();
    return m_state != nullptr;
}

void CPosixEventImp::close()
{
    m_state.reset();
}

int CPosixEventImp::set()
{
    if (!m_state)
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        m_state->signaled = true;
    }
    // An auto-reset event wakes a single waiter, because only one wait can consume the signal.
    if (m_state->manualReset)
        m_state->changed.notify_all();
    else
        m_state->changed.notify_one();
    return 1;
}

int CPosixEventImp::reset()
{
    if (!m_state)
        return 0;
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->signaled = false;
    return 1;
}

std::uint32_t CPosixEventImp::wait(std::uint32_t timeoutMs)
{
    if (!m_state)
        return kWaitFailed;
    State& s = *m_state;
    std::unique_lock<std::mutex> guard(s.mutex);
    // The predicate absorbs spurious wake-ups and returns at once when the flag is already up.
    const auto isSet = [&s] { return s.signaled; };
    if (timeoutMs == kInfinite)
        s.changed.wait(guard, isSet);
    else if (!s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), isSet))
        return kWaitTimeout;
    // Example: an auto-reset event set twice before one wait reports signalled once; the second
    // set adds nothing, and the next wait times out.
    if (!s.manualReset)
        s.signaled = false;
    return kWaitObject0;
}

int CPosixEventImp::signal()
{
    return set();
}

bool CPosixEventImp::isSignaled(std::uint32_t timeoutMs)
{
    return wait(timeoutMs) == kWaitObject0;
}

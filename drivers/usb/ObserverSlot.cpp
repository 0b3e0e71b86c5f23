/*
 * Holds one counted observer reference and a list of calls in progress, each with its thread.
 * call() records itself under the lock and then runs the observer unlocked. set(), withdraw() and
 * clear() swap the pointer, then wait until no other thread's call of the dropped observer
 * remains.
 */
#include "drivers/usb/ObserverSlot.h"

#include <algorithm>

namespace kxlibusb {

ObserverSlot::~ObserverSlot()
{
    clear();
}

bool ObserverSlot::callsPendingLocked(kxusb::IUsbBulkPortObserver* observer) const
{
    const std::thread::id self = std::this_thread::get_id();
    return std::any_of(m_active.begin(), m_active.end(), [&](const ActiveCall& c) {
        // Calls on the asking thread are not counted, so withdrawing from inside the observer's
        // own callback returns instead of waiting forever on itself.
        return c.observer == observer && c.thread != self;
    });
}

kxusb::IUsbBulkPortObserver* ObserverSlot::replaceLocked(std::unique_lock<std::mutex>& lock,
                                                        kxusb::IUsbBulkPortObserver* replacement)
{
    kxusb::IUsbBulkPortObserver* old = m_observer;
    m_observer = replacement;
    // Setting the observer that is already subscribed does not wait. The wait gives up m_mutex, so
    // pending calls can finish and notify.
    if (old && old != replacement)
        m_callEnded.wait(lock, [&] { return !callsPendingLocked(old); });
    return old;
}

void ObserverSlot::set(kxusb::IUsbBulkPortObserver* observer)
{
    // The new reference is taken before the lock. When observer is the one already held, this
    // AddRef and the later Release of old leave one reference.
    if (observer)
        observer->AddRef();
    kxusb::IUsbBulkPortObserver* old = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        old = replaceLocked(lock, observer);
    }
    if (old)
        old->Release();
}

bool ObserverSlot::withdraw(kxusb::IUsbBulkPortObserver* observer)
{
    kxusb::IUsbBulkPortObserver* old = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!observer || m_observer != observer)
            return false;
        old = replaceLocked(lock, nullptr);
    }
    old->Release();
    return true;
}

void ObserverSlot::clear()
{
    kxusb::IUsbBulkPortObserver* old = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        old = replaceLocked(lock, nullptr);
    }
    if (old)
        old->Release();
}

bool ObserverSlot::call(std::uint32_t code, void* param, void* extra, kxcom::HRESULT* result)
{
    const std::thread::id self = std::this_thread::get_id();
    kxusb::IUsbBulkPortObserver* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observer = m_observer;
        if (!observer)
            return false;
        m_active.push_back({observer, self});
    }
    const kxcom::HRESULT hr = observer->onPortEvent(0, code, param, extra);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Removes one entry only, so a nested call on this thread keeps the outer call's entry.
        const auto it = std::find_if(m_active.begin(), m_active.end(), [&](const ActiveCall& c) {
            return c.observer == observer && c.thread == self;
        });
        if (it != m_active.end())
            m_active.erase(it);
    }
    m_callEnded.notify_all();
    if (result)
        *result = hr;
    return true;
}

kxusb::IUsbBulkPortObserver* ObserverSlot::current() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_observer;
}

} // namespace kxlibusb

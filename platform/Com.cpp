/*
 * Keeps one process-wide table of class factories keyed by CLSID behind a mutex.
 * registerClassFactory adds or replaces an entry, unregisterClassFactory removes one, and
 * CoCreateInstance looks a factory up and calls it. CoInitialize and CoUninitialize do nothing,
 * and task memory is malloc and free.
 */
#include "platform/Com.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace kxcom {

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool operator==(const GUID& a, const GUID& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3
        && std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

namespace {

struct Registration {
    CLSID clsid;
    ClassFactory factory;
};

struct Registry {
    std::mutex mutex;
    std::vector<Registration> entries;
};

// Built on first use, so a registration made during another file's static initialization still
// finds it.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

HRESULT CoInitialize(void*)
{
    return S_OK;
}

void CoUninitialize() {}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** object)
{
    // The out pointer is cleared before any other check, so every later failure leaves *object
    // null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return E_INVALIDARG; // aggregation is not supported
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;

    // The factory is copied under the lock and called after the lock is gone, so a factory that
    // itself registers or creates components does not deadlock on this non-recursive mutex.
    ClassFactory factory;
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        for (const Registration& r : registry().entries) {
            if (r.clsid == clsid) {
                factory = r.factory;
                break;
            }
        }
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    return factory(iid, object);
}

void registerClassFactory(REFCLSID clsid, ClassFactory factory)
{
    std::lock_guard<std::mutex> guard(registry().mutex);
    // Registering a CLSID again replaces its factory, so there is at most one entry per CLSID and
    // every lookup may stop at the first match.
    for (Registration& r : registry().entries) {
        if (r.clsid == clsid) {
            r.factory = std::move(factory);
            return;
        }
    }
    registry().entries.push_back({clsid, std::move(factory)});
}

void unregisterClassFactory(REFCLSID clsid)
{
    std::lock_guard<std::mutex> guard(registry().mutex);
    auto& entries = registry().entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->clsid == clsid) {
            entries.erase(it);
            return;
        }
    }
}

bool isClassRegistered(REFCLSID clsid)
{
    std::lock_guard<std::mutex> guard(registry().mutex);
    for (const Registration& r : registry().entries)
        if (r.clsid == clsid)
            return true;
    return false;
}

void* CoTaskMemAlloc(std::size_t size)
{
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

} // namespace kxcom

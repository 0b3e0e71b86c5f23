#pragma once
// AddRef and Release for a component class, written once: derive from RefCounted<Interface>
// instead of Interface. The count starts at 1 (the creator's reference), changes atomically,
// never goes below 0, and the Release that takes it to 0 destroys the object. A component with
// one interface besides IUnknown answers QueryInterface with queryOwnInterface.

#include "platform/Com.h"

#include <atomic>
#include <cstdint>

namespace kxcom {

template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return static_cast<ULONG>(++m_count); }

    ULONG Release() override
    {
        std::int32_t count = m_count.load();
        while (count > 0 && !m_count.compare_exchange_weak(count, count - 1)) {
        }
        if (count <= 0)
            return 0; // already gone to 0 once; a Release too many changes nothing
        if (count == 1) {
            delete this;
            return 0;
        }
        return static_cast<ULONG>(count - 1);
    }

protected:
    RefCounted() = default;
    ~RefCounted() override = default;

    // IUnknown and own give this object with a reference added; anything else null.
    HRESULT queryOwnInterface(REFIID iid, REFIID own, void** object)
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == own) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<std::int32_t> m_count{1};
};

} // namespace kxcom

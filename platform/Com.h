#pragma once
// A small stand-in for the component services the updater takes from the platform:
// result codes, GUIDs, reference-counted interfaces, in-process component creation
// and task memory. Kept in its own namespace so a Windows build can map it onto COM.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kxcom {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

extern const IID IID_IUnknown;

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Creates the component registered under clsid and queries it for iid.
// REGDB_E_CLASSNOTREG when no factory is registered.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** object);

// A factory creates a new object and queries it for iid into *object (one reference).
using ClassFactory = std::function<HRESULT(REFIID iid, void** object)>;
void registerClassFactory(REFCLSID clsid, ClassFactory factory);
void unregisterClassFactory(REFCLSID clsid);
bool isClassRegistered(REFCLSID clsid);

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);

} // namespace kxcom

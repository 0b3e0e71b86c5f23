#pragma once
// The interfaces of the USB driver component through which the updater reaches the
// interface's bulk port. Every method returns an HRESULT; a negative value is a failure.
// Implemented by drivers/sim (the virtual KX40T) and drivers/usb (libusb).

#include "platform/Com.h"

#include <cstdint>

namespace kxusb {

using kxcom::HRESULT;
using kxcom::ULONG;
using kxcom::REFIID;

extern const kxcom::CLSID CLSID_UsbDeviceManager;
extern const kxcom::IID IID_IUsbDeviceManager;
extern const kxcom::IID IID_IUsbDevice;
extern const kxcom::IID IID_IUsbBulkPort;
extern const kxcom::IID IID_IUsbBulkPortObserver;

constexpr std::uint16_t kUsbVendorId = KX40T_USB_VENDOR_ID;
constexpr std::uint16_t kUsbProductId = KX40T_USB_PRODUCT_ID;

// One enumeration record is 1564 bytes; the updater reads only the little-endian u32 at
// byte 16: low half the vendor id, high half the product id.
constexpr std::uint32_t kUsbDeviceRecordSize = 1564;
constexpr std::uint32_t kUsbDeviceIdOffset = 16;

struct UsbDeviceList {
    std::uint32_t count;
    std::uint8_t* records; // count records, allocated with CoTaskMemAlloc; the caller frees
};

// Received block handed to onPortEvent code 1; valid during the notification only.
struct UsbReceivedBlock {
    std::uint32_t length;
    const std::uint8_t* data;
};

// Completion handed to onPortEvent code 4 as param; extra is the context given to send.
struct UsbTransferCompletion {
    std::uint32_t length;  // bytes of the finished transfer
    HRESULT status;        // S_OK, or the failure the transfer ended with
};

// setObserver codes
constexpr std::uint32_t kObserverWithdraw = 0;
constexpr std::uint32_t kObserverReceive = 3;
constexpr std::uint32_t kObserverCompletion = 4;
// onPortEvent codes
constexpr std::uint32_t kPortEventReceived = 1;
constexpr std::uint32_t kPortEventSendComplete = 4;
// send mode of a bulk transfer
constexpr std::uint32_t kSendModeBulk = 3;

class IUsbBulkPortObserver : public kxcom::IUnknown {
public:
    virtual HRESULT onPortEvent(std::uint32_t reserved, std::uint32_t code, void* param, void* extra) = 0;
};

class IUsbBulkPort : public kxcom::IUnknown {
public:
    virtual HRESULT setObserver(std::uint32_t code, IUsbBulkPortObserver* observer) = 0;
    // Accepted when the result is non-negative or E_PENDING: the buffer then belongs to the
    // driver until the completion (code 4) gives context back. Refused: the buffer stays the caller's.
    virtual HRESULT send(std::uint32_t mode, std::uint32_t length, void* data, void* context) = 0;
};

class IUsbDevice : public kxcom::IUnknown {
public:
    virtual HRESULT getPortCount(std::uint32_t* count) = 0;
    virtual HRESULT getPort(std::uint32_t index, IUsbBulkPort** port) = 0;
};

class IUsbDeviceManager : public kxcom::IUnknown {
public:
    virtual HRESULT enumDevices(UsbDeviceList* list) = 0;
    virtual HRESULT getDevice(std::uint32_t index, IUsbDevice** device) = 0;
};

// Vendor and product id of record i of an enumeration list.
inline std::uint32_t usbRecordIds(const UsbDeviceList& list, std::uint32_t i)
{
    const std::uint8_t* r = list.records + static_cast<std::size_t>(i) * kUsbDeviceRecordSize + kUsbDeviceIdOffset;
    return std::uint32_t(r[0]) | std::uint32_t(r[1]) << 8 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 24;
}

inline bool usbRecordMatches(const UsbDeviceList& list, std::uint32_t i)
{
    const std::uint32_t ids = usbRecordIds(list, i);
    return (ids & 0xFFFFu) == kUsbVendorId && (ids >> 16) == kUsbProductId;
}

} // namespace kxusb

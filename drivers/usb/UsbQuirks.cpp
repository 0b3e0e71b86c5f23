#include "drivers/usb/UsbQuirks.h"

#include "transport/UsbDriver.h"

namespace kxlibusb {

namespace {

// The KX40T carries its port on a vendor-specific interface with one bulk IN/OUT pair.
// Its replies are short, so two reads of 4 KiB keep up at high speed.
constexpr UsbQuirks kKx40tQuirks = {0xFF, 2, 4096, 10000};

// Other hardware with a vendor bulk interface is driven the same way.
constexpr UsbQuirks kGenericQuirks = {0xFF, 2, 4096, 10000};

struct QuirkEntry {
    std::uint16_t vendorId;
    std::uint16_t productId;
    UsbQuirks quirks;
};

constexpr QuirkEntry kQuirkTable[] = {
    {kxusb::kUsbVendorId, kxusb::kUsbProductId, kKx40tQuirks},
};

} // namespace

UsbQuirks usbQuirksFor(std::uint16_t vendorId, std::uint16_t productId)
{
    for (const QuirkEntry& e : kQuirkTable)
        if (e.vendorId == vendorId && e.productId == productId)
            return e.quirks;
    return kGenericQuirks;
}

int readTransferSize(const UsbQuirks& quirks, std::uint16_t maxPacketSize)
{
    const int wanted = quirks.readTransferSize > 0 ? quirks.readTransferSize : 1;
    if (maxPacketSize == 0)
        return wanted;
    const int packets = (wanted + maxPacketSize - 1) / maxPacketSize;
    return packets * maxPacketSize;
}

} // namespace kxlibusb

#pragma once
// Which endpoints of a configuration form bulk ports: a pure function of the configuration
// descriptor, so it can be checked against synthetic descriptors without hardware.

#include "drivers/usb/UsbQuirks.h"

#include <libusb-1.0/libusb.h>

#include <cstdint>
#include <vector>

namespace kxlibusb {

struct BulkPortEndpoints {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t altSetting = 0;
    std::uint8_t inAddress = 0;  // bulk IN endpoint address (bit 7 set)
    std::uint8_t outAddress = 0; // bulk OUT endpoint address
    std::uint16_t inMaxPacket = 0;
    std::uint16_t outMaxPacket = 0;
};

bool operator==(const BulkPortEndpoints& a, const BulkPortEndpoints& b);
inline bool operator!=(const BulkPortEndpoints& a, const BulkPortEndpoints& b) { return !(a == b); }

// The bulk ports of a configuration, in interface order. Per interface, the first alternate
// setting of the quirks' interface class that has both bulk directions is used; its n-th bulk
// OUT endpoint is paired with its n-th bulk IN endpoint. Endpoints with a packet size of 0
// are unusable and skipped. Null arrays with non-zero counts are treated as empty.
std::vector<BulkPortEndpoints> findBulkPorts(const libusb_config_descriptor& config, const UsbQuirks& quirks);

} // namespace kxlibusb

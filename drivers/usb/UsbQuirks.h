#pragma once
// Everything particular to the hardware this driver serves, in one place: which interfaces
// carry the bulk port and how the driver paces its transfers. Keyed by vendor and product id.

#include <cstdint>

namespace kxlibusb {

struct UsbQuirks {
    std::uint8_t portInterfaceClass; // interfaces of this class carry the MIDI-over-bulk port
    int readTransferCount;           // bulk IN reads kept queued so that no reply waits for a resubmit
    int readTransferSize;            // bytes asked for per read, rounded up to whole packets
    unsigned int sendTimeoutMs;      // a bulk OUT transfer that takes longer ends as a failure
};

UsbQuirks usbQuirksFor(std::uint16_t vendorId, std::uint16_t productId);

// Size of one bulk IN read: the quirk's size rounded up to a whole number of packets, so that
// the host never asks for part of a packet (which would end the read with an overflow).
int readTransferSize(const UsbQuirks& quirks, std::uint16_t maxPacketSize);

} // namespace kxlibusb

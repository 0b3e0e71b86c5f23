/*
 * Picks the bulk endpoint pairs that serve as ports from a configuration descriptor. findBulkPorts
 * walks each interface and its alternate settings and keeps those of the quirks' interface class.
 * It hands each kept setting to pairsOf, which sorts the setting's bulk endpoints by direction and
 * pairs them by position. Only descriptor fields are read, so no device is touched.
 */
#include "drivers/usb/BulkPortSelection.h"

namespace kxlibusb {

bool operator==(const BulkPortEndpoints& a, const BulkPortEndpoints& b)
{
    // Compares all six fields, so the same endpoints under another alternate setting make a
    // different port.
    return a.interfaceNumber == b.interfaceNumber && a.altSetting == b.altSetting && a.inAddress == b.inAddress
        && a.outAddress == b.outAddress && a.inMaxPacket == b.inMaxPacket && a.outMaxPacket == b.outMaxPacket;
}

namespace {

struct BulkEndpoint {
    std::uint8_t address;
    std::uint16_t maxPacket;
};

// Bits 0-10 of wMaxPacketSize; the upper bits only matter for periodic endpoints.
constexpr std::uint16_t kPacketSizeMask = 0x07FF;

std::vector<BulkPortEndpoints> pairsOf(const libusb_interface_descriptor& alt)
{
    std::vector<BulkEndpoint> ins;
    std::vector<BulkEndpoint> outs;
    if (alt.endpoint) {
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_ENDPOINT_TRANSFER_TYPE_BULK)
                continue;
            // For example, wMaxPacketSize 0x1400 masks to 0x0400, a packet size of 1024.
            const std::uint16_t packet = ep.wMaxPacketSize & kPacketSizeMask;
            if (packet == 0)
                continue;
            if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN)
                ins.push_back({ep.bEndpointAddress, packet});
            else
                outs.push_back({ep.bEndpointAddress, packet});
        }
    }
    std::vector<BulkPortEndpoints> ports;
    // Pairing stops at the shorter list. With IN endpoints 0x81 and 0x82 and the single OUT
    // endpoint 0x01, the result is one port (0x81 with 0x01), and 0x82 goes unused.
    for (std::size_t k = 0; k < ins.size() && k < outs.size(); ++k) {
        BulkPortEndpoints p;
        p.interfaceNumber = alt.bInterfaceNumber;
        p.altSetting = alt.bAlternateSetting;
        p.inAddress = ins[k].address;
        p.outAddress = outs[k].address;
        p.inMaxPacket = ins[k].maxPacket;
        p.outMaxPacket = outs[k].maxPacket;
        ports.push_back(p);
    }
    return ports;
}

} // namespace

std::vector<BulkPortEndpoints> findBulkPorts(const libusb_config_descriptor& config, const UsbQuirks& quirks)
{
    std::vector<BulkPortEndpoints> ports;
    if (!config.interface)
        return ports;
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& itf = config.interface[i];
        if (!itf.altsetting)
            continue;
        for (int a = 0; a < itf.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            // A setting of another class is skipped, but a later setting of the same interface may
            // still match.
            if (alt.bInterfaceClass != quirks.portInterfaceClass)
                continue;
            std::vector<BulkPortEndpoints> found = pairsOf(alt);
            if (found.empty())
                continue;
            ports.insert(ports.end(), found.begin(), found.end());
            // The break is reached only after a setting yielded at least one pair, so a setting of
            // the right class with no usable pair lets the next setting be tried.
            break; // one alternate setting per interface
        }
    }
    return ports;
}

} // namespace kxlibusb

/*
 * Builds the raw USB descriptor bytes that the emulated devices and their root hub present, and a
 * hex form of them. Small writers append fields to one byte vector. deviceDescriptors fills the
 * configuration body first, so that its length is known before the configuration header that
 * carries it.
 */
#include "drivers/usbemu/UsbEmuDescriptors.h"

namespace kxusbemu {

namespace {

// Little-endian, low byte first: 0x0200 becomes 0x00 then 0x02.
void put16(std::vector<std::uint8_t>* out, std::uint16_t v)
{
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}

void deviceDescriptor(std::vector<std::uint8_t>* out, std::uint8_t deviceClass, std::uint16_t vendorId,
                      std::uint16_t productId, std::uint16_t bcdDevice, std::uint8_t serialIndex)
{
    out->insert(out->end(), {18, 0x01});
    put16(out, 0x0200);  // bcdUSB
    out->insert(out->end(), {deviceClass, 0x00, 0x00, 64});
    put16(out, vendorId);
    put16(out, productId);
    put16(out, bcdDevice);
    out->insert(out->end(), {1, 2, serialIndex, 1});  // strings, one configuration
}

void endpoint(std::vector<std::uint8_t>* out, std::uint8_t address, std::uint8_t attributes, std::uint16_t packet,
              std::uint8_t interval)
{
    out->insert(out->end(), {7, 0x05, address, attributes});
    put16(out, packet);
    out->push_back(interval);
}

} // namespace

std::vector<std::uint8_t> deviceDescriptors(std::uint16_t vendorId, std::uint16_t productId, bool highSpeed)
{
    std::vector<std::uint8_t> d;
    deviceDescriptor(&d, 0x00, vendorId, productId, 0x0100, 3);

    std::vector<std::uint8_t> c;
    // Interface 0: audio control, no endpoints (the audio streams are not emulated).
    c.insert(c.end(), {9, 0x04, kAudioInterface, 0, 0, 0x01, 0x01, 0x00, 0});
    // Class-specific audio-control header (UAC1), pointing at no streaming interface.
    c.insert(c.end(), {8, 0x24, 0x01, 0x00, 0x01, 8, 0x00, 0});
    // Interface 1: vendor specific, the updater's bulk port.
    c.insert(c.end(), {9, 0x04, kPortInterface, 0, 2, 0xFF, 0x00, 0x00, 0});
    // Both bulk endpoints take the same packet size: 512 each at high speed, 64 each at full
    // speed.
    const std::uint16_t packet = bulkPacketSize(highSpeed);
    endpoint(&c, kBulkOutEndpoint, 0x02, packet, 0);
    endpoint(&c, kBulkInEndpoint, 0x02, packet, 0);

    // The 9 counts the configuration header itself. The body is 9 + 8 + 9 + 7 + 7 = 40 bytes, so
    // total is 49.
    const std::uint16_t total = static_cast<std::uint16_t>(9 + c.size());
    // The header goes after the device descriptor and before the body, so the result is one
    // contiguous block in the order sysfs shows it.
    d.insert(d.end(), {9, 0x02});
    put16(&d, total);
    d.insert(d.end(), {2, 1, 0, 0x80, 250});  // two interfaces, value 1, bus powered, 500 mA
    d.insert(d.end(), c.begin(), c.end());
    return d;
}

std::vector<std::uint8_t> rootHubDescriptors()
{
    std::vector<std::uint8_t> d;
    deviceDescriptor(&d, 0x09, 0x1D6B, 0x0002, 0x0601, 1);
    d.insert(d.end(), {9, 0x02, 25, 0, 1, 1, 0, 0xE0, 0});
    d.insert(d.end(), {9, 0x04, 0, 0, 1, 0x09, 0x00, 0x00, 0});
    endpoint(&d, 0x81, 0x03, 4, 12);
    return d;
}

// Each byte gives two digits, high nibble first, keeping a leading zero: 0x0A gives "0A". The
// string is always twice the byte count.
std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 0x0F]);
    }
    return s;
}

} // namespace kxusbemu

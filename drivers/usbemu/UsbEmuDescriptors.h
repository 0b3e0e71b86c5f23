#pragma once
// The descriptors the emulated KX40T presents: one configuration with an audio-control
// interface (0, bound to the kernel's audio driver on a real machine) and the vendor-specific
// interface (1) carrying the bulk OUT and IN endpoints of the updater's port.

#include <cstdint>
#include <string>
#include <vector>

namespace kxusbemu {

constexpr std::uint8_t kAudioInterface = 0;
constexpr std::uint8_t kPortInterface = 1;
constexpr std::uint8_t kBulkOutEndpoint = 0x01;
constexpr std::uint8_t kBulkInEndpoint = 0x81;

// Full speed carries bulk packets of 64 bytes, high speed of 512.
constexpr std::uint16_t bulkPacketSize(bool highSpeed) { return highSpeed ? 512 : 64; }

// The device descriptor followed by the whole configuration descriptor, as the kernel
// exposes them in the sysfs "descriptors" attribute.
std::vector<std::uint8_t> deviceDescriptors(std::uint16_t vendorId, std::uint16_t productId, bool highSpeed);

// The descriptors of a root hub, so that the device has a parent on the bus.
std::vector<std::uint8_t> rootHubDescriptors();

// The same bytes as one continuous upper-case hexadecimal string.
std::string toHex(const std::vector<std::uint8_t>& bytes);

} // namespace kxusbemu

#pragma once
// The 1564-byte enumeration record of one attached device. The updater reads only the
// little-endian u32 at byte 16 (vendor id | product id << 16); the other bytes say where the
// device sits on the bus so that a person reading a dump can tell devices apart:
//
//   0  bus number            12  bcdUSB (LE u16)        20  device class
//   1  device address        14  bcdDevice (LE u16)     21  device subclass
//   2  port number           16  vendor | product << 16 22  device protocol
//   3  speed (libusb_speed)                             23  bMaxPacketSize0
//   4  port path length                                 24  number of configurations
//   5..11 port numbers from the root hub, 0-padded      25  flags (kRecordMayOpen)
//                                                       32..95 serial number, NUL-padded
//                                                       other bytes zero

#include <QString>

#include <array>
#include <cstdint>

namespace kxlibusb {

constexpr int kMaxPortPath = 7; // USB allows at most 7 tiers below the root
constexpr int kSerialOffset = 32;
constexpr int kMaxSerial = 63;  // bytes of the serial number kept; one NUL always follows
constexpr std::uint8_t kRecordMayOpen = 0x01; // this user may open the device node

struct DeviceRecordInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint8_t busNumber = 0;
    std::uint8_t deviceAddress = 0;
    std::uint8_t portNumber = 0;
    std::uint8_t speed = 0;
    std::uint8_t portPathLength = 0; // entries of portPath in use; larger values are clamped
    std::array<std::uint8_t, kMaxPortPath> portPath{};
    std::uint16_t bcdUsb = 0;
    std::uint16_t bcdDevice = 0;
    std::uint8_t deviceClass = 0;
    std::uint8_t deviceSubClass = 0;
    std::uint8_t deviceProtocol = 0;
    std::uint8_t maxPacketSize0 = 0;
    std::uint8_t configurationCount = 0;
    std::uint8_t flags = 0;
    QString serial;                  // empty when the device has none (or it is unknown)
};

// Writes exactly kxusb::kUsbDeviceRecordSize bytes at record.
void writeDeviceRecord(std::uint8_t* record, const DeviceRecordInfo& info);
// The reverse, for front ends that list devices.
DeviceRecordInfo readDeviceRecord(const std::uint8_t* record);

// Where the device sits: "BUS-PORT.PORT..." as the kernel names it ("usbBUS" for a root hub).
QString deviceLocation(const DeviceRecordInfo& info);
// Whether selector (a location as above, or a serial number) names this device.
bool deviceMatchesSelector(const DeviceRecordInfo& info, const QString& selector);
// Whether candidate is the device once seen as pinned, now perhaps at another address: the
// same serial number where both have one (it may come back on another bus, at another speed),
// otherwise the same location (a device may drop its serial number in update mode).
bool isSameDevice(const DeviceRecordInfo& pinned, const DeviceRecordInfo& candidate);

} // namespace kxlibusb

#include "drivers/usb/DeviceRecord.h"

#include "transport/UsbDriver.h"

#include <algorithm>
#include <cstring>

namespace kxlibusb {

namespace {

void putLe16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void putLe32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

void writeDeviceRecord(std::uint8_t* record, const DeviceRecordInfo& info)
{
    std::memset(record, 0, kxusb::kUsbDeviceRecordSize);
    record[0] = info.busNumber;
    record[1] = info.deviceAddress;
    record[2] = info.portNumber;
    record[3] = info.speed;
    const int depth = std::min<int>(info.portPathLength, kMaxPortPath);
    record[4] = static_cast<std::uint8_t>(depth);
    std::copy_n(info.portPath.begin(), depth, record + 5);
    putLe16(record + 12, info.bcdUsb);
    putLe16(record + 14, info.bcdDevice);
    putLe32(record + kxusb::kUsbDeviceIdOffset, std::uint32_t(info.vendorId) | std::uint32_t(info.productId) << 16);
    record[20] = info.deviceClass;
    record[21] = info.deviceSubClass;
    record[22] = info.deviceProtocol;
    record[23] = info.maxPacketSize0;
    record[24] = info.configurationCount;
}

} // namespace kxlibusb

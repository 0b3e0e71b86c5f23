/*
 * Packs a DeviceRecordInfo into the fixed byte layout of a device record and unpacks it again. It
 * also derives the location text used to name, select and recognise a device. Writing and reading
 * round-trip every field, except that the serial number and the port path are both cut to their
 * fixed room. deviceMatchesSelector and isSameDevice both compare through deviceLocation, so its
 * text format is what a selector has to match.
 */
#include "drivers/usb/DeviceRecord.h"

#include "transport/UsbDriver.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace kxlibusb {

namespace {

void putLe16(std::uint8_t* at, std::uint16_t v)
{
    // Writes the low byte first: 0x1234 becomes 0x34, 0x12.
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
    // Zeroing first supplies the padding of the port path, the NUL after the serial number and
    // every unused byte.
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
    // Vendor 0x1234 and product 0xABCD form 0xABCD1234, stored as 34 12 CD AB; readDeviceRecord
    // reads the two halves back from bytes 16 to 19.
    putLe32(record + kxusb::kUsbDeviceIdOffset, std::uint32_t(info.vendorId) | std::uint32_t(info.productId) << 16);
    record[20] = info.deviceClass;
    record[21] = info.deviceSubClass;
    record[22] = info.deviceProtocol;
    record[23] = info.maxPacketSize0;
    record[24] = info.configurationCount;
    record[25] = info.flags;
    // At most 63 bytes go into the 64 at offset 32, so the zeroed last byte always stays a
    // terminator.
    const QByteArray serial = info.serial.toUtf8().left(kMaxSerial);
    std::copy_n(serial.constData(), serial.size(), record + kSerialOffset);
}

DeviceRecordInfo readDeviceRecord(const std::uint8_t* record)
{
    DeviceRecordInfo info;
    info.busNumber = record[0];
    info.deviceAddress = record[1];
    info.portNumber = record[2];
    info.speed = record[3];
    // A stored length above 7 is clamped, so the copy stays inside portPath.
    info.portPathLength = std::min<std::uint8_t>(record[4], kMaxPortPath);
    std::copy_n(record + 5, info.portPathLength, info.portPath.begin());
    info.bcdUsb = std::uint16_t(record[12] | record[13] << 8);
    info.bcdDevice = std::uint16_t(record[14] | record[15] << 8);
    info.vendorId = std::uint16_t(record[16] | record[17] << 8);
    info.productId = std::uint16_t(record[18] | record[19] << 8);
    info.deviceClass = record[20];
    info.deviceSubClass = record[21];
    info.deviceProtocol = record[22];
    info.maxPacketSize0 = record[23];
    info.configurationCount = record[24];
    info.flags = record[25];
    const char* serial = reinterpret_cast<const char*>(record + kSerialOffset);
    // strnlen stops at the first NUL or after 63 bytes, whichever comes first.
    info.serial = QString::fromUtf8(serial, int(strnlen(serial, kMaxSerial)));
    return info;
}

QString deviceLocation(const DeviceRecordInfo& info)
{
    if (info.portPathLength == 0)
        return QStringLiteral("usb%1").arg(info.busNumber);
    QString text = QStringLiteral("%1-").arg(info.busNumber);
    for (int i = 0; i < info.portPathLength && i < kMaxPortPath; ++i) {
        if (i > 0)
            text += QLatin1Char('.');
        text += QString::number(info.portPath[std::size_t(i)]);
    }
    return text;
}

bool deviceMatchesSelector(const DeviceRecordInfo& info, const QString& selector)
{
    const QString s = selector.trimmed();
    // A blank or whitespace-only selector matches every device.
    if (s.isEmpty())
        return true;
    return s == deviceLocation(info) || (!info.serial.isEmpty() && s == info.serial);
}

bool isSameDevice(const DeviceRecordInfo& pinned, const DeviceRecordInfo& candidate)
{
    // The serial numbers decide only when both sides have one; two different serials mean
    // different devices even at the same location.
    if (!pinned.serial.isEmpty() && !candidate.serial.isEmpty())
        return pinned.serial == candidate.serial;
    return deviceLocation(pinned) == deviceLocation(candidate);
}

} // namespace kxlibusb

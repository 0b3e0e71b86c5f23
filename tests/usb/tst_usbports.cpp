// The pure parts of the libusb driver: which endpoints form bulk ports, the enumeration
// record's layout, read sizes and how libusb failures become results.

#include "drivers/usb/BulkPortSelection.h"
#include "drivers/usb/DeviceRecord.h"
#include "drivers/usb/UsbErrors.h"
#include "drivers/usb/UsbQuirks.h"
#include "transport/UsbDriver.h"

#include <QtTest>

#include <algorithm>
#include <vector>

using namespace kxlibusb;

namespace {

// Tests the driver's pure helpers. findBulkPorts is fed configuration descriptors that
// SyntheticConfig builds from nested Ep, Alt, Interface and Config values. Other tests cover
// readTransferSize, the byte layout of writeDeviceRecord and readDeviceRecord as the updater's
// usbRecordIds and usbRecordMatches see it, and device identity through deviceLocation,
// deviceMatchesSelector and isSameDevice. The rest map libusb error codes and transfer statuses to
// HRESULTs. Each data function lists inputs with their expected results. Found ports are compared
// as text built by describe, so a failing row prints readable endpoint lists. kQuirks, derived
// from the interface's own vendor and product ids, is the quirk set used throughout.
struct Ep {
    std::uint8_t address;
    std::uint8_t attributes;
    std::uint16_t maxPacket;
};
// One alternate setting: its interface class and its endpoints in the order they are listed.
struct Alt {
    std::uint8_t interfaceClass;
    QVector<Ep> endpoints;
};
using Interface = QVector<Alt>; // alternate settings 0, 1, ...
using Config = QVector<Interface>;

// Interface class codes defined by the USB standard: 0xFF is vendor-specific and 0x01 is audio.
constexpr std::uint8_t kVendor = 0xFF;
constexpr std::uint8_t kAudio = 0x01;
// Transfer types as libusb encodes them in the low two bits of bmAttributes.
constexpr std::uint8_t kBulk = LIBUSB_ENDPOINT_TRANSFER_TYPE_BULK;
constexpr std::uint8_t kInterrupt = LIBUSB_ENDPOINT_TRANSFER_TYPE_INTERRUPT;
constexpr std::uint8_t kIso = LIBUSB_ENDPOINT_TRANSFER_TYPE_ISOCHRONOUS;

// A configuration descriptor as libusb hands it out, built from a compact description.
class SyntheticConfig {
public:
    // Interface numbers and alternate settings are taken from positions in config. The first pass
    // appends one endpoint list per alternate setting to m_endpoints, in the same
    // interface-then-setting order as m_alts. The second pass walks that order to attach the
    // pointers.
    explicit SyntheticConfig(const Config& config)
    {
        // Fill all storage first so that no pointer taken below moves.
        for (int i = 0; i < config.size(); ++i) {
            m_alts.emplace_back();
            for (int a = 0; a < config[i].size(); ++a) {
                m_endpoints.emplace_back();
                for (const Ep& e : config[i][a].endpoints) {
                    libusb_endpoint_descriptor d{};
                    d.bLength = LIBUSB_DT_ENDPOINT_SIZE;
                    d.bDescriptorType = LIBUSB_DT_ENDPOINT;
                    d.bEndpointAddress = e.address;
                    d.bmAttributes = e.attributes;
                    d.wMaxPacketSize = e.maxPacket;
                    m_endpoints.back().push_back(d);
                }
                libusb_interface_descriptor alt{};
                alt.bLength = LIBUSB_DT_INTERFACE_SIZE;
                alt.bDescriptorType = LIBUSB_DT_INTERFACE;
                alt.bInterfaceNumber = static_cast<std::uint8_t>(i);
                alt.bAlternateSetting = static_cast<std::uint8_t>(a);
                alt.bNumEndpoints = static_cast<std::uint8_t>(config[i][a].endpoints.size());
                alt.bInterfaceClass = config[i][a].interfaceClass;
                m_alts.back().push_back(alt);
            }
        }
        // Counts alternate settings across all interfaces, in first-pass order, so each setting
        // gets its own endpoint list.
        std::size_t endpointList = 0;
        for (auto& alts : m_alts) {
            for (auto& alt : alts)
                alt.endpoint = m_endpoints[endpointList++].data();
            libusb_interface itf{};
            itf.altsetting = alts.data();
            itf.num_altsetting = static_cast<int>(alts.size());
            m_interfaces.push_back(itf);
        }
        m_config.bLength = LIBUSB_DT_CONFIG_SIZE;
        m_config.bDescriptorType = LIBUSB_DT_CONFIG;
        m_config.bNumInterfaces = static_cast<std::uint8_t>(m_interfaces.size());
        // The returned descriptor points into this object's vectors: it stays valid only while
        // this object lives, and a copy would still point into the original.
        m_config.interface = m_interfaces.data();
    }

    const libusb_config_descriptor& get() const { return m_config; }

private:
    std::vector<std::vector<libusb_endpoint_descriptor>> m_endpoints;
    std::vector<std::vector<libusb_interface_descriptor>> m_alts;
    std::vector<libusb_interface> m_interfaces;
    libusb_config_descriptor m_config{};
};

QString describe(const BulkPortEndpoints& p)
{
    // For example "if0 alt0 in81/64 out01/64": addresses are printed as two hex digits, packet
    // sizes in decimal.
    return QString::asprintf("if%u alt%u in%02x/%u out%02x/%u", p.interfaceNumber, p.altSetting, p.inAddress,
                             p.inMaxPacket, p.outAddress, p.outMaxPacket);
}

QStringList describe(const std::vector<BulkPortEndpoints>& ports)
{
    QStringList out;
    for (const BulkPortEndpoints& p : ports)
        out << describe(p);
    return out;
}

const UsbQuirks kQuirks = usbQuirksFor(kxusb::kUsbVendorId, kxusb::kUsbProductId);

} // namespace

// Needed before Config can be a QTest data column.
Q_DECLARE_METATYPE(Config)

class TestUsbPorts : public QObject {
    Q_OBJECT

private slots:
    void bulkPorts_data();
    void bulkPorts();
    void nullArraysAreEmpty();
    void readSize_data();
    void readSize();
    void recordLayout_data();
    void recordLayout();
    void recordOverwritesEveryByte();
    void recordRoundTripAndSelection_data();
    void recordRoundTripAndSelection();
    void sameDeviceAfterReturn_data();
    void sameDeviceAfterReturn();
    void libusbErrorsAreFailures_data();
    void libusbErrorsAreFailures();
    void transferStatus_data();
    void transferStatus();
};

void TestUsbPorts::bulkPorts_data()
{
    QTest::addColumn<Config>("config");
    QTest::addColumn<QStringList>("expected");

    const Ep out1{0x01, kBulk, 64};
    const Ep in1{0x81, kBulk, 64};
    const Ep out2{0x02, kBulk, 512};
    const Ep in2{0x82, kBulk, 512};

    // The outer braces are the configuration, the next are one interface, and the innermost is its
    // single alternate setting.
    QTest::newRow("one vendor pair") << Config{{{kVendor, {out1, in1}}}} << QStringList{"if0 alt0 in81/64 out01/64"};
    // Direction comes from bit 7 of the address (0x82 is IN), so listing order does not matter.
    QTest::newRow("IN listed before OUT") << Config{{{kVendor, {in2, out2}}}}
                                          << QStringList{"if0 alt0 in82/512 out02/512"};
    QTest::newRow("audio interface skipped")
        << Config{{{kAudio, {out1, in1}}}, {{kVendor, {out2, in2}}}} << QStringList{"if1 alt0 in82/512 out02/512"};
    QTest::newRow("only a bulk IN") << Config{{{kVendor, {in1}}}} << QStringList{};
    // An interrupt IN does not pair with a bulk OUT.
    QTest::newRow("interrupt IN with bulk OUT") << Config{{{kVendor, {out1, {0x81, kInterrupt, 64}}}}}
                                                << QStringList{};
    // Isochronous endpoints are skipped, and the bulk pair around them is still found.
    QTest::newRow("isochronous ignored")
        << Config{{{kVendor, {{0x03, kIso, 1023}, out1, {0x83, kIso, 1023}, in1}}}}
        << QStringList{"if0 alt0 in81/64 out01/64"};
    // Pairs are formed in listing order: out1 with in1, then out2 with in2.
    QTest::newRow("two pairs in one interface, in order")
        << Config{{{kVendor, {out1, in1, out2, in2}}}}
        << QStringList{"if0 alt0 in81/64 out01/64", "if0 alt0 in82/512 out02/512"};
    // The leftover out2 has no IN partner and is dropped.
    QTest::newRow("unpaired third endpoint") << Config{{{kVendor, {out1, in1, out2}}}}
                                             << QStringList{"if0 alt0 in81/64 out01/64"};
    QTest::newRow("pair only on alternate setting 1")
        << Config{{{kVendor, {}}, {kVendor, {out1, in1}}}} << QStringList{"if0 alt1 in81/64 out01/64"};
    // Once one alternate setting yields a pair, later settings of that interface are ignored.
    QTest::newRow("first usable alternate setting wins")
        << Config{{{kVendor, {out1, in1}}, {kVendor, {out2, in2}}}} << QStringList{"if0 alt0 in81/64 out01/64"};
    QTest::newRow("two vendor interfaces")
        << Config{{{kVendor, {out1, in1}}}, {{kVendor, {out2, in2}}}}
        << QStringList{"if0 alt0 in81/64 out01/64", "if1 alt0 in82/512 out02/512"};
    // A bulk endpoint with packet size 0 cannot be used, so in1 has no partner.
    QTest::newRow("zero packet size unusable") << Config{{{kVendor, {{0x01, kBulk, 0}, in1}}}} << QStringList{};
    // Bits 11 and 12 of wMaxPacketSize are masked off: 0x1200 becomes 0x200 = 512 and 0x0840
    // becomes 0x40 = 64.
    QTest::newRow("high-bandwidth bits masked") << Config{{{kVendor, {{0x01, kBulk, 0x1200}, {0x81, kBulk, 0x0840}}}}}
                                                << QStringList{"if0 alt0 in81/64 out01/512"};
    // 0x0E: bulk with synchronisation bits that only isochronous endpoints use.
    QTest::newRow("attribute bits beyond the type") << Config{{{kVendor, {{0x01, 0x0E, 64}, in1}}}}
                                                    << QStringList{"if0 alt0 in81/64 out01/64"};
    QTest::newRow("no interfaces") << Config{} << QStringList{};
    // An interface with no alternate settings is skipped, and numbering stays positional, so the
    // pair reports if1.
    QTest::newRow("interface without alternate settings") << Config{{}, {{kVendor, {out1, in1}}}}
                                                           << QStringList{"if1 alt0 in81/64 out01/64"};
}

void TestUsbPorts::bulkPorts()
{
    QFETCH(Config, config);
    QFETCH(QStringList, expected);
    const SyntheticConfig synthetic(config);
    QCOMPARE(describe(findBulkPorts(synthetic.get(), kQuirks)), expected);
}

void TestUsbPorts::nullArraysAreEmpty()
{
    // A broken descriptor with counts but no arrays must not be read.
    libusb_config_descriptor config{};
    // The count is 3, but the interface array is null.
    config.bNumInterfaces = 3;
    QVERIFY(findBulkPorts(config, kQuirks).empty());

    libusb_interface itf{};
    // The interface claims two settings, but its altsetting array is null.
    itf.num_altsetting = 2;
    config.bNumInterfaces = 1;
    config.interface = &itf;
    QVERIFY(findBulkPorts(config, kQuirks).empty());

    libusb_interface_descriptor alt{};
    alt.bInterfaceClass = kQuirks.portInterfaceClass;
    // The setting has the port class and claims four endpoints, but its endpoint array is null.
    alt.bNumEndpoints = 4;
    itf.altsetting = &alt;
    itf.num_altsetting = 1;
    QVERIFY(findBulkPorts(config, kQuirks).empty());
}

void TestUsbPorts::readSize_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("maxPacket");
    QTest::addColumn<int>("expected");
    QTest::newRow("full speed") << 4096 << 64 << 4096;
    QTest::newRow("high speed") << 4096 << 512 << 4096;
    // A size is rounded up to whole packets: 1000 / 64 rounds up to 16 packets, giving 1024, and
    // 4096 / 1023 rounds up to 5 packets, giving 5115.
    QTest::newRow("rounded up to a packet") << 1000 << 64 << 1024;
    QTest::newRow("odd packet size") << 4096 << 1023 << 5115;
    QTest::newRow("smaller than a packet") << 10 << 512 << 512;
    // A packet size of 0 leaves the wanted size as it is, and a wanted size of 0 becomes a single
    // packet.
    QTest::newRow("no packet size known") << 4096 << 0 << 4096;
    QTest::newRow("no size wanted") << 0 << 64 << 64;
}

void TestUsbPorts::readSize()
{
    QFETCH(int, wanted);
    QFETCH(int, maxPacket);
    QFETCH(int, expected);
    UsbQuirks quirks = kQuirks;
    quirks.readTransferSize = wanted;
    const int size = readTransferSize(quirks, static_cast<std::uint16_t>(maxPacket));
    QCOMPARE(size, expected);
    // Whenever a packet size is known, the result is a whole number of packets.
    if (maxPacket > 0)
        QCOMPARE(size % maxPacket, 0);
}

void TestUsbPorts::recordLayout_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QByteArray>("portPath");
    QTest::addColumn<bool>("matches");

    QTest::newRow("the interface") << int(kxusb::kUsbVendorId) << int(kxusb::kUsbProductId)
                                   << QByteArray("\x01\x03", 2) << true;
    QTest::newRow("same vendor, other product") << int(kxusb::kUsbVendorId) << int(kxusb::kUsbProductId ^ 1)
                                                << QByteArray("\x02", 1) << false;
    QTest::newRow("ids swapped") << int(kxusb::kUsbProductId) << int(kxusb::kUsbVendorId) << QByteArray() << false;
    QTest::newRow("all bits set") << 0xFFFF << 0xFFFF << QByteArray(7, '\x07') << false;
    // A path of 9 exceeds kMaxPortPath; the record must keep only kMaxPortPath entries and store
    // the clipped depth.
    QTest::newRow("path deeper than USB allows") << 0x1234 << 0xABCD << QByteArray(9, '\x05') << false;
}

void TestUsbPorts::recordLayout()
{
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QByteArray, portPath);
    QFETCH(bool, matches);

    DeviceRecordInfo info;
    info.vendorId = static_cast<std::uint16_t>(vendorId);
    info.productId = static_cast<std::uint16_t>(productId);
    info.busNumber = 3;
    info.deviceAddress = 17;
    // The port number is the last hop of the path, or 0 for an empty path.
    info.portNumber = portPath.isEmpty() ? 0 : static_cast<std::uint8_t>(portPath.back());
    info.speed = LIBUSB_SPEED_HIGH;
    info.portPathLength = static_cast<std::uint8_t>(portPath.size());
    // The copy is clipped so info.portPath is not overrun, while portPathLength keeps the raw
    // length.
    std::copy_n(portPath.constData(), std::min<int>(portPath.size(), kMaxPortPath), info.portPath.begin());
    info.bcdUsb = 0x0200;
    info.bcdDevice = 0x0101;
    info.configurationCount = 1;

    // Exactly one record's worth of heap, so that a write past it is caught by the sanitizer.
    std::vector<std::uint8_t> bytes(kxusb::kUsbDeviceRecordSize, 0xAA);
    writeDeviceRecord(bytes.data(), info);

    // The updater's own reader finds the ids where it looks.
    kxusb::UsbDeviceList list{1, bytes.data()};
    // Vendor in the low 16 bits and product in the high 16 bits: vendor 0x1234 and product 0xABCD
    // give 0xABCD1234.
    QCOMPARE(kxusb::usbRecordIds(list, 0), std::uint32_t(vendorId) | std::uint32_t(productId) << 16);
    QCOMPARE(kxusb::usbRecordMatches(list, 0), matches);
    // The ids are stored little-endian at offsets 16 to 19.
    QCOMPARE(bytes[16], std::uint8_t(vendorId));
    QCOMPARE(bytes[17], std::uint8_t(vendorId >> 8));
    QCOMPARE(bytes[18], std::uint8_t(productId));
    QCOMPARE(bytes[19], std::uint8_t(productId >> 8));

    // Byte 0 holds the bus, byte 1 the address, byte 3 the speed, byte 4 the clipped path depth
    // and bytes 5 onward the path. Bytes 12 to 15 hold bcdUsb and bcdDevice little-endian, and
    // byte 24 the configuration count.
    QCOMPARE(bytes[0], std::uint8_t(3));
    QCOMPARE(bytes[1], std::uint8_t(17));
    QCOMPARE(bytes[3], std::uint8_t(LIBUSB_SPEED_HIGH));
    const int depth = std::min<int>(portPath.size(), kMaxPortPath);
    QCOMPARE(int(bytes[4]), depth);
    for (int i = 0; i < kMaxPortPath; ++i)
        QCOMPARE(bytes[5 + i], i < depth ? std::uint8_t(portPath[i]) : std::uint8_t(0));
    QCOMPARE(bytes[12] | bytes[13] << 8, 0x0200);
    QCOMPARE(bytes[14] | bytes[15] << 8, 0x0101);
    QCOMPARE(bytes[24], std::uint8_t(1));
}

void TestUsbPorts::recordOverwritesEveryByte()
{
    // Records are handed out from uninitialised task memory: nothing of it may leak through.
    std::vector<std::uint8_t> bytes(kxusb::kUsbDeviceRecordSize + 8, 0xAA);
    // A default DeviceRecordInfo must zero the whole record, while the 8 guard bytes after it keep
    // 0xAA.
    writeDeviceRecord(bytes.data(), DeviceRecordInfo{});
    const auto end = bytes.begin() + kxusb::kUsbDeviceRecordSize;
    QVERIFY(std::all_of(bytes.begin(), end, [](std::uint8_t b) { return b == 0; }));
    QVERIFY(std::all_of(end, bytes.end(), [](std::uint8_t b) { return b == 0xAA; }));
}

void TestUsbPorts::recordRoundTripAndSelection_data()
{
    QTest::addColumn<int>("bus");
    QTest::addColumn<QByteArray>("portPath");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<bool>("selected");

    // Locations read "bus-port.port"; an empty path, as in the root hub row, reads "usbN".
    QTest::newRow("no selector") << 1 << QByteArray("\x01") << QString() << "1-1" << QString() << true;
    QTest::newRow("location") << 3 << QByteArray("\x04\x02") << "A1" << "3-4.2" << "3-4.2" << true;
    QTest::newRow("other location") << 3 << QByteArray("\x04\x02") << "A1" << "3-4.2" << "3-4" << false;
    QTest::newRow("serial") << 2 << QByteArray("\x07") << "KX-0042" << "2-7" << "KX-0042" << true;
    QTest::newRow("other serial") << 2 << QByteArray("\x07") << "KX-0042" << "2-7" << "KX-0043" << false;
    // A record without a serial never matches a non-empty selector.
    QTest::newRow("no serial never matches one") << 2 << QByteArray("\x07") << QString() << "2-7" << "KX" << false;
    QTest::newRow("root hub") << 5 << QByteArray() << QString() << "usb5" << "usb5" << true;
    // An 80-character serial is cut to kMaxSerial characters, and a selector of that cut length
    // still selects the device.
    QTest::newRow("serial cut to fit")
        << 1 << QByteArray("\x01\x02\x03\x04\x05\x06\x07") << QString(80, QLatin1Char('s')) << "1-1.2.3.4.5.6.7"
        << QString(kMaxSerial, QLatin1Char('s')) << true;
}

// Front ends read back what the driver wrote, and pick a device by location or serial.
void TestUsbPorts::recordRoundTripAndSelection()
{
    QFETCH(int, bus);
    QFETCH(QByteArray, portPath);
    QFETCH(QString, serial);
    QFETCH(QString, location);
    QFETCH(QString, selector);
    QFETCH(bool, selected);

    DeviceRecordInfo info;
    info.vendorId = kxusb::kUsbVendorId;
    info.productId = kxusb::kUsbProductId;
    info.busNumber = static_cast<std::uint8_t>(bus);
    info.deviceAddress = 9;
    info.speed = LIBUSB_SPEED_FULL;
    info.portPathLength = static_cast<std::uint8_t>(portPath.size());
    // Not clipped; every row here has at most seven hops.
    std::copy_n(portPath.constData(), portPath.size(), info.portPath.begin());
    info.flags = kRecordMayOpen;
    info.serial = serial;

    std::vector<std::uint8_t> bytes(kxusb::kUsbDeviceRecordSize, 0xAA);
    writeDeviceRecord(bytes.data(), info);
    const DeviceRecordInfo back = readDeviceRecord(bytes.data());
    QCOMPARE(back.vendorId, info.vendorId);
    QCOMPARE(back.productId, info.productId);
    QCOMPARE(back.deviceAddress, std::uint8_t(9));
    QCOMPARE(back.speed, std::uint8_t(LIBUSB_SPEED_FULL));
    QCOMPARE(back.flags, kRecordMayOpen);
    // The serial read back is the written one cut to kMaxSerial characters.
    QCOMPARE(back.serial, serial.left(kMaxSerial));
    QCOMPARE(bytes[kSerialOffset + kMaxSerial], std::uint8_t(0)); // always terminated
    QCOMPARE(deviceLocation(back), location);
    QCOMPARE(deviceMatchesSelector(back, selector), selected);
}

void TestUsbPorts::sameDeviceAfterReturn_data()
{
    // Where each device sits ("bus-port.port") and its serial number (empty: none).
    QTest::addColumn<QString>("pinnedAt");
    QTest::addColumn<QString>("pinnedSerial");
    QTest::addColumn<QString>("candidateAt");
    QTest::addColumn<QString>("candidateSerial");
    QTest::addColumn<bool>("same");

    // Rows show the rule: two known serials decide alone, whatever the place, and if either serial
    // is missing only an equal location counts.
    QTest::newRow("same place, same serial") << "1-4.2" << "A1" << "1-4.2" << "A1" << true;
    QTest::newRow("same serial on another bus") << "1-4.2" << "A1" << "3-4.2" << "A1" << true;
    QTest::newRow("same serial at another port") << "1-4.2" << "A1" << "1-4.3" << "A1" << true;
    QTest::newRow("another unit in the same place") << "1-4.2" << "A1" << "1-4.2" << "A2" << false;
    QTest::newRow("another unit elsewhere") << "1-4.2" << "A1" << "1-4.3" << "A2" << false;
    QTest::newRow("serial dropped, same place") << "1-4.2" << "A1" << "1-4.2" << "" << true;
    QTest::newRow("serial dropped, elsewhere") << "1-4.2" << "A1" << "1-4.3" << "" << false;
    QTest::newRow("no serials, same place") << "2-1" << "" << "2-1" << "" << true;
    QTest::newRow("no serials, deeper hub") << "2-1" << "" << "2-1.1" << "" << false;
    QTest::newRow("no serials, other bus") << "2-1" << "" << "3-1" << "" << false;
    QTest::newRow("serial gained, same place") << "2-1" << "" << "2-1" << "B7" << true;
    QTest::newRow("serial gained, elsewhere") << "2-1" << "" << "2-2" << "B7" << false;
}

// A unit pinned at the start of a run is recognised when it returns at a new address, and no
// other unit is taken for it.
void TestUsbPorts::sameDeviceAfterReturn()
{
    QFETCH(QString, pinnedAt);
    QFETCH(QString, pinnedSerial);
    QFETCH(QString, candidateAt);
    QFETCH(QString, candidateSerial);
    QFETCH(bool, same);

    // Parses "bus-port.port": "2-1.1" gives bus 2 and path {1, 1}. Each string needs a '-'.
    const auto device = [](const QString& at, const QString& serial, std::uint8_t address) {
        DeviceRecordInfo info;
        info.vendorId = kxusb::kUsbVendorId;
        info.productId = kxusb::kUsbProductId;
        const QStringList busAndPorts = at.split(QLatin1Char('-'));
        info.busNumber = static_cast<std::uint8_t>(busAndPorts.at(0).toInt());
        const QStringList ports = busAndPorts.at(1).split(QLatin1Char('.'));
        info.portPathLength = static_cast<std::uint8_t>(ports.size());
        for (int i = 0; i < ports.size(); ++i)
            info.portPath[std::size_t(i)] = static_cast<std::uint8_t>(ports.at(i).toInt());
        info.deviceAddress = address;
        info.serial = serial;
        return info;
    };
    // The two records get different addresses (5 and 9), so the address never decides identity.
    const DeviceRecordInfo pinned = device(pinnedAt, pinnedSerial, 5);
    const DeviceRecordInfo candidate = device(candidateAt, candidateSerial, 9);
    QCOMPARE(deviceLocation(pinned), pinnedAt);
    QCOMPARE(deviceLocation(candidate), candidateAt);
    QCOMPARE(isSameDevice(pinned, candidate), same);
    // The rule does not depend on which of the two is asked about.
    QCOMPARE(isSameDevice(candidate, pinned), same);
    QVERIFY(isSameDevice(pinned, pinned));
}

void TestUsbPorts::libusbErrorsAreFailures_data()
{
    QTest::addColumn<int>("error");
    // Rows with a specific expected HRESULT pin the mapping; the rest only have to fail.
    QTest::addColumn<qint64>("expected"); // -1: any failure will do
    QTest::newRow("io") << int(LIBUSB_ERROR_IO) << qint64(-1);
    QTest::newRow("invalid param") << int(LIBUSB_ERROR_INVALID_PARAM) << qint64(kxcom::E_INVALIDARG);
    QTest::newRow("access") << int(LIBUSB_ERROR_ACCESS) << qint64(E_ACCESSDENIED);
    QTest::newRow("no device") << int(LIBUSB_ERROR_NO_DEVICE) << qint64(E_DEVICE_NOT_CONNECTED);
    QTest::newRow("not found") << int(LIBUSB_ERROR_NOT_FOUND) << qint64(-1);
    QTest::newRow("busy") << int(LIBUSB_ERROR_BUSY) << qint64(E_BUSY);
    QTest::newRow("timeout") << int(LIBUSB_ERROR_TIMEOUT) << qint64(-1);
    QTest::newRow("overflow") << int(LIBUSB_ERROR_OVERFLOW) << qint64(-1);
    QTest::newRow("pipe") << int(LIBUSB_ERROR_PIPE) << qint64(-1);
    QTest::newRow("interrupted") << int(LIBUSB_ERROR_INTERRUPTED) << qint64(-1);
    QTest::newRow("no memory") << int(LIBUSB_ERROR_NO_MEM) << qint64(kxcom::E_OUTOFMEMORY);
    QTest::newRow("not supported") << int(LIBUSB_ERROR_NOT_SUPPORTED) << qint64(-1);
    QTest::newRow("other") << int(LIBUSB_ERROR_OTHER) << qint64(-1);
    // A code outside libusb's set must still map to a failure with some text.
    QTest::newRow("unknown code") << -1000 << qint64(-1);
}

void TestUsbPorts::libusbErrorsAreFailures()
{
    QFETCH(int, error);
    QFETCH(qint64, expected);
    const kxcom::HRESULT hr = hresultFromLibusb(error);
    // E_PENDING would make a refused submit look accepted and hand the buffer away.
    QVERIFY2(kxcom::FAILED(hr), qPrintable(QString::number(hr, 16)));
    QVERIFY(hr != kxcom::E_PENDING);
    if (expected != -1)
        QCOMPARE(qint64(hr), expected);
    // Every code, including unknown ones, has a non-empty description.
    QVERIFY(!libusbErrorText(error).isEmpty());
}

void TestUsbPorts::transferStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    // Only a completed transfer is S_OK; every other status, including the unknown 99, fails.
    QTest::newRow("completed") << int(LIBUSB_TRANSFER_COMPLETED) << true;
    QTest::newRow("error") << int(LIBUSB_TRANSFER_ERROR) << false;
    QTest::newRow("timed out") << int(LIBUSB_TRANSFER_TIMED_OUT) << false;
    QTest::newRow("cancelled") << int(LIBUSB_TRANSFER_CANCELLED) << false;
    QTest::newRow("stall") << int(LIBUSB_TRANSFER_STALL) << false;
    QTest::newRow("no device") << int(LIBUSB_TRANSFER_NO_DEVICE) << false;
    QTest::newRow("overflow") << int(LIBUSB_TRANSFER_OVERFLOW) << false;
    QTest::newRow("unknown") << 99 << false;
}

void TestUsbPorts::transferStatus()
{
    QFETCH(int, status);
    QFETCH(bool, ok);
    const kxcom::HRESULT hr = hresultFromTransferStatus(status);
    QCOMPARE(hr == kxcom::S_OK, ok);
    // A failed transfer never reads as E_PENDING.
    if (!ok)
        QVERIFY(kxcom::FAILED(hr) && hr != kxcom::E_PENDING);
    QVERIFY(!transferStatusText(status).isEmpty());
}

// Creates no application object, since nothing here runs an event loop.
QTEST_APPLESS_MAIN(TestUsbPorts)
#include "tst_usbports.moc"

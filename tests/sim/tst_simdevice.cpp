// The virtual KX40T behind the driver interfaces: enumeration and ports, notifications on the
// device's own thread, normal mode, update-mode entry and restart with the drop off the bus,
// malformed requests and a storm of damaged ones.

#include "SimHost.h"

#include "drivers/sim/SimDriver.h"
#include "drivers/sim/SysexStreamSplitter.h"
#include "messages/CommandIds.h"
#include "messages/MessageLayout.h"
#include "messages/ReplyDecoders.h"
#include "messages/SysexCodec.h"

#include <QtTest>

#include <random>

namespace {

// Every test device gets reentry=20 ahead of the test's own settings;
// updateModeEntryDropsOffTheBus raises it through reentryMs. Q_ASSERT_X checks the parse only in
// debug builds.
SimSettings quickSettings(const QString& extra = QString())
{
    SimSettings s;
    QString error;
    const bool ok = parseSimSettings(QStringLiteral("reentry=20,") + extra, &s, &error);
    Q_ASSERT_X(ok, "quickSettings", qPrintable(error));
    return s;
}

std::vector<uchar> framedParameter(uchar kind, std::vector<uchar> payload)
{
    std::vector<uchar> m;
    frameParameterMessage(kind, payload, &m);
    return m;
}

std::vector<uchar> framedBulk(std::vector<uchar> payload)
{
    std::vector<uchar> m;
    frameBulkDump(payload, &m);
    return m;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<uchar>)

class TestSimDevice : public QObject {
    Q_OBJECT
private slots:
    void componentThroughRegistry();
    void enumeration_data();
    void enumeration();
    void notificationsOnDeviceThread();
    void normalModeAnswers();
    void updateModeEntryDropsOffTheBus();
    void entryReplyOnlyAfterModelName();
    void restartReturnsInNormalMode();
    void malformedRequests_data();
    void malformedRequests();
    void damagedRequestStorm();
    void captureReachesTheFileWhileTheDeviceRuns();
    void delaysPastAnIntStillWait();
    void withdrawnObserverHearsNothing();
    void splitterFollowsTheByteRule_data();
    void splitterFollowsTheByteRule();
};

// The device has to be current before the driver is registered; once it is unregistered the
// manager class must be gone from the registry.
void TestSimDevice::componentThroughRegistry()
{
    auto device = std::make_shared<SimDevice>(quickSettings());
    setCurrentSimDevice(device);
    registerSimDriver();
    kxusb::IUsbDeviceManager* manager = nullptr;
    QCOMPARE(kxcom::CoCreateInstance(kxusb::CLSID_UsbDeviceManager, nullptr, kxcom::CLSCTX_INPROC_SERVER,
                                     kxusb::IID_IUsbDeviceManager, reinterpret_cast<void**>(&manager)),
             kxcom::S_OK);
    QVERIFY(manager);
    void* other = nullptr;
    // The manager must refuse the bulk-port interface and leave the out pointer null.
    QCOMPARE(manager->QueryInterface(kxusb::IID_IUsbBulkPort, &other), kxcom::E_NOINTERFACE);
    QVERIFY(!other);
    kxusb::UsbDeviceList list{0, nullptr};
    QCOMPARE(manager->enumDevices(&list), kxcom::S_OK);
    QCOMPARE(list.count, 1u);
    QVERIFY(kxusb::usbRecordMatches(list, 0));
    kxcom::CoTaskMemFree(list.records);
    manager->Release();
    unregisterSimDriver();
    setCurrentSimDevice(nullptr);
    QVERIFY(!kxcom::isClassRegistered(kxusb::CLSID_UsbDeviceManager));
}

void TestSimDevice::enumeration_data()
{
    QTest::addColumn<int>("others");
    QTest::newRow("only the interface") << 0;
    QTest::newRow("two other devices ahead of it") << 2;
}

void TestSimDevice::enumeration()
{
    QFETCH(int, others);
    SimSettings settings = quickSettings();
    // Foreign records are listed ahead of the interface, so the interface's index equals others.
    settings.foreignRecords = others;
    auto device = std::make_shared<SimDevice>(settings);
    kxusb::IUsbDeviceManager* manager = createSimDeviceManager(device);
    kxusb::UsbDeviceList list{0, nullptr};
    QCOMPARE(manager->enumDevices(&list), kxcom::S_OK);
    QCOMPARE(int(list.count), others + 1);
    for (int i = 0; i < others; ++i) {
        QVERIFY(!kxusb::usbRecordMatches(list, std::uint32_t(i)));
        kxusb::IUsbDevice* foreign = nullptr;
        QCOMPARE(manager->getDevice(std::uint32_t(i), &foreign), kxcom::S_OK);
        // ports starts at 99 so the check proves getPortCount really wrote 0 for a foreign device.
        std::uint32_t ports = 99;
        QCOMPARE(foreign->getPortCount(&ports), kxcom::S_OK);
        QCOMPARE(ports, 0u);
        foreign->Release();
    }
    QVERIFY(kxusb::usbRecordMatches(list, std::uint32_t(others)));
    // beyond starts non-null so the check proves getDevice clears it when the index, one past the
    // last record, is refused.
    kxusb::IUsbDevice* beyond = reinterpret_cast<kxusb::IUsbDevice*>(&list);
    QCOMPARE(manager->getDevice(std::uint32_t(others + 1), &beyond), kxcom::E_INVALIDARG);
    QVERIFY(!beyond);
    kxusb::IUsbDevice* usb = nullptr;
    QCOMPARE(manager->getDevice(std::uint32_t(others), &usb), kxcom::S_OK);
    std::uint32_t ports = 0;
    QCOMPARE(usb->getPortCount(&ports), kxcom::S_OK);
    QCOMPARE(ports, 1u);
    kxusb::IUsbBulkPort* port = nullptr;
    // The device has one port, so index 1 is already out of range.
    QCOMPARE(usb->getPort(1, &port), kxcom::E_INVALIDARG);
    QCOMPARE(usb->getPort(0, &port), kxcom::S_OK);
    QVERIFY(port);
    // a second open port of the same device is allowed, as with a real driver
    kxusb::IUsbBulkPort* second = nullptr;
    QCOMPARE(usb->getPort(0, &second), kxcom::S_OK);
    second->Release();
    port->Release();
    usb->Release();
    kxcom::CoTaskMemFree(list.records);
    manager->Release();
}

void TestSimDevice::notificationsOnDeviceThread()
{
    // The first completion reports the 9 bytes of the model-name request. Events must never come
    // on the test thread.
    SimHost host(std::make_shared<SimDevice>(quickSettings()));
    QVERIFY(host.connect());
    QVERIFY(host.params.send(eCmd_ModelName));
    QCOMPARE(host.lastSendResult(), kxcom::S_OK);
    const auto reply = host.nextMessage();
    QCOMPARE(replyStatus(eCmd_ModelName, reply), 0);
    QVERIFY(host.observer()->waitForCompletions(1, 5000));
    const auto done = host.observer()->completions();
    QCOMPARE(done.front().length, 9u);
    QCOMPARE(done.front().status, kxcom::S_OK);
    QVERIFY(!host.observer()->calledOn(std::this_thread::get_id()));
}

void TestSimDevice::normalModeAnswers()
{
    SimSettings settings = quickSettings(QStringLiteral("areas=BOOT:MAIN:dice,version=V1.10 "));
    SimHost host(std::make_shared<SimDevice>(settings));
    QVERIFY(host.connect());

    QVERIFY(host.params.send(eCmd_ModelName));
    const auto model = host.nextMessage();
    // For three areas the version reply is a 10-byte frame plus 16 bytes per record.
    QCOMPARE(int(model.size()), 26);
    QString name;
    quint8 status = 0xFF;
    QVERIFY(decodeModelNameReply(model.data(), int(model.size()), &status, &name));
    QCOMPARE(status, quint8(0));
    QCOMPARE(name, QStringLiteral("KX40"));

    QVERIFY(host.params.send(eCmd_VersionNumber));
    const auto version = host.nextMessage();
    QCOMPARE(int(version.size()), 10 + 16 * 3);
    QList<VersionRecord> records;
    QVERIFY(decodeVersionNumberReply(version.data(), int(version.size()), &status, &records));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].areaName, QStringLiteral("BOOT"));
    QCOMPARE(records[1].areaName, QStringLiteral("MAIN"));
    QCOMPARE(records[2].areaName, QStringLiteral("dice"));
    for (const VersionRecord& r : records)
        QCOMPARE(r.version, QStringLiteral("V1.10 "));

    // Update-mode requests are refused outside update mode.
    std::vector<uchar> setting;
    // The setting below is well formed; it fails only because the device is still in normal mode.
    append16(4, setting);
    append32(65536, setting);
    append8(0x12, setting);
    QVERIFY(host.params.send(eCmd_UpdateAreaSetting, setting));
    QCOMPARE(replyStatus(eCmd_UpdateAreaSetting, host.nextMessage()), int(SimDeviceModel::kStatusNg));
}

void TestSimDevice::updateModeEntryDropsOffTheBus()
{
    SimSettings settings = quickSettings(QStringLiteral("others=1"));
    // A re-entry of 300 ms keeps the device off the bus long enough for the checks below.
    settings.reentryMs = 300;
    auto device = std::make_shared<SimDevice>(settings);
    SimHost host(device);
    QVERIFY(host.connect());
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry));
    QTRY_VERIFY_WITH_TIMEOUT(!device->isOnBus(), 5000);

    // Off the bus: the open port refuses transfers, the listing lacks the interface.
    QVERIFY(!host.params.send(eCmd_ModelName));
    QCOMPARE(host.lastSendResult(), kxcom::E_FAIL);
    kxusb::UsbDeviceList list{0, nullptr};
    QCOMPARE(host.manager()->enumDevices(&list), kxcom::S_OK);
    QCOMPARE(list.count, 1u);
    QVERIFY(!kxusb::usbRecordMatches(list, 0));
    kxcom::CoTaskMemFree(list.records);
    QVERIFY(!host.connect());

    // reconnect waits for a new session, after which the device must be in update mode.
    QVERIFY(host.reconnect(session));
    QCOMPARE(device->state().mode, SimDeviceState::Mode::Update);
    // the port of the old stay on the bus stays dead: a new one was needed
    QVERIFY(device->busSession() != session);
}

void TestSimDevice::entryReplyOnlyAfterModelName()
{
    auto device = std::make_shared<SimDevice>(quickSettings());
    SimHost host(device);
    QVERIFY(host.connect());
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry));
    QVERIFY(host.reconnect(session));
    // After re-entry the device keeps its entry reply back; a version request is answered on its
    // own.
    QVERIFY2(host.silentFor(100), "the entry reply came before the host asked for the model name");

    QVERIFY(host.params.send(eCmd_VersionNumber));
    QCOMPARE(replyCommand(host.nextMessage()), int(eCmd_VersionNumber));
    QVERIFY(host.silentFor(50));

    // The first model-name request is answered and then followed by the 11-byte entry reply.
    QVERIFY(host.params.send(eCmd_ModelName));
    QCOMPARE(replyStatus(eCmd_ModelName, host.nextMessage()), 0);
    const auto entry = host.nextMessage();
    QCOMPARE(int(entry.size()), 11);
    QCOMPARE(replyStatus(eCmd_UpdateModeEntry, entry), 0);
    QCOMPARE(entry[8], uchar(0x01));

    // later model-name answers come alone
    QVERIFY(host.params.send(eCmd_ModelName));
    QCOMPARE(replyStatus(eCmd_ModelName, host.nextMessage()), 0);
    QVERIFY(host.silentFor(100));
}

void TestSimDevice::restartReturnsInNormalMode()
{
    auto device = std::make_shared<SimDevice>(quickSettings());
    SimHost host(device);
    QVERIFY(host.connect());
    quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry));
    QVERIFY(host.reconnect(session));
    QCOMPARE(device->state().mode, SimDeviceState::Mode::Update);

    // The session is read again because entry began a new one, and the restart has to be awaited
    // from that session.
    session = device->busSession();
    QVERIFY(host.params.send(eCmd_Restart));
    QVERIFY(host.reconnect(session));
    QCOMPARE(device->state().mode, SimDeviceState::Mode::Normal);
    // no reply to a restart, and no entry reply left over
    QVERIFY(host.params.send(eCmd_ModelName));
    QCOMPARE(replyStatus(eCmd_ModelName, host.nextMessage()), 0);
    QVERIFY(host.silentFor(100));
}

void TestSimDevice::malformedRequests_data()
{
    QTest::addColumn<std::vector<uchar>>("message");
    // Rows with 0 must stay unanswered; every other row must get an NG reply for the command
    // given.
    QTest::addColumn<int>("replyCmd"); // 0: no reply at all

    const uchar id = MANUFACTURER_ID;
    std::vector<uchar> badSum = framedBulk({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // The low bit of the byte just before the closing byte is flipped, the byte this row treats as
    // the checksum.
    badSum[badSum.size() - 2] ^= 0x01;
    std::vector<uchar> badCount = framedBulk({0x05, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00});
    badCount[5] ^= 0x02;
    std::vector<uchar> highBit = framedParameter(0x30, {kCmdByteAreaSetting, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0x3C});
    // A byte with the top bit set is put inside the message's data.
    highBit[9] = 0x85;

    QTest::newRow("another maker") << std::vector<uchar>{0xF0, 0x41, 0x30, 0x3E, 0x14, 0x00, 0x70, 0x01, 0xF7} << 0;
    QTest::newRow("too short to tell") << std::vector<uchar>{0xF0, id, 0x30, 0xF7} << 0;
    QTest::newRow("unknown command byte") << framedParameter(0x30, {0x0B}) << 0;
    QTest::newRow("command byte 0") << framedParameter(0x30, {0x00}) << 0;
    QTest::newRow("unknown bulk type") << framedBulk({0x07, 0x00}) << 0;
    QTest::newRow("kind 0x40") << std::vector<uchar>{0xF0, id, 0x40, 0x3E, 0x14, 0x00, 0x70, 0x01, 0xF7} << 0;
    QTest::newRow("model name with a tail") << framedParameter(0x30, {kCmdByteModelName, 0x00}) << int(eCmd_ModelName);
    QTest::newRow("area setting cut short") << framedParameter(0x30, {kCmdByteAreaSetting, 0x00, 0x00}) << int(eCmd_UpdateAreaSetting);
    QTest::newRow("area setting with a high bit") << highBit << int(eCmd_UpdateAreaSetting);
    QTest::newRow("erase-and-update without sector") << framedParameter(0x30, {kCmdByteSectorEraseAndUpdate}) << int(eCmd_SectorEraseAndUpdate);
    QTest::newRow("checksum cut short") << framedParameter(0x10, {kCmdByteChecksumNotify, 0x00}) << int(eCmd_ChecksumNotify);
    QTest::newRow("metadata with wrong checksum") << badSum << int(eCmd_MetaDataTransmit);
    QTest::newRow("data block with wrong count") << badCount << int(eCmd_UpdateDataTransmit);
    QTest::newRow("metadata of a 9-byte header") << framedBulk({0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) << int(eCmd_MetaDataTransmit);
    QTest::newRow("compound without areas") << framedBulk({0x03}) << int(eCmd_CompoundMetaDataTransmit);
    QTest::newRow("data block before any setting") << framedBulk({0x05, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00}) << int(eCmd_UpdateDataTransmit);
    QTest::newRow("mode request with an unknown sub-command") << framedParameter(0x30, {kCmdByteMode, 0x05}) << int(eCmd_UpdateModeEntry);
}

void TestSimDevice::malformedRequests()
{
    QFETCH(std::vector<uchar>, message);
    QFETCH(int, replyCmd);
    auto device = std::make_shared<SimDevice>(quickSettings());
    SimHost host(device);
    QVERIFY(host.connect());
    // Whatever the row, the device must keep its session and normal mode and still answer a model
    // name afterwards.
    const quint64 session = device->busSession();
    QVERIFY(host.sendMessage(message));
    if (replyCmd == 0) {
        QVERIFY(host.silentFor(100));
    } else {
        const auto reply = host.nextMessage();
        QCOMPARE(replyCommand(reply), replyCmd);
        QCOMPARE(replyStatus(replyCmd, reply), int(SimDeviceModel::kStatusNg));
    }
    // the device neither left the bus nor changed its mind about anything
    QCOMPARE(device->busSession(), session);
    QCOMPARE(device->state().mode, SimDeviceState::Mode::Normal);
    QVERIFY(host.params.send(eCmd_ModelName));
    QCOMPARE(replyStatus(eCmd_ModelName, host.nextMessage()), 0);
}

void TestSimDevice::captureReachesTheFileWhileTheDeviceRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture"));
    auto device = std::make_shared<SimDevice>(quickSettings());
    QString error;
    QVERIFY2(device->setCaptureFile(path, &error), qPrintable(error));
    SimHost host(device);
    QVERIFY(host.connect());
    // 40 requests must give 80 lines, alternating between '>' and '<' and starting with '>'.
    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i) {
        QVERIFY(host.params.send(eCmd_VersionNumber));
        QVERIFY(!host.nextMessage().empty());
    }
    // A killed run keeps what was written: the lines must reach the file while the device
    // still lives, in the order of the transfers.
    QStringList lines;
    QDeadlineTimer deadline(5000);
    // The file is reopened every 20 ms for up to 5 s, since the lines may arrive after the
    // replies.
    while (lines.size() < 2 * kRequests && !deadline.hasExpired()) {
        QTest::qWait(20);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QCOMPARE(lines.size(), 2 * kRequests);
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(QLatin1Char(i % 2 == 0 ? '>' : '<')), qPrintable(lines[i]));
    QVERIFY(device->isOnBus());
}

void TestSimDevice::damagedRequestStorm()
{
    // Valid requests of every kind, damaged at random, in update mode: the device must stay
    // sound (the sanitizer builds watch for reads out of bounds) and keep answering.
    auto device = std::make_shared<SimDevice>(quickSettings());
    SimHost host(device);
    QVERIFY(host.connect());
    const quint64 session = device->busSession();
    QVERIFY(host.params.send(eCmd_UpdateModeEntry));
    QVERIFY(host.reconnect(session));

    // A 100-byte header, 84 bytes plus 16, is packed behind the 0x01 type byte to form the
    // metadata seed.
    std::vector<uchar> header(84 + 16, 0);
    header[0] = 100;
    header[5] = 0x10; // dataLength 4096
    std::memcpy(header.data() + 8, "KX40", 4);
    std::memcpy(header.data() + 24, "BOOT", 4);
    header[69] = 0x10; // block size 4096
    header[80] = 1;
    header[84 + 9] = 0x10; // sector 0 of 4096 bytes
    std::vector<uchar> meta{0x01};
    appendPacked(header.data(), int(header.size()), meta);
    std::vector<uchar> block{0x05, 0x00, 0x00, 0x01};
    std::vector<uchar> data(100, 0xA5);
    appendPacked(data.data(), int(data.size()), block);
    // One seed for each kind of request, each damaged anew on every pick below.
    const std::vector<std::vector<uchar>> seeds = {
        framedBulk(meta), framedBulk(block), framedParameter(0x30, {kCmdByteAreaSetting, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0x10}),
        framedParameter(0x30, {kCmdByteSectorErase, 0, 0, 0}), framedParameter(0x10, {kCmdByteChecksumNotify, 0, 0, 0}),
        framedBulk({0x03}), framedParameter(0x30, {kCmdByteVersionNumber})};

    // A fixed seed makes the storm the same on every run.
    std::mt19937 random(20240611);
    std::vector<uchar> stream;
    for (int i = 0; i < 3000; ++i) {
        std::vector<uchar> m = seeds[random() % seeds.size()];
        // Four kinds of damage: any byte replaced, a cut that can leave the message empty, an
        // inserted byte below 0x80, or one of the low seven bits flipped in a byte between index 2
        // and the one before last.
        switch (random() % 4) {
        case 0: m[random() % m.size()] = uchar(random()); break;                     // any byte, F0/F7 too
        case 1: m.resize(random() % m.size()); break;                                // cut short
        case 2: m.insert(m.begin() + std::ptrdiff_t(random() % m.size()), uchar(random() & 0x7F)); break;
        default: m[2 + random() % (m.size() - 3)] ^= uchar(1u << (random() % 7)); break;
        }
        stream.insert(stream.end(), m.begin(), m.end());
    }
    // in transfers of odd sizes, so messages straddle them
    for (size_t at = 0; at < stream.size();) {
        // Pieces of 1 to 700 bytes, independent of message borders.
        const size_t n = std::min<size_t>(stream.size() - at, 1 + random() % 700);
        QVERIFY(host.sendMessage(std::vector<uchar>(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + n))));
        at += n;
    }
    // Damaged messages may have turned into an entry or a restart; once the device is back on
    // the bus it must answer a new host as before.
    QTest::qWait(100);
    QTRY_VERIFY_WITH_TIMEOUT(device->isOnBus(), 5000);
    SimHost fresh(device);
    QVERIFY(fresh.connect());
    QVERIFY(fresh.params.send(eCmd_ModelName));
    QCOMPARE(replyStatus(eCmd_ModelName, fresh.nextMessage()), 0);
}

void TestSimDevice::delaysPastAnIntStillWait()
{
    // 25 days of delay in all: a sum kept in an int turns negative and the reply leaves at once.
    QString delays;
    for (int i = 0; i < 25; ++i)
        delays += QStringLiteral("delay=all:86400000,");
    SimHost host(std::make_shared<SimDevice>(quickSettings(delays)));
    QVERIFY(host.connect());
    QVERIFY(host.params.send(eCmd_ModelName));
    // 300 ms of silence is enough to show the reply was not sent at once.
    QVERIFY2(host.silentFor(300), "a reply delayed by 25 days came at once");
}

void TestSimDevice::withdrawnObserverHearsNothing()
{
    // The model reply is held back 50 ms so the observer can be withdrawn before it is sent.
    auto device = std::make_shared<SimDevice>(quickSettings(QStringLiteral("delay=model:50")));
    kxusb::IUsbDeviceManager* manager = createSimDeviceManager(device);
    kxusb::IUsbDevice* usb = nullptr;
    kxusb::UsbDeviceList list{0, nullptr};
    QCOMPARE(manager->enumDevices(&list), kxcom::S_OK);
    kxcom::CoTaskMemFree(list.records);
    QCOMPARE(manager->getDevice(0, &usb), kxcom::S_OK);
    kxusb::IUsbBulkPort* port = nullptr;
    QCOMPARE(usb->getPort(0, &port), kxcom::S_OK);
    auto* observer = new RecordingObserver;
    QCOMPARE(port->setObserver(kxusb::kObserverReceive, observer), kxcom::S_OK);
    // A null observer is refused with E_POINTER and leaves the first one in place.
    QCOMPARE(port->setObserver(kxusb::kObserverReceive, nullptr), kxcom::E_POINTER);

    std::vector<uchar> request;
    frameParameterMessage(0x30, {kCmdByteModelName}, &request);
    void* buffer = kxcom::CoTaskMemAlloc(request.size());
    std::memcpy(buffer, request.data(), request.size());
    // no completion observer: the driver gives the buffer back itself (the leak checker watches)
    QCOMPARE(port->send(kxusb::kSendModeBulk, std::uint32_t(request.size()), buffer, buffer), kxcom::S_OK);
    QCOMPARE(port->setObserver(kxusb::kObserverWithdraw, observer), kxcom::S_OK);
    // Withdrawing the same observer twice gives E_INVALIDARG the second time.
    QCOMPARE(port->setObserver(kxusb::kObserverWithdraw, observer), kxcom::E_INVALIDARG);
    // 150 ms is well past the 50 ms delay, so a reply that was going to arrive would have arrived.
    QTest::qWait(150);
    QVERIFY(observer->deliveries().empty());
    observer->Release();
    port->Release();
    usb->Release();
    manager->Release();
}

void TestSimDevice::splitterFollowsTheByteRule_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("runLength"); // longest stretch without F0 or F7
    for (quint32 seed : {1u, 2u, 3u, 4u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1, short runs").arg(seed))) << seed << 40;
    // This row lets runs exceed kMaxMessage by up to 700 bytes, so over-long messages must be
    // dropped.
    QTest::newRow("runs past the longest message") << 9u << int(SysexStreamSplitter::kMaxMessage) + 700;
}

// Random streams with stray F7s, F0s inside messages and over-long messages, fed in random
// pieces: the same messages as the rule applied byte by byte.
void TestSimDevice::splitterFollowsTheByteRule()
{
    QFETCH(quint32, seed);
    QFETCH(int, runLength);
    std::mt19937 gen(seed);
    std::vector<uchar> stream;
    // At least 300000 bytes: each run starts with F0 three times in four and F7 otherwise,
    // followed by bytes below 0xF0.
    while (stream.size() < 300000) {
        const int pick = int(gen() % 4);
        stream.push_back(pick == 0 ? 0xF7 : 0xF0);
        const int run = int(gen() % unsigned(runLength));
        for (int i = 0; i < run; ++i)
            stream.push_back(uchar(gen() % 0xF0)); // never F0..FF
    }

    // The reference applies the rule byte by byte: F0 starts a new message and drops an unfinished
    // one, bytes outside a message (stray F7s too) are ignored, F7 closes a message, and growing
    // past kMaxMessage drops it.
    std::vector<std::vector<uchar>> expected;
    std::vector<uchar> partial;
    bool inMessage = false;
    for (const uchar b : stream) {
        if (b == 0xF0) {
            partial.assign(1, b);
            inMessage = true;
        } else if (inMessage) {
            partial.push_back(b);
            if (b == 0xF7) {
                expected.push_back(partial);
                partial.clear();
                inMessage = false;
            } else if (partial.size() > SysexStreamSplitter::kMaxMessage) {
                partial.clear();
                inMessage = false;
            }
        }
    }

    SysexStreamSplitter splitter;
    std::vector<std::vector<uchar>> got;
    for (size_t at = 0; at < stream.size();) {
        // Pieces of 1 to 5000 bytes cut across messages at random.
        const size_t piece = std::min<size_t>(1 + gen() % 5000, stream.size() - at);
        splitter.feed(stream.data() + at, int(piece), &got);
        at += piece;
    }
    // Beyond the messages, the splitter must end in the same in-message state as the reference.
    QCOMPARE(splitter.inMessage(), inMessage);
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
}

QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_simdevice.moc"

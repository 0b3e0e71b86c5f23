// The libusb driver's bulk port in this process, against virtual KX40Ts on an emulated USB
// bus: what happens to the port's transfers and to the device handle when the host lets go
// of the port at awkward moments, which unit later searches find among several, that a unit
// pulled from the bus leaves the others' ports working, and how the
// port rides out a bus that misbehaves.

#include "drivers/sim/SimDevice.h"
#include "drivers/usb/DeviceRecord.h"
#include "drivers/usb/LibusbDeviceManager.h"
#include "drivers/usbemu/EmulatedBus.h"
#include "messages/CommandIds.h"
#include "messages/ParameterChange.h"
#include "drivers/usbemu/EmulationCheck.h"
#include "platform/RefCounted.h"
#include "transport/UsbDriver.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// How long a driver call that should return at once may take before the test calls it hung.
constexpr std::chrono::seconds kHangBound{10};

template <class T>
void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Frees the buffer of every finished send; on the first one it may drop the host's last
// reference to the port from inside the driver's callback.
class CompletionObserver final : public kxcom::RefCounted<kxusb::IUsbBulkPortObserver> {
public:
    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override
    {
        return queryOwnInterface(iid, kxusb::IID_IUsbBulkPortObserver, object);
    }
    kxcom::HRESULT onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra) override
    {
        if (code != kxusb::kPortEventSendComplete)
            return kxcom::E_FAIL;
        if (param && extra)
            kxcom::CoTaskMemFree(extra);
        if (kxusb::IUsbBulkPort* port = portToRelease.exchange(nullptr))
            port->Release();
        completions.fetch_add(1);
        return kxcom::S_OK;
    }

    std::atomic<kxusb::IUsbBulkPort*> portToRelease{nullptr};
    std::atomic<int> completions{0};

private:
    ~CompletionObserver() override = default;
};

// Sends the two bytes of an empty message on an open port. False when the port refuses it.
bool sendEmptyMessage(kxusb::IUsbBulkPort* port)
{
    auto* bytes = static_cast<std::uint8_t*>(kxcom::CoTaskMemAlloc(2));
    bytes[0] = 0xF0;
    bytes[1] = 0xF7;
    const kxcom::HRESULT sent = port->send(kxusb::kSendModeBulk, 2, bytes, bytes);
    if (kxcom::FAILED(sent) && sent != kxcom::E_PENDING) {
        kxcom::CoTaskMemFree(bytes);
        return false;
    }
    return true;
}

// Opens the bulk port of the first KX40T the manager lists (the one on hubPort when not 0),
// with observer for completions, and sends it two bytes. Empty on success, otherwise what
// went wrong.
QString openAndSend(kxusb::IUsbDeviceManager* manager, CompletionObserver* observer, kxusb::IUsbBulkPort** port,
                    int hubPort = 0)
{
    kxusb::UsbDeviceList list{0, nullptr};
    if (kxcom::FAILED(manager->enumDevices(&list)))
        return QStringLiteral("enumeration failed");
    std::uint32_t index = list.count;
    for (std::uint32_t i = 0; i < list.count && index == list.count; ++i)
        if (kxusb::usbRecordMatches(list, i)
            && (hubPort == 0
                || kxlibusb::readDeviceRecord(list.records + std::size_t(i) * kxusb::kUsbDeviceRecordSize).portPath[0]
                    == hubPort))
            index = i;
    kxcom::CoTaskMemFree(list.records);
    if (index == list.count)
        return QStringLiteral("no KX40T listed");
    kxusb::IUsbDevice* device = nullptr;
    if (kxcom::FAILED(manager->getDevice(index, &device)))
        return QStringLiteral("the device does not open");
    const kxcom::HRESULT hr = device->getPort(0, port);
    release(device); // the port keeps what it needs
    if (kxcom::FAILED(hr))
        return QStringLiteral("the port does not open");
    (*port)->setObserver(kxusb::kObserverCompletion, observer);
    return sendEmptyMessage(*port) ? QString() : QStringLiteral("the send was refused");
}

// The KX40Ts of one enumeration, in the order the manager lists them.
QList<kxlibusb::DeviceRecordInfo> listedUnits(kxusb::IUsbDeviceManager* manager)
{
    QList<kxlibusb::DeviceRecordInfo> units;
    kxusb::UsbDeviceList list{0, nullptr};
    if (kxcom::FAILED(manager->enumDevices(&list)))
        return units;
    for (std::uint32_t i = 0; i < list.count && list.records; ++i) {
        if (kxusb::usbRecordMatches(list, i))
            units.append(kxlibusb::readDeviceRecord(list.records + std::size_t(i) * kxusb::kUsbDeviceRecordSize));
    }
    kxcom::CoTaskMemFree(list.records);
    return units;
}

QStringList locations(const QList<kxlibusb::DeviceRecordInfo>& units)
{
    QStringList out;
    for (const kxlibusb::DeviceRecordInfo& unit : units)
        out << kxlibusb::deviceLocation(unit);
    return out;
}

kxusb::IUsbDeviceManager* newManager()
{
    kxusb::IUsbDeviceManager* manager = nullptr;
    if (kxcom::FAILED(kxlibusb::LibusbDeviceManager::create(kxusb::IID_IUsbDeviceManager,
                                                            reinterpret_cast<void**>(&manager))))
        return nullptr;
    return manager;
}

// Runs work on its own thread; false when it has not returned within kHangBound (the thread
// is then left behind, holding only what work owns).
bool finishesInTime(std::function<void()> work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work = std::move(work), done] {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(kHangBound) == std::future_status::ready;
}

// The device's side of a conversation as the driver hands it over: every received byte, the
// number of whole messages (F7) among them, and the outcome of every send.
class Conversation final : public kxcom::RefCounted<kxusb::IUsbBulkPortObserver> {
public:
    kxcom::HRESULT QueryInterface(kxcom::REFIID iid, void** object) override
    {
        return queryOwnInterface(iid, kxusb::IID_IUsbBulkPortObserver, object);
    }
    kxcom::HRESULT onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (code == kxusb::kPortEventReceived && param) {
            const auto* block = static_cast<const kxusb::UsbReceivedBlock*>(param);
            for (std::uint32_t i = 0; i < block->length; ++i) {
                received.append(char(block->data[i]));
                if (block->data[i] == 0xF7)
                    ++messages;
            }
        } else if (code == kxusb::kPortEventSendComplete && param) {
            const auto* completion = static_cast<const kxusb::UsbTransferCompletion*>(param);
            if (kxcom::FAILED(completion->status))
                ++failedSends;
            if (extra)
                kxcom::CoTaskMemFree(extra);
            ++sends;
        } else {
            return kxcom::E_FAIL;
        }
        changed.notify_all();
        return kxcom::S_OK;
    }
    // Waits until pred holds (under the lock); false after timeout.
    template <class Pred>
    bool waitFor(Pred pred, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, pred);
    }

    std::mutex mutex;
    std::condition_variable changed;
    QByteArray received;
    int messages = 0;
    int sends = 0;
    int failedSends = 0;

private:
    ~Conversation() override = default;
};

// The bytes of one request, as the updater builds them.
class RequestBytes final : public MessageSink {
public:
    bool sendMessage(const std::vector<uchar>& message) override
    {
        last = message;
        return true;
    }
    void onReply(int, const uchar*, int) override {}
    std::vector<uchar> last;
};

std::vector<uchar> requestFor(int cmdId)
{
    RequestBytes sink;
    ParameterChange codec(&sink);
    codec.send(cmdId);
    return sink.last;
}

// Hands message to the port as the updater's out thread does; false when refused.
bool sendTo(kxusb::IUsbBulkPort* port, const std::vector<uchar>& message)
{
    auto* bytes = static_cast<std::uint8_t*>(kxcom::CoTaskMemAlloc(message.size()));
    std::copy(message.begin(), message.end(), bytes);
    const kxcom::HRESULT hr = port->send(kxusb::kSendModeBulk, std::uint32_t(message.size()), bytes, bytes);
    if (kxcom::FAILED(hr) && hr != kxcom::E_PENDING) {
        kxcom::CoTaskMemFree(bytes);
        return false;
    }
    return true;
}

// Opens the port of the first KX40T listed with conversation subscribed for both directions.
QString openPort(kxusb::IUsbDeviceManager* manager, Conversation* conversation, kxusb::IUsbBulkPort** port)
{
    *port = nullptr;
    kxusb::UsbDeviceList list{0, nullptr};
    if (kxcom::FAILED(manager->enumDevices(&list)))
        return QStringLiteral("enumeration failed");
    std::uint32_t index = list.count;
    for (std::uint32_t i = 0; i < list.count && index == list.count; ++i)
        if (kxusb::usbRecordMatches(list, i))
            index = i;
    kxcom::CoTaskMemFree(list.records);
    if (index == list.count)
        return QStringLiteral("no KX40T listed");
    kxusb::IUsbDevice* device = nullptr;
    if (kxcom::FAILED(manager->getDevice(index, &device)))
        return QStringLiteral("the device does not open");
    const kxcom::HRESULT hr = device->getPort(0, port);
    release(device);
    if (kxcom::FAILED(hr))
        return QStringLiteral("the port does not open");
    (*port)->setObserver(kxusb::kObserverReceive, conversation);
    (*port)->setObserver(kxusb::kObserverCompletion, conversation);
    return QString();
}

// What a conversation of `requests` version reads gave.
struct Talk {
    QString problem;      // why it could not start, or empty
    QByteArray received;  // every byte the port delivered
    int replies = 0;
    int failedSends = 0;
    int faultedUrbs = 0;
    int clearedHalts = 0;
};

// One version read after another, each waiting for its reply (at most replyWait), on a fresh
// device whose KX40T_SIM settings may hold bus faults.
Talk talk(const QString& settings, int requests, std::chrono::milliseconds replyWait)
{
    Talk result;
    QString simSettings = settings;
    kxusbemu::BusFaults faults;
    QString error;
    if (!kxusbemu::BusFaultPlan::take(&simSettings, &faults, &error)) {
        result.problem = error;
        return result;
    }
    std::shared_ptr<SimDevice> sim = SimDevice::create(simSettings, QString(), QString(), &error);
    if (!sim) {
        result.problem = error;
        return result;
    }
    kxusbemu::EmulatedBus bus(kxusbemu::BusOptions(), {sim}, {faults});
    if (!bus.start(&error)) {
        result.problem = error;
        return result;
    }
    kxusb::IUsbDeviceManager* manager = nullptr;
    if (kxcom::FAILED(kxlibusb::LibusbDeviceManager::create(kxusb::IID_IUsbDeviceManager,
                                                           reinterpret_cast<void**>(&manager)))) {
        result.problem = QStringLiteral("no driver");
        return result;
    }
    auto* conversation = new Conversation;
    kxusb::IUsbBulkPort* port = nullptr;
    result.problem = openPort(manager, conversation, &port);
    const std::vector<uchar> request = requestFor(eCmd_VersionNumber);
    for (int i = 0; result.problem.isEmpty() && i < requests; ++i) {
        if (!sendTo(port, request)) {
            result.problem = QStringLiteral("request %1 was refused").arg(i + 1);
            break;
        }
        if (!conversation->waitFor([&] { return conversation->messages > i; }, replyWait))
            break;
    }
    if (port)
        port->setObserver(kxusb::kObserverWithdraw, conversation);
    release(port);
    manager->Release();
    {
        std::lock_guard<std::mutex> lock(conversation->mutex);
        result.received = conversation->received;
        result.replies = conversation->messages;
        result.failedSends = conversation->failedSends;
    }
    conversation->Release();
    result.faultedUrbs = bus.faultedUrbs();
    result.clearedHalts = bus.clearedHalts();
    return result;
}

} // namespace

class TestUsbPort : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lastReleaseInsideTheDriversCallback();
    void laterSearchesListOnlyTheOpenedUnit();
    void unplugLeavesTheOtherUnitWorking();
    void faultRiddenOut_data();
    void faultRiddenOut();
    void testbedCheck_data();
    void testbedCheck();

private:
    // Puts count virtual KX40Ts on a new bus (ports 1..count); sims[i] is on port i + 1.
    void startBus(int count);

    std::vector<std::shared_ptr<SimDevice>> sims;
    std::shared_ptr<SimDevice> sim;
    std::unique_ptr<kxusbemu::EmulatedBus> bus;
};

void TestUsbPort::startBus(int count)
{
    bus.reset();
    sims.clear();
    QString error;
    for (int i = 0; i < count; ++i) {
        auto unit = SimDevice::create(QStringLiteral("reentry=100"), QString(), QString(), &error);
        QVERIFY2(unit, qPrintable(error));
        sims.push_back(std::move(unit));
    }
    sim = sims.front();
    kxusbemu::BusOptions options;
    options.deviceCount = count;
    bus = std::make_unique<kxusbemu::EmulatedBus>(options, sims);
    QVERIFY2(bus->start(&error), qPrintable(error));
}

void TestUsbPort::init()
{
    startBus(1);
}

void TestUsbPort::cleanup()
{
    bus.reset();
    sim.reset();
    sims.clear();
}

// The host drops its last reference to the port (the device object is gone already) inside
// the port's own completion callback. The port ends its transfers and closes the device handle
// without stopping the driver's event handling: the same manager opens the device again and
// its next send completes.
void TestUsbPort::lastReleaseInsideTheDriversCallback()
{
    kxusb::IUsbDeviceManager* manager = nullptr;
    QVERIFY(kxcom::SUCCEEDED(
        kxlibusb::LibusbDeviceManager::create(kxusb::IID_IUsbDeviceManager, reinterpret_cast<void**>(&manager))));
    auto* observer = new CompletionObserver;

    kxusb::IUsbBulkPort* port = nullptr;
    QString problem = openAndSend(manager, observer, &port);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Armed after the send: the port is released by whichever completion comes first.
    observer->portToRelease.store(port);
    QTRY_COMPARE_WITH_TIMEOUT(observer->completions.load(), 1, 5000);
    QVERIFY(observer->portToRelease.load() == nullptr);

    auto* second = new CompletionObserver;
    kxusb::IUsbBulkPort* secondPort = nullptr;
    const bool reopened = finishesInTime([manager, second, &problem, &secondPort] {
        problem = openAndSend(manager, second, &secondPort);
    });
    if (!reopened) {
        qCritical("reopening the device through the same manager did not return: the driver's event thread is stuck");
        std::_Exit(1); // the stuck threads use this test's objects
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(second->completions.load(), 1, 5000);
    release(secondPort);
    second->Release();
    QVERIFY(finishesInTime([manager] { manager->Release(); }));
    observer->Release();
}

// Three KX40Ts. Once the port of one has opened, the manager lists that unit only: none while
// it is off the bus (though the others stay), and that one again when it returns at a new
// address. A manager that opened nothing still lists all three.
void TestUsbPort::laterSearchesListOnlyTheOpenedUnit()
{
    startBus(3);
    kxusb::IUsbDeviceManager* manager = newManager();
    kxusb::IUsbDeviceManager* bystander = newManager();
    QVERIFY(manager && bystander);

    QTRY_COMPARE_WITH_TIMEOUT(listedUnits(manager).size(), 3, 5000);
    // The first KX40T listed is opened, whichever port libusb happens to list first.
    kxusb::UsbDeviceList list{0, nullptr};
    QVERIFY(kxcom::SUCCEEDED(manager->enumDevices(&list)));
    std::uint32_t index = list.count;
    for (std::uint32_t i = 0; i < list.count && index == list.count; ++i)
        if (kxusb::usbRecordMatches(list, i))
            index = i;
    QVERIFY(index < list.count);
    const kxlibusb::DeviceRecordInfo opened =
        kxlibusb::readDeviceRecord(list.records + std::size_t(index) * kxusb::kUsbDeviceRecordSize);
    kxcom::CoTaskMemFree(list.records);
    kxusb::IUsbDevice* device = nullptr;
    QVERIFY(kxcom::SUCCEEDED(manager->getDevice(index, &device)));
    kxusb::IUsbBulkPort* port = nullptr;
    QVERIFY(kxcom::SUCCEEDED(device->getPort(0, &port)));
    release(device);
    const int portNumber = opened.portPath[0];
    QVERIFY(portNumber >= 1 && portNumber <= 3);
    QCOMPARE(opened.serial, QStringLiteral("KX40T-EMU-%1").arg(portNumber, 4, 10, QLatin1Char('0')));

    // Away: the other two are still on the bus, but not for this manager.
    sims[std::size_t(portNumber - 1)]->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(listedUnits(bystander).size(), 2, 5000);
    for (int search = 0; search < 3; ++search)
        QCOMPARE(locations(listedUnits(manager)), QStringList());
    release(port);

    // Back at a new address: listed again, alone.
    sims[std::size_t(portNumber - 1)]->plugIn();
    QTRY_COMPARE_WITH_TIMEOUT(listedUnits(bystander).size(), 3, 5000);
    const QList<kxlibusb::DeviceRecordInfo> back = listedUnits(manager);
    QCOMPARE(locations(back), QStringList{kxlibusb::deviceLocation(opened)});
    QCOMPARE(back.front().serial, opened.serial);
    QVERIFY(back.front().deviceAddress != opened.deviceAddress);

    QVERIFY(finishesInTime([manager, bystander] {
        manager->Release();
        bystander->Release();
    }));
}

// Two KX40Ts with their ports open at once, each through its own manager, as two engines of
// one run hold them. The cable of one is pulled: the other's port goes on sending, and the
// dead unit's port is let go without a hang.
void TestUsbPort::unplugLeavesTheOtherUnitWorking()
{
    startBus(2);
    kxusb::IUsbDeviceManager* first = newManager();
    kxusb::IUsbDeviceManager* second = newManager();
    QVERIFY(first && second);
    QTRY_COMPARE_WITH_TIMEOUT(listedUnits(first).size(), 2, 5000);
    auto* staying = new CompletionObserver;
    auto* leaving = new CompletionObserver;
    kxusb::IUsbBulkPort* stayingPort = nullptr;
    kxusb::IUsbBulkPort* leavingPort = nullptr;
    QString problem = openAndSend(first, staying, &stayingPort, 1);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    problem = openAndSend(second, leaving, &leavingPort, 2);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(staying->completions.load(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(leaving->completions.load(), 1, 5000);

    sims[1]->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(bus->removals(), 1, 5000);
    for (int n = 2; n <= 4; ++n) {
        QVERIFY(sendEmptyMessage(stayingPort));
        QTRY_COMPARE_WITH_TIMEOUT(staying->completions.load(), n, 5000);
    }
    kxusb::IUsbDeviceManager* bystander = newManager();
    QVERIFY(bystander);
    QCOMPARE(locations(listedUnits(bystander)), QStringList{QStringLiteral("1-1")});
    release(bystander);

    QVERIFY(finishesInTime([&leavingPort, second] {
        release(leavingPort);
        second->Release();
    }));
    QVERIFY(sendEmptyMessage(stayingPort));
    QTRY_COMPARE_WITH_TIMEOUT(staying->completions.load(), 5, 5000);
    QVERIFY(finishesInTime([&stayingPort, first] {
        release(stayingPort);
        first->Release();
    }));
    staying->Release();
    leaving->Release();
}

void TestUsbPort::faultRiddenOut_data()
{
    QTest::addColumn<QString>("device");  // the device's own settings
    QTest::addColumn<QString>("faults");  // its faults on the bus
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("minFaulted");  // URBs the bus must have ended as faulty
    QTest::addColumn<int>("minCleared");  // halts the driver must have cleared

    const QString plain = QStringLiteral("reentry=100");
    const QString many = QStringLiteral("reentry=100,areas=AREA1:AREA2:AREA3:AREA4:AREA5:AREA6:AREA7:AREA8");
    QTest::newRow("IN halted at the first reply") << plain << "halt=in:1" << 4 << 1 << 1;
    QTest::newRow("IN halted mid-conversation") << plain << "halt=in:3" << 4 << 1 << 1;
    QTest::newRow("IN stalls once") << plain << "stall=in:2" << 4 << 1 << 1;
    QTest::newRow("OUT stalls once at the first request") << plain << "stall=out:1" << 4 << 1 << 1;
    QTest::newRow("OUT halted mid-conversation") << plain << "halt=out:2" << 4 << 1 << 1;
    QTest::newRow("IN: 9 protocol errors in a row") << plain << "usberror=in:1:proto:9" << 3 << 9 << 0;
    QTest::newRow("IN: 9 CRC errors in a row") << plain << "usberror=in:2:ilseq:9" << 3 << 9 << 0;
    QTest::newRow("IN: 9 time-outs in a row") << plain << "usberror=in:1:time:9" << 3 << 9 << 0;
    QTest::newRow("IN: 9 babbles in a row") << plain << "usberror=in:1:overflow:9" << 3 << 9 << 0;
    QTest::newRow("IN: 12 errors, a halt cleared on the way") << plain << "usberror=in:1:proto:12" << 2 << 12 << 1;
    QTest::newRow("OUT: 3 protocol errors in a row") << plain << "usberror=out:1:proto:3" << 3 << 3 << 0;
    QTest::newRow("OUT: a time-out") << plain << "usberror=out:2:time" << 3 << 1 << 0;
    QTest::newRow("a read fails after carrying 64 bytes") << many << "torn=1" << 3 << 1 << 0;
    QTest::newRow("a read fails after carrying 8 bytes") << plain << "torn=2:8" << 3 << 1 << 0;
    QTest::newRow("one byte per read") << plain << "trickle=1" << 2 << 2 << 0;
    QTest::newRow("zero-length reads between short ones") << many << "zlp,trickle=7" << 2 << 4 << 0;
    QTest::newRow("open fails once") << plain << "openfail=1" << 2 << 0 << 0;
    QTest::newRow("claim fails once: no device") << plain << "claimfail=1:nodev" << 2 << 0 << 0;
    QTest::newRow("claim fails once: busy") << plain << "claimfail=1:busy" << 2 << 0 << 0;
}

// Every reply reaches the host whole and once, the sends all succeed, and the fault really
// happened on the bus. The bytes are compared with those of the same conversation on a
// perfect bus.
void TestUsbPort::faultRiddenOut()
{
    QFETCH(QString, device);
    QFETCH(QString, faults);
    QFETCH(int, requests);
    QFETCH(int, minFaulted);
    QFETCH(int, minCleared);

    // This test's own bus is not needed; the talks bring their own.
    bus.reset();
    sim.reset();
    const Talk clean = talk(device, requests, std::chrono::seconds(5));
    QVERIFY2(clean.problem.isEmpty(), qPrintable(clean.problem));
    QCOMPARE(clean.replies, requests);
    QCOMPARE(clean.faultedUrbs, 0);

    const Talk faulted = talk(device + QLatin1Char(',') + faults, requests, std::chrono::seconds(8));
    QVERIFY2(faulted.problem.isEmpty(), qPrintable(faulted.problem));
    QCOMPARE(faulted.replies, requests);
    QCOMPARE(faulted.received.toHex(' '), clean.received.toHex(' '));
    QCOMPARE(faulted.failedSends, 0);
    QVERIFY2(faulted.faultedUrbs >= minFaulted, qPrintable(QString::number(faulted.faultedUrbs)));
    QVERIFY2(faulted.clearedHalts >= minCleared, qPrintable(QString::number(faulted.clearedHalts)));
}

void TestUsbPort::testbedCheck_data()
{
    QTest::addColumn<QString>("root"); // "bus": the bus's own testbed; "copy": look-alike files; "empty"
    QTest::addColumn<QString>("why");
    QTest::newRow("the bus's testbed") << "bus" << QString();
    QTest::newRow("look-alike files elsewhere") << "copy" << "/dev/bus/usb/001/001 does not lead to the testbed's file";
    QTest::newRow("a folder without them") << "empty" << "the testbed has no";
}

// The preloaded names lead to the bus's own files, and to nothing else that looks like them.
void TestUsbPort::testbedCheck()
{
    QFETCH(QString, root);
    QFETCH(QString, why);
    QVERIFY(kxusbemu::preloadLibraryLoaded());
    QTemporaryDir other;
    QVERIFY(other.isValid());
    if (root == QLatin1String("copy")) {
        QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("dev/bus/usb/001"))));
        QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("sys/devices/usb1"))));
        QFile node(other.filePath(QStringLiteral("dev/bus/usb/001/001")));
        QVERIFY(node.open(QIODevice::WriteOnly));
    }
    QString problem;
    const bool answers = kxusbemu::testbedAnswers(root == QLatin1String("bus") ? bus->rootDir() : other.path(), &problem);
    QCOMPARE(answers, why.isEmpty());
    QVERIFY2(problem.contains(why), qPrintable(problem));
}

int main(int argc, char** argv)
{
    if (!kxusbemu::restartWithPreload(argv)) {
        std::fprintf(stderr, "cannot restart with the emulated USB bus preloaded\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    TestUsbPort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_usbport.moc"

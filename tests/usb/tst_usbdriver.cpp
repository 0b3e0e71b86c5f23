// The libusb driver component as the updater meets it, on whatever USB the machine has
// (often none): registration, enumeration records, refusals, and the event thread's life.
// Nothing here opens a device.

#include "drivers/usb/DeviceRecord.h"
#include "drivers/usb/LibusbDriver.h"
#include "platform/Com.h"
#include "transport/UsbDriver.h"

#include <libusb-1.0/libusb.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

QtMessageHandler g_previousHandler = nullptr;
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
    g_previousHandler(type, context, text);
}

// Vendor | product << 16 of every attached device, as libusb itself lists them.
bool listIdsDirectly(std::vector<std::uint32_t>* ids)
{
    libusb_context* context = nullptr;
    if (libusb_init(&context) < 0)
        return false;
    libusb_device** devices = nullptr;
    const ssize_t n = libusb_get_device_list(context, &devices);
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        libusb_get_device_descriptor(devices[i], &d);
        ids->push_back(std::uint32_t(d.idVendor) | std::uint32_t(d.idProduct) << 16);
    }
    if (n >= 0)
        libusb_free_device_list(devices, 1);
    libusb_exit(context);
    return n >= 0;
}

int eventThreadCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "usb-events")
            ++count;
    }
    return count;
}

kxusb::IUsbDeviceManager* createManager(kxcom::HRESULT* result = nullptr)
{
    void* object = nullptr;
    const kxcom::HRESULT hr = kxcom::CoCreateInstance(kxusb::CLSID_UsbDeviceManager, nullptr,
                                                      kxcom::CLSCTX_INPROC_SERVER | kxcom::CLSCTX_INPROC_HANDLER,
                                                      kxusb::IID_IUsbDeviceManager, &object);
    if (result)
        *result = hr;
    return static_cast<kxusb::IUsbDeviceManager*>(object);
}

} // namespace

class TestUsbDriver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void registrationCreatesTheComponent();
    void queryInterface_data();
    void queryInterface();
    void enumerationListsEveryDevice();
    void enumerationNeedsAList();
    void getDeviceOutOfRange();
    void eventThreadPerManagerEndsOnRelease();

private:
    bool m_libusbWorks = false;
};

void TestUsbDriver::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(collectWarnings);
    libusb_context* probe = nullptr;
    m_libusbWorks = libusb_init(&probe) == 0;
    if (m_libusbWorks)
        libusb_exit(probe);

    QString error;
    const bool registered = registerUsbDriver(&error);
    QCOMPARE(registered, m_libusbWorks);
    QCOMPARE(kxcom::isClassRegistered(kxusb::CLSID_UsbDeviceManager), m_libusbWorks);
    if (!m_libusbWorks) {
        // Where libusb cannot start, the failure is explained and nothing is registered.
        QVERIFY(error.contains(QLatin1String("libusb")));
        QSKIP("libusb cannot start on this machine");
    }
}

void TestUsbDriver::cleanupTestCase()
{
    kxcom::unregisterClassFactory(kxusb::CLSID_UsbDeviceManager);
    qInstallMessageHandler(g_previousHandler);
}

void TestUsbDriver::init()
{
    g_warnings.clear();
}

void TestUsbDriver::cleanup()
{
    // Nothing in these cases is worth a warning; one means something went wrong quietly.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

void TestUsbDriver::registrationCreatesTheComponent()
{
    QString error;
    QVERIFY(registerUsbDriver(&error)); // registering again replaces the factory
    kxcom::HRESULT hr = kxcom::E_FAIL;
    kxusb::IUsbDeviceManager* manager = createManager(&hr);
    QCOMPARE(hr, kxcom::S_OK);
    QVERIFY(manager);
    QCOMPARE(manager->Release(), kxcom::ULONG(0));

    // Asked for an interface it does not have, creation fails and yields nothing.
    void* object = reinterpret_cast<void*>(0x1);
    hr = kxcom::CoCreateInstance(kxusb::CLSID_UsbDeviceManager, nullptr, kxcom::CLSCTX_INPROC_SERVER,
                                 kxusb::IID_IUsbBulkPort, &object);
    QCOMPARE(hr, kxcom::E_NOINTERFACE);
    QVERIFY(!object);
}

void TestUsbDriver::queryInterface_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("supported");
    QTest::newRow("IUnknown") << 0 << true;
    QTest::newRow("IUsbDeviceManager") << 1 << true;
    QTest::newRow("IUsbDevice") << 2 << false;
    QTest::newRow("IUsbBulkPort") << 3 << false;
    QTest::newRow("IUsbBulkPortObserver") << 4 << false;
}

void TestUsbDriver::queryInterface()
{
    QFETCH(int, which);
    QFETCH(bool, supported);
    const kxcom::IID* iids[] = {&kxcom::IID_IUnknown, &kxusb::IID_IUsbDeviceManager, &kxusb::IID_IUsbDevice,
                                &kxusb::IID_IUsbBulkPort, &kxusb::IID_IUsbBulkPortObserver};
    kxusb::IUsbDeviceManager* manager = createManager();
    QVERIFY(manager);
    void* object = reinterpret_cast<void*>(0x1);
    const kxcom::HRESULT hr = manager->QueryInterface(*iids[which], &object);
    if (supported) {
        QCOMPARE(hr, kxcom::S_OK);
        QCOMPARE(object, static_cast<void*>(manager));
        QCOMPARE(manager->Release(), kxcom::ULONG(1)); // the reference QueryInterface added
    } else {
        QCOMPARE(hr, kxcom::E_NOINTERFACE);
        QVERIFY(!object);
    }
    QCOMPARE(manager->QueryInterface(kxcom::IID_IUnknown, nullptr), kxcom::E_POINTER);
    QCOMPARE(manager->Release(), kxcom::ULONG(0));
}

void TestUsbDriver::enumerationListsEveryDevice()
{
    std::vector<std::uint32_t> expected;
    QVERIFY(listIdsDirectly(&expected));

    kxusb::IUsbDeviceManager* manager = createManager();
    QVERIFY(manager);
    // Filled with garbage first: enumeration must set both fields itself.
    kxusb::UsbDeviceList list{0xDEADBEEF, reinterpret_cast<std::uint8_t*>(0x1)};
    QCOMPARE(manager->enumDevices(&list), kxcom::S_OK);
    QCOMPARE(std::size_t(list.count), expected.size());
    QCOMPARE(list.records == nullptr, list.count == 0);

    std::vector<std::uint32_t> listed;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        listed.push_back(kxusb::usbRecordIds(list, i));
        // Bytes the record does not define are zero, never leftovers of task memory.
        const std::uint8_t* record = list.records + std::size_t(i) * kxusb::kUsbDeviceRecordSize;
        QVERIFY((record[25] & ~kxlibusb::kRecordMayOpen) == 0);
        QVERIFY(std::all_of(record + 26, record + kxlibusb::kSerialOffset, [](std::uint8_t b) { return b == 0; }));
        const std::uint8_t* serialEnd =
            std::find(record + kxlibusb::kSerialOffset, record + kxlibusb::kSerialOffset + kxlibusb::kMaxSerial + 1, 0);
        QVERIFY(serialEnd <= record + kxlibusb::kSerialOffset + kxlibusb::kMaxSerial);
        QVERIFY(std::all_of(serialEnd, record + kxusb::kUsbDeviceRecordSize, [](std::uint8_t b) { return b == 0; }));
        QVERIFY(record[4] <= 7); // port path depth
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);

    kxcom::CoTaskMemFree(list.records); // the caller's to free, as the updater does
    // A second enumeration gives a fresh array of its own.
    QCOMPARE(manager->enumDevices(&list), kxcom::S_OK);
    kxcom::CoTaskMemFree(list.records);
    QCOMPARE(manager->Release(), kxcom::ULONG(0));
    qInfo("%u USB devices attached", unsigned(expected.size()));
}

void TestUsbDriver::enumerationNeedsAList()
{
    kxusb::IUsbDeviceManager* manager = createManager();
    QVERIFY(manager);
    QCOMPARE(manager->enumDevices(nullptr), kxcom::E_POINTER);
    manager->Release();
}

void TestUsbDriver::getDeviceOutOfRange()
{
    kxusb::IUsbDeviceManager* manager = createManager();
    QVERIFY(manager);
    kxusb::IUsbDevice* sentinel = reinterpret_cast<kxusb::IUsbDevice*>(0x1);

    // Before any enumeration there is no record to open.
    kxusb::IUsbDevice* device = sentinel;
    QVERIFY(kxcom::FAILED(manager->getDevice(0, &device)));
    QVERIFY(!device);

    kxusb::UsbDeviceList list{};
    QCOMPARE(manager->enumDevices(&list), kxcom::S_OK);
    kxcom::CoTaskMemFree(list.records);
    for (const std::uint32_t index : {list.count, list.count + 1, std::uint32_t(0xFFFFFFFF)}) {
        device = sentinel;
        const kxcom::HRESULT hr = manager->getDevice(index, &device);
        QVERIFY2(kxcom::FAILED(hr) && hr != kxcom::E_PENDING, qPrintable(QString::number(index)));
        QVERIFY(!device);
    }
    QCOMPARE(manager->getDevice(0, nullptr), kxcom::E_POINTER);
    QCOMPARE(manager->Release(), kxcom::ULONG(0));
}

void TestUsbDriver::eventThreadPerManagerEndsOnRelease()
{
    // A thread an earlier test joined can still be listed for a moment after its join.
    int before = eventThreadCount();
    for (int i = 0; i < 50 && before > 0; ++i) {
        QTest::qWait(10);
        before = eventThreadCount();
    }
    std::vector<kxusb::IUsbDeviceManager*> managers;
    for (int i = 0; i < 3; ++i) {
        managers.push_back(createManager());
        QVERIFY(managers.back());
    }
    QTRY_COMPARE(eventThreadCount(), before + 3);

    // Extra references keep the component alive; only the last Release stops its thread.
    managers[0]->AddRef();
    for (kxusb::IUsbDeviceManager* m : managers)
        m->Release();
    QTRY_COMPARE(eventThreadCount(), before + 1);
    QCOMPARE(managers[0]->Release(), kxcom::ULONG(0));
    QTRY_COMPARE(eventThreadCount(), before);

    // Quick create/release cycles neither hang nor leave threads behind.
    for (int i = 0; i < 20; ++i) {
        kxusb::IUsbDeviceManager* m = createManager();
        QVERIFY(m);
        m->Release();
    }
    QTRY_COMPARE(eventThreadCount(), before);
}

QTEST_GUILESS_MAIN(TestUsbDriver)
#include "tst_usbdriver.moc"

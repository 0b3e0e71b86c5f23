// Observer subscriptions of a bulk port: reference counting, and the guarantee the updater
// relies on when it deletes its completion observer right after withdrawing it: once
// withdraw returns, the driver's event thread never calls that observer again.

#include "drivers/usb/ObserverSlot.h"
#include "drivers/usb/SendCompletion.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kxlibusb;

namespace {

// Tests ObserverSlot with a counting fake observer, using std::thread to stand in for the driver's
// event thread that calls slot.call while the test thread subscribes and withdraws. FakeObserver
// records each call's code and pointers and counts calls that arrive while its subscribed flag is
// false. Its onCall hook lets a test block inside a call, hand control back through a Latch, or
// withdraw the observer from within its own callback. Reference counts start at 1 for the stack
// owner, so 2 means the slot holds a reference and 1 means it gave it back. The data-driven
// sendCompletion test checks how reportSendCompletion splits between delivering the completion to
// an observer and freeing the buffer through recordFree, which appends to g_freed; each run clears
// g_freed first.
class FakeObserver : public kxusb::IUsbBulkPortObserver {
public:
    // Exposes no further interfaces: the out pointer is nulled before E_NOINTERFACE is returned.
    kxcom::HRESULT QueryInterface(kxcom::REFIID, void** object) override
    {
        *object = nullptr;
        return kxcom::E_NOINTERFACE;
    }
    kxcom::ULONG AddRef() override { return ++refs; }
    // Neither method ever deletes, so a count back at 1 proves that every reference the slot took
    // was returned.
    kxcom::ULONG Release() override { return --refs; } // lives on the test's stack

    kxcom::HRESULT onPortEvent(std::uint32_t, std::uint32_t code, void* param, void* extra) override
    {
        // Only noCallAfterWithdrawUnderLoad clears subscribed, right after withdraw or clear
        // returns, and it requires this counter to stay 0.
        if (!subscribed.load())
            ++callsWhileWithdrawn;
        ++calls;
        lastCode = code;
        lastParam = param;
        lastExtra = extra;
        // Runs on the calling thread while the slot is still dispatching, which is what lets tests
        // block there or withdraw from inside.
        if (onCall)
            onCall();
        // The slot hands this value back through call's HRESULT out parameter, even when it is a
        // failure code.
        return answer;
    }

    std::atomic<int> refs{1};
    std::atomic<int> calls{0};
    std::atomic<int> callsWhileWithdrawn{0};
    std::atomic<bool> subscribed{true};
    std::atomic<std::uint32_t> lastCode{0};
    std::atomic<void*> lastParam{nullptr};
    std::atomic<void*> lastExtra{nullptr};
    kxcom::HRESULT answer = kxcom::S_OK;
    // Assigned before the event thread starts and not changed after, so it needs no atomic.
    std::function<void()> onCall;
};

// A one-shot latch for handing control between threads.
class Latch {
public:
    void open()
    {
        // The flag is set under the mutex, so a waiter that checks the predicate cannot miss the
        // notification; later waits return at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool wait(int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns false when ms elapse with the latch still shut, so a QVERIFY on wait fails
        // instead of hanging the run.
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

// Unsynchronised; recordFree is only reached from the test thread in sendCompletion.
std::vector<void*> g_freed;
void recordFree(void* p)
{
    g_freed.push_back(p);
}

} // namespace

class TestUsbObservers : public QObject {
    Q_OBJECT

private slots:
    void subscriptionHoldsOneReference();
    void callReachesTheSubscribedObserver();
    void withdrawWaitsForACallInProgress();
    void withdrawFromInsideTheCallback();
    void noCallAfterWithdrawUnderLoad();
    void sendCompletion_data();
    void sendCompletion();
};

void TestUsbObservers::subscriptionHoldsOneReference()
{
    FakeObserver a, b, stranger;
    {
        ObserverSlot slot;
        slot.set(&a);
        QCOMPARE(a.refs.load(), 2);
        // Setting the observer that is already current must not take a second reference.
        slot.set(&a); // subscribing again keeps one reference
        QCOMPARE(a.refs.load(), 2);
        slot.set(&b); // replacing gives the old one back
        QCOMPARE(a.refs.load(), 1);
        QCOMPARE(b.refs.load(), 2);
        QCOMPARE(slot.current(), static_cast<kxusb::IUsbBulkPortObserver*>(&b));

        // Withdrawing an observer that is not current, or nullptr, returns false and leaves every
        // count as it was.
        QVERIFY(!slot.withdraw(&stranger));
        QVERIFY(!slot.withdraw(nullptr));
        QCOMPARE(b.refs.load(), 2);
        QVERIFY(slot.withdraw(&b));
        QCOMPARE(b.refs.load(), 1);
        // A second withdraw of the same observer returns false and releases nothing more.
        QVERIFY(!slot.withdraw(&b));
        QCOMPARE(b.refs.load(), 1);
        QVERIFY(!slot.current());

        // After a withdraw the slot can subscribe again; this reference is returned when the slot
        // goes out of scope.
        slot.set(&a);
        QCOMPARE(a.refs.load(), 2);
    } // the slot's end gives its reference back
    QCOMPARE(a.refs.load(), 1);
    QCOMPARE(stranger.refs.load(), 1);
}

void TestUsbObservers::callReachesTheSubscribedObserver()
{
    FakeObserver a;
    ObserverSlot slot;
    int param = 0;
    int extra = 0;
    kxcom::HRESULT hr = 12345;
    // With nothing subscribed, call returns false and leaves hr untouched, so the preset 12345
    // survives.
    QVERIFY(!slot.call(kxusb::kPortEventReceived, &param, &extra, &hr));
    QCOMPARE(hr, kxcom::HRESULT(12345));
    QCOMPARE(a.calls.load(), 0);

    slot.set(&a);
    a.answer = kxcom::E_FAIL;
    // True means the call was delivered, not that it succeeded: hr receives the observer's E_FAIL.
    QVERIFY(slot.call(kxusb::kPortEventReceived, &param, &extra, &hr));
    QCOMPARE(a.calls.load(), 1);
    QCOMPARE(a.lastCode.load(), kxusb::kPortEventReceived);
    QCOMPARE(a.lastParam.load(), static_cast<void*>(&param));
    QCOMPARE(a.lastExtra.load(), static_cast<void*>(&extra));
    QCOMPARE(hr, kxcom::E_FAIL);
}

void TestUsbObservers::withdrawWaitsForACallInProgress()
{
    FakeObserver a;
    ObserverSlot slot;
    slot.set(&a);

    Latch entered, release;
    a.onCall = [&] {
        entered.open();
        release.wait();
    };
    // The event thread enters the observer and then parks in release.wait until the test opens
    // release.
    std::thread events([&] { slot.call(kxusb::kPortEventReceived, nullptr, nullptr); });
    QVERIFY(entered.wait());

    std::atomic<bool> withdrawn{false};
    // Withdraw runs on its own thread because it is expected to block while the call is in
    // progress.
    std::thread gui([&] {
        slot.withdraw(&a);
        withdrawn = true;
    });
    // While the observer runs, withdraw must not return (its owner would delete it).
    QTest::qWait(50);
    const bool returnedEarly = withdrawn.load();
    // Sampled while the call is blocked: still 2, so the slot keeps its reference until the call
    // has ended.
    const int refsDuringCall = a.refs.load();

    // Letting the call finish must unblock withdraw, after which the reference is back to 1.
    release.open();
    gui.join();
    events.join();
    QVERIFY(!returnedEarly);
    QCOMPARE(refsDuringCall, 2);
    QVERIFY(withdrawn.load());
    QCOMPARE(a.refs.load(), 1);
}

void TestUsbObservers::withdrawFromInsideTheCallback()
{
    // An observer that unsubscribes itself must not wait for its own call to end.
    FakeObserver a;
    ObserverSlot slot;
    slot.set(&a);
    bool withdrew = false;
    // Runs on the event thread inside the call; withdraw must return true there instead of
    // deadlocking on its own call.
    a.onCall = [&] { withdrew = slot.withdraw(&a); };
    std::thread events([&] { slot.call(kxusb::kPortEventSendComplete, nullptr, nullptr); });
    events.join();
    QVERIFY(withdrew);
    QCOMPARE(a.refs.load(), 1);
    // Once withdrawn, later calls find no observer and return false.
    QVERIFY(!slot.call(kxusb::kPortEventSendComplete, nullptr, nullptr));
}

void TestUsbObservers::noCallAfterWithdrawUnderLoad()
{
    FakeObserver a, b;
    ObserverSlot slot;
    std::atomic<bool> stop{false};
    // Calls whatever is currently subscribed, as fast as it can, until stop is set.
    std::thread events([&] {
        while (!stop.load())
            slot.call(kxusb::kPortEventReceived, nullptr, nullptr);
    });

    int starved = 0;
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        // Alternating observers means a late call to the one withdrawn in the previous round shows
        // up in its callsWhileWithdrawn.
        FakeObserver& o = (i % 2) ? a : b;
        o.subscribed = true;
        const int before = o.calls.load();
        slot.set(&o);
        // Let the event thread reach the observer, so that withdraw races a live call stream.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Spins until this observer has received at least one call, giving up after 5 s and
        // counting the round as starved.
        while (o.calls.load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (o.calls.load() == before)
            ++starved;
        // Rounds 0, 3, 6 and so on use clear instead of withdraw, so both paths are raced against
        // live calls.
        if (i % 3 == 0)
            slot.clear();
        else if (!slot.withdraw(&o))
            ++refused;
        o.subscribed = false; // from here on a call would reach a deleted observer
    }
    stop = true;
    events.join();

    QCOMPARE(starved, 0);
    QCOMPARE(refused, 0);
    QCOMPARE(a.callsWhileWithdrawn.load(), 0);
    QCOMPARE(b.callsWhileWithdrawn.load(), 0);
    QCOMPARE(a.refs.load(), 1);
    QCOMPARE(b.refs.load(), 1);
}

void TestUsbObservers::sendCompletion_data()
{
    QTest::addColumn<bool>("subscribed");
    QTest::addColumn<bool>("contextIsBuffer");
    QTest::addColumn<bool>("driverFrees");
    QTest::newRow("observer takes the buffer") << true << true << false;
    QTest::newRow("observer, distinct context") << true << false << false;
    // Only this row frees: there is no observer and the context is the buffer itself, so the
    // driver gives buffer to recordFree.
    QTest::newRow("nobody subscribed: driver frees") << false << true << true;
    QTest::newRow("nobody subscribed, distinct context") << false << false << false;
}

void TestUsbObservers::sendCompletion()
{
    QFETCH(bool, subscribed);
    QFETCH(bool, contextIsBuffer);
    QFETCH(bool, driverFrees);

    g_freed.clear();
    FakeObserver observer;
    ObserverSlot slot;
    if (subscribed)
        slot.set(&observer);
    char buffer[16];
    char otherContext = 0;
    // The context is either the buffer's own address or an unrelated byte, which decides whether
    // the buffer may be freed.
    void* context = contextIsBuffer ? static_cast<void*>(buffer) : static_cast<void*>(&otherContext);
    kxusb::UsbTransferCompletion completion{16, kxcom::S_OK};

    // The return value tells whether an observer received the completion.
    QCOMPARE(reportSendCompletion(slot, completion, buffer, context, &recordFree), subscribed);
    if (subscribed) {
        QCOMPARE(observer.calls.load(), 1);
        QCOMPARE(observer.lastCode.load(), kxusb::kPortEventSendComplete);
        // The observer receives the completion struct as param and the context as extra.
        QCOMPARE(observer.lastParam.load(), static_cast<void*>(&completion));
        QCOMPARE(observer.lastExtra.load(), context);
    } else {
        QCOMPARE(observer.calls.load(), 0);
    }
    QCOMPARE(g_freed.size(), driverFrees ? std::size_t(1) : std::size_t(0));
    if (driverFrees)
        QCOMPARE(g_freed.front(), static_cast<void*>(buffer));
}

// Creates a QCoreApplication, which the event processing in QTest::qWait uses.
QTEST_GUILESS_MAIN(TestUsbObservers)
#include "tst_usbobservers.moc"

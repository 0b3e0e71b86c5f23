// The incoming path: cutting the device's byte stream into messages, queueing and dispatching
// them on the "Receive" thread, the receive observer, and the hostile-input limits.

#include "FakeBulkPort.h"
#include "RecordingDispatcher.h"

#include "messages/CommandIds.h"
#include "messages/MessageSink.h"
#include "transport/MidiReceiveThread.h"
#include "transport/ReceiveDispatcher.h"
#include "transport/ThreadRegistry.h"
#include "transport/UsbBulkPortObserver.h"

#include <QtTest>

#include <mutex>

namespace {

using Bytes = std::vector<uchar>;
using Blocks = std::vector<Bytes>;

// Ends every scenario; once it is dispatched everything before it has been.
const Bytes kSentinel = {0xF0, MANUFACTURER_ID, 0x7F, 0xF7};

// A receive thread whose dispatcher the test keeps an eye on.
struct Receiver {
    // The dispatcher is built first and handed to the thread through a unique_ptr, so the thread
    // owns it; the raw pointer is kept only so the test can inspect what was dispatched.
    Receiver()
        : dispatcher(new RecordingDispatcher)
        , thread(std::unique_ptr<ReceiveDispatcher>(dispatcher))
    {
    }
    // This field must stay declared above thread: members are initialised in declaration order,
    // and thread's initialiser reads this pointer. The pointer is only valid while thread lives.
    RecordingDispatcher* dispatcher; // owned by thread
    MidiReceiveThread thread;

    // Each call stands for one notification from the device, so spreading a message over several
    // calls tests reassembly across notifications.
    void feed(const Bytes& block) { thread.receiveBytes(block.data(), static_cast<int>(block.size())); }
    // Everything dispatched before the sentinel.
    Blocks drain()
    {
        feed(kSentinel);
        // Polls for up to 10 s while processing events. On timeout it returns a two-byte block
        // that matches no expected list, so the caller's comparison fails with a hex dump instead
        // of hanging.
        if (!QTest::qWaitFor([this] { return dispatcher->lastIs(kSentinel); }, 10000))
            return {{0xDE, 0xAD}}; // shows as a mismatch
        // messages() is copied here. Its last entry is the sentinel itself, which is dropped so
        // callers compare only what they fed.
        Blocks all = dispatcher->messages();
        all.pop_back();
        return all;
    }
};

// Replies arrive on the receive thread while the test thread polls replies(), so both sides take
// m_mutex. sendMessage turns every message down by returning false.
class RecordingSink : public MessageSink {
public:
    bool sendMessage(const std::vector<uchar>&) override { return false; }
    void onReply(int cmdId, const uchar* data, int length) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The reply bytes are copied out of the caller's buffer; a length of 0 records an empty
        // block.
        m_replies.emplace_back(cmdId, Bytes(data, data + length));
    }
    // Returns a copy taken under the lock, so the caller can iterate while the receive thread
    // keeps appending.
    std::vector<std::pair<int, Bytes>> replies()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_replies;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, Bytes>> m_replies;
};

// Used only in failure messages. Each block becomes space-separated lowercase hex, and blocks are
// joined with " | "; for example {{F0,01},{F7}} gives "f0 01 | f7".
QByteArray hex(const Blocks& blocks)
{
    QByteArrayList parts;
    for (const Bytes& b : blocks)
        parts << QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())).toHex(' ');
    return parts.join(" | ");
}

} // namespace

// Lets QTest data columns and QFETCH carry Blocks values.
Q_DECLARE_METATYPE(Blocks)

class TestReceivePath : public QObject {
    Q_OBJECT

private slots:
    void cutting_data();
    void cutting();
    void messageLengthCap_data();
    void messageLengthCap();
    void neverEndingStreamStaysBounded();
    void queueIsBounded();
    void bytesAfterStopAreIgnored();

    void observerQueryInterface_data();
    void observerQueryInterface();
    void observerReferenceCount();
    void observerPortEvents_data();
    void observerPortEvents();
    void observerCreatesReceiveThreadOnce();
    void repliesReachTheSinkThroughThePort();
    void dispatcherRejects_data();
    void dispatcherRejects();
};

// Each inner block of notifications is fed as one receiveBytes call, and expected lists the
// messages that must come out, in order. The rows cover three cases: bytes outside F0…F7 are
// dropped, a new F0 discards an unfinished message, and an empty block changes nothing.
void TestReceivePath::cutting_data()
{
    QTest::addColumn<Blocks>("notifications");
    QTest::addColumn<Blocks>("expected");
    const uchar id = MANUFACTURER_ID;

    QTest::newRow("two messages in one notification")
        << Blocks{{0xF0, id, 0x01, 0xF7, 0xF0, id, 0x02, 0xF7}}
        << Blocks{{0xF0, id, 0x01, 0xF7}, {0xF0, id, 0x02, 0xF7}};
    QTest::newRow("one message over two notifications")
        << Blocks{{0xF0, id, 0x01, 0x02}, {0x03, 0x04, 0xF7}}
        << Blocks{{0xF0, id, 0x01, 0x02, 0x03, 0x04, 0xF7}};
    QTest::newRow("one message a byte at a time")
        << Blocks{{0xF0}, {id}, {0x05}, {0xF7}}
        << Blocks{{0xF0, id, 0x05, 0xF7}};
    QTest::newRow("bytes before the first F0 are dropped")
        << Blocks{{0x11, 0x22, 0xF0, id, 0x01, 0xF7}}
        << Blocks{{0xF0, id, 0x01, 0xF7}};
    // Blocks{{}} is one empty notification, not zero notifications.
    QTest::newRow("zero-length notification")
        << Blocks{{}}
        << Blocks{};
    QTest::newRow("zero-length notification inside a message")
        << Blocks{{0xF0, id}, {}, {0x01, 0xF7}}
        << Blocks{{0xF0, id, 0x01, 0xF7}};
    // A stale partial must not swallow the complete reply that follows it.
    QTest::newRow("stale partial then a full message")
        << Blocks{{0xF0, id, 0x01, 0x02}, {0xF0, id, 0x03, 0xF7}}
        << Blocks{{0xF0, id, 0x03, 0xF7}};
    QTest::newRow("stale partial within one notification")
        << Blocks{{0xF0, id, 0x01, 0xF0, id, 0x03, 0xF7}}
        << Blocks{{0xF0, id, 0x03, 0xF7}};
    QTest::newRow("bytes after the last F7 do not lead the next message")
        << Blocks{{0xF0, id, 0x01, 0xF7, 0x55, 0x66}, {0xF0, id, 0x02, 0xF7}}
        << Blocks{{0xF0, id, 0x01, 0xF7}, {0xF0, id, 0x02, 0xF7}};
    QTest::newRow("tail without F0 is not a message")
        << Blocks{{0xF0, id, 0x01, 0xF7, 0x55}, {0x66, 0xF7}}
        << Blocks{{0xF0, id, 0x01, 0xF7}};
    // An F7 with no open F0 yields nothing, whether alone or repeated.
    QTest::newRow("lone F7")
        << Blocks{{0xF7}, {0xF7, 0xF7}}
        << Blocks{};
    // The cutter frames on F0 and F7 only, so even an empty body is passed on as a message.
    QTest::newRow("empty message F0 F7")
        << Blocks{{0xF0, 0xF7}}
        << Blocks{{0xF0, 0xF7}};
}

// All notifications are fed before draining, so every cut happens ahead of the sentinel.
void TestReceivePath::cutting()
{
    QFETCH(Blocks, notifications);
    QFETCH(Blocks, expected);
    Receiver receiver;
    for (const Bytes& block : notifications)
        receiver.feed(block);
    const Blocks got = receiver.drain();
    QVERIFY2(got == expected, "got " + hex(got) + ", expected " + hex(expected));
}

// Lengths count the whole message, F0 and F7 included. Exactly kMaxMessageLength is kept, while
// one byte more drops the message entirely instead of truncating it.
void TestReceivePath::messageLengthCap_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at the limit") << MidiReceiveThread::kMaxMessageLength << true;
    QTest::newRow("one byte over") << MidiReceiveThread::kMaxMessageLength + 1 << false;
    QTest::newRow("far over") << 3 * MidiReceiveThread::kMaxMessageLength << false;
}

void TestReceivePath::messageLengthCap()
{
    QFETCH(int, length);
    QFETCH(bool, kept);
    // The message is filled with 0x01 and then framed, so the only F0 and F7 are at its ends. This
    // needs a length of at least 2, or front and back would be the same byte.
    Bytes message(static_cast<std::size_t>(length), 0x01);
    message.front() = 0xF0;
    message.back() = 0xF7;
    Receiver receiver;
    receiver.feed(message);
    const Blocks got = receiver.drain();
    // A message over the limit yields no block at all, so nothing but the sentinel was dispatched.
    QCOMPARE(int(got.size()), kept ? 1 : 0);
    if (kept)
        QVERIFY(got.front() == message);
}

// After the F0, 64 chunks of 4096 bytes build 262144 bytes with no F7. After every chunk the
// partial buffer must stay within kMaxMessageLength, so memory does not grow with the stream.
void TestReceivePath::neverEndingStreamStaysBounded()
{
    Receiver receiver;
    receiver.feed({0xF0, MANUFACTURER_ID});
    const Bytes chunk(4096, 0x01);
    for (int i = 0; i < 64; ++i) { // 256 KiB without an F7
        receiver.feed(chunk);
        QVERIFY(receiver.thread.partialLength() <= MidiReceiveThread::kMaxMessageLength);
    }
    // Its eventual F7 does not revive it; the next F0 starts afresh.
    receiver.feed({0x01, 0xF7});
    // The partial buffer is empty after the stray F7, so the oversized message was thrown away
    // rather than dispatched.
    QCOMPARE(receiver.thread.partialLength(), 0);
    // Only this clean message may come out; no piece of the oversized one may appear as a block.
    receiver.feed({0xF0, MANUFACTURER_ID, 0x09, 0xF7});
    const Blocks got = receiver.drain();
    QVERIFY2(got == (Blocks{{0xF0, MANUFACTURER_ID, 0x09, 0xF7}}), hex(got).constData());
}

// With the gate closed, the dispatcher blocks inside dispatch. Waiting for entered() to reach 1
// ensures the first message has left the queue; otherwise the queue count would be off by one. Of
// the N+500 messages fed afterwards, where N is kMaxQueuedMessages, only N stay queued. Once the
// gate opens, N plus the held one, N+1 in all, are dispatched, and the surplus 500 never arrive.
void TestReceivePath::queueIsBounded()
{
    Receiver receiver;
    receiver.dispatcher->setGate(false);
    const Bytes message = {0xF0, MANUFACTURER_ID, 0x01, 0xF7};
    receiver.feed(message);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.dispatcher->entered(), 1, 10000); // taken off the queue, held
    for (int i = 0; i < MidiReceiveThread::kMaxQueuedMessages + 500; ++i)
        receiver.feed(message);
    QCOMPARE(receiver.thread.queuedCount(), MidiReceiveThread::kMaxQueuedMessages);
    receiver.dispatcher->setGate(true);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.dispatcher->count(), MidiReceiveThread::kMaxQueuedMessages + 1, 10000);
    QCOMPARE(receiver.thread.queuedCount(), 0);
}

// After stop(), fed bytes leave no trace: the complete message is not queued, the trailing F0 is
// not kept as a partial, and the dispatcher sees nothing.
void TestReceivePath::bytesAfterStopAreIgnored()
{
    Receiver receiver;
    receiver.thread.stop();
    receiver.feed({0xF0, MANUFACTURER_ID, 0x01, 0xF7, 0xF0});
    QCOMPARE(receiver.thread.queuedCount(), 0);
    QCOMPARE(receiver.thread.partialLength(), 0);
    QCOMPARE(receiver.dispatcher->count(), 0);
}

// which indexes the IID array built in observerQueryInterface: 0 and 1 must be accepted, 2 and 3
// refused.
void TestReceivePath::observerQueryInterface_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("IID_IUnknown") << 0 << true;
    QTest::newRow("IID_IUsbBulkPortObserver") << 1 << true;
    QTest::newRow("IID_IUsbBulkPort") << 2 << false;
    QTest::newRow("IID_IUsbDeviceManager") << 3 << false;
}

void TestReceivePath::observerQueryInterface()
{
    QFETCH(int, which);
    QFETCH(bool, accepted);
    // This order must match the indices in observerQueryInterface_data.
    const kxcom::IID* ids[] = {&kxcom::IID_IUnknown, &kxusb::IID_IUsbBulkPortObserver, &kxusb::IID_IUsbBulkPort,
                               &kxusb::IID_IUsbDeviceManager};
    // A new observer holds one reference, so after a successful query Release returns 1 and the
    // final Release returns 0.
    auto* observer = new UsbBulkPortObserver;
    // The pointer is seeded non-null, so a refused query is seen to clear it to nullptr rather
    // than leave it untouched.
    void* result = &which; // anything non-null
    const kxcom::HRESULT hr = observer->QueryInterface(*ids[which], &result);
    if (accepted) {
        QCOMPARE(hr, kxcom::S_OK);
        // Both accepted IIDs, IID_IUnknown included, yield the same pointer: the observer as
        // IUsbBulkPortObserver.
        QCOMPARE(result, static_cast<void*>(static_cast<kxusb::IUsbBulkPortObserver*>(observer)));
        QCOMPARE(observer->Release(), 1u); // the reference the query added
    } else {
        QCOMPARE(hr, kxcom::E_NOINTERFACE);
        QVERIFY(result == nullptr);
    }
    QCOMPARE(observer->Release(), 0u);
}

// The registry count is compared with its value at the start, so entries left by other code do not
// matter. createReceiveThread adds exactly one running thread. AddRef and Release return the new
// count, and the Release that reaches 0 takes the thread with it, bringing the registry back to
// before.
void TestReceivePath::observerReferenceCount()
{
    const std::size_t before = ThreadRegistry::instance().count();
    auto* observer = new UsbBulkPortObserver;
    auto* dispatcher = new RecordingDispatcher;
    observer->createReceiveThread(std::unique_ptr<ReceiveDispatcher>(dispatcher));
    QVERIFY(observer->receiveThread());
    QVERIFY(observer->receiveThread()->isRunning());
    QCOMPARE(ThreadRegistry::instance().count(), before + 1);
    QCOMPARE(observer->AddRef(), 2u);
    QCOMPARE(observer->AddRef(), 3u);
    QCOMPARE(observer->Release(), 2u);
    QCOMPARE(observer->Release(), 1u);
    QCOMPARE(observer->Release(), 0u); // gone, with its thread
    QCOMPARE(ThreadRegistry::instance().count(), before);
}

// param chooses between no block, a block with a length but a null data pointer, and a block
// holding one message. dispatched counts messages reaching the dispatcher besides the sentinel.
// Only code 1 with a valid block and a receive thread dispatches anything; code 4 returns S_OK
// with or without a thread, and the other codes listed give E_FAIL.
void TestReceivePath::observerPortEvents_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<bool>("withThread");
    QTest::addColumn<int>("param"); // 0 none, 1 block without data, 2 block with a message
    QTest::addColumn<kxcom::HRESULT>("result");
    QTest::addColumn<int>("dispatched");

    QTest::newRow("1 with a message") << 1u << true << 2 << kxcom::S_OK << 1;
    QTest::newRow("1 without param") << 1u << true << 0 << kxcom::E_FAIL << 0;
    QTest::newRow("1 with a null data pointer") << 1u << true << 1 << kxcom::E_FAIL << 0;
    QTest::newRow("1 without a receive thread") << 1u << false << 2 << kxcom::E_FAIL << 0;
    QTest::newRow("4") << 4u << true << 2 << kxcom::S_OK << 0;
    QTest::newRow("4 without a receive thread") << 4u << false << 0 << kxcom::S_OK << 0;
    QTest::newRow("0") << 0u << true << 2 << kxcom::E_FAIL << 0;
    QTest::newRow("2") << 2u << true << 2 << kxcom::E_FAIL << 0;
    QTest::newRow("3") << 3u << true << 2 << kxcom::E_FAIL << 0;
    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << true << 2 << kxcom::E_FAIL << 0;
}

void TestReceivePath::observerPortEvents()
{
    QFETCH(uint, code);
    QFETCH(bool, withThread);
    QFETCH(int, param);
    QFETCH(kxcom::HRESULT, result);
    QFETCH(int, dispatched);

    auto* observer = new UsbBulkPortObserver;
    RecordingDispatcher* dispatcher = nullptr;
    if (withThread) {
        dispatcher = new RecordingDispatcher;
        observer->createReceiveThread(std::unique_ptr<ReceiveDispatcher>(dispatcher));
    }
    const Bytes message = {0xF0, MANUFACTURER_ID, 0x01, 0xF7};
    // With param 1 the block keeps its length but has no data, so the observer must check the
    // pointer and not just the length.
    kxusb::UsbReceivedBlock block{static_cast<std::uint32_t>(message.size()), param == 2 ? message.data() : nullptr};
    QCOMPARE(observer->onPortEvent(0, code, param ? &block : nullptr, nullptr), result);
    // Without a thread nothing can be dispatched, so only the return code is checked. With one,
    // the sentinel goes through the same entry point, and the count minus the sentinel gives what
    // the tested event dispatched.
    if (dispatcher) {
        kxusb::UsbReceivedBlock sentinel{static_cast<std::uint32_t>(kSentinel.size()), kSentinel.data()};
        QCOMPARE(observer->onPortEvent(0, kxusb::kPortEventReceived, &sentinel, nullptr), kxcom::S_OK);
        QTRY_VERIFY_WITH_TIMEOUT(dispatcher->lastIs(kSentinel), 10000);
        QCOMPARE(dispatcher->count() - 1, dispatched);
    }
    QCOMPARE(observer->Release(), 0u);
}

// This overload takes a MessageSink. A second call keeps the first thread and registers no new
// one.
void TestReceivePath::observerCreatesReceiveThreadOnce()
{
    const std::size_t before = ThreadRegistry::instance().count();
    auto* observer = new UsbBulkPortObserver;
    QVERIFY(observer->receiveThread() == nullptr);
    RecordingSink sink;
    // The sink is a local that outlives the observer, which is released at the end of this test.
    observer->createReceiveThread(&sink);
    MidiReceiveThread* first = observer->receiveThread();
    observer->createReceiveThread(&sink);
    QCOMPARE(observer->receiveThread(), first);
    QCOMPARE(ThreadRegistry::instance().count(), before + 1);
    QCOMPARE(observer->Release(), 0u);
    QCOMPARE(ThreadRegistry::instance().count(), before);
}

// The fake port hands each deliver() to the registered observer. The leading 00 42 is dropped
// before the first F0. The first framed message has a second byte other than MANUFACTURER_ID, so
// the sink gets nothing from it. The reply split after five bytes is reassembled and reported as
// eCmd_VersionNumber with all its bytes.
void TestReceivePath::repliesReachTheSinkThroughThePort()
{
    RecordingSink sink;
    FakeBulkPort port;
    auto* observer = new UsbBulkPortObserver;
    observer->createReceiveThread(&sink);
    port.setObserver(kxusb::kObserverReceive, observer);

    // A version reply split across two deliveries, after noise and a reply from someone else.
    const uchar id = MANUFACTURER_ID;
    const Bytes reply = {0xF0, id, 0x10, 0x3E, 0x14, 0x00, 0x70, 0x02, 0x00, 0xF7};
    port.deliver({0x00, 0x42, 0xF0, 0x43, 0x10, 0x3E, 0x14, 0x00, 0x70, 0x02, 0x00, 0xF7});
    port.deliver(Bytes(reply.begin(), reply.begin() + 5));
    port.deliver(Bytes(reply.begin() + 5, reply.end()));
    QTRY_COMPARE_WITH_TIMEOUT(int(sink.replies().size()), 1, 10000);
    QCOMPARE(sink.replies()[0].first, int(eCmd_VersionNumber));
    QVERIFY(sink.replies()[0].second == reply);

    // The observer is withdrawn from the port before the final Release destroys it.
    port.setObserver(kxusb::kObserverWithdraw, observer);
    QCOMPARE(observer->Release(), 0u);
}

// Each row is a message that dispatch() must return false for. Two rows differ from the accepted
// reply in repliesReachTheSinkThroughThePort by one byte: "other manufacturer" at index 1 and
// "unknown reply byte" at index 7.
void TestReceivePath::dispatcherRejects_data()
{
    QTest::addColumn<Bytes>("message");
    const uchar id = MANUFACTURER_ID;
    QTest::newRow("empty") << Bytes{};
    QTest::newRow("F0 alone") << Bytes{0xF0};
    QTest::newRow("other manufacturer") << Bytes{0xF0, 0x43, 0x10, 0x3E, 0x14, 0x00, 0x70, 0x02, 0x00, 0xF7};
    QTest::newRow("no F0") << Bytes{0x55, id, 0x10, 0x3E, 0x14, 0x00, 0x70, 0x02, 0x00, 0xF7};
    QTest::newRow("F0 id F7") << Bytes{0xF0, id, 0xF7};
    QTest::newRow("unknown reply byte") << Bytes{0xF0, id, 0x10, 0x3E, 0x14, 0x00, 0x70, 0x7E, 0x00, 0xF7};
}

// A real ReceiveDispatcher is used over a RecordingSink; a refused message must also leave the
// sink without replies.
void TestReceivePath::dispatcherRejects()
{
    QFETCH(Bytes, message);
    RecordingSink sink;
    ReceiveDispatcher dispatcher(&sink);
    QVERIFY(!dispatcher.dispatch(message.data(), int(message.size())));
    QVERIFY(sink.replies().empty());
}

QTEST_GUILESS_MAIN(TestReceivePath)
#include "tst_receivepath.moc"
